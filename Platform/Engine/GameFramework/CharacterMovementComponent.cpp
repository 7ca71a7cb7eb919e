/*
 * Moves an actor's root by collision sweeps and, for characters, runs walking, falling, swimming
 * and flying on top of that. TickComponent picks the path by net role: proxies extrapolate the
 * server's state in SimulateMovement, while the authority turns input into Acceleration and calls
 * PerformMovement. That carries the character with its base, applies crouch, jump, launch and
 * impulse in this order, then StartNewPhysics dispatches on MovementMode. A step that changes the
 * mode re-enters StartNewPhysics with its leftover time, and the Iterations count bounds this.
 * Velocity, CurrentFloor, the cached floor and the saved base pose are shared by all these steps.
 */
#include "Engine/GameFramework/CharacterMovementComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "Physics/CollisionQueryParams.h"

namespace
{
	// The capsule hovers this far above the floor so that sliding along it never starts in penetration.
	constexpr float MinFloorDist = 1.9f;
	constexpr float MaxFloorDist = 2.4f;
	// The middle of the allowed band: 0.5 * (1.9 + 2.4) = 2.15. Aiming for the middle leaves room
	// on both sides, so small errors do not cause a height correction on each step.
	constexpr float TargetFloorDist = 0.5f * (MinFloorDist + MaxFloorDist);
	// Pulled back from every blocking hit.
	constexpr double MoveBackOff = 0.1;
	constexpr float DefaultGravityZ = -980.f;
	// Bounds how often one walking step may be deflected, so that a corner between walls cannot
	// keep MoveAlongFloor looping.
	constexpr int32 MaxSlideIterations = 4;

	FVector Horizontal(const FVector& V)
	{
		return FVector(V.X, V.Y, 0.0);
	}
}

// ---- UMovementComponent -------------------------------------------------------------------------

UMovementComponent::UMovementComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	// Movement runs before the physics step of the frame, so that physics sees the new position.
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
	bWantsInitializeComponent = true;
	bAutoActivate = true;
}

// UpdatedPrimitive is null when the component has no collision shape. MoveUpdatedComponent then
// moves without sweeping, and FindFloor finds nothing.
void UMovementComponent::SetUpdatedComponent(USceneComponent* NewUpdatedComponent)
{
	UpdatedComponent = NewUpdatedComponent;
	UpdatedPrimitive = Cast<UPrimitiveComponent>(NewUpdatedComponent);
}

void UMovementComponent::OnRegister()
{
	Super::OnRegister();
	if (!UpdatedComponent)
	{
		if (AActor* Owner = GetOwner())
		{
			SetUpdatedComponent(Owner->GetRootComponent());
		}
	}
}

// A second chance for an owner that had no root component yet when this component was registered.
// A component set explicitly before is kept.
void UMovementComponent::InitializeComponent()
{
	Super::InitializeComponent();
	if (!UpdatedComponent)
	{
		if (AActor* Owner = GetOwner())
		{
			SetUpdatedComponent(Owner->GetRootComponent());
		}
	}
}

float UMovementComponent::GetGravityZ() const
{
	const UWorld* World = GetWorld();
	const AWorldSettings* Settings = World ? World->GetWorldSettings() : nullptr;
	return Settings ? Settings->GetGravityZ() : DefaultGravityZ;
}

// Moves by Delta and sets NewRotation, stopping short of the first blocking hit. Returns true also
// when a hit cut the move short, so callers must read OutHit to learn how far it got; false means
// nothing moved, neither location nor rotation. The sweep uses the current rotation, and the new
// one is set without a test of its own.
bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit)
{
	// Reset first, so that a caller who reuses one hit result does not see the previous move's hit
	// after a free move.
	if (OutHit)
	{
		*OutHit = FHitResult(1.f);
	}
	if (!UpdatedComponent)
	{
		return false;
	}
	const FVector Start = UpdatedComponent->GetComponentLocation();
	UWorld* World = GetWorld();
	const double DeltaSize = Delta.Size();
	// Without a shape, a world or a measurable distance there is nothing to sweep, so the
	// component is simply placed. The size test also keeps the later divisions by DeltaSize away
	// from zero.
	if (!bSweep || !UpdatedPrimitive || !World || DeltaSize < 1.e-4)
	{
		UpdatedComponent->SetWorldLocationAndRotation(Start + Delta, NewRotation.Rotator());
		return true;
	}
	FCollisionQueryParams Params(FName(TEXT("MoveComponent")), false, GetOwner());
	FCollisionResponseParams Response;
	UpdatedPrimitive->InitSweepCollisionParams(Params, Response);
	FHitResult Hit(1.f);
	// Counts the scene queries made by movement; the floor search, the stand-up test and the nav
	// walking trace add to the same counter.
	++SweepCount;
	const bool bHit = World->SweepSingleByChannel(Hit, Start, Start + Delta, UpdatedComponent->GetComponentQuat(),
		UpdatedPrimitive->GetCollisionObjectType(), UpdatedPrimitive->GetCollisionShape(), Params, Response);
	// Starting inside something leaves the component where it is and hands out the hit, whose
	// normal and depth SafeMoveUpdatedComponent needs to push out.
	if (bHit && Hit.bStartPenetrating)
	{
		if (OutHit)
		{
			*OutHit = Hit;
		}
		return false;
	}
	FVector NewLocation = Start + Delta;
	if (bHit && Hit.bBlockingHit)
	{
		// Stop just short of the surface.
		const double Travel = FMath::Max(0.0, double(Hit.Time) * DeltaSize - MoveBackOff);
		NewLocation = Start + Delta * (Travel / DeltaSize);
		// Time is rewritten to the shortened travel, so that callers compute the remaining move
		// from where the component really stopped. A move of 10 units hit at time 0.5 travels 5 -
		// 0.1 = 4.9, and Time becomes 0.49. A hit closer than the back-off gives 0, never a move
		// backwards.
		Hit.Time = static_cast<float>(Travel / DeltaSize);
		if (OutHit)
		{
			*OutHit = Hit;
		}
	}
	UpdatedComponent->SetWorldLocationAndRotation(NewLocation, NewRotation.Rotator());
	return true;
}

bool UMovementComponent::SafeMoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult& OutHit)
{
	bool bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit);
	if (OutHit.bStartPenetrating && UpdatedComponent)
	{
		// Push out of what we started in, then try once more.
		const FVector Adjustment = OutHit.Normal.GetSafeNormal() * (double(OutHit.PenetrationDepth) + 0.125);
		// A hit without a usable normal gives no direction to push in, so the failed first move
		// stands.
		if (!Adjustment.IsNearlyZero())
		{
			FHitResult PushHit;
			MoveUpdatedComponent(Adjustment, NewRotation, true, &PushHit);
			if (!PushHit.bStartPenetrating)
			{
				// The retry uses the whole Delta again, because the first attempt did not move at
				// all, and it overwrites OutHit with the result that counts.
				bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit);
			}
		}
	}
	return bMoved;
}

// Moves the unused part of Delta (1 - Time) along the plane of Normal and returns the fraction of
// the original Delta that this slide covered. With Time 0.4 and a slide that is itself blocked at
// 0.5, the result is 0.5 * 0.6 = 0.3. Hit is both input and output: afterwards it describes the
// slide, not the first impact.
float UMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit, bool bHandleImpact)
{
	if (!Hit.bBlockingHit || !UpdatedComponent)
	{
		return 0.f;
	}
	// Callers pass Hit.Normal as Normal, which is a reference into Hit. It has to be read here,
	// before the move below overwrites Hit.
	const FVector PlaneNormal = Normal.GetSafeNormal();
	const FVector Remaining = Delta * double(1.f - Time);
	// Takes away the component along the normal, leaving the part of the move parallel to the
	// surface.
	const FVector SlideDelta = Remaining - PlaneNormal * (Remaining | PlaneNormal);
	// A head-on hit leaves nothing to slide, and a slide against the wanted direction would bounce
	// the component back, so neither moves.
	if ((SlideDelta | Delta) <= 0.0)
	{
		return 0.f;
	}
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
	const float SlideTime = Hit.bBlockingHit ? Hit.Time : 1.f;
	if (bHandleImpact && Hit.bBlockingHit)
	{
		HandleImpact(Hit, 0.f, SlideDelta);
	}
	return FMath::Clamp(SlideTime, 0.f, 1.f) * (1.f - Time);
}

// A plain move without floor logic: one sweep and at most one slide. Returns false when there was
// nothing to move, which SimulateMovement uses to skip its floor search. Velocity itself is not
// changed by a hit.
bool UMovementComponent::MoveByVelocityAndSlide(float DeltaTime)
{
	const FVector Delta = Velocity * double(DeltaTime);
	if (Delta.IsNearlyZero() || !UpdatedComponent)
	{
		return false;
	}
	FHitResult Hit;
	SafeMoveUpdatedComponent(Delta, UpdatedComponent->GetComponentQuat(), true, Hit);
	if (Hit.IsValidBlockingHit())
	{
		SlideAlongSurface(Delta, Hit.Time, Hit.Normal, Hit);
	}
	return true;
}

// ---- UPawnMovementComponent ---------------------------------------------------------------------

APawn* UPawnMovementComponent::GetPawnOwner() const
{
	return Cast<APawn>(GetOwner());
}

FVector UPawnMovementComponent::ConsumeInputVector()
{
	APawn* Pawn = GetPawnOwner();
	return Pawn ? Pawn->ConsumeMovementInputVector() : FVector::ZeroVector;
}

FVector UPawnMovementComponent::GetPendingInputVector() const
{
	const APawn* Pawn = GetPawnOwner();
	return Pawn ? Pawn->GetPendingMovementInputVector() : FVector::ZeroVector;
}

// Only the direction of MoveVelocity is used here, as full-strength input; its size and
// bForceMaxSpeed have no effect. The character version overrides this to keep the requested speed.
void UPawnMovementComponent::RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed)
{
	if (APawn* Pawn = GetPawnOwner(); Pawn && !MoveVelocity.IsNearlyZero())
	{
		Pawn->AddMovementInput(MoveVelocity.GetSafeNormal(), 1.f, true);
	}
}

void UPawnMovementComponent::RequestPathMove(const FVector& MoveInput)
{
	if (APawn* Pawn = GetPawnOwner())
	{
		const double Size = MoveInput.Size();
		// Longer input is scaled down to length 1, while shorter input keeps its size so that a
		// path can ask for a slow approach.
		Pawn->AddMovementInput(Size > 1.0 ? MoveInput / Size : MoveInput, 1.f, true);
	}
}

FVector UPawnMovementComponent::GetActorFeetLocation() const
{
	if (!UpdatedComponent)
	{
		return FVector::ZeroVector;
	}
	const FVector Location = UpdatedComponent->GetComponentLocation();
	// For a capsule the feet are one half height below the centre; with another shape, or none,
	// the component's own location stands in for them.
	if (const UPrimitiveComponent* Primitive = UpdatedPrimitive)
	{
		const FCollisionShape Shape = Primitive->GetCollisionShape();
		if (Shape.IsCapsule())
		{
			return Location - FVector(0.0, 0.0, Shape.GetCapsuleHalfHeight());
		}
	}
	return Location;
}

// ---- Root motion ----------------------------------------------------------------------------------

bool FRootMotionSourceGroup::HasOverrideVelocity() const
{
	return RootMotionSources.ContainsByPredicate(
		[](const FRootMotionSource& Source) { return Source.AccumulateMode == ERootMotionAccumulateMode::Override; });
}

bool FRootMotionSourceGroup::HasAdditiveVelocity() const
{
	return RootMotionSources.ContainsByPredicate(
		[](const FRootMotionSource& Source) { return Source.AccumulateMode == ERootMotionAccumulateMode::Additive; });
}

// The additive flag must go together with the sources. Left set, the next restore would put back a
// velocity saved for sources that no longer exist.
void FRootMotionSourceGroup::Clear()
{
	RootMotionSources.Reset();
	bIsAdditiveVelocityApplied = false;
	LastPreAdditiveVelocity = FVector::ZeroVector;
}

// ---- UCharacterMovementComponent ----------------------------------------------------------------

UCharacterMovementComponent::UCharacterMovementComponent()
{
	// Goes through the setter so that the angle and its cosine start out matching: cos(44.765
	// degrees) is about 0.71, the smallest normal Z that counts as walkable.
	SetWalkableFloorAngle(44.765f);
}

ACharacter* UCharacterMovementComponent::GetCharacterOwner() const
{
	return Cast<ACharacter>(GetOwner());
}

// WalkableFloorAngle and WalkableFloorZ are two forms of one limit. Change them only through these
// two setters, since the floor tests read only the Z form.
void UCharacterMovementComponent::SetWalkableFloorAngle(float InWalkableFloorAngle)
{
	WalkableFloorAngle = FMath::Clamp(InWalkableFloorAngle, 0.f, 90.f);
	WalkableFloorZ = static_cast<float>(FMath::Cos(FMath::DegreesToRadians(double(WalkableFloorAngle))));
}

void UCharacterMovementComponent::SetWalkableFloorZ(float InWalkableFloorZ)
{
	WalkableFloorZ = FMath::Clamp(InWalkableFloorZ, 0.f, 1.f);
	WalkableFloorAngle = static_cast<float>(FMath::RadiansToDegrees(FMath::Acos(double(WalkableFloorZ))));
}

bool UCharacterMovementComponent::IsWalkable(const FHitResult& Hit) const
{
	// The small tolerance lets a slope exactly at the limit pass despite rounding in the normal.
	return Hit.IsValidBlockingHit() && Hit.ImpactNormal.Z >= double(WalkableFloorZ) - 1.e-4;
}

bool UCharacterMovementComponent::IsCrouching() const
{
	const ACharacter* Character = GetCharacterOwner();
	return Character && Character->bIsCrouched;
}

bool UCharacterMovementComponent::CanWalkOffLedges() const
{
	// The crouching rule can only forbid more: a crouched character needs both flags to leave a
	// ledge.
	if (!bCanWalkOffLedgesWhenCrouching && IsCrouching())
	{
		return false;
	}
	return bCanWalkOffLedges;
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return IsCrouching() ? MaxWalkSpeedCrouched : MaxWalkSpeed;
	// In the air the standing walk speed applies, crouched or not.
	case MOVE_Falling:
		return MaxWalkSpeed;
	case MOVE_Swimming:
		return MaxSwimSpeed;
	case MOVE_Flying:
		return MaxFlySpeed;
	case MOVE_Custom:
		return MaxCustomMovementSpeed;
	default:
		return 0.f;
	}
}

float UCharacterMovementComponent::GetMaxBrakingDeceleration() const
{
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		return BrakingDecelerationWalking;
	case MOVE_Falling:
		return BrakingDecelerationFalling;
	case MOVE_Swimming:
		return BrakingDecelerationSwimming;
	case MOVE_Flying:
		return BrakingDecelerationFlying;
	default:
		return 0.f;
	}
}

FRotator UCharacterMovementComponent::GetDeltaRotation(float DeltaTime) const
{
	// A negative rate means no limit and yields 360 degrees, enough for any turn in one update.
	// Other rates are also capped at 360.
	const auto AxisStep = [DeltaTime](double Rate) { return Rate >= 0.0 ? FMath::Min(Rate * double(DeltaTime), 360.0) : 360.0; };
	return FRotator(AxisStep(RotationRate.Pitch), AxisStep(RotationRate.Yaw), AxisStep(RotationRate.Roll));
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
	// The custom number has meaning only in MOVE_Custom. Clearing it first keeps the comparison
	// below from seeing a change between, for example, walking with 0 and walking with 3.
	if (NewMovementMode != MOVE_Custom)
	{
		NewCustomMode = 0;
	}
	if (MovementMode == NewMovementMode && CustomMovementMode == NewCustomMode)
	{
		return;
	}
	const EMovementMode PreviousMode = MovementMode;
	const uint8 PreviousCustomMode = CustomMovementMode;
	// Both fields are written before the notification, so that handlers already see the new mode
	// and may change it again themselves.
	MovementMode = NewMovementMode;
	CustomMovementMode = NewCustomMode;
	OnMovementModeChanged(PreviousMode, PreviousCustomMode);
}

// Brings the state that depends on the mode into line before the character is told. Ground modes
// have no vertical speed and resize the capsule from the feet when crouching. Other modes drop the
// floor and resize around the centre.
void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
	if (IsMovingOnGround())
	{
		Velocity.Z = 0.0;
		bCrouchMaintainsBaseLocation = true;
	}
	else
	{
		CurrentFloor.Clear();
		bCrouchMaintainsBaseLocation = false;
		if (!IsFalling())
		{
			// Off the ground, no base (a fall keeps it until it lands elsewhere).
			SetBaseFromFloor(CurrentFloor);
		}
	}
	if (ACharacter* Character = GetCharacterOwner())
	{
		Character->OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
	}
}

// Finds the floor under CapsuleLocation and the gap to it. The search reaches MaxStepHeight +
// MaxFloorDist down, so a walkable result may still be a full step below; callers that need
// contact must also compare FloorDist. The result is cached by location alone, which is why code
// that moves or resizes the capsule or undoes a move clears bHasCachedFloor. Without a world or a
// capsule shape the result stays empty.
void UCharacterMovementComponent::FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult, bool bCanUseCachedLocation,
	const FHitResult* DownwardSweepResult) const
{
	if (bCanUseCachedLocation && bHasCachedFloor && CachedFloorLocation.Equals(CapsuleLocation, 1.e-4))
	{
		OutFloorResult = CachedFloor;
		return;
	}
	OutFloorResult.Clear();
	bHasCachedFloor = false;
	UWorld* World = GetWorld();
	if (!World || !UpdatedPrimitive)
	{
		return;
	}
	const FCollisionShape Shape = UpdatedPrimitive->GetCollisionShape();
	if (!Shape.IsCapsule())
	{
		return;
	}
	// A slightly thinner capsule, so that walls beside us are not taken for floor.
	const float Radius = Shape.GetCapsuleRadius() * 0.95f;
	// Radius and half height shrink by the same amount, so the straight part of the capsule keeps
	// its length. With radius 34 and half height 88 the test capsule has 32.3 and 86.3, and its
	// bottom starts 1.7 higher, which is BottomOffset.
	const float HalfHeight = Shape.GetCapsuleHalfHeight() - (Shape.GetCapsuleRadius() - Radius);
	const FCollisionShape FloorShape = FCollisionShape::MakeCapsule(Radius, HalfHeight);
	const double BottomOffset = double(Shape.GetCapsuleHalfHeight() - HalfHeight);
	const double SweepDistance = double(MaxStepHeight + MaxFloorDist) + BottomOffset;

	FHitResult Hit(1.f);
	bool bHit = false;
	// The sweep passed in can only replace the search if it started at this very location, went
	// downwards, and hit without starting inside something.
	if (DownwardSweepResult && DownwardSweepResult->TraceStart.Equals(CapsuleLocation, 1.e-4)
		&& DownwardSweepResult->TraceEnd.Z < DownwardSweepResult->TraceStart.Z && DownwardSweepResult->bBlockingHit
		&& !DownwardSweepResult->bStartPenetrating)
	{
		// A sweep down from here already hit: measure the floor from it.
		Hit = *DownwardSweepResult;
		const double Travel = double(Hit.Time) * (DownwardSweepResult->TraceStart.Z - DownwardSweepResult->TraceEnd.Z);
		// Re-expresses the full capsule's travel as a time of the thin capsule's longer sweep, so
		// that the distance formula below serves both cases. Subtracting BottomOffset there gives
		// back the original travel.
		Hit.Time = static_cast<float>(FMath::Min(1.0, (Travel + BottomOffset) / SweepDistance));
		bHit = true;
	}
	else
	{
		FCollisionQueryParams Params(FName(TEXT("FindFloor")), false, GetOwner());
		FCollisionResponseParams Response;
		UpdatedPrimitive->InitSweepCollisionParams(Params, Response);
		const FVector End = CapsuleLocation - FVector(0.0, 0.0, SweepDistance);
		++SweepCount;
		bHit = World->SweepSingleByChannel(Hit, CapsuleLocation, End, UpdatedPrimitive->GetComponentQuat(),
				   UpdatedPrimitive->GetCollisionObjectType(), FloorShape, Params, Response)
			&& Hit.bBlockingHit;
	}
	if (bHit)
	{
		OutFloorResult.bBlockingHit = true;
		OutFloorResult.HitResult = Hit;
		// Inside the floor there is no gap to measure, so the distance is 0 and the slope is
		// judged by the surface normal of the overlap instead of IsWalkable.
		if (Hit.bStartPenetrating)
		{
			OutFloorResult.FloorDist = 0.f;
			OutFloorResult.bWalkableFloor = Hit.Normal.Z >= double(WalkableFloorZ);
		}
		else
		{
			// The thin capsule's travel less its head start is the gap under the real capsule.
			// With an offset of 1.7, a sweep that travels 3.85 means a gap of 2.15.
			OutFloorResult.FloorDist = static_cast<float>(double(Hit.Time) * SweepDistance - BottomOffset);
			OutFloorResult.bWalkableFloor = IsWalkable(Hit);
		}
	}
	// An empty result is cached as well, so that asking again at the same place in the air costs
	// no second sweep.
	CachedFloorLocation = CapsuleLocation;
	CachedFloor = OutFloorResult;
	bHasCachedFloor = true;
}

// ---- Jumping, launches, impulses ----------------------------------------------------------------

bool UCharacterMovementComponent::CanAttemptJump() const
{
	return CanEverJump() && !bWantsToCrouch && (IsMovingOnGround() || IsFalling());
}

bool UCharacterMovementComponent::DoJump()
{
	// Taking the larger value lets a jump stop a fall, but never slows a character already rising
	// faster than JumpZVelocity.
	Velocity.Z = FMath::Max(Velocity.Z, double(JumpZVelocity));
	SetMovementMode(MOVE_Falling);
	return true;
}

// Only stored here and applied by the next PerformMovement, where it replaces the whole velocity.
// A second launch before that replaces the first, unlike impulses, which add up.
void UCharacterMovementComponent::Launch(const FVector& LaunchVelocity)
{
	PendingLaunchVelocity = LaunchVelocity;
	bHasPendingLaunch = true;
}

void UCharacterMovementComponent::AddImpulse(const FVector& Impulse, bool bVelocityChange)
{
	// Without a mass model an impulse is a velocity change.
	PendingImpulse += Impulse;
}

// ---- Crouching ------------------------------------------------------------------------------------

bool UCharacterMovementComponent::CanCrouchInCurrentState() const
{
	return CanEverCrouch() && (IsFalling() || IsMovingOnGround()) && UpdatedComponent != nullptr;
}

// Lowers the capsule to CrouchedHalfHeight. With bClientSimulation the state check and the move of
// the centre are both left out, so only the size and the flag change. The character is notified
// last, once size, location and bIsCrouched agree.
void UCharacterMovementComponent::Crouch(bool bClientSimulation)
{
	ACharacter* Character = GetCharacterOwner();
	UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (!Capsule || (!bClientSimulation && !CanCrouchInCurrentState()))
	{
		return;
	}
	const float OldHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
	// The capsule already has the crouched height, so only the flag and the notification are
	// needed, with an adjustment of 0.
	if (FMath::IsNearlyEqual(OldHalfHeight, CrouchedHalfHeight))
	{
		Character->bIsCrouched = true;
		Character->OnStartCrouch(0.f, 0.f);
		return;
	}
	const float Scale = static_cast<float>(Capsule->GetComponentScale().Z);
	Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), CrouchedHalfHeight);
	// Heights are set unscaled, but the centre moves in world units, hence the two values. From 88
	// to a crouched height of 40 at scale 2, the unscaled difference is 48 and the centre moves
	// 96.
	const float HalfHeightAdjust = OldHalfHeight - CrouchedHalfHeight;
	const float ScaledHalfHeightAdjust = HalfHeightAdjust * Scale;
	if (!bClientSimulation && bCrouchMaintainsBaseLocation)
	{
		// Keep the feet on the floor: the smaller capsule's centre moves down.
		Capsule->SetWorldLocation(Capsule->GetComponentLocation() - FVector(0.0, 0.0, ScaledHalfHeightAdjust));
	}
	bHasCachedFloor = false;
	Character->bIsCrouched = true;
	Character->OnStartCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

// Raises the capsule to the character's default half height, but only if the standing shape fits.
// On failure nothing has been changed yet, so the character is still validly crouched, and
// PerformMovement asks again as long as the wish to crouch is gone.
void UCharacterMovementComponent::UnCrouch(bool bClientSimulation)
{
	ACharacter* Character = GetCharacterOwner();
	UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (!Capsule)
	{
		return;
	}
	const float StandingHalfHeight = Character->GetDefaultHalfHeight();
	const float CurrentHalfHeight = Capsule->GetUnscaledCapsuleHalfHeight();
	if (FMath::IsNearlyEqual(CurrentHalfHeight, StandingHalfHeight))
	{
		Character->bIsCrouched = false;
		Character->OnEndCrouch(0.f, 0.f);
		return;
	}
	const float Scale = static_cast<float>(Capsule->GetComponentScale().Z);
	const float HalfHeightAdjust = StandingHalfHeight - CurrentHalfHeight;
	const float ScaledHalfHeightAdjust = HalfHeightAdjust * Scale;
	const FVector Location = Capsule->GetComponentLocation();
	// On the ground the standing capsule grows upwards from the feet; in the air around its centre.
	const FVector StandingLocation = bCrouchMaintainsBaseLocation ? Location + FVector(0.0, 0.0, ScaledHalfHeightAdjust) : Location;
	if (!bClientSimulation)
	{
		UWorld* World = GetWorld();
		if (World)
		{
			FCollisionQueryParams Params(FName(TEXT("CrouchTrace")), false, GetOwner());
			FCollisionResponseParams Response;
			Capsule->InitSweepCollisionParams(Params, Response);
			// A hair thinner and shorter, so that the floor we stand on does not count.
			const FCollisionShape StandingShape = FCollisionShape::MakeCapsule(
				Capsule->GetScaledCapsuleRadius() - 0.1f, StandingHalfHeight * Scale - MinFloorDist * 0.5f);
			// Shortening by 0.95 and lifting by 0.95 leaves the top where it was and raises only
			// the bottom, by 1.9. At half height 88 the test reaches from 86.1 below the standing
			// centre to 88 above it, so the headroom is tested in full.
			const FVector TestLocation = StandingLocation + FVector(0.0, 0.0, MinFloorDist * 0.5);
			++SweepCount;
			if (World->OverlapBlockingTestByChannel(
					TestLocation, Capsule->GetComponentQuat(), Capsule->GetCollisionObjectType(), StandingShape, Params, Response))
			{
				// No room to stand: stay crouched and try again at the next update.
				return;
			}
		}
	}
	// Reached only after the overlap test passed, or without one for a client simulation or when
	// there is no world.
	Capsule->SetCapsuleSize(Capsule->GetUnscaledCapsuleRadius(), StandingHalfHeight);
	if (!bClientSimulation)
	{
		Capsule->SetWorldLocation(StandingLocation);
	}
	bHasCachedFloor = false;
	Character->bIsCrouched = false;
	Character->OnEndCrouch(HalfHeightAdjust, ScaledHalfHeightAdjust);
}

// ---- Root motion ----------------------------------------------------------------------------------

void UCharacterMovementComponent::SetAnimRootMotionVelocity(const FVector& InVelocity)
{
	AnimRootMotionVelocity = InVelocity;
	bHasAnimRootMotion = true;
}

void UCharacterMovementComponent::ClearAnimRootMotion()
{
	AnimRootMotionVelocity = FVector::ZeroVector;
	bHasAnimRootMotion = false;
}

void UCharacterMovementComponent::ApplyRootMotionSource(const FRootMotionSource& Source)
{
	// Removing first keeps one source for each InstanceName, so applying a source again restarts
	// it instead of doubling its velocity.
	RemoveRootMotionSource(Source.InstanceName);
	CurrentRootMotion.RootMotionSources.Add(Source);
}

void UCharacterMovementComponent::RemoveRootMotionSource(FName InstanceName)
{
	CurrentRootMotion.RootMotionSources.RemoveAll([InstanceName](const FRootMotionSource& Source) { return Source.InstanceName == InstanceName; });
}

FVector UCharacterMovementComponent::ConstrainAnimRootMotionVelocity(const FVector& RootMotionVelocity, const FVector& CurrentVelocity) const
{
	FVector Result = RootMotionVelocity;
	// Gravity keeps the vertical speed of a fall.
	if (IsFalling())
	{
		Result.Z = CurrentVelocity.Z;
	}
	return Result;
}

// Puts root motion into Velocity for one physics step. Animation root motion wins and ends the
// function. Otherwise the override sources are summed and replace Velocity, then the additive ones
// are added on top. RestorePreAdditiveRootMotionVelocity must run before the next call, or the
// additive part would be counted twice.
void UCharacterMovementComponent::ApplyRootMotionToVelocity(float DeltaTime)
{
	if (bHasAnimRootMotion && DeltaTime > 0.f)
	{
		Velocity = ConstrainAnimRootMotionVelocity(AnimRootMotionVelocity, Velocity);
		return;
	}
	bool bLifts = false;
	if (CurrentRootMotion.HasOverrideVelocity())
	{
		FVector Override = FVector::ZeroVector;
		for (const FRootMotionSource& Source : CurrentRootMotion.RootMotionSources)
		{
			if (Source.AccumulateMode == ERootMotionAccumulateMode::Override)
			{
				Override += Source.Velocity;
			}
		}
		Velocity = Override;
		bLifts = Override.Z > 0.0;
	}
	if (CurrentRootMotion.HasAdditiveVelocity())
	{
		// Saved after the overrides were applied, so a restore removes the additive part alone. A
		// velocity of 300 with an additive 100 moves at 400 and is put back to 300 afterwards.
		CurrentRootMotion.LastPreAdditiveVelocity = Velocity;
		for (const FRootMotionSource& Source : CurrentRootMotion.RootMotionSources)
		{
			if (Source.AccumulateMode == ERootMotionAccumulateMode::Additive)
			{
				Velocity += Source.Velocity;
				bLifts = bLifts || Source.Velocity.Z > 0.0;
			}
		}
		CurrentRootMotion.bIsAdditiveVelocityApplied = true;
	}
	// Root motion that lifts the character takes it off the ground.
	if (bLifts && IsMovingOnGround())
	{
		SetMovementMode(MOVE_Falling);
	}
}

// The flag makes this harmless to call repeatedly: only the first call after an additive
// application changes Velocity. PerformMovement calls it after the physics, so that additive
// motion does not stay behind as momentum.
void UCharacterMovementComponent::RestorePreAdditiveRootMotionVelocity()
{
	if (CurrentRootMotion.bIsAdditiveVelocityApplied)
	{
		Velocity = CurrentRootMotion.LastPreAdditiveVelocity;
		CurrentRootMotion.bIsAdditiveVelocityApplied = false;
	}
}

void UCharacterMovementComponent::TickRootMotionSources(float DeltaTime)
{
	for (FRootMotionSource& Source : CurrentRootMotion.RootMotionSources)
	{
		// PerformMovement ages the sources after the physics step, so one that runs out now has
		// still moved the character in this update.
		Source.CurrentTime += DeltaTime;
	}
	CurrentRootMotion.RootMotionSources.RemoveAll([](const FRootMotionSource& Source) { return Source.IsFinished(); });
}

// ---- Direct and path moves ------------------------------------------------------------------------

void UCharacterMovementComponent::RequestDirectMove(const FVector& MoveVelocity, bool bForceMaxSpeed)
{
	if (MoveVelocity.SizeSquared() < 1.e-8 || MoveVelocity.ContainsNaN())
	{
		return;
	}
	if (IsFalling())
	{
		// In the air the move steers through air control like input.
		if (APawn* Pawn = GetPawnOwner())
		{
			Pawn->AddMovementInput(Horizontal(MoveVelocity).GetSafeNormal(), 1.f, true);
		}
		return;
	}
	RequestedVelocity = MoveVelocity;
	bHasRequestedVelocity = true;
	bRequestedMoveWithMaxSpeed = bForceMaxSpeed;
	if (IsMovingOnGround())
	{
		RequestedVelocity.Z = 0.0;
	}
}

void UCharacterMovementComponent::RequestPathMove(const FVector& MoveInput)
{
	FVector Input = MoveInput;
	if (IsMovingOnGround() || IsFalling())
	{
		Input.Z = 0.0;
	}
	Super::RequestPathMove(Input);
}

FVector UCharacterMovementComponent::GetActorFeetLocation() const
{
	return Super::GetActorFeetLocation();
}

// ---- Velocity -------------------------------------------------------------------------------------

void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, bool bFluid, float BrakingDeceleration)
{
	const double Dt = DeltaTime;
	const double MaxSpeed = GetMaxSpeed();
	if (bHasRequestedVelocity)
	{
		const double RequestedSpeed = bRequestedMoveWithMaxSpeed ? MaxSpeed : FMath::Min(MaxSpeed, RequestedVelocity.Size());
		const FVector Target = RequestedVelocity.GetSafeNormal() * RequestedSpeed;
		if (!bRequestedMoveUseAcceleration)
		{
			Velocity = Target;
			return;
		}
		// Accelerate (or brake) towards the requested velocity.
		const FVector Gap = Target - Velocity;
		const double GapSize = Gap.Size();
		const double Step = double(GetMaxAcceleration()) * Dt;
		// Steps along the gap by at most one update's acceleration and lands exactly on the target
		// when it is within reach, so the velocity does not oscillate around it.
		Velocity = GapSize <= Step ? Target : Velocity + Gap * (Step / GapSize);
		return;
	}
	if (Acceleration.IsNearlyZero())
	{
		// Braking: friction and constant deceleration, never reversing the direction.
		const double Speed = Velocity.Size();
		if (Speed > 0.0)
		{
			// With speed 600, friction 8, deceleration 2048 and a step of 0.01 s, the drop is
			// (4800 + 2048) * 0.01 = 68.48, leaving 531.52. Once the drop reaches the speed, the
			// result is exactly zero.
			const double Drop = (double(Friction) * Speed + double(BrakingDeceleration)) * Dt;
			Velocity = Speed > Drop ? Velocity * ((Speed - Drop) / Speed) : FVector::ZeroVector;
		}
		return;
	}
	const FVector AccelDir = Acceleration.GetSafeNormal();
	// Measured before friction, because friction should redirect the existing speed and not set a
	// new one. From a friction times step of 1 upwards, the velocity turns fully in one step.
	const double Speed = Velocity.Size();
	// Friction turns the velocity towards the acceleration.
	Velocity = Velocity - (Velocity - AccelDir * Speed) * FMath::Min(Dt * double(Friction), 1.0);
	if (bFluid)
	{
		// The fluid also slows whatever moves in it.
		Velocity = Velocity * (1.0 - FMath::Min(double(Friction) * Dt, 1.0));
	}
	Velocity += Acceleration * Dt;
	// Anything above the mode's maximum is cut at once, not slowed down gradually.
	if (Velocity.Size() > MaxSpeed)
	{
		Velocity = Velocity.GetSafeNormal() * MaxSpeed;
	}
}

// ---- Updates ----------------------------------------------------------------------------------------

void UCharacterMovementComponent::BeginPlay()
{
	Super::BeginPlay();
	// A mode that was already set before play starts is respected; only MOVE_None is resolved from
	// the floor.
	if (MovementMode == MOVE_None && UpdatedComponent)
	{
		FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
		// The search looks as far as a step down, so the distance has to be tested too: a
		// character placed 20 units above the ground starts by falling.
		if (CurrentFloor.IsWalkableFloor() && CurrentFloor.FloorDist <= MaxFloorDist)
		{
			SetMovementMode(DefaultLandMovementMode);
			// Setting a mode that is not on the ground clears CurrentFloor, so the floor is looked
			// up again before it is used.
			FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
			AdjustFloorHeight();
			SetBaseFromFloor(CurrentFloor);
		}
		else
		{
			SetMovementMode(MOVE_Falling);
		}
	}
}

void UCharacterMovementComponent::SetClientMovementInput(const FVector& Input, bool bPressedJump)
{
	ClientInput = Input;
	// The jump flag is latched until the next tick. If two messages arrive between ticks and only
	// the first has the jump, assigning the second would lose it.
	bClientPressedJump = bClientPressedJump || bPressedJump;
	bHasClientInput = true;
	ClientInputAge = 0.f;
}

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// A step of zero, a negative one or NaN would end up in the velocities and divisions below and
	// spoil the location for good.
	if (!UpdatedComponent || DeltaTime <= 0.f || !FMath::IsFinite(DeltaTime))
	{
		return;
	}
	ACharacter* Character = GetCharacterOwner();
	const ENetRole Role = GetOwner() ? GetOwner()->GetLocalRole() : ROLE_Authority;
	if (Role == ROLE_AutonomousProxy)
	{
		// The owning client (the server gives only it this role) sends its input to the server and follows
		// the server's state (no prediction).
		FVector Input = ConsumeInputVector();
		if (Character)
		{
			const uint8 Flags = (Character->bPressedJump ? ACharacter::MoveFlag_Jump : 0) | (bWantsToCrouch ? ACharacter::MoveFlag_WantsCrouch : 0);
			if (Input.SizeSquared() > 1.0)
			{
				Input = Input.GetSafeNormal();
			}
			// The time sent is capped, so that a long hitch on the client does not claim an
			// equally long move.
			Character->ServerMoveInput(Input, Flags, FMath::Min(DeltaTime, MaxClientDeltaTime));
			// Cleared after sending, so one press goes out with one message.
			Character->bPressedJump = false;
		}
		SimulateMovement(DeltaTime);
		return;
	}
	if (Role == ROLE_SimulatedProxy)
	{
		// A simulated proxy follows what the server replicates.
		SimulateMovement(DeltaTime);
		return;
	}
	FVector Input = ConsumeInputVector();
	if (bHasClientInput)
	{
		// The character of a remote player: its owner's latest input, held over a late message or two.
		ClientInputAge += DeltaTime;
		// Input older than MaxClientDeltaTime counts as none, so a character whose owner stops
		// sending brakes instead of running on. The value replaces whatever the pawn gathered
		// locally.
		Input = ClientInputAge <= MaxClientDeltaTime ? ClientInput : FVector::ZeroVector;
		if (Character && bClientPressedJump)
		{
			Character->bPressedJump = true;
		}
		bClientPressedJump = false;
	}
	if (Input.SizeSquared() > 1.0)
	{
		Input = Input.GetSafeNormal();
	}
	// Flattened after the length was limited, so input tilted upwards walks more slowly: (0.6, 0,
	// 0.8) has length 1 but leaves 0.6 on the ground.
	if (!IsFlying() && !IsSwimming())
	{
		Input = Horizontal(Input);
	}
	// A character that fell out of the world is destroyed here and moves no more.
	if (GetOwner() && !GetOwner()->CheckStillInWorld())
	{
		return;
	}
	Acceleration = Input * double(GetMaxAcceleration());
	PerformMovement(DeltaTime);
	// Gathered after the move, so that clients are sent this update's result and not the previous
	// one.
	if (Character && Character->bReplicates)
	{
		Character->GatherReplicatedMovement();
	}
}

// Runs one full update on the authority. The order matters: the base carries the character first
// so that the physics starts from the right place, crouching comes before the jump test, and
// launches and impulses act on the velocity that a jump may just have set. The caller guarantees
// that UpdatedComponent is set and DeltaTime is positive.
void UCharacterMovementComponent::PerformMovement(float DeltaTime)
{
	ACharacter* Character = GetCharacterOwner();
	const FVector OldLocation = UpdatedComponent->GetComponentLocation();
	const FVector OldVelocity = Velocity;
	bJustTeleported = false;

	UpdateBasedMovement();

	// Crouch wishes.
	if (Character)
	{
		const bool bCrouching = IsCrouching();
		// A character also stands up when its state no longer allows crouching, for example after
		// it starts to swim, even with the wish still held.
		if (bCrouching && (!bWantsToCrouch || !CanCrouchInCurrentState()))
		{
			UnCrouch(false);
		}
		else if (!bCrouching && bWantsToCrouch && CanCrouchInCurrentState())
		{
			Crouch(false);
		}
	}
	if (Character && Character->bPressedJump)
	{
		if (Character->CanJump() && DoJump())
		{
			++Character->JumpCurrentCount;
			Character->OnJumped();
		}
		// Cleared even when the jump was refused, so a press in the air is not saved up for the
		// landing.
		Character->bPressedJump = false;
	}
	if (bHasPendingLaunch)
	{
		Velocity = PendingLaunchVelocity;
		bHasPendingLaunch = false;
		SetMovementMode(MOVE_Falling);
	}
	if (!PendingImpulse.IsNearlyZero())
	{
		Velocity += PendingImpulse;
		PendingImpulse = FVector::ZeroVector;
		// On the ground the walking step would set the vertical speed to zero, so an upward
		// impulse has to leave the ground mode first.
		if (Velocity.Z > 0.0 && IsMovingOnGround())
		{
			SetMovementMode(MOVE_Falling);
		}
	}
	StartNewPhysics(DeltaTime, 0);
	RestorePreAdditiveRootMotionVelocity();
	TickRootMotionSources(DeltaTime);
	PhysicsRotation(DeltaTime);
	SaveBaseLocation();
	bHasRequestedVelocity = false;
	if (bDrawMovement)
	{
		if (UWorld* World = GetWorld())
		{
			DrawDebugLine(World, OldLocation, UpdatedComponent->GetComponentLocation(), FColor::Blue);
		}
	}
	OnMovementUpdated(DeltaTime, OldLocation, OldVelocity);
}

// Runs the step function of the current mode. Step functions call this again when the mode changes
// midway, passing on the unused time. The minimum time and the iteration limit end that recursion,
// at the price of dropping what is left of the frame.
void UCharacterMovementComponent::StartNewPhysics(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME || Iterations >= MaxSimulationIterations || !UpdatedComponent)
	{
		return;
	}
	switch (MovementMode)
	{
	case MOVE_Walking:
		PhysWalking(DeltaTime, Iterations);
		break;
	case MOVE_NavWalking:
		PhysNavWalking(DeltaTime, Iterations);
		break;
	case MOVE_Falling:
		PhysFalling(DeltaTime, Iterations);
		break;
	case MOVE_Swimming:
		PhysSwimming(DeltaTime, Iterations);
		break;
	case MOVE_Flying:
		PhysFlying(DeltaTime, Iterations);
		break;
	case MOVE_Custom:
		PhysCustom(DeltaTime, Iterations);
		break;
	default:
		Velocity = FVector::ZeroVector;
		break;
	}
}

float UCharacterMovementComponent::GetSimulationTimeStep(float RemainingTime, int32 Iterations) const
{
	if (RemainingTime > MaxSimulationTimeStep && Iterations < MaxSimulationIterations)
	{
		// Split long frames evenly rather than leaving a sliver at the end.
		RemainingTime = FMath::Min(MaxSimulationTimeStep, RemainingTime * 0.5f);
	}
	return FMath::Max(MIN_TICK_TIME, RemainingTime);
}

// ---- Walking ----------------------------------------------------------------------------------------

bool UCharacterMovementComponent::CanStepUp(const FHitResult& Hit) const
{
	return Hit.IsValidBlockingHit() && MaxStepHeight > 0.f;
}

// Climbs an obstacle by moving up, forward and then down onto what is found there. Delta is the
// part of the move left after the hit. On every failure after the first move the starting location
// is restored, so the caller can slide instead. A ceiling may shorten the way up, and the step
// then simply tries from the lower height.
bool UCharacterMovementComponent::StepUp(const FVector& Delta, const FHitResult& Hit, FStepDownResult* OutStepDownResult)
{
	if (!UpdatedComponent || !CanStepUp(Hit))
	{
		return false;
	}
	const FVector Start = UpdatedComponent->GetComponentLocation();
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	FHitResult UpHit;
	MoveUpdatedComponent(FVector(0.0, 0.0, MaxStepHeight), Rotation, true, &UpHit);
	FHitResult ForwardHit;
	MoveUpdatedComponent(Delta, Rotation, true, &ForwardHit);
	// Still blocked right away at the raised height: the obstacle is taller than a step.
	if (ForwardHit.bBlockingHit && ForwardHit.Time < 1.e-3f)
	{
		UpdatedComponent->SetWorldLocation(Start);
		return false;
	}
	FFindFloorResult StepFloor;
	FindFloor(UpdatedComponent->GetComponentLocation(), StepFloor);
	// A ledge too steep to stand on, or no ground within reach, does not count as a step.
	if (!StepFloor.IsWalkableFloor())
	{
		UpdatedComponent->SetWorldLocation(Start);
		return false;
	}
	FHitResult DownHit;
	// Lowers the capsule to the hover height, not to contact. A floor 20 below gives a move of
	// 17.85 down and leaves a gap of 2.15.
	MoveUpdatedComponent(FVector(0.0, 0.0, -(double(StepFloor.FloorDist) - TargetFloorDist)), Rotation, true, &DownHit);
	if (OutStepDownResult)
	{
		// Hands the floor at the final location to the caller, which saves PhysWalking its own
		// search.
		FindFloor(UpdatedComponent->GetComponentLocation(), OutStepDownResult->FloorResult);
		OutStepDownResult->bComputedFloor = true;
	}
	return true;
}

// Brings the capsule back into the hover band when the floor rose or sank beneath it. This is also
// what keeps a walker on stairs and slopes going down: a gap of 10 moves it down by 7.85. Within
// the band nothing is done.
void UCharacterMovementComponent::AdjustFloorHeight()
{
	if (!CurrentFloor.IsWalkableFloor() || !UpdatedComponent)
	{
		return;
	}
	const float Dist = CurrentFloor.FloorDist;
	if (Dist >= MinFloorDist && Dist <= MaxFloorDist)
	{
		return;
	}
	FHitResult Hit;
	MoveUpdatedComponent(FVector(0.0, 0.0, double(TargetFloorDist - Dist)), UpdatedComponent->GetComponentQuat(), true, &Hit);
	CurrentFloor.FloorDist = Hit.bBlockingHit ? Dist : TargetFloorDist;
	bHasCachedFloor = false;
}

// Moves horizontally and deals with what is in the way: a walkable slope is followed, a low
// obstacle stepped on, and anything else slid along. It may change Velocity at a wall, and fills
// OutStepDownResult only when a step succeeded.
void UCharacterMovementComponent::MoveAlongFloor(const FVector& InVelocity, float DeltaSeconds, FStepDownResult* OutStepDownResult)
{
	FVector Delta = Horizontal(InVelocity) * double(DeltaSeconds);
	if (Delta.IsNearlyZero() || !UpdatedComponent)
	{
		return;
	}
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	FHitResult Hit;
	SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
	for (int32 Iteration = 0; Iteration < MaxSlideIterations && Hit.IsValidBlockingHit() && Hit.Time < 1.f; ++Iteration)
	{
		const FVector Remaining = Delta * double(1.f - Hit.Time);
		if (IsWalkable(Hit))
		{
			// A ramp: follow its surface.
			SlideAlongSurface(Delta, Hit.Time, Hit.ImpactNormal, Hit);
			break;
		}
		const double BottomZ = UpdatedComponent->GetComponentLocation().Z
			- double(UpdatedPrimitive ? UpdatedPrimitive->GetCollisionShape().GetCapsuleHalfHeight() : 0.f);
		// Measures the impact point from the bottom of the capsule. An impact above the step
		// height cannot be stepped over, so the moves of StepUp are saved.
		const bool bLowObstacle = Hit.ImpactPoint.Z - BottomZ <= double(MaxStepHeight);
		if (bLowObstacle && StepUp(Remaining, Hit, OutStepDownResult))
		{
			break;
		}
		// A wall: keep the part of the velocity along it.
		HandleImpact(Hit, DeltaSeconds, Remaining);
		// The wall normal is flattened so that a leaning wall neither lifts the walker nor presses
		// it into the floor.
		const FVector WallNormal = Horizontal(Hit.Normal).GetSafeNormal();
		Velocity = Velocity - WallNormal * (Velocity | WallNormal);
		const FVector Before = UpdatedComponent->GetComponentLocation();
		SlideAlongSurface(Horizontal(Delta), Hit.Time, WallNormal, Hit);
		// The slide did not move the capsule, as in a corner, so further rounds would repeat the
		// same hit.
		if (UpdatedComponent->GetComponentLocation().Equals(Before, 1.e-4))
		{
			break;
		}
		Delta = Remaining;
	}
}

// Walks in steps of limited length, each one setting the velocity, moving along the floor, and
// looking for the floor at the new place. That floor decides whether the character stays, is held
// back at an edge, or starts to fall.
void UCharacterMovementComponent::PhysWalking(float DeltaTime, int32 Iterations)
{
	float RemainingTime = DeltaTime;
	while (RemainingTime >= MIN_TICK_TIME && Iterations < MaxSimulationIterations && IsMovingOnGround())
	{
		++Iterations;
		const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
		RemainingTime -= TimeTick;
		const FVector OldLocation = UpdatedComponent->GetComponentLocation();
		// Kept together with OldLocation, so that the edge case below can undo the step
		// completely.
		const FFindFloorResult OldFloor = CurrentFloor;

		// One update may take several steps, each applying the additive root motion anew, so the
		// previous step's share has to come off first.
		RestorePreAdditiveRootMotionVelocity();
		Velocity.Z = 0.0;
		if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity())
		{
			CalcVelocity(TimeTick, GroundFriction, false, GetMaxBrakingDeceleration());
		}
		ApplyRootMotionToVelocity(TimeTick);
		// The step has not moved yet, so its time and its iteration are given back to the falling
		// physics.
		if (IsFalling())
		{
			// Root motion lifted us off the ground.
			StartNewPhysics(RemainingTime + TimeTick, Iterations - 1);
			return;
		}
		Velocity.Z = 0.0;
		// A copy, because MoveAlongFloor may take the part into a wall out of Velocity, while the
		// fall and the speed check below need the intended move.
		const FVector MoveVelocity = Velocity;
		FStepDownResult StepDownResult;
		MoveAlongFloor(MoveVelocity, TimeTick, &StepDownResult);
		if (StepDownResult.bComputedFloor)
		{
			CurrentFloor = StepDownResult.FloorResult;
		}
		else
		{
			FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor, false);
		}
		if (CurrentFloor.IsWalkableFloor())
		{
			AdjustFloorHeight();
			SetBaseFromFloor(CurrentFloor);
		}
		else if (!CanWalkOffLedges())
		{
			// Stop at the edge.
			UpdatedComponent->SetWorldLocation(OldLocation);
			CurrentFloor = OldFloor;
			bHasCachedFloor = false;
			Velocity = FVector::ZeroVector;
			RemainingTime = 0.f;
		}
		else
		{
			// Nothing to stand on: the fall starts with the walking velocity.
			StartFalling(Iterations, RemainingTime, TimeTick, MoveVelocity * double(TimeTick), OldLocation);
			return;
		}
		if (!bJustTeleported && !bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity() && TimeTick >= MIN_TICK_TIME)
		{
			// Walking speed is what the move along the ground achieved horizontally.
			const FVector Moved = Horizontal(UpdatedComponent->GetComponentLocation() - OldLocation);
			// Speed is only ever reduced here. If 5 units were wanted in 0.01 s but a wall allowed
			// 3, the speed becomes 300. The tolerance keeps rounding from wearing down the speed
			// of a free walk.
			if (Moved.SizeSquared() < Horizontal(MoveVelocity * double(TimeTick)).SizeSquared() - 1.e-6)
			{
				Velocity = Moved / double(TimeTick);
			}
		}
	}
}

// Switches to falling and works out how much time the fall gets: the rest of the frame plus the
// part of this step that was not walked. If 4 of 10 wanted units were covered, 60 percent of
// timeTick is given back. An intended move of practically zero passes on no time, and the fall
// begins with the next update.
void UCharacterMovementComponent::StartFalling(int32 Iterations, float remainingTime, float timeTick, const FVector& Delta, const FVector& subLoc)
{
	const double DesiredDist = Delta.Size();
	const double ActualDist = Horizontal(UpdatedComponent->GetComponentLocation() - subLoc).Size();
	remainingTime = DesiredDist < 1.e-4 ? 0.f
										: remainingTime + timeTick * static_cast<float>(1.0 - FMath::Min(1.0, ActualDist / DesiredDist));
	if (IsMovingOnGround())
	{
		SetMovementMode(MOVE_Falling);
	}
	StartNewPhysics(remainingTime, Iterations);
}

// A cheaper walk that places the capsule on the ground with one line trace and does not sweep
// sideways, so walls do not stop it. It takes the whole time in one step. When the trace finds no
// walkable ground, it hands over to PhysWalking before having moved.
void UCharacterMovementComponent::PhysNavWalking(float DeltaTime, int32 Iterations)
{
	UWorld* World = GetWorld();
	if (!World || !UpdatedPrimitive)
	{
		return;
	}
	++Iterations;
	RestorePreAdditiveRootMotionVelocity();
	Velocity.Z = 0.0;
	if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity())
	{
		CalcVelocity(DeltaTime, GroundFriction, false, GetMaxBrakingDeceleration());
	}
	ApplyRootMotionToVelocity(DeltaTime);
	Velocity.Z = 0.0;
	const FVector Location = UpdatedComponent->GetComponentLocation() + Velocity * double(DeltaTime);
	const float HalfHeight = UpdatedPrimitive->GetCollisionShape().GetCapsuleHalfHeight();
	// The ground below the new location, within a step up or down.
	const FVector Top = Location + FVector(0.0, 0.0, double(MaxStepHeight) - HalfHeight);
	// The trace starts one step height above the feet and ends two below them. With half height 88
	// and a step height of 45, it runs from 43 below the centre to 178 below it.
	const FVector Bottom = Location - FVector(0.0, 0.0, double(HalfHeight) + 2.0 * MaxStepHeight);
	FCollisionQueryParams Params(FName(TEXT("NavWalking")), false, GetOwner());
	FCollisionResponseParams Response;
	UpdatedPrimitive->InitSweepCollisionParams(Params, Response);
	FHitResult Hit;
	++SweepCount;
	if (!World->LineTraceSingleByChannel(Hit, Top, Bottom, UpdatedPrimitive->GetCollisionObjectType(), Params, Response) || !IsWalkable(Hit))
	{
		// Off the navigable ground: walk with collision from here.
		SetMovementMode(MOVE_Walking);
		StartNewPhysics(DeltaTime, Iterations);
		return;
	}
	UpdatedComponent->SetWorldLocation(FVector(Location.X, Location.Y, Hit.ImpactPoint.Z + HalfHeight + TargetFloorDist));
	// The floor result is filled in by hand from the trace, so that code reading CurrentFloor and
	// the movement base works as after a normal floor search.
	CurrentFloor.Clear();
	CurrentFloor.bBlockingHit = true;
	CurrentFloor.bWalkableFloor = true;
	CurrentFloor.FloorDist = TargetFloorDist;
	CurrentFloor.HitResult = Hit;
	SetBaseFromFloor(CurrentFloor);
}

// ---- Falling ----------------------------------------------------------------------------------------

void UCharacterMovementComponent::PhysFalling(float DeltaTime, int32 Iterations)
{
	float RemainingTime = DeltaTime;
	while (RemainingTime >= MIN_TICK_TIME && Iterations < MaxSimulationIterations && IsFalling())
	{
		if (MovementProperties.bCanSwim && IsInWater())
		{
			// Fell into water.
			SetMovementMode(DefaultWaterMovementMode);
			StartNewPhysics(RemainingTime, Iterations);
			return;
		}
		++Iterations;
		const float TimeTick = GetSimulationTimeStep(RemainingTime, Iterations);
		RemainingTime -= TimeTick;
		const double Dt = TimeTick;
		RestorePreAdditiveRootMotionVelocity();
		const FVector OldVelocity = Velocity;
		if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity())
		{
			// Air control steers horizontally, never past the walking speed.
			FVector HorizontalVelocity = Horizontal(Velocity) + Acceleration * (double(AirControl) * Dt);
			// While a requested move is active, the horizontal speed is left as it is and not
			// steered by input.
			if (bHasRequestedVelocity)
			{
				HorizontalVelocity = Horizontal(Velocity);
			}
			const double HorizontalSpeed = HorizontalVelocity.Size();
			const double OldHorizontalSpeed = Horizontal(OldVelocity).Size();
			// A character that is already faster than the maximum, after a launch for instance,
			// keeps that speed; air control can turn it but not add to it.
			const double Limit = FMath::Max(double(GetMaxSpeed()), OldHorizontalSpeed);
			if (HorizontalSpeed > Limit)
			{
				HorizontalVelocity = HorizontalVelocity * (Limit / HorizontalSpeed);
			}
			Velocity = FVector(HorizontalVelocity.X, HorizontalVelocity.Y, OldVelocity.Z);
		}
		Velocity.Z += double(GetGravityZ() * GravityScale) * Dt;
		if (Velocity.Z < -double(TerminalVelocity))
		{
			Velocity.Z = -double(TerminalVelocity);
		}
		ApplyRootMotionToVelocity(TimeTick);
		// Average of the old and new vertical speed: exact for constant gravity.
		const double DeltaZ = bHasAnimRootMotion || CurrentRootMotion.HasOverrideVelocity() ? Velocity.Z * Dt
																							: 0.5 * (OldVelocity.Z + Velocity.Z) * Dt;
		const FVector Delta(Velocity.X * Dt, Velocity.Y * Dt, DeltaZ);
		const FQuat Rotation = UpdatedComponent->GetComponentQuat();
		FHitResult Hit;
		SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
		if (Hit.IsValidBlockingHit())
		{
			// A rising character does not land, so brushing a slope on the way up does not cut off
			// a jump.
			if (IsWalkable(Hit) && Velocity.Z <= 0.0)
			{
				// The unused part of this step goes to the walking physics: a hit at time 0.25
				// hands back three quarters of TimeTick.
				ProcessLanded(Hit, RemainingTime + TimeTick * (1.f - Hit.Time), Iterations);
				return;
			}
			HandleImpact(Hit, TimeTick, Delta);
			// A wall or ceiling: keep moving along it.
			const FVector Normal = Hit.Normal.GetSafeNormal();
			// Only speed into the surface is removed. Speed already pointing away from it is kept.
			if ((Velocity | Normal) < 0.0)
			{
				Velocity = Velocity - Normal * (Velocity | Normal);
			}
			SlideAlongSurface(Delta, Hit.Time, Normal, Hit);
			if (Hit.IsValidBlockingHit() && IsWalkable(Hit) && Velocity.Z <= 0.0)
			{
				ProcessLanded(Hit, RemainingTime, Iterations);
				return;
			}
		}
		if (Velocity.Z <= 0.0)
		{
			FFindFloorResult Floor;
			FindFloor(UpdatedComponent->GetComponentLocation(), Floor);
			if (Floor.IsWalkableFloor() && Floor.FloorDist <= MaxFloorDist)
			{
				ProcessLanded(Floor.HitResult, RemainingTime, Iterations);
				return;
			}
		}
	}
}

// Ends a fall: tells the character, switches the mode, settles on the floor and spends the
// remaining time in the new mode.
void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit, float RemainingTime, int32 Iterations)
{
	Velocity.Z = 0.0;
	if (ACharacter* Character = GetCharacterOwner())
	{
		Character->Landed(Hit);
	}
	// The Landed handler is virtual and may have changed the mode itself; its choice is then kept.
	if (IsFalling())
	{
		SetMovementMode(DefaultLandMovementMode);
	}
	if (IsMovingOnGround())
	{
		FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
		AdjustFloorHeight();
		SetBaseFromFloor(CurrentFloor);
	}
	StartNewPhysics(RemainingTime, Iterations);
}

// ---- Swimming and flying ------------------------------------------------------------------------------

float UCharacterMovementComponent::ImmersionDepth() const
{
	// All or nothing: no partial depth is measured, so swimming counts as fully immersed.
	return IsSwimming() ? 1.f : 0.f;
}

float UCharacterMovementComponent::Swim(const FVector& Delta, FHitResult& Hit)
{
	const FVector Start = UpdatedComponent->GetComponentLocation();
	float AirTime = 0.f;
	SafeMoveUpdatedComponent(Delta, UpdatedComponent->GetComponentQuat(), true, Hit);
	if (!IsInWater() && IsSwimming())
	{
		// Left the water during the move: the part of the move spent in the air.
		const double Moved = (UpdatedComponent->GetComponentLocation() - Start).Size();
		const double Wanted = Delta.Size();
		AirTime = Wanted > 1.e-4 ? static_cast<float>(FMath::Min(1.0, Moved / Wanted)) : 0.f;
	}
	return AirTime;
}

// Deals with a hit while swimming, by climbing out or by sliding. Returns false when the character
// stopped swimming and the remaining time has already been spent in the new mode; the caller must
// then return without touching Velocity.
bool UCharacterMovementComponent::HandleSwimmingImpact(FHitResult& Hit, const FVector& Adjusted, float RemainingTime, int32 Iterations, FVector& OldLocation)
{
	const FVector GravityDir(0.0, 0.0, -1.0);
	const double UpDown = GravityDir | Velocity.GetSafeNormal();
	bool bSteppedUp = false;
	// A near-vertical wall hit while swimming about level: try to climb out over it.
	if (FMath::Abs(Hit.ImpactNormal.Z) < 0.2 && UpDown < 0.5 && UpDown > -0.2 && CanStepUp(Hit))
	{
		const double StepZ = UpdatedComponent->GetComponentLocation().Z;
		const FVector RealVelocity = Velocity;
		// Moving up, in case the step takes the character out of the water.
		Velocity.Z = 1.0;
		bSteppedUp = StepUp(Adjusted * double(1.f - Hit.Time), Hit);
		if (bSteppedUp)
		{
			if (!IsInWater() && IsSwimming())
			{
				SetMovementMode(MOVE_Falling);
			}
			if (!IsSwimming())
			{
				Velocity = RealVelocity;
				StartNewPhysics(RemainingTime, Iterations);
				return false;
			}
			// Shifts the start height so that the climb does not count as swimming speed. Starting
			// at 100, hitting at 101 and stepping up to 130 sets it to 129, leaving only the 1
			// unit really swum.
			OldLocation.Z = UpdatedComponent->GetComponentLocation().Z + (OldLocation.Z - StepZ);
		}
		Velocity = RealVelocity;
	}
	if (!bSteppedUp)
	{
		HandleImpact(Hit, 0.f, Adjusted);
		SlideAlongSurface(Adjusted, Hit.Time, Hit.Normal, Hit, true);
	}
	return true;
}

// Swims for the whole time in one step: adjusts for buoyancy and the surface, moves, and then
// takes the velocity from the distance covered. Leaving the water switches to falling with the
// remaining time.
void UCharacterMovementComponent::PhysSwimming(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME)
	{
		return;
	}
	RestorePreAdditiveRootMotionVelocity();
	const float Depth = ImmersionDepth();
	const float NetBuoyancy = Buoyancy * Depth;
	const float SwimSpeed = GetMaxSpeed();
	// The upward input may be limited below for the velocity calculation alone; the original value
	// is put back right after it.
	const double OriginalAccelZ = Acceleration.Z;
	bool bLimitedUpAccel = false;
	if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity() && Velocity.Z > 0.33 * SwimSpeed && NetBuoyancy != 0.f)
	{
		// Rising out of the water: damped, but never below a third of the swim speed.
		Velocity.Z = FMath::Max(0.33 * SwimSpeed, Velocity.Z * double(Depth) * double(Depth));
	}
	else if (Depth < 0.65f)
	{
		// Near the surface the input hardly pushes upwards.
		bLimitedUpAccel = Acceleration.Z > 0.0;
		Acceleration.Z = FMath::Min(0.1, Acceleration.Z);
	}
	++Iterations;
	FVector OldLocation = UpdatedComponent->GetComponentLocation();
	bJustTeleported = false;
	if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity())
	{
		CalcVelocity(DeltaTime, GetSwimmingFluidFriction(Depth), true, GetMaxBrakingDeceleration());
		// Net buoyancy of 1 cancels gravity, less lets the swimmer sink, and more makes it rise.
		Velocity.Z += double(GetGravityZ()) * double(DeltaTime) * (1.0 - double(NetBuoyancy));
	}
	ApplyRootMotionToVelocity(DeltaTime);
	if (bLimitedUpAccel)
	{
		Acceleration.Z = OriginalAccelZ;
	}
	OnPreSwimmingMove(DeltaTime);
	const FVector Adjusted = Velocity * double(DeltaTime);
	FHitResult Hit(1.f);
	const float RemainingTime = DeltaTime * Swim(Adjusted, Hit);
	if (Hit.IsValidBlockingHit() && Hit.Time < 1.f)
	{
		if (!HandleSwimmingImpact(Hit, Adjusted, RemainingTime, Iterations, OldLocation))
		{
			return;
		}
	}
	// The swum time is the divisor below, so it has to be clearly above zero. Velocity dictated by
	// root motion is not recomputed from the result.
	if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity() && !bJustTeleported && (DeltaTime - RemainingTime) > 1.e-6f)
	{
		const bool bLeftWater = !IsInWater();
		const double VelocityZ = Velocity.Z;
		Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / double(DeltaTime - RemainingTime);
		if (bLeftWater)
		{
			// Leaving the water keeps the upward speed it had.
			Velocity.Z = VelocityZ;
		}
	}
	if (!IsInWater() && IsSwimming())
	{
		SetMovementMode(MOVE_Falling);
	}
	if (!IsSwimming())
	{
		StartNewPhysics(RemainingTime, Iterations);
	}
}

// Flies for the whole time in one step, without gravity. Like swimming, it tries to step over a
// near-vertical wall when moving about level and slides otherwise.
void UCharacterMovementComponent::PhysFlying(float DeltaTime, int32 Iterations)
{
	if (DeltaTime < MIN_TICK_TIME)
	{
		return;
	}
	RestorePreAdditiveRootMotionVelocity();
	if (!bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity())
	{
		CalcVelocity(DeltaTime, 0.5f * FluidFriction, true, GetMaxBrakingDeceleration());
	}
	ApplyRootMotionToVelocity(DeltaTime);
	FVector OldLocation = UpdatedComponent->GetComponentLocation();
	bJustTeleported = false;
	const FVector Adjusted = Velocity * double(DeltaTime);
	FHitResult Hit(1.f);
	SafeMoveUpdatedComponent(Adjusted, UpdatedComponent->GetComponentQuat(), true, Hit);
	if (Hit.IsValidBlockingHit() && Hit.Time < 1.f)
	{
		const double UpDown = FVector(0.0, 0.0, -1.0) | Velocity.GetSafeNormal();
		bool bSteppedUp = false;
		if (FMath::Abs(Hit.ImpactNormal.Z) < 0.2 && UpDown < 0.5 && UpDown > -0.2 && CanStepUp(Hit))
		{
			const double StepZ = UpdatedComponent->GetComponentLocation().Z;
			bSteppedUp = StepUp(Adjusted * double(1.f - Hit.Time), Hit);
			if (bSteppedUp)
			{
				// As in swimming, the height gained by the step is taken out, or it would turn
				// into a burst of upward speed.
				OldLocation.Z = UpdatedComponent->GetComponentLocation().Z + (OldLocation.Z - StepZ);
			}
		}
		if (!bSteppedUp)
		{
			HandleImpact(Hit, DeltaTime, Adjusted);
			SlideAlongSurface(Adjusted, Hit.Time, Hit.Normal, Hit, true);
		}
	}
	if (!bJustTeleported && !bHasAnimRootMotion && !CurrentRootMotion.HasOverrideVelocity())
	{
		// The speed is what the move achieved, so a wall takes away the part it blocked.
		Velocity = (UpdatedComponent->GetComponentLocation() - OldLocation) / double(DeltaTime);
	}
}

// ---- Movement bases ------------------------------------------------------------------------------------

void UCharacterMovementComponent::SetBaseFromFloor(const FFindFloorResult& Floor)
{
	ACharacter* Character = GetCharacterOwner();
	if (!Character)
	{
		return;
	}
	UPrimitiveComponent* NewBase = Floor.IsWalkableFloor() ? Floor.HitResult.GetComponent() : nullptr;
	if (Character->GetMovementBase() != NewBase)
	{
		Character->SetBase(NewBase);
	}
	if (NewBase != SavedBase.Get())
	{
		SavedBase = NewBase;
		if (NewBase)
		{
			SavedBaseLocation = NewBase->GetComponentLocation();
			SavedBaseQuat = NewBase->GetComponentQuat();
		}
	}
}

// Called at the end of the update so that the next one sees only the base's motion since then.
void UCharacterMovementComponent::SaveBaseLocation()
{
	if (UPrimitiveComponent* Base = SavedBase.Get())
	{
		SavedBaseLocation = Base->GetComponentLocation();
		SavedBaseQuat = Base->GetComponentQuat();
	}
}

void UCharacterMovementComponent::UpdateBasedMovement()
{
	const ACharacter* Character = GetCharacterOwner();
	UPrimitiveComponent* Base = Character ? Character->GetMovementBase() : nullptr;
	// Without a pose saved for this very base there is nothing to measure its motion against.
	if (!Base || Base != SavedBase.Get())
	{
		return;
	}
	const FVector BaseLocation = Base->GetComponentLocation();
	const FQuat BaseQuat = Base->GetComponentQuat();
	if (BaseLocation.Equals(SavedBaseLocation, 1.e-6) && BaseQuat.Equals(SavedBaseQuat, 1.e-8))
	{
		return;
	}
	// Carry the character with the base: its offset from the base turns with the base's rotation.
	const FQuat DeltaQuat = BaseQuat * SavedBaseQuat.Inverse();
	const FVector Location = UpdatedComponent->GetComponentLocation();
	// If the base turns by 90 degrees of yaw under a character 100 units along its X axis, the
	// character ends up 100 units along Y.
	const FVector NewLocation = BaseLocation + DeltaQuat.RotateVector(Location - SavedBaseLocation);
	FRotator NewRotation = UpdatedComponent->GetComponentRotation();
	// Only yaw is passed on, so a tilting base moves the character but does not tip it over.
	NewRotation.Yaw += DeltaQuat.Rotator().Yaw;
	FHitResult Hit;
	// The base is ignored while carrying (it moved into the capsule's space already).
	MoveUpdatedComponent(NewLocation - Location, NewRotation.Quaternion(), false, &Hit);
	// The floor moved along with the character, so a result cached for a location is no longer
	// valid.
	bHasCachedFloor = false;
	SavedBaseLocation = BaseLocation;
	SavedBaseQuat = BaseQuat;
}

// ---- Simulated proxies ---------------------------------------------------------------------------------

void UCharacterMovementComponent::SimulateMovement(float DeltaTime)
{
	if (!UpdatedComponent || DeltaTime < MIN_TICK_TIME || !bHasServerState)
	{
		return;
	}
	// The flag is used up in either case, so at most one frame is skipped for an update.
	if (bNetworkUpdateReceived)
	{
		bNetworkUpdateReceived = false;
		if (bNetworkSkipProxyPredictionOnNetUpdate)
		{
			// The server's state stands as it arrived this frame.
			return;
		}
	}
	// Carry on with the last velocity the server sent.
	if (IsFalling())
	{
		Velocity.Z = FMath::Max(Velocity.Z + double(GetGravityZ() * GravityScale) * double(DeltaTime), -double(TerminalVelocity));
	}
	if (IsMovingOnGround())
	{
		Velocity.Z = 0.0;
	}
	if (!MoveByVelocityAndSlide(DeltaTime))
	{
		return;
	}
	// Keeps a walking proxy at the right height on slopes and steps, since its velocity has no
	// vertical part.
	if (IsMovingOnGround())
	{
		FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
		if (CurrentFloor.IsWalkableFloor())
		{
			AdjustFloorHeight();
		}
	}
}

// ---- Rotation ------------------------------------------------------------------------------------------

void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
	if (!bOrientRotationToMovement || Acceleration.SizeSquared() < 1.e-8 || !UpdatedComponent)
	{
		return;
	}
	const FRotator Current = UpdatedComponent->GetComponentRotation();
	const double TargetYaw = FMath::RadiansToDegrees(FMath::Atan2(Acceleration.Y, Acceleration.X));
	double DeltaYaw = TargetYaw - Current.Yaw;
	// Brings the difference into the range -180 to 180 for the shorter way round. From 170 to -170
	// it is -340, which becomes 20.
	while (DeltaYaw > 180.0)
	{
		DeltaYaw -= 360.0;
	}
	while (DeltaYaw < -180.0)
	{
		DeltaYaw += 360.0;
	}
	const double MaxStep = GetDeltaRotation(DeltaTime).Yaw;
	const double Step = FMath::Clamp(DeltaYaw, -MaxStep, MaxStep);
	UpdatedComponent->SetWorldRotation(FRotator(Current.Pitch, Current.Yaw + Step, Current.Roll));
}
