// UGX_VezavGnomeCharacterMovementComponent: the player gnomes' movement. On top of the base movement it
// adds slow walk, sprint, crouch, climb, flight, slide, swim and external movement:
// - the movement wishes (sprint, slow walk, climb, climb dash, fly) replicate from the server; the
//   owning client forwards sprint, slow walk and crouch to the server through reliable server calls;
// - maximum speed and acceleration follow the wishes and the mode (in two differently ordered rule lists);
// - the enhanced-input mapping contexts follow the mode: walking and camera at priority -1 from the
//   input setup, the mode contexts (slide, climbing, flight, external) at priority 1;
// - the custom modes' physics is script content: each physics step of a custom mode is broadcast to its
//   delegate, and the Do* wrappers give scripts the protected movement operations;
// - swimming takes its immersion depth and the water current from script;
// - the settings come from the kind's gnome movement data asset at every input setup.
// Game thread only; the server calls run on the server's game thread.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "KestruneGame/Character/GX_BaseCharacterMovementComponent.h"

class UEnhancedInputComponent;
class UInputMappingContext;
class UKestruneAbilitySystemComponent;
struct FModifyContextOptions;
struct FOnAttributeChangeData;

enum ECustomMovementMode : uint8
{
	CMOVE_Climbing = 0,
	CMOVE_Sliding = 1,
	CMOVE_Flight = 2,
	CMOVE_External = 3,
	CMOVE_MAX = 4,
};

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FGX_PhysCustomModeDelegate, float, DeltaTime, int32, Iterations);
DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FGX_SwimImmersionUpdatedDelegate, float, Immersion);

class UGX_VezavGnomeCharacterMovementComponent : public UGX_BaseCharacterMovementComponent
{
	KCLASS_DECLARE(UGX_VezavGnomeCharacterMovementComponent, UGX_BaseCharacterMovementComponent)

public:
	UGX_VezavGnomeCharacterMovementComponent();

	FGX_PhysCustomModeDelegate PhysClimbingDelegate;
	FGX_PhysCustomModeDelegate PhysFlightDelegate;
	FGX_PhysCustomModeDelegate PhysSlideDelegate;
	FGX_PhysCustomModeDelegate PhysExternalDelegate;
	FGX_SwimImmersionUpdatedDelegate OnSwimImmersionUpdated;
	// Normal of the water surface the gnome swims in (set by script; read by the walk component).
	FVector WaterNormal = FVector::ZeroVector;
	// Velocity of the water current.
	FVector SwimStreamVelocity = FVector::ZeroVector;
	// The owner's ability system (taken at every restart and input setup).
	UKestruneAbilitySystemComponent* KestruneAbilitySystemComponent = nullptr;
	UInputMappingContext* InputMappingContextCamera = nullptr;
	UInputMappingContext* InputMappingContextWalking = nullptr;
	UInputMappingContext* InputMappingContextClimbing = nullptr;
	UInputMappingContext* InputMappingContextFlight = nullptr;
	UInputMappingContext* InputMappingContextSlide = nullptr;
	UInputMappingContext* InputMappingContextExternal = nullptr;

	// Queries.
	bool IsClimbing() const override { return IsCustomMode(CMOVE_Climbing); }
	bool IsSliding() const { return IsCustomMode(CMOVE_Sliding); }
	bool IsInFlight() const { return IsCustomMode(CMOVE_Flight); }
	bool IsExternalMovement() const { return IsCustomMode(CMOVE_External); }
	// Climbing with at least one active climbing-faster effect.
	bool IsClimbingFaster() const;
	bool GetShouldSprint() const { return WantsToSprint && IsMovingOnGround() && !IsCrouching(); }
	float GetMaxWalkingSpeed(float MoveSpeedMultiplier) const { return MoveSpeedMultiplier * (IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed); }
	float GetMaxClimbingSpeed() const { return MaxClimbingSpeed; }
	float GetMaxFlightSpeed() const { return MaxFlightSpeed; }
	float GetMaxFlightAcceleration() const { return MaxFlightAcceleration; }
	float GetSwimImmersionDepth() const { return SwimImmersionDepth; }
	float GetSwimFluidFriction() const { return SwimFluidFriction; }
	float GetCurrentMaxSpeed() const { return GetMaxSpeed(); }
	bool GetWantsToSprint() const { return WantsToSprint; }
	bool GetWantsToSlowWalk() const { return WantsToSlowWalk; }
	bool GetWantsToClimb() const { return WantsToClimb; }
	bool GetWantsToFly() const { return WantsToFly; }
	// Only custom flight counts as flying; the engine's flying mode does not.
	bool IsFlying() const override { return IsInFlight(); }
	// Walking, navigation walking and sliding.
	bool IsMovingOnGround() const override;

	// Setters: each stores its arguments.
	void SetMaxWalkSpeedAndAcceleration(float NewSpeed, float NewAcceleration);
	void SetMaxSprintSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration);
	void SetMaxClimbingSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration);
	void SetMaxSlideSpeedAndAcceleration(float NewMaxSpeed, float NewMaxAcceleration);
	void SetMaxFlightSpeed(float NewSpeed) { MaxFlightSpeed = NewSpeed; }
	void SetMaxFlightAcceleration(float NewAcceleration) { MaxFlightAcceleration = NewAcceleration; }
	void SetSwimFluidFriction(float NewFriction) { SwimFluidFriction = NewFriction; }
	void SetSwimImmersionDepth(float NewDepth);

	// Wishes.
	void SetWantToSprint(bool WantTo);
	void SetWantToWalk(bool WantTo);
	void StartCrouch();
	void StopCrouch();
	void SetWantToClimb(bool WantTo) { WantsToClimb = WantTo; }
	void SetWantToFlyTrue() { WantsToFly = true; }
	void SetWantToFlyFalse(bool ResetRotation);

	// Server calls (reliable).
	void ServerSetSprint(bool WantTo);
	void ServerSetSprint_Implementation(bool WantTo);
	void ServerSetWalk(bool WantTo);
	void ServerSetWalk_Implementation(bool WantTo);
	void ServerSetCrouch(bool WantTo);
	void ServerSetCrouch_Implementation(bool WantTo);

	// Mode switches.
	void StartSlide();
	void EndSlide();
	void StartExternalMovement();
	void EndExternalMovement();

	void AddMappingContextNoOptions(const UInputMappingContext* Context, int32 Priority);

	// Wrappers of the protected movement operations for the custom modes' scripts.
	void DoApplyRootMotionToVelocity(float DeltaTime) { ApplyRootMotionToVelocity(DeltaTime); }
	void DoRestorePreAdditiveRootMotionVelocity() { RestorePreAdditiveRootMotionVelocity(); }
	void DoHandleImpact(const FHitResult& Hit, float TimeSlice, const FVector& MoveDelta) { HandleImpact(Hit, TimeSlice, MoveDelta); }
	void DoSlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool HandleImpact)
	{
		SlideAlongSurface(Delta, Time, Normal, Hit, HandleImpact);
	}
	void DoAdjustFloorHeight() { AdjustFloorHeight(); }
	void DoFindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation)
	{
		FindFloor(CapsuleLocation, OutFloorResult, bCanUseCachedLocation, nullptr);
	}
	void DoMoveAlongFloor(const FVector& InVelocity, float DeltaSeconds);
	void DoMoveComponent(USceneComponent* SceneComponent, const FVector& Delta, const FRotator& NewRotation, bool Sweep);
	void DoSafeMoveUpdatedComponent(const FVector& Delta, const FRotator& NewRotation, bool Sweep, FHitResult& OutHit);
	void DoStartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc)
	{
		StartFalling(Iterations, remainingTime, timeTick, Delta, subLoc);
	}

	// Offered for an attribute-change delegate: the walkable floor angle follows the attribute.
	void OnWalkableFloorAngleChanged(const FOnAttributeChangeData& Data);

	void OnSetupInput(UEnhancedInputComponent* EnhancedInputComponent) override;
	void OnRestart() override;

	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;
	float GetMaxSpeed() const override;
	float GetMaxAcceleration() const override;
	bool CanAttemptJump() const override;
	bool CanCrouchInCurrentState() const override;
	float ImmersionDepth() const override { return SwimImmersionDepth; }
	void SimulateMovement(float DeltaTime) override;
	void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) override;

protected:
	// Script event "SetupInput", at the end of the input setup.
	virtual void ReceiveSetupInput(UEnhancedInputComponent* EnhancedInputComponent) {}

	void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode) override;
	void PhysCustom(float DeltaTime, int32 Iterations) override;
	float GetSwimmingFluidFriction(float Depth) const override { return 0.5f * SwimFluidFriction * Depth; }
	void OnPreSwimmingMove(float DeltaTime) override;

	void InitializeFromDataAsset();
	void AddMappingContext(const UInputMappingContext* Context, int32 Priority, const FModifyContextOptions& Options);
	void RemoveMappingContext(const UInputMappingContext* Context);
	// Keeps the world yaw, levels pitch and roll.
	void SetRotationToStand();
	bool IsCustomMode(uint8 Mode) const { return MovementMode == MOVE_Custom && CustomMovementMode == Mode; }
	bool IsOwnerLocallyControlled() const;
	// The owner's ability system into KestruneAbilitySystemComponent.
	void TakeOwnerAbilitySystem();

	bool WantsToSlowWalk = false;
	bool WantsToSprint = false;
	bool WantsToClimb = false;
	bool WantsToClimbDash = false;
	bool WantsToFly = false;

	float SwimImmersionDepth = 0.f;
	float SwimFluidFriction = 0.3f;
	float MaxSlowWalkSpeed = 1.f;
	float MaxSlowWalkAcceleration = 1.f;
	float MaxSprintSpeed = 1.f;
	float MaxSprintAcceleration = 1.f;
	float MaxClimbingSpeed = 1.f;
	float MaxClimbingAcceleration = 1.f;
	float MaxFlightSpeed = 1.f;
	float MaxFlightAcceleration = 1.f;
	float MaxSlideSpeed = 1.f;
	float MaxSlideAcceleration = 1.f;

private:
	// The sliding proxy's simulation: the platform's without the floor search.
	void SimulateSlidingMovement(float DeltaTime);
};
