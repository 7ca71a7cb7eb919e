// UMovementComponent, UPawnMovementComponent and UCharacterMovementComponent: moving the updated
// component (a character's capsule) through the collision scene.
//
// Character movement here walks and falls:
//   walking: input accelerates up to MaxWalkSpeed (friction and braking slow it), the capsule is
//            swept along the floor, slides along walls, steps up ledges up to MaxStepHeight, and
//            follows the floor down; without a walkable floor below it starts to fall;
//   falling: gravity (the world settings' gravity times GravityScale) pulls it down, AirControl of
//            the input steers it; touching a walkable surface lands it (ACharacter::Landed).
// A surface is walkable when its normal's Z is at least WalkableFloorZ (cos WalkableFloorAngle).
// Every move is a sweep of the capsule against blocking geometry (the capsule's object channel and
// responses); a move never ends inside geometry it started outside of.
// Movement runs where the character is simulated: on the server and on the owning client, never on
// a simulated proxy (its location comes from replication).
// Custom modes (flying, swimming, climbing) belong to subclasses: PhysCustom is called for
// MOVE_Custom and the other modes stand still here.
// Leaves out: network prediction and correction, root motion, based movement on moving platforms,
// crouching, navmesh walking and physics-body interaction.
// Game thread only.
#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/ActorComponent.h"
#include "Physics/HitResult.h"

class ACharacter;
class APawn;
class UPrimitiveComponent;
class USceneComponent;

enum EMovementMode : uint8
{
	MOVE_None,
	MOVE_Walking,
	MOVE_NavWalking,
	MOVE_Falling,
	MOVE_Swimming,
	MOVE_Flying,
	MOVE_Custom,
	MOVE_MAX,
};

class UMovementComponent : public UActorComponent
{
	KCLASS(UMovementComponent, UActorComponent)

public:
	UMovementComponent();

	FVector Velocity = FVector::ZeroVector;

	// The root component of the owner by default.
	void SetUpdatedComponent(USceneComponent* NewUpdatedComponent);
	USceneComponent* GetUpdatedComponent() const { return UpdatedComponent; }
	UPrimitiveComponent* GetUpdatedPrimitive() const { return UpdatedPrimitive; }

	// Moves the updated component by Delta, sweeping it against blocking geometry. OutHit holds the
	// first blocking hit (its Time is the fraction of Delta moved). A start in penetration is first
	// resolved by pushing out along the hit normal.
	bool SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit);
	// Moves along the surface of Hit for the rest (1 - Time) of Delta; answers the fraction applied.
	float SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit);
	virtual float GetGravityZ() const;
	virtual float GetMaxSpeed() const { return 0.f; }

	void InitializeComponent() override;
	void OnRegister() override;

protected:
	// The sweep itself: no move on a start in penetration that cannot be resolved.
	bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit);

	USceneComponent* UpdatedComponent = nullptr;
	UPrimitiveComponent* UpdatedPrimitive = nullptr;
};

class UPawnMovementComponent : public UMovementComponent
{
	KCLASS(UPawnMovementComponent, UMovementComponent)

public:
	UPawnMovementComponent() = default;

	APawn* GetPawnOwner() const;
	// The pawn's movement input of this frame (consumed).
	FVector ConsumeInputVector();
	FVector GetPendingInputVector() const;
};

struct FFindFloorResult
{
	bool bBlockingHit = false;
	bool bWalkableFloor = false;
	// Distance from the bottom of the capsule to the floor.
	float FloorDist = 0.f;
	FHitResult HitResult;

	bool IsWalkableFloor() const { return bBlockingHit && bWalkableFloor; }
	void Clear() { *this = FFindFloorResult(); }
};

class UCharacterMovementComponent : public UPawnMovementComponent
{
	KCLASS(UCharacterMovementComponent, UPawnMovementComponent,
		KPROPERTY(MaxWalkSpeed, CPF_Edit), KPROPERTY(MaxAcceleration, CPF_Edit), KPROPERTY(GravityScale, CPF_Edit),
		KPROPERTY(JumpZVelocity, CPF_Edit), KPROPERTY(AirControl, CPF_Edit), KPROPERTY(GroundFriction, CPF_Edit),
		KPROPERTY(BrakingDecelerationWalking, CPF_Edit), KPROPERTY(MaxStepHeight, CPF_Edit))

public:
	UCharacterMovementComponent();

	float MaxWalkSpeed = 600.f;
	float MaxAcceleration = 2048.f;
	float GravityScale = 1.f;
	float JumpZVelocity = 420.f;
	float AirControl = 0.05f;
	float GroundFriction = 8.f;
	float BrakingDecelerationWalking = 2048.f;
	float BrakingDecelerationFalling = 0.f;
	float MaxStepHeight = 45.f;
	// Fastest fall speed.
	float TerminalVelocity = 4000.f;
	// Turn towards the direction of acceleration.
	bool bOrientRotationToMovement = false;
	FRotator RotationRate = FRotator(0.0, 360.0, 0.0);

	EMovementMode MovementMode = MOVE_None;
	uint8 CustomMovementMode = 0;
	EMovementMode DefaultLandMovementMode = MOVE_Walking;
	FFindFloorResult CurrentFloor;

	void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
	bool IsMovingOnGround() const { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
	bool IsFalling() const { return MovementMode == MOVE_Falling; }
	bool IsFlying() const { return MovementMode == MOVE_Flying; }
	bool IsSwimming() const { return MovementMode == MOVE_Swimming; }
	FVector GetCurrentAcceleration() const { return Acceleration; }
	float GetMaxSpeed() const override;

	void SetWalkableFloorAngle(float InWalkableFloorAngle);
	float GetWalkableFloorAngle() const { return WalkableFloorAngle; }
	float GetWalkableFloorZ() const { return WalkableFloorZ; }
	bool IsWalkable(const FHitResult& Hit) const;

	// Looks for a floor below the capsule, up to MaxStepHeight plus a small margin.
	void FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult) const;

	// Jumps when on the ground: Z velocity becomes JumpZVelocity, the mode becomes falling.
	virtual bool DoJump();
	// Sets the velocity (or adds to it per axis without the overrides) and falls.
	virtual void Launch(const FVector& LaunchVelocity);
	void AddImpulse(const FVector& Impulse, bool bVelocityChange = false);

	ACharacter* GetCharacterOwner() const;

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void BeginPlay() override;

protected:
	virtual void PerformMovement(float DeltaTime);
	virtual void PhysWalking(float DeltaTime);
	virtual void PhysFalling(float DeltaTime);
	virtual void PhysCustom(float DeltaTime) {}
	virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode);
	virtual void ProcessLanded(const FHitResult& Hit, float RemainingTime);
	void CalcVelocity(float DeltaTime, float Friction, float BrakingDeceleration);
	// Tries to climb a ledge of at most MaxStepHeight in the direction of Delta.
	bool StepUp(const FVector& Delta, const FHitResult& Hit);
	void AdjustFloorHeight();
	void PhysicsRotation(float DeltaTime);

	FVector Acceleration = FVector::ZeroVector;
	FVector PendingImpulse = FVector::ZeroVector;
	FVector PendingLaunchVelocity = FVector::ZeroVector;
	bool bHasPendingLaunch = false;

private:
	float WalkableFloorAngle = 44.765f;
	float WalkableFloorZ = 0.71f;
};
