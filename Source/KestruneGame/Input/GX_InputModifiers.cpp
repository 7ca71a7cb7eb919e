/*
 * Scales or inverts raw input by the local player's shared settings. Both modifiers follow the
 * same path, from the player input to its controller, local player and settings, and return the
 * value unchanged if a step yields nothing.
 */
#include "KestruneGame/Input/GX_InputModifiers.h"

#include "Core/Misc/AssertionMacros.h"
#include "EnhancedInput/Player/EnhancedPlayerInput.h"
#include "Engine/GameFramework/PlayerController.h"
#include "KestruneGame/Player/KestruneLocalPlayer.h"
#include "KestruneGame/Settings/KestruneSettingsShared.h"

UKestruneLocalPlayer* GX_InputModifiers::GetLocalPlayer(const UEnhancedPlayerInput* PlayerInput)
{
	// The controller is taken from the input object's outer; null input or another kind of outer
	// gives null.
	const APlayerController* Controller = PlayerInput ? Cast<APlayerController>(PlayerInput->GetOuter()) : nullptr;
	return Controller ? Cast<UKestruneLocalPlayer>(Controller->GetLocalPlayer()) : nullptr;
}

namespace
{
	// The shared settings the modifiers apply; null when the value is to pass through (no game local
	// player, or one without settings: reported once per run).
	const UKestruneSettingsShared* GetSettingsToApply(const UEnhancedPlayerInput* PlayerInput)
	{
		const UKestruneLocalPlayer* LocalPlayer = GX_InputModifiers::GetLocalPlayer(PlayerInput);
		if (!LocalPlayer)
		{
			return nullptr;
		}
		const UKestruneSettingsShared* Settings = LocalPlayer->GetSharedSettings();
		// Only reports the missing settings; execution goes on and the null return makes the
		// modifiers pass the value through.
		ensure(Settings);
		return Settings;
	}
}

FInputActionValue UGX_InputModifierSensitivity::ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue,
	float DeltaTime)
{
	const UKestruneSettingsShared* Settings = GetSettingsToApply(PlayerInput);
	if (!Settings)
	{
		return CurrentValue;
	}
	const FVector Value = CurrentValue.Get<FVector>();
	// With sensitivities 1.5 and 0.5, (2, -1, 0) becomes (3, -0.5, 0).
	return FInputActionValue(FVector(Value.X * Settings->GetMouseSensitivityX(), Value.Y * Settings->GetMouseSensitivityY(), Value.Z));
}

FInputActionValue UGX_InputModifierAimInversion::ModifyRaw_Implementation(const UEnhancedPlayerInput* PlayerInput, FInputActionValue CurrentValue,
	float DeltaTime)
{
	const UKestruneSettingsShared* Settings = GetSettingsToApply(PlayerInput);
	if (!Settings)
	{
		return CurrentValue;
	}
	const FVector Value = CurrentValue.Get<FVector>();
	// Only Y changes sign: with inversion on, (2, -1, 0) becomes (2, 1, 0).
	return FInputActionValue(FVector(Value.X, Settings->GetInvertVerticalAxis() ? -Value.Y : Value.Y, Value.Z));
}
