// The look-input modifiers that apply the player's shared settings (UKestruneSettingsShared), read
// every frame: UGX_InputModifierSensitivity scales X and Y by the mouse sensitivities,
// UGX_InputModifierAimInversion negates Y when the vertical axis is inverted. Both give a three-axis
// value whatever they are given (Z passes unchanged).
//
// They act only for a player input of a player controller whose local player is a
// UKestruneLocalPlayer; any other input passes through unchanged. A player without shared settings
// passes through too, reported once per run as a failed ensure naming "Settings".
// Game thread (inside the player's input evaluation).
#pragma once

#include "EnhancedInput/Actions/InputModifiers.h"

class UKestruneLocalPlayer;

class UGX_InputModifierSensitivity : public UInputModifier
{
	KCLASS(UGX_InputModifierSensitivity, UInputModifier)

public:
	UGX_InputModifierSensitivity() = default;

protected:
	FInputActionValue ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

class UGX_InputModifierAimInversion : public UInputModifier
{
	KCLASS(UGX_InputModifierAimInversion, UInputModifier)

public:
	UGX_InputModifierAimInversion() = default;

protected:
	FInputActionValue ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue, float DeltaTime) override;
};

namespace GX_InputModifiers
{
	// The local player of the player input's controller, when it is the game's local player.
	UKestruneLocalPlayer* GetLocalPlayer(const UEnhancedPlayerInput* PlayerInput);
}
