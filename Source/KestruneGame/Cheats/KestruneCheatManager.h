// UKestruneCheatManager: the game's cheat manager (the player controller's cheat class). Its console
// commands are its exec functions; the game's extensions (UGX_CheatManagerExtension) add theirs.
// Game thread only.
#pragma once

#include "Core/String/String.h"
#include "Engine/GameFramework/CheatManager.h"

class UKestruneCheatManager : public UCheatManager
{
	KCLASS(UKestruneCheatManager, UCheatManager)
	KEXEC_FUNCTIONS(KEXEC(CheatDebugTrigger))

public:
	UKestruneCheatManager() = default;

	// Sends the callback system's debug payload carrying Message to the listeners of this player's
	// world. Without a callback subsystem nothing is sent and a warning says so.
	void CheatDebugTrigger(const FString& Message);
};
