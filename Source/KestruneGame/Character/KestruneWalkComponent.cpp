/*
 * Feeds the move action into the owning character's movement input. Input setup copies the
 * settings from the walk data asset and then binds the action to OnMoveAxisChangedWalking, which
 * splits the value into a forward and a sideways part. Each part goes through
 * ProjectDirectionAccordingToMovementMode before it reaches the character.
 */
#include "KestruneGame/Character/KestruneWalkComponent.h"

#include "Core/Math/Vector2D.h"
#include "Engine/GameFramework/Controller.h"
#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySystemComponent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "KestruneGame/Character/WalkComponentDataAsset.h"
#include "KestruneGame/Development/KestruneTags.h"
#include "KestruneGame/System/KestruneLogChannels.h"

KCLASS_DEFINE(UWalkComponentDataAsset, KPROPERTY(InputActionMove, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(LowStaminaGE, CPF_Edit | CPF_DisableEditOnInstance), KPROPERTY(RunSpeedPercentageAt0Stamina, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(MoveSpeedTag, CPF_Edit | CPF_DisableEditOnInstance))

KCLASS_DEFINE(UKestruneWalkComponent, KPROPERTY(InputActionMove, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(RunSpeedPercentageAt0Stamina, CPF_Edit), KPROPERTY(MoveSpeedTag, CPF_Edit), KPROPERTY(LowStaminaGE, CPF_Edit))

void UKestruneWalkComponent::OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent)
{
	// Must come before the bindings, because BindAction takes the InputActionMove that this call
	// copies from the asset.
	InitializeFromDataAsset();
	if (IsValid(EnhancedInputComponent))
	{
		EnhancedInputComponent->BindAction(InputActionMove, ETriggerEvent::Triggered, this, &UKestruneWalkComponent::OnMoveAxisChangedWalking);
		EnhancedInputComponent->BindAction(InputActionMove, ETriggerEvent::None, this, &UKestruneWalkComponent::OnMoveAxisChangedWalking);
	}
	ReceiveSetupInput(EnhancedInputComponent);
}

void UKestruneWalkComponent::InitializeFromDataAsset()
{
	const AActor* Owner = GetOwner();
	const UWalkComponentDataAsset* DataAsset = Cast<UWalkComponentDataAsset>(
		UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(Owner, UWalkComponentDataAsset::StaticClass()));
	// Without an asset the fields keep what they held before, for example 0.15 for
	// RunSpeedPercentageAt0Stamina on a fresh component.
	if (!IsValid(DataAsset))
	{
		UE_LOG(LogKestrune, Error, TEXT("%s No UWalkComponentDataAsset found for %s"), TEXT("UKestruneWalkComponent::InitializeFromDataAsset"),
			Owner ? *Owner->GetName() : TEXT("None"));
		return;
	}
	InputActionMove = DataAsset->InputActionMove;
	LowStaminaGE = DataAsset->LowStaminaGE;
	RunSpeedPercentageAt0Stamina = DataAsset->RunSpeedPercentageAt0Stamina;
	MoveSpeedTag = DataAsset->MoveSpeedTag;
}

void UKestruneWalkComponent::OnMoveAxisChangedWalking(const FInputActionValue& Value)
{
	AGX_CharacterBase* Character = GetCachedOwnerCharacter();
	if (!IsValid(Character) || !IsValid(Character->GetController()))
	{
		return;
	}
	FGameplayTagContainer MovementTags;
	MovementTags.AddTag(UKestruneTags::Get()->TagAbilities.Movement);
	if (const UKestruneAbilitySystemComponent* AbilitySystem = GetCachedAbilitySystemComponent();
		IsValid(AbilitySystem) && AbilitySystem->AreAbilityTagsBlocked(MovementTags))
	{
		return;
	}
	// Only the yaw is kept, so looking up or down does not tilt the walking direction. With a yaw
	// of 90, forward (1, 0, 0) becomes (0, 1, 0), and an Axis.Y of -1 turns that into (0, -1, 0).
	const FRotator YawRotation(0.0, Character->GetController()->GetControlRotation().Yaw, 0.0);
	const FVector2D Axis = Value.Get<FVector2D>();
	// The projection writes Scale only when it bends the direction, so 1 is what ordinary walking
	// uses.
	float Scale = 1.f;
	if (Axis.Y != 0.0)
	{
		const FVector Direction = ProjectDirectionAccordingToMovementMode(YawRotation.RotateVector(FVector::ForwardVector) * Axis.Y, Scale);
		Character->AddMovementInput(Direction, Scale, false);
	}
	if (Axis.X != 0.0)
	{
		const FVector Direction = ProjectDirectionAccordingToMovementMode(YawRotation.RotateVector(FVector::RightVector) * Axis.X, Scale);
		Character->AddMovementInput(Direction, Scale, false);
	}
}

FVector UKestruneWalkComponent::ProjectDirectionAccordingToMovementMode(const FVector& Direction, float& Scale) const
{
	const UGX_VezavGnomeCharacterMovementComponent* Movement = GetCachedGnomeMovementComponent();
	if (!IsValid(Movement) || !Movement->IsSwimming())
	{
		return Direction;
	}
	const FVector Normal = Movement->WaterNormal;
	// A level surface has no slope to follow, and a zero normal describes no surface.
	if (Normal.Equals(FVector::UpVector, 0.0001) || Normal.IsNearlyZero(0.0001))
	{
		return Direction;
	}
	const float Along = float(FVector::DotProduct(Direction, Normal));
	// Taking away the part along the normal leaves a vector in the surface. For Normal (0.6, 0,
	// 0.8) and Direction (1, 0, 0), Along is 0.6 and the rest is (0.64, 0, -0.48), which
	// normalizes to (0.8, 0, -0.6).
	FVector Projected = Direction - double(Along) * Normal;
	// A direction parallel to the normal leaves almost nothing, which has no direction to
	// normalize.
	if (Projected.SizeSquared() > 1e-8)
	{
		Projected.Normalize();
	}
	FVector2D Horizontal(Normal.X, Normal.Y);
	if (Horizontal.SizeSquared() > 1e-8)
	{
		Horizontal.Normalize();
	}
	// Maps the dot product from -1..1 to 0..1. In the example above it is 0.8, giving 0.9; the
	// opposite direction gives 0.1, and moving across the slope gives 0.5.
	Scale = float(((Horizontal.X * Projected.X + Horizontal.Y * Projected.Y) + 1.0) * 0.5);
	return Projected;
}
