#include "Engine/GameFramework/CharacterMovementComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "Physics/CollisionQueryParams.h"

namespace
{
	// The capsule hovers this far above the floor so that sliding along it never starts in penetration.
	constexpr float MinFloorDist = 1.9f;
	constexpr float MaxFloorDist = 2.4f;
	constexpr float TargetFloorDist = 0.5f * (MinFloorDist + MaxFloorDist);
	// Pulled back from every blocking hit.
	constexpr double MoveBackOff = 0.1;
	constexpr float DefaultGravityZ = -980.f;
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
	PrimaryComponentTick.TickGroup = TG_PrePhysics;
	bWantsInitializeComponent = true;
	bAutoActivate = true;
}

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

bool UMovementComponent::MoveUpdatedComponent(const FVector& Delta, const FQuat& NewRotation, bool bSweep, FHitResult* OutHit)
{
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
	if (!bSweep || !UpdatedPrimitive || !World || DeltaSize < 1.e-4)
	{
		UpdatedComponent->SetWorldLocationAndRotation(Start + Delta, NewRotation.Rotator());
		return true;
	}
	FCollisionQueryParams Params(FName(TEXT("MoveComponent")), false, GetOwner());
	FCollisionResponseParams Response;
	UpdatedPrimitive->InitSweepCollisionParams(Params, Response);
	FHitResult Hit(1.f);
	const bool bHit = World->SweepSingleByChannel(Hit, Start, Start + Delta, UpdatedComponent->GetComponentQuat(),
		UpdatedPrimitive->GetCollisionObjectType(), UpdatedPrimitive->GetCollisionShape(), Params, Response);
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
		if (!Adjustment.IsNearlyZero())
		{
			FHitResult PushHit;
			MoveUpdatedComponent(Adjustment, NewRotation, true, &PushHit);
			if (!PushHit.bStartPenetrating)
			{
				bMoved = MoveUpdatedComponent(Delta, NewRotation, bSweep, &OutHit);
			}
		}
	}
	return bMoved;
}

float UMovementComponent::SlideAlongSurface(const FVector& Delta, float Time, const FVector& Normal, FHitResult& Hit)
{
	if (!Hit.bBlockingHit || !UpdatedComponent)
	{
		return 0.f;
	}
	const FVector PlaneNormal = Normal.GetSafeNormal();
	const FVector Remaining = Delta * double(1.f - Time);
	const FVector SlideDelta = Remaining - PlaneNormal * (Remaining | PlaneNormal);
	if ((SlideDelta | Delta) <= 0.0)
	{
		return 0.f;
	}
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	SafeMoveUpdatedComponent(SlideDelta, Rotation, true, Hit);
	const float SlideTime = Hit.bBlockingHit ? Hit.Time : 1.f;
	return FMath::Clamp(SlideTime, 0.f, 1.f) * (1.f - Time);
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

// ---- UCharacterMovementComponent ----------------------------------------------------------------

UCharacterMovementComponent::UCharacterMovementComponent()
{
	SetWalkableFloorAngle(44.765f);
}

ACharacter* UCharacterMovementComponent::GetCharacterOwner() const
{
	return Cast<ACharacter>(GetOwner());
}

void UCharacterMovementComponent::SetWalkableFloorAngle(float InWalkableFloorAngle)
{
	WalkableFloorAngle = FMath::Clamp(InWalkableFloorAngle, 0.f, 90.f);
	WalkableFloorZ = static_cast<float>(FMath::Cos(FMath::DegreesToRadians(double(WalkableFloorAngle))));
}

bool UCharacterMovementComponent::IsWalkable(const FHitResult& Hit) const
{
	return Hit.IsValidBlockingHit() && Hit.ImpactNormal.Z >= double(WalkableFloorZ) - 1.e-4;
}

float UCharacterMovementComponent::GetMaxSpeed() const
{
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
	case MOVE_Falling:
		return MaxWalkSpeed;
	default:
		return 0.f;
	}
}

void UCharacterMovementComponent::SetMovementMode(EMovementMode NewMovementMode, uint8 NewCustomMode)
{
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
	MovementMode = NewMovementMode;
	CustomMovementMode = NewCustomMode;
	OnMovementModeChanged(PreviousMode, PreviousCustomMode);
}

void UCharacterMovementComponent::OnMovementModeChanged(EMovementMode PreviousMovementMode, uint8 PreviousCustomMode)
{
	if (IsMovingOnGround())
	{
		Velocity.Z = 0.0;
	}
	else
	{
		CurrentFloor.Clear();
	}
	if (ACharacter* Character = GetCharacterOwner())
	{
		Character->OnMovementModeChanged(PreviousMovementMode, PreviousCustomMode);
	}
}

void UCharacterMovementComponent::FindFloor(const FVector& CapsuleLocation, FFindFloorResult& OutFloorResult) const
{
	OutFloorResult.Clear();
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
	const float HalfHeight = Shape.GetCapsuleHalfHeight() - (Shape.GetCapsuleRadius() - Radius);
	const FCollisionShape FloorShape = FCollisionShape::MakeCapsule(Radius, HalfHeight);
	const double BottomOffset = double(Shape.GetCapsuleHalfHeight() - HalfHeight);
	const double SweepDistance = double(MaxStepHeight + MaxFloorDist) + BottomOffset;

	FCollisionQueryParams Params(FName(TEXT("FindFloor")), false, GetOwner());
	FCollisionResponseParams Response;
	UpdatedPrimitive->InitSweepCollisionParams(Params, Response);
	FHitResult Hit(1.f);
	const FVector End = CapsuleLocation - FVector(0.0, 0.0, SweepDistance);
	if (!World->SweepSingleByChannel(Hit, CapsuleLocation, End, UpdatedPrimitive->GetComponentQuat(),
			UpdatedPrimitive->GetCollisionObjectType(), FloorShape, Params, Response)
		|| !Hit.bBlockingHit)
	{
		return;
	}
	OutFloorResult.bBlockingHit = true;
	OutFloorResult.HitResult = Hit;
	if (Hit.bStartPenetrating)
	{
		OutFloorResult.FloorDist = 0.f;
		OutFloorResult.bWalkableFloor = Hit.Normal.Z >= double(WalkableFloorZ);
		return;
	}
	OutFloorResult.FloorDist = static_cast<float>(double(Hit.Time) * SweepDistance - BottomOffset);
	OutFloorResult.bWalkableFloor = IsWalkable(Hit);
}

bool UCharacterMovementComponent::DoJump()
{
	if (!IsMovingOnGround())
	{
		return false;
	}
	Velocity.Z = FMath::Max(Velocity.Z, double(JumpZVelocity));
	SetMovementMode(MOVE_Falling);
	return true;
}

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

void UCharacterMovementComponent::BeginPlay()
{
	Super::BeginPlay();
	if (MovementMode == MOVE_None && UpdatedComponent)
	{
		FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
		if (CurrentFloor.IsWalkableFloor() && CurrentFloor.FloorDist <= MaxFloorDist)
		{
			SetMovementMode(DefaultLandMovementMode);
			FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
			AdjustFloorHeight();
		}
		else
		{
			SetMovementMode(MOVE_Falling);
		}
	}
}

void UCharacterMovementComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	if (!UpdatedComponent || DeltaTime <= 0.f)
	{
		return;
	}
	// A simulated proxy follows what the server replicates; only the server and the owning client move it.
	if (const AActor* Owner = GetOwner(); Owner && Owner->GetLocalRole() == ROLE_SimulatedProxy)
	{
		return;
	}
	FVector Input = ConsumeInputVector();
	if (Input.SizeSquared() > 1.0)
	{
		Input = Input.GetSafeNormal();
	}
	Acceleration = Horizontal(Input) * double(MaxAcceleration);
	PerformMovement(DeltaTime);
}

void UCharacterMovementComponent::PerformMovement(float DeltaTime)
{
	ACharacter* Character = GetCharacterOwner();
	if (Character && Character->bPressedJump && Character->CanJump())
	{
		const bool bJumped = DoJump();
		Character->bPressedJump = false;
		if (bJumped)
		{
			Character->OnJumped();
		}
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
		if (Velocity.Z > 0.0 && IsMovingOnGround())
		{
			SetMovementMode(MOVE_Falling);
		}
	}
	switch (MovementMode)
	{
	case MOVE_Walking:
	case MOVE_NavWalking:
		PhysWalking(DeltaTime);
		break;
	case MOVE_Falling:
		PhysFalling(DeltaTime);
		break;
	case MOVE_Custom:
		PhysCustom(DeltaTime);
		break;
	default:
		// Flying and swimming come with the modes that use them.
		Velocity = FVector::ZeroVector;
		break;
	}
	PhysicsRotation(DeltaTime);
}

void UCharacterMovementComponent::CalcVelocity(float DeltaTime, float Friction, float BrakingDeceleration)
{
	const double Dt = DeltaTime;
	const double MaxSpeed = GetMaxSpeed();
	if (Acceleration.IsNearlyZero())
	{
		// Braking: friction and constant deceleration, never reversing the direction.
		const double Speed = Velocity.Size();
		if (Speed > 0.0)
		{
			const double Drop = (double(Friction) * Speed + double(BrakingDeceleration)) * Dt;
			Velocity = Speed > Drop ? Velocity * ((Speed - Drop) / Speed) : FVector::ZeroVector;
		}
		return;
	}
	const FVector AccelDir = Acceleration.GetSafeNormal();
	const double Speed = Velocity.Size();
	// Friction turns the velocity towards the acceleration.
	Velocity = Velocity - (Velocity - AccelDir * Speed) * FMath::Min(Dt * double(Friction), 1.0);
	Velocity += Acceleration * Dt;
	if (Velocity.Size() > MaxSpeed)
	{
		Velocity = Velocity.GetSafeNormal() * MaxSpeed;
	}
}

bool UCharacterMovementComponent::StepUp(const FVector& Delta, const FHitResult& Hit)
{
	if (!UpdatedComponent || MaxStepHeight <= 0.f)
	{
		return false;
	}
	const FVector Start = UpdatedComponent->GetComponentLocation();
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	FHitResult UpHit;
	MoveUpdatedComponent(FVector(0.0, 0.0, MaxStepHeight), Rotation, true, &UpHit);
	FHitResult ForwardHit;
	MoveUpdatedComponent(Delta, Rotation, true, &ForwardHit);
	if (ForwardHit.bBlockingHit && ForwardHit.Time < 1.e-3f)
	{
		UpdatedComponent->SetWorldLocation(Start);
		return false;
	}
	FFindFloorResult StepFloor;
	FindFloor(UpdatedComponent->GetComponentLocation(), StepFloor);
	if (!StepFloor.IsWalkableFloor())
	{
		UpdatedComponent->SetWorldLocation(Start);
		return false;
	}
	FHitResult DownHit;
	MoveUpdatedComponent(FVector(0.0, 0.0, -(double(StepFloor.FloorDist) - TargetFloorDist)), Rotation, true, &DownHit);
	return true;
}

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
}

void UCharacterMovementComponent::PhysWalking(float DeltaTime)
{
	Velocity.Z = 0.0;
	CalcVelocity(DeltaTime, GroundFriction, BrakingDecelerationWalking);
	Velocity.Z = 0.0;
	FVector Delta = Velocity * double(DeltaTime);
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	if (!Delta.IsNearlyZero())
	{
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
			const bool bLowObstacle = Hit.ImpactPoint.Z - BottomZ <= double(MaxStepHeight);
			if (bLowObstacle && StepUp(Remaining, Hit))
			{
				break;
			}
			// A wall: keep the part of the velocity along it.
			const FVector WallNormal = Horizontal(Hit.Normal).GetSafeNormal();
			Velocity = Velocity - WallNormal * (Velocity | WallNormal);
			const FVector Before = UpdatedComponent->GetComponentLocation();
			SlideAlongSurface(Horizontal(Delta), Hit.Time, WallNormal, Hit);
			if (UpdatedComponent->GetComponentLocation().Equals(Before, 1.e-4))
			{
				break;
			}
			Delta = Remaining;
		}
	}
	FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
	if (CurrentFloor.IsWalkableFloor())
	{
		AdjustFloorHeight();
	}
	else
	{
		// Nothing to stand on: the fall starts with the walking velocity.
		SetMovementMode(MOVE_Falling);
	}
}

void UCharacterMovementComponent::PhysFalling(float DeltaTime)
{
	const double Dt = DeltaTime;
	const FVector OldVelocity = Velocity;
	// Air control steers horizontally, never past the walking speed.
	FVector HorizontalVelocity = Horizontal(Velocity) + Acceleration * (double(AirControl) * Dt);
	const double HorizontalSpeed = HorizontalVelocity.Size();
	const double OldHorizontalSpeed = Horizontal(OldVelocity).Size();
	const double Limit = FMath::Max(double(MaxWalkSpeed), OldHorizontalSpeed);
	if (HorizontalSpeed > Limit)
	{
		HorizontalVelocity = HorizontalVelocity * (Limit / HorizontalSpeed);
	}
	Velocity = FVector(HorizontalVelocity.X, HorizontalVelocity.Y, OldVelocity.Z + double(GetGravityZ() * GravityScale) * Dt);
	if (Velocity.Z < -double(TerminalVelocity))
	{
		Velocity.Z = -double(TerminalVelocity);
	}
	// Average of the old and new vertical speed: exact for constant gravity.
	const FVector Delta(Velocity.X * Dt, Velocity.Y * Dt, 0.5 * (OldVelocity.Z + Velocity.Z) * Dt);
	const FQuat Rotation = UpdatedComponent->GetComponentQuat();
	FHitResult Hit;
	SafeMoveUpdatedComponent(Delta, Rotation, true, Hit);
	if (Hit.IsValidBlockingHit())
	{
		if (IsWalkable(Hit) && Velocity.Z <= 0.0)
		{
			ProcessLanded(Hit, DeltaTime * (1.f - Hit.Time));
			return;
		}
		// A wall or ceiling: keep moving along it.
		const FVector Normal = Hit.Normal.GetSafeNormal();
		if ((Velocity | Normal) < 0.0)
		{
			Velocity = Velocity - Normal * (Velocity | Normal);
		}
		SlideAlongSurface(Delta, Hit.Time, Normal, Hit);
		if (Hit.IsValidBlockingHit() && IsWalkable(Hit) && Velocity.Z <= 0.0)
		{
			ProcessLanded(Hit, 0.f);
			return;
		}
	}
	if (Velocity.Z <= 0.0)
	{
		FFindFloorResult Floor;
		FindFloor(UpdatedComponent->GetComponentLocation(), Floor);
		if (Floor.IsWalkableFloor() && Floor.FloorDist <= MaxFloorDist)
		{
			ProcessLanded(Floor.HitResult, 0.f);
		}
	}
}

void UCharacterMovementComponent::ProcessLanded(const FHitResult& Hit, float RemainingTime)
{
	Velocity.Z = 0.0;
	SetMovementMode(DefaultLandMovementMode);
	FindFloor(UpdatedComponent->GetComponentLocation(), CurrentFloor);
	AdjustFloorHeight();
	if (ACharacter* Character = GetCharacterOwner())
	{
		Character->Landed(Hit);
	}
}

void UCharacterMovementComponent::PhysicsRotation(float DeltaTime)
{
	if (!bOrientRotationToMovement || Acceleration.SizeSquared() < 1.e-8 || !UpdatedComponent)
	{
		return;
	}
	const FRotator Current = UpdatedComponent->GetComponentRotation();
	const double TargetYaw = FMath::RadiansToDegrees(FMath::Atan2(Acceleration.Y, Acceleration.X));
	double DeltaYaw = TargetYaw - Current.Yaw;
	while (DeltaYaw > 180.0)
	{
		DeltaYaw -= 360.0;
	}
	while (DeltaYaw < -180.0)
	{
		DeltaYaw += 360.0;
	}
	const double MaxStep = RotationRate.Yaw * double(DeltaTime);
	const double Step = FMath::Clamp(DeltaYaw, -MaxStep, MaxStep);
	UpdatedComponent->SetWorldRotation(FRotator(Current.Pitch, Current.Yaw + Step, Current.Roll));
}
