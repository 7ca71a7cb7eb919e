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
	// Whether a jump may start now: CanJumpInternal.
	bool CanJump() const { return CanJumpInternal(); }
	// The jump-is-allowed test: the character is on the ground.
	virtual bool CanJumpInternal() const;
	// After the movement component started a jump.
	virtual void OnJumped() {}
	// Crouching (the movement component that crouches calls them): the capsule's half height was lowered
	// (raised) by HalfHeightAdjust, ScaledHalfHeightAdjust with the component scale.
	virtual void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) {}
	virtual void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) {}
	virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
	virtual void Landed(const FHitResult& Hit);
	virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode);

protected:
	UCapsuleComponent* CapsuleComponent = nullptr;
	UCharacterMovementComponent* CharacterMovement = nullptr;
};
