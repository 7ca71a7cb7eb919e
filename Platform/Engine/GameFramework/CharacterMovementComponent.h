// UMovementComponent, UPawnMovementComponent and UCharacterMovementComponent: moving the updated
// component (a character's capsule) through the collision scene.
//
// Each movement update (TickComponent -> PerformMovement) turns the movement input into an
// acceleration, applies crouch wishes, jumps, launches and impulses, moves the character with its
// movement base, and hands the frame to StartNewPhysics, which runs the physics function of the current
// mode. A mode that changes half-way hands the rest of the frame to the new mode's function. A frame
// longer than MaxSimulationTimeStep is split into sub-steps (at most MaxSimulationIterations); no step
// is shorter than MIN_TICK_TIME.
//   walking:     input accelerates up to the mode's maximum speed (friction and braking slow it), the
//                capsule is swept along the floor, slides along walls, steps up ledges up to
//                MaxStepHeight and follows the floor down; without a walkable floor below it starts to
//                fall, unless it may not walk off ledges (then it stops at the edge);
//   nav walking: walking on the ground found below the capsule without sweeping against obstacles (the
//                navigation data here is the collision below the character); no ground: walking;
//   falling:     gravity (the world settings' gravity times GravityScale) pulls it down, AirControl of
//                the input steers it; touching a walkable surface lands it (ACharacter::Landed);
//   swimming:    fluid friction and buoyancy scaled by ImmersionDepth (a subclass supplies the depth;
//                the default is fully immersed), the input steers in three dimensions; out of the water
//                (depth 0) it falls;
//   flying:      fluid friction, no gravity, the input steers in three dimensions;
//   custom:      PhysCustom, for subclasses.
// A surface is walkable when its normal's Z is at least WalkableFloorZ (cos WalkableFloorAngle).
// Crouching lowers the capsule to CrouchedHalfHeight (keeping the feet where they are while
// bCrouchMaintainsBaseLocation); standing up again needs room for the full capsule.
// Root motion has no animation here: tests and scripts set an animation root-motion velocity or add
// root-motion sources (override or additive velocities for a duration).
// Direct moves (RequestDirectMove, the path-following entry point) set the velocity wanted this frame,
// reached with the acceleration (bRequestedMoveUseAcceleration) or at once; path moves
// (RequestPathMove) add movement input.
// Networking: the server moves every character, with the server's own frame time. The owning client of
// a player's character sends its movement input to the server every frame (ServerMoveInput on the
// character: accepted only from the owning connection, with finite values, the input clamped to unit
// length and a bounded frame time; anything else is dropped with a log line). The server replicates
// location, rotation, velocity and mode to every client, where SimulateMovement carries the character
// on between updates. There is no client-side prediction: an owning client's character moves when the
// server's update arrives. With a fixed frame time the same inputs give the same path.
// Every move is a sweep of the capsule against blocking geometry (the capsule's object channel and
// responses); a move never ends inside geometry it started outside of.
// Leaves out: network prediction and correction, animation-driven root motion, navigation meshes and
// physics-body interaction.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Engine/Components/ActorComponent.h"
#include "Object/UObject/WeakObjectPtr.h"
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
	// With bHandleImpact a blocking hit of the slide goes to HandleImpact.
	virtual float SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact = false);
	// Moves the updated component by Velocity * DeltaTime, sliding along a blocking hit; false (and no
	// move) when that step is nearly zero.
	bool MoveByVelocityAndSlide(float DeltaTime);
	// A blocking hit of a move (TimeSlice: the time of the move, MoveDelta: the move wanted).
	virtual void HandleImpact(const FHitResult& Hit, float TimeSlice = 0.f, const FVector& MoveDelta = FVector::ZeroVector) {}
	virtual float GetGravityZ() const;
	virtual float GetMaxSpeed() const { return 0.f; }

	// Sweeps made by this component since the counter was last reset (for measurements).
	int64 GetSweepCount() const { return SweepCount; }
	void ResetSweepCount() { SweepCount = 0; }

	void InitializeComponent() override;
	void OnRegister() override;

protected:
	// The sweep itself: no move on a start in penetration that cannot be resolved.
	bool MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit);

	USceneComponent* UpdatedComponent = nullptr;
	UPrimitiveComponent* UpdatedPrimitive = nullptr;
	mutable int64 SweepCount = 0;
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

	// Path following: a velocity to move at this frame (bForceMaxSpeed: at the maximum speed whatever
	// its length). The default adds the direction as movement input.
	virtual void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed);
	// Path following with acceleration: movement input of at most unit length.
	virtual void RequestPathMove(const FVector& MoveInput);
	// Whether path following should request path moves (true) or direct moves (false).
	virtual bool UseAccelerationForPathFollowing() const { return bUseAccelerationForPaths; }
	// The bottom of the updated component (its location for components without a shape).
	virtual FVector GetActorFeetLocation() const;

	bool bUseAccelerationForPaths = false;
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

// The floor found at the end of MoveAlongFloor's step-ups (when one was searched for).
struct FStepDownResult
{
	bool bComputedFloor = false;
	FFindFloorResult FloorResult;
};

enum class ERootMotionAccumulateMode : uint8
{
	// The source's velocity replaces the character's.
	Override,
	// The source's velocity is added to the character's for the move, then taken off again.
	Additive,
};

// A velocity applied to a character for a time, in place of animation-driven root motion.
struct FRootMotionSource
{
	FName InstanceName;
	FVector Velocity = FVector::ZeroVector;
	ERootMotionAccumulateMode AccumulateMode = ERootMotionAccumulateMode::Override;
	// Seconds; negative: until removed.
	float Duration = -1.f;
	float CurrentTime = 0.f;

	bool IsFinished() const { return Duration >= 0.f && CurrentTime >= Duration; }
};

struct FRootMotionSourceGroup
{
	TArray<FRootMotionSource> RootMotionSources;
	// The velocity before the additive sources of this move were added.
	FVector LastPreAdditiveVelocity = FVector::ZeroVector;
	bool bIsAdditiveVelocityApplied = false;

	bool HasActiveRootMotionSources() const { return !RootMotionSources.IsEmpty(); }
	bool HasOverrideVelocity() const;
	bool HasAdditiveVelocity() const;
	void Clear();
};

// What a character may do at all (crouch, jump, walk, swim, fly).
struct FMovementProperties
{
	bool bCanCrouch = false;
	bool bCanJump = true;
	bool bCanWalk = true;
	bool bCanSwim = true;
	bool bCanFly = false;
};

class UCharacterMovementComponent : public UPawnMovementComponent
{
	KCLASS(UCharacterMovementComponent, UPawnMovementComponent,
		KPROPERTY(MaxWalkSpeed, CPF_Edit), KPROPERTY(MaxWalkSpeedCrouched, CPF_Edit), KPROPERTY(MaxSwimSpeed, CPF_Edit),
		KPROPERTY(MaxFlySpeed, CPF_Edit), KPROPERTY(MaxCustomMovementSpeed, CPF_Edit), KPROPERTY(MaxAcceleration, CPF_Edit),
		KPROPERTY(GravityScale, CPF_Edit), KPROPERTY(JumpZVelocity, CPF_Edit), KPROPERTY(AirControl, CPF_Edit),
		KPROPERTY(GroundFriction, CPF_Edit), KPROPERTY(BrakingDecelerationWalking, CPF_Edit),
		KPROPERTY(BrakingDecelerationFalling, CPF_Edit), KPROPERTY(BrakingDecelerationSwimming, CPF_Edit),
		KPROPERTY(BrakingDecelerationFlying, CPF_Edit), KPROPERTY(MaxStepHeight, CPF_Edit), KPROPERTY(Buoyancy, CPF_Edit),
		KPROPERTY(FluidFriction, CPF_Edit), KPROPERTY(bCanWalkOffLedges, CPF_Edit), KPROPERTY(bCanWalkOffLedgesWhenCrouching, CPF_Edit),
		KPROPERTY(bCrouchMaintainsBaseLocation, CPF_Edit), KPROPERTY(bOrientRotationToMovement, CPF_Edit), KPROPERTY(RotationRate, CPF_Edit))

public:
	UCharacterMovementComponent();

	// The shortest physics step; less time than this is not simulated.
	static constexpr float MIN_TICK_TIME = 1.e-6f;

	float MaxWalkSpeed = 600.f;
	float MaxWalkSpeedCrouched = 300.f;
	float MaxSwimSpeed = 300.f;
	float MaxFlySpeed = 600.f;
	float MaxCustomMovementSpeed = 600.f;
	float MaxAcceleration = 2048.f;
	float GravityScale = 1.f;
	float JumpZVelocity = 420.f;
	float AirControl = 0.05f;
	float GroundFriction = 8.f;
	float BrakingDecelerationWalking = 2048.f;
	float BrakingDecelerationFalling = 0.f;
	float BrakingDecelerationSwimming = 0.f;
	float BrakingDecelerationFlying = 0.f;
	float MaxStepHeight = 45.f;
	// Fastest fall speed.
	float TerminalVelocity = 4000.f;
	// Share of gravity that the water cancels when fully immersed (1: floats).
	float Buoyancy = 1.f;
	// Friction of the fluid the character swims or flies in.
	float FluidFriction = 0.3f;
	// The longest physics sub-step and the most sub-steps of one movement update.
	float MaxSimulationTimeStep = 0.05f;
	int32 MaxSimulationIterations = 8;
	// Whether walking may carry the character over an edge (else it stops there).
	bool bCanWalkOffLedges = true;
	bool bCanWalkOffLedgesWhenCrouching = false;
	// Crouching and standing keep the bottom of the capsule in place (set on entering walking, cleared
	// on entering other modes).
	bool bCrouchMaintainsBaseLocation = false;
	// The crouch wish; the movement update crouches and uncrouches to follow it.
	bool bWantsToCrouch = false;
	// Direct moves reach their velocity through the acceleration (else at once).
	bool bRequestedMoveUseAcceleration = true;
	// Turn towards the direction of acceleration.
	bool bOrientRotationToMovement = false;
	FRotator RotationRate = FRotator(0.0, 360.0, 0.0);
	// A proxy skips its own simulation on the frame a server update arrives (on by default: an update
	// carries the server's state at the end of its frame, so simulating on top of it runs a frame ahead,
	// and the sweeps are saved while updates keep coming).
	bool bNetworkSkipProxyPredictionOnNetUpdate = true;
	// The frame times a client may report with its movement input.
	float MaxClientDeltaTime = 0.25f;
	FMovementProperties MovementProperties;

	EMovementMode MovementMode = MOVE_None;
	uint8 CustomMovementMode = 0;
	EMovementMode DefaultLandMovementMode = MOVE_Walking;
	EMovementMode DefaultWaterMovementMode = MOVE_Swimming;
	FFindFloorResult CurrentFloor;
	// Root-motion sources in effect.
	FRootMotionSourceGroup CurrentRootMotion;
	// The root-motion velocity of this update while HasAnimRootMotion.
	FVector AnimRootMotionVelocity = FVector::ZeroVector;

	void SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode = 0);
	virtual bool IsMovingOnGround() const { return MovementMode == MOVE_Walking || MovementMode == MOVE_NavWalking; }
	virtual bool IsFalling() const { return MovementMode == MOVE_Falling; }
	virtual bool IsFlying() const { return MovementMode == MOVE_Flying; }
	virtual bool IsSwimming() const { return MovementMode == MOVE_Swimming; }
	virtual bool IsCrouching() const;
	FVector GetCurrentAcceleration() const { return Acceleration; }
	// The mode's speed limit: walking (crouched) speed on the ground and in the air, swim, fly and custom
	// speeds in their modes, 0 without a mode.
	float GetMaxSpeed() const override;
	virtual float GetMaxAcceleration() const { return MaxAcceleration; }
	// The braking deceleration of the current mode.
	virtual float GetMaxBrakingDeceleration() const;
	// The rotation this update may turn by (RotationRate times DeltaTime).
	virtual FRotator GetDeltaRotation(float DeltaTime) const;

	void SetWalkableFloorAngle(float InWalkableFloorAngle);
	float GetWalkableFloorAngle() const { return WalkableFloorAngle; }
	void SetWalkableFloorZ(float InWalkableFloorZ);
	float GetWalkableFloorZ() const { return WalkableFloorZ; }
	bool IsWalkable(const FHitResult& Hit) const;
	virtual bool CanWalkOffLedges() const;

	// Looks for a floor below the capsule, up to MaxStepHeight plus a small margin. With
	// bCanUseCachedLocation the last search's result stands while the capsule has not moved since.
	// DownwardSweepResult, when given, is a downward sweep already made from CapsuleLocation.
	void FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation = false,
		const FHitResult* DownwardSweepResult = nullptr) const;

	// Crouching: the unscaled half height of the crouched capsule.
	void SetCrouchedHalfHeight(float NewValue) { CrouchedHalfHeight = NewValue; }
	float GetCrouchedHalfHeight() const { return CrouchedHalfHeight; }
	bool CanEverCrouch() const { return MovementProperties.bCanCrouch; }
	bool CanEverJump() const { return MovementProperties.bCanJump; }
	// Whether crouching is possible in the current state: the character may crouch and is on the
	// ground or falling, and its capsule does not simulate physics.
	virtual bool CanCrouchInCurrentState() const;
	// Lowers the capsule to the crouched half height (bClientSimulation: only the shape, for proxies).
	virtual void Crouch(bool bClientSimulation = false);
	// Raises the capsule to its standing half height when there is room for it.
	virtual void UnCrouch(bool bClientSimulation = false);

	// Whether a jump may start in the current state: on the ground or falling, and allowed to jump.
	virtual bool CanAttemptJump() const;
	// Starts a jump: Z velocity becomes at least JumpZVelocity, the mode becomes falling.
	virtual bool DoJump();
	// Sets the velocity (or adds to it per axis without the overrides) and falls.
	virtual void Launch(const FVector& LaunchVelocity);
	void AddImpulse(const FVector& Impulse, bool bVelocityChange = false);

	// Root motion without animation: the root-motion velocity of the coming updates (until cleared).
	void SetAnimRootMotionVelocity(const FVector& InVelocity);
	void ClearAnimRootMotion();
	bool HasAnimRootMotion() const { return bHasAnimRootMotion; }
	// Adds a root-motion source; a source of the same name is replaced.
	void ApplyRootMotionSource(const FRootMotionSource& Source);
	void RemoveRootMotionSource(FName InstanceName);
	// The root-motion velocity as the current mode takes it (falling keeps the current vertical speed).
	virtual FVector ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const;

	// Direct and path moves (path following).
	void RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed) override;
	void RequestPathMove(const FVector& MoveInput) override;
	bool HasRequestedVelocity() const { return bHasRequestedVelocity; }
	FVector GetActorFeetLocation() const override;

	// The depth (0 to 1) to which the character is in water: 1 while swimming here; subclasses with
	// water of their own say more.
	virtual float ImmersionDepth() const;
	bool IsInWater() const { return ImmersionDepth() > 0.f; }

	// Runs the physics function of the current mode for DeltaTime (Iterations: sub-steps made so far).
	virtual void StartNewPhysics(float DeltaTime, int32 Iterations);
	// The next sub-step of RemainingTime.
	float GetSimulationTimeStep(float RemainingTime, int32 Iterations) const;

	// The movement of a simulated proxy between server updates (Velocity carries it on).
	virtual void SimulateMovement(float DeltaTime);
	// A server update of a simulated proxy arrived (the character calls it).
	void OnNetworkMovementUpdate()
	{
		bNetworkUpdateReceived = true;
		bHasServerState = true;
	}

	// The owning client's movement input as the server received it (the character's server call).
	void SetClientMovementInput(const FVector& Input, bool bPressedJump);

	// Draw each move through the debug recorder (line from the old location to the new one).
	bool bDrawMovement = false;

	ACharacter* GetCharacterOwner() const;

	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
	void BeginPlay() override;

protected:
	virtual void PerformMovement(float DeltaTime);
	virtual void PhysWalking(float DeltaTime, int32 Iterations);
	virtual void PhysNavWalking(float DeltaTime, int32 Iterations);
	virtual void PhysFalling(float DeltaTime, int32 Iterations);
	virtual void PhysSwimming(float DeltaTime, int32 Iterations);
	virtual void PhysFlying(float DeltaTime, int32 Iterations);
	virtual void PhysCustom(float DeltaTime, int32 Iterations) {}
	virtual void OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode);
	// After each movement update, with the location and velocity before it.
	virtual void OnMovementUpdated(float DeltaSeconds, const FVector& OldLocation, const FVector& OldVelocity) {}
	virtual void ProcessLanded(const FHitResult& Hit, float RemainingTime, int32 Iterations);
	// Velocity from the acceleration (or the requested move), friction (bFluid: friction also without
	// input) and braking, limited to the maximum speed.
	virtual void CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration);
	// Moves along the floor with InVelocity for DeltaSeconds: ramps, step-ups and walls.
	virtual void MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult = nullptr);
	// Falls for the rest of the frame: the part of timeTick not covered by the move from subLoc is
	// given back to remainingTime.
	virtual void StartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc);
	// Tries to climb a ledge of at most MaxStepHeight in the direction of Delta.
	virtual bool StepUp(const FVector& Delta, const FHitResult& Hit, FStepDownResult* OutStepDownResult = nullptr);
	virtual bool CanStepUp(const FHitResult& Hit) const;
	void AdjustFloorHeight();
	void PhysicsRotation(float DeltaTime);
	// Root motion: anim root motion takes the velocity, override sources replace it and additive
	// sources are added (the velocity before is kept for RestorePreAdditiveRootMotionVelocity).
	void ApplyRootMotionToVelocity(float DeltaTime);
	void RestorePreAdditiveRootMotionVelocity();
	// Swimming: the move of one step; answers the share of Delta moved while still in the water.
	float Swim(const FVector& Delta, FHitResult& Hit);
	// The fluid friction of a swimming step at Depth.
	virtual float GetSwimmingFluidFriction(float Depth) const { return 0.5f * FluidFriction * Depth; }
	// Just before a swimming step moves the capsule.
	virtual void OnPreSwimmingMove(float DeltaTime) {}
	// A swimming step hit something: steps up low walls (leaving the water) or slides along them.
	// Answers false when the step ended in another mode (the rest of the time was passed on).
	bool HandleSwimmingImpact(FHitResult& Hit, const FVector& Adjusted, float RemainingTime, int32 Iterations, FVector& OldLocation);
	// Moves with a moving base (the component the character stands on).
	void UpdateBasedMovement();
	void SaveBaseLocation();
	void SetBaseFromFloor(const FFindFloorResult& Floor);
	void TickRootMotionSources(float DeltaTime);

	FVector Acceleration = FVector::ZeroVector;
	FVector PendingImpulse = FVector::ZeroVector;
	FVector PendingLaunchVelocity = FVector::ZeroVector;
	bool bHasPendingLaunch = false;
	bool bHasAnimRootMotion = false;
	bool bJustTeleported = false;
	// The direct move of this frame.
	FVector RequestedVelocity = FVector::ZeroVector;
	bool bHasRequestedVelocity = false;
	bool bRequestedMoveWithMaxSpeed = false;
	bool bNetworkUpdateReceived = false;
	// A proxy carries on only from a state the server sent.
	bool bHasServerState = false;
	// The last input the owning client sent (server side).
	FVector ClientInput = FVector::ZeroVector;
	bool bClientPressedJump = false;
	bool bHasClientInput = false;
	// Server time since the last input arrived; older input than MaxClientDeltaTime is no longer used.
	float ClientInputAge = 0.f;

private:
	float WalkableFloorAngle = 44.765f;
	float WalkableFloorZ = 0.71f;
	float CrouchedHalfHeight = 40.f;
	// The base's transform when the character last moved with it.
	TWeakObjectPtr<UPrimitiveComponent> SavedBase;
	FVector SavedBaseLocation = FVector::ZeroVector;
	FQuat SavedBaseQuat = FQuat::Identity;
	// The floor search cache.
	mutable FVector CachedFloorLocation = FVector::ZeroVector;
	mutable FFindFloorResult CachedFloor;
	mutable bool bHasCachedFloor = false;
};
