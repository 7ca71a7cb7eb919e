// UKestruneSettingsShared: the settings of one local player that follow the player rather than the
// machine, kept as that player's save game in the slot "SharedGameSettings" (Saved/SaveGames/).
// Loading applies them; SaveSettings writes them back. The look-input modifiers read the mouse
// sensitivities and the vertical inversion every frame.
// Game thread only.
#pragma once

#include "Engine/SaveGame/LocalPlayerSaveGame.h"

class ULocalPlayer;

class UKestruneSettingsShared : public ULocalPlayerSaveGame
{
	KCLASS(UKestruneSettingsShared, ULocalPlayerSaveGame, KPROPERTY(MouseSensitivityX, CPF_SaveGame),
		KPROPERTY(MouseSensitivityY, CPF_SaveGame), KPROPERTY(InvertVerticalAxis, CPF_SaveGame))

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

	double GetMouseSensitivityX() const { return MouseSensitivityX; }
	double GetMouseSensitivityY() const { return MouseSensitivityY; }
	bool GetInvertVerticalAxis() const { return InvertVerticalAxis; }

	// Horizontal and vertical look multipliers, and whether the vertical look axis is inverted.
	double MouseSensitivityX = 1.0;
	double MouseSensitivityY = 1.0;
	bool InvertVerticalAxis = false;
};
