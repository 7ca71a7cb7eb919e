/*
 * Connects the look action to the owner character's controller rotation. Input setup leads the
 * way: the action is first copied from the owner's camera data asset, then bound, and the script
 * event follows last. From then on each triggered look event arrives in OnLookAxisChanged, which
 * scales it by SensMultiplier and passes it to the character.
 */
#include "KestruneGame/Camera/KestruneCameraComponent.h"

#include "Engine/Curves/CurveFloat.h"
#include "Engine/Materials/MaterialInterface.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "KestruneGame/Camera/CameraComponentDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"

KCLASS_DEFINE(UCameraComponentDataAsset,
	KPROPERTY(InputActionLook, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(SideOffsetCurve, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(HeightOffsetCurve, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(PPVignetteMaterial, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(PPXRayMaterial, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

KCLASS_DEFINE(UKestruneCameraComponent)

void UKestruneCameraComponent::OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
	// Has to come before BindAction, which uses the InputActionLook that this call fills in.
	InitializeFromDataAsset();
	if (IsValid(EnhancedInputComponent))
	{
		EnhancedInputComponent->BindAction(InputActionLook, ETriggerEvent::Triggered, this, &UKestruneCameraComponent::OnLookAxisChanged);
	}
	// Raised even when the input component is invalid, so a script override has to check its
	// argument.
	ReceiveSetupInput(EnhancedInputComponent);
}

void UKestruneCameraComponent::InitializeFromDataAsset()
{
	const AActor* Owner = GetOwner();
	const UCameraComponentDataAsset* DataAsset = Cast<UCameraComponentDataAsset>(
		UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(Owner, UCameraComponentDataAsset::StaticClass()));
	if (!IsValid(DataAsset))
	{
		UE_LOG(LogKestruneCamera, Error, TEXT("%s No CameraComponentDataAsset found for %s"), TEXT("UKestruneCameraComponent::InitializeFromDataAsset"),
			Owner ? *Owner->GetName() : TEXT("None"));
		// Leaving here keeps InputActionLook at its previous value and does not raise
		// InitializeDataAssetBP.
		return;
	}
	InputActionLook = DataAsset->InputActionLook;
	InitializeDataAssetBP();
}

void UKestruneCameraComponent::OnLookAxisChanged(const FInputActionValue& Value)
{
	AGX_CharacterBase* Character = GetCachedOwnerCharacter();
	if (!IsValid(Character))
	{
		return;
	}
	const FVector2D Look = Value.Get<FVector2D>();
	// The axes are tested separately, so a purely horizontal movement makes no pitch call. With
	// SensMultiplier 0.5, a Look.X of 2.0 adds 1.0 of yaw input.
	if (Look.X != 0.0)
	{
		Character->AddControllerYawInput(float(Look.X) * SensMultiplier);
	}
	if (Look.Y != 0.0)
	{
		Character->AddControllerPitchInput(float(Look.Y) * SensMultiplier);
	}
}
