// UKestruneCameraComponent: the character component that turns look input into the controller's yaw and
// pitch (times a sensitivity multiplier, no inversion). At every input setup it copies the look action
// from the kind's camera data asset, raises InitializeDataAssetBP for the scripts that apply the
// asset's curves and materials, and binds the look action.
// Game thread only.
#pragma once

#include "KestruneGame/Character/GX_CharacterActorComponent.h"

class UInputAction;
struct FInputActionValue;

class UKestruneCameraComponent : public UGX_CharacterActorComponent
{
	KCLASS_DECLARE(UKestruneCameraComponent, UGX_CharacterActorComponent)

public:
	UKestruneCameraComponent() = default;

	void OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;

	void SetSensMultiplier(float NewMultiplier) { SensMultiplier = NewMultiplier; }
	float GetSensMultiplier() const { return SensMultiplier; }
	const UInputAction* GetInputActionLook() const { return InputActionLook; }

protected:
	void InitializeFromDataAsset();
	// Script event: the data asset was copied.
	virtual void InitializeDataAssetBP() {}
	void OnLookAxisChanged(const FInputActionValue& Value);

private:
	UInputAction* InputActionLook = nullptr;
	float SensMultiplier = 1.f;
};
