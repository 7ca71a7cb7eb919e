// ACharacter: a pawn with a capsule (its root, profile "Pawn") and a character movement component
// that walks and falls. Jumping goes through the movement component; Landed tells the character
// (and LandedDelegate) when a fall ends on a walkable floor.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Physics/HitResult.h"

class UCapsuleComponent;
class ACharacter;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FLandedSignature, const FHitResult&, Hit);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FMovementModeChangedSignature, ACharacter*, Character, EMovementMode, PrevMovementMode,
	uint8, PreviousCustomMode);

class ACharacter : public APawn
{
	KCLASS(ACharacter, APawn)

public:
	ACharacter();

	static FName CapsuleComponentName;
	static FName CharacterMovementComponentName;

	FLandedSignature LandedDelegate;
	FMovementModeChangedSignature MovementModeChangedDelegate;

	// Whether the jump input is held.
	bool bPressedJump = false;

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
	UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
	UPawnMovementComponent* GetMovementComponent() const override;

	virtual void Jump();
	virtual void StopJumping();
	virtual bool CanJump() const;
	virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
	virtual void Landed(const FHitResult& Hit);
	virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode);

protected:
	UCapsuleComponent* CapsuleComponent = nullptr;
	UCharacterMovementComponent* CharacterMovement = nullptr;
};
