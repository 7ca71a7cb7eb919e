// ACharacter: a pawn with a capsule (its root, profile "Pawn") and a character movement component.
// Jumping and crouching go through the movement component; Landed tells the character (and
// LandedDelegate) when a fall ends on a walkable floor. The character stands on a movement base (the
// component below it) and moves with it.
// Replication: the server sends location, rotation, velocity and movement mode to every client
// (ReplicatedCharacterMovement); the owning client sends its movement input with ServerMoveInput.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/HitResult.h"

class UCapsuleComponent;
class ACharacter;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FLandedSignature, const FHitResult&, Hit);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FMovementModeChangedSignature, ACharacter*, Character, EMovementMode, PrevMovementMode,
	uint8, PreviousCustomMode);

// The character's server calls as the net layer sends them (the engine sits below the net layer; the
// first net driver to start fills the table).
struct FCharacterServerCalls
{
	void (*MoveInput)(ACharacter* Character, const FVector& Input, uint8 Flags, float ClientDeltaTime) = nullptr;

	static FCharacterServerCalls& Get();
};

// The movement state the server sends to clients.
struct FRepCharacterMovement
{
	KSTRUCT(FRepCharacterMovement, KPROPERTY(Location), KPROPERTY(Rotation), KPROPERTY(Velocity), KPROPERTY(MovementMode),
		KPROPERTY(CustomMovementMode), KPROPERTY(bIsCrouched))
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	FVector Velocity = FVector::ZeroVector;
	uint8 MovementMode = 0;
	uint8 CustomMovementMode = 0;
	bool bIsCrouched = false;
	bool operator==(const FRepCharacterMovement& Other) const = default;
};

class ACharacter : public APawn
{
	KCLASS_DECLARE(ACharacter, APawn)

public:
	ACharacter();
	// A character whose movement component (CharacterMovementComponentName) is of MovementComponentClass,
	// a UCharacterMovementComponent class (the engine's default-subobject class override).
	explicit ACharacter(UClass* MovementComponentClass);

	static FName CapsuleComponentName;
	static FName CharacterMovementComponentName;

	FLandedSignature LandedDelegate;
	FMovementModeChangedSignature MovementModeChangedDelegate;

	// Whether the jump input is held.
	bool bPressedJump = false;
	// Jumps since the character last stood on the ground, and how many it may make.
	int32 JumpCurrentCount = 0;
	int32 JumpMaxCount = 1;
	// Whether the capsule is at its crouched height.
	bool bIsCrouched = false;
	// The movement state replicated to clients (written by the server's movement).
	FRepCharacterMovement ReplicatedCharacterMovement;

	UCapsuleComponent* GetCapsuleComponent() const { return CapsuleComponent; }
	// Starts loading the cache line GetCapsuleComponent reads. A hint only: nothing is read.
	void PrefetchCapsuleComponentPointer() const { FPlatformMisc::Prefetch(&CapsuleComponent); }
	UCharacterMovementComponent* GetCharacterMovement() const { return CharacterMovement; }
	UPawnMovementComponent* GetMovementComponent() const override;
	void PostInitializeComponents() override;

	virtual void Jump();
	virtual void StopJumping();
	// Whether a jump may start now: CanJumpInternal.
	bool CanJump() const { return CanJumpInternal(); }
	// The jump-is-allowed test: the movement may attempt a jump and jumps are left (a fall without a
	// jump uses up the first).
	virtual bool CanJumpInternal() const;
	// Crouch wishes, carried out by the movement component's next update.
	virtual void Crouch();
	virtual void UnCrouch();
	bool CanCrouch() const;
	// After the movement component started a jump.
	virtual void OnJumped() {}
	// Crouching (the movement component that crouches calls them): the capsule's half height was lowered
	// (raised) by HalfHeightAdjust, ScaledHalfHeightAdjust with the component scale.
	virtual void OnStartCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) {}
	virtual void OnEndCrouch(float HalfHeightAdjust, float ScaledHalfHeightAdjust) {}
	virtual void LaunchCharacter(FVector LaunchVelocity, bool bXYOverride, bool bZOverride);
	virtual void Landed(const FHitResult& Hit);
	virtual void OnMovementModeChanged(EMovementMode PrevMovementMode, uint8 PreviousCustomMode);
	// The capsule's half height standing (the class default).
	float GetDefaultHalfHeight() const { return DefaultHalfHeight; }

	// The component the character stands on, or null; the movement sets it from the floor.
	UPrimitiveComponent* GetMovementBase() const;
	FName GetBasedMovementBoneName() const { return BasedMovementBoneName; }
	// Sets the movement base (BoneName is kept for callers; there are no bones here); with bNotifyActor
	// a change reaches OnBaseChanged.
	virtual void SetBase(UPrimitiveComponent* NewBase, FName BoneName = NAME_None, bool bNotifyActor = true);

	// The owning client's movement input of one frame (Flags: MoveFlag_*), an unreliable server call:
	// sent through the net layer's table (FCharacterServerCalls), run here where no net layer is linked.
	void ServerMoveInput(FVector Input, uint8 Flags, float ClientDeltaTime);
	void ServerMoveInput_Implementation(FVector Input, uint8 Flags, float ClientDeltaTime);
	static constexpr uint8 MoveFlag_Jump = 1;
	static constexpr uint8 MoveFlag_WantsCrouch = 2;
	// Clients: a new movement state from the server.
	virtual void OnRep_ReplicatedCharacterMovement();
	// The server's movement state into ReplicatedCharacterMovement.
	void GatherReplicatedMovement();

protected:
	// The movement base changed (from OldBase).
	virtual void OnBaseChanged(UPrimitiveComponent* OldBase) {}

	UCapsuleComponent* CapsuleComponent = nullptr;
	UCharacterMovementComponent* CharacterMovement = nullptr;
	float DefaultHalfHeight = 88.f;

private:
	TWeakObjectPtr<UPrimitiveComponent> BasedMovementBase;
	FName BasedMovementBoneName;
};
