// UPlayer: whoever plays through a player controller — a local player on this machine, or (in the
// net layer) the connection of a remote one.
#pragma once

#include "Object/UObject/Object.h"

class APlayerController;

class UPlayer : public UObject
{
	KCLASS(UPlayer, UObject)

public:
	UPlayer() = default;

	// The controller this player plays through (set by the controller's SetPlayer).
	APlayerController* PlayerController = nullptr;

	APlayerController* GetPlayerController(const UWorld* InWorld) const;
	// Tells the player that it plays through PC now.
	virtual void SwitchController(APlayerController* PC);
};
