// UKestruneSettingsShared: the settings of one local player that follow the player rather than the
// machine, kept as that player's save game in the slot "SharedGameSettings" (Saved/SaveGames/).
// Loading applies them; SaveSettings writes them back.
// Game thread only.
#pragma once

#include "Engine/SaveGame/LocalPlayerSaveGame.h"

class ULocalPlayer;

class UKestruneSettingsShared : public ULocalPlayerSaveGame
{
	KCLASS(UKestruneSettingsShared, ULocalPlayerSaveGame)

public:
	UKestruneSettingsShared() = default;

	static constexpr const TCHAR* SharedSettingsSlotName = TEXT("SharedGameSettings");

	// Loads the player's shared settings now, or makes fresh ones when none were saved (a damaged
	// file is reported and replaced by defaults), then applies them. Null without a local player or
	// when the slot does not hold shared settings.
	static UKestruneSettingsShared* LoadOrCreateSettings(const ULocalPlayer* LocalPlayer);

	// Writes the settings to the player's slot now; false when the file could not be written.
	bool SaveSettings();
	// Puts the settings into effect for the player.
	virtual void ApplySettings() {}
};
