// UKestruneLocalPlayer: the game's local player (the engine's local player class once
// [/Script/Engine.Engine] LocalPlayerClassName names it). It gives access to the machine's settings
// and to its own shared settings, loaded from its save slot the first time they are asked for, and
// tells scripts when it gets its controller.
// Game thread only.
#pragma once

#include "Online/CommonGame/CommonLocalPlayer.h"

class APlayerController;
class UKestruneSettingsLocal;
class UKestruneSettingsShared;

class UKestruneLocalPlayer : public UCommonLocalPlayer
{
	KCLASS_DECLARE(UKestruneLocalPlayer, UCommonLocalPlayer)

public:
	UKestruneLocalPlayer() = default;

	// The machine's settings; null without an engine.
	static UKestruneSettingsLocal* GetLocalSettings();
	// The player's shared settings, loaded (or made) on first use; null when loading failed.
	UKestruneSettingsShared* GetSharedSettings() const;

	void ReceivedPlayerController(APlayerController* NewController) override;
	// Script event after the player got its controller; does nothing by default.
	virtual void K2_PlayerControllerReceived(APlayerController* PlayerController) {}

private:
	mutable UKestruneSettingsShared* SharedSettings = nullptr;
};
