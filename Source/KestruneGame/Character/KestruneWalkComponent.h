// UKestruneWalkComponent: turns the player's two-axis move input into movement input of the owning
// character, relative to the control rotation's yaw (forward first, then right). Input is dropped while
// the character's movement abilities are blocked. While the gnome swims on a tilted water surface the
// direction is projected onto the surface and scaled from 0 (against its horizontal slope) to 1 (with it).
// The move action comes from the kind's walk data asset at every input setup.
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/GX_CharacterActorComponent.h"
#include "Object/UObject/SubclassOf.h"

class UGameplayEffect;
class UInputAction;
struct FInputActionValue;

class UKestruneWalkComponent : public UGX_CharacterActorComponent
{
	KCLASS_DECLARE(UKestruneWalkComponent, UGX_CharacterActorComponent)

public:
	UKestruneWalkComponent() = default;

	UInputAction* InputActionMove = nullptr;
	float RunSpeedPercentageAt0Stamina = 0.15f;
	FGameplayTag MoveSpeedTag;
	TSubclassOf<UGameplayEffect> LowStaminaGE;

	void OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;

protected:
	void InitializeFromDataAsset();
	void OnMoveAxisChangedWalking(const FInputActionValue& Value);
	// Direction bent onto the water surface while swimming (Scale set from the slope), else unchanged.
	FVector ProjectDirectionAccordingToMovementMode(const FVector& Direction, float& Scale) const;
};
