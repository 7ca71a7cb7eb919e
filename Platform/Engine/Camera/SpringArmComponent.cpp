/*
 * Computes where the end of a camera boom lies and keeps it as a socket relative to the component.
 * Each update passes through UpdateDesiredArmLocation in a fixed order: target rotation, lag,
 * pull-back, sweep, then storing the end and moving the children. The lag remembers its state
 * between updates in PreviousDesiredRot and PreviousDesiredLoc, which describe the arm's origin
 * side, before the length is applied. Registration fills that state without lag, and ticks then
 * advance it with the component's settings.
 */
#include "Engine/Camera/SpringArmComponent.h"

#include "Core/Math/MathUtility.h"
#include "Core/Math/Transform.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/Settings/PhysicsSettings.h"
#include "Engine/World/World.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"

const FName USpringArmComponent::SocketName(TEXT("SpringEndpoint"));

USpringArmComponent::USpringArmComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	// Ticks after physics, so that the arm follows the positions the earlier tick groups have
	// produced.
	PrimaryComponentTick.TickGroup = TG_PostPhysics;
}

// An axis that is not inherited takes the relative angle directly as a world angle. With
// bInheritPitch off and a relative pitch of -30, the arm stays at -30 however the pawn looks up or
// down.
FRotator USpringArmComponent::GetTargetRotation() const
{
	FRotator DesiredRot = GetComponentRotation();
	if (bUsePawnControlRotation)
	{
		if (const APawn* OwningPawn = Cast<APawn>(GetOwner()))
		{
			DesiredRot = OwningPawn->GetViewRotation();
		}
	}
	const FRotator LocalRelativeRotation = GetRelativeRotation();
	if (!bInheritPitch)
	{
		DesiredRot.Pitch = LocalRelativeRotation.Pitch;
	}
	if (!bInheritYaw)
	{
		DesiredRot.Yaw = LocalRelativeRotation.Yaw;
	}
	if (!bInheritRoll)
	{
		DesiredRot.Roll = LocalRelativeRotation.Roll;
	}
	return DesiredRot;
}

void USpringArmComponent::OnRegister()
{
	Super::OnRegister();
	// Start where the arm wants to be, without lag.
	PreviousDesiredLoc = GetComponentLocation();
	PreviousArmOrigin = PreviousDesiredLoc;
	PreviousDesiredRot = GetComponentRotation();
	// Gives the socket a valid place before the first tick, at full length because no sweep is
	// made.
	UpdateDesiredArmLocation(false, false, false, 0.f);
}

void USpringArmComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	UpdateDesiredArmLocation(bDoCollisionTest, bEnableCameraLag, bEnableCameraRotationLag, DeltaTime);
}

float USpringArmComponent::ClampLagDeltaTime(float DeltaTime) const
{
	if (bClampToMaxPhysicsDeltaTime)
	{
		// After a long frame the lag advances by no more than this step, so the end keeps trailing
		// instead of catching up in one go.
		return FMath::Min(DeltaTime, UPhysicsSettings::Get()->MaxPhysicsDeltaTime);
	}
	return DeltaTime;
}

namespace
{
	// Lag in sub-steps of at most MaxTimeStep: the target moves evenly (StepPerSecond) from Previous over
	// the frame, and each sub-step interpolates towards where it is by then. Previous ends at the result.
	template <typename T, typename FInterpTo>
	T SubStepLag(T& Previous, const T& StepPerSecond, float DeltaTime, float MaxTimeStep, float Speed, FInterpTo InterpTo)
	{
		T LerpTarget = Previous;
		T Result = Previous;
		float RemainingTime = DeltaTime;
		// A frame of 0.04 seconds with a limit of 1/60 takes two steps of about 0.0167 and one of
		// about 0.0067. A remainder too small to matter, such as one left by rounding, is dropped.
		while (RemainingTime > UE_KINDA_SMALL_NUMBER)
		{
			const float LerpAmount = FMath::Min(MaxTimeStep, RemainingTime);
			LerpTarget += StepPerSecond * double(LerpAmount);
			RemainingTime -= LerpAmount;
			Result = InterpTo(Previous, LerpTarget, LerpAmount, Speed);
			Previous = Result;
		}
		return Result;
	}
}

FRotator USpringArmComponent::ApplyRotationLag(const FRotator& InDesiredRot, float DeltaTime)
{
	FRotator DesiredRot = InDesiredRot;
	if (bUseCameraLagSubstepping && DeltaTime > CameraLagMaxTimeStep && CameraRotationLagSpeed > 0.f)
	{
		// Normalizing makes the arm turn the short way: from 170 to -170 the raw difference is
		// -340, which becomes 20. Dividing by the frame time turns it into the rate that
		// SubStepLag expects.
		const FRotator ArmRotStep = (DesiredRot - PreviousDesiredRot).GetNormalized() * (1.0 / double(DeltaTime));
		DesiredRot = SubStepLag(PreviousDesiredRot, ArmRotStep, DeltaTime, CameraLagMaxTimeStep, CameraRotationLagSpeed,
			[](const FRotator& A, const FRotator& B, float Dt, float Speed) { return FMath::RInterpTo(A, B, Dt, Speed); });
	}
	else
	{
		DesiredRot = FMath::RInterpTo(PreviousDesiredRot, DesiredRot, DeltaTime, CameraRotationLagSpeed);
	}
	PreviousDesiredRot = DesiredRot;
	return DesiredRot;
}

// Unlike ApplyRotationLag, this does not store its final result: the caller must put the returned
// location into PreviousDesiredLoc, or the next update starts from the wrong place.
FVector USpringArmComponent::ApplyLocationLag(const FVector& ArmOrigin, float DeltaTime)
{
	FVector DesiredLoc = ArmOrigin;
	if (bUseCameraLagSubstepping && DeltaTime > CameraLagMaxTimeStep && CameraLagSpeed > 0.f)
	{
		// Measured from the lagged location, not from the previous origin, so the sub-step targets
		// run from where the arm lags now to the new origin.
		const FVector ArmMovementStep = (DesiredLoc - PreviousDesiredLoc) * (1.0 / double(DeltaTime));
		DesiredLoc = SubStepLag(PreviousDesiredLoc, ArmMovementStep, DeltaTime, CameraLagMaxTimeStep, CameraLagSpeed,
			[](const FVector& A, const FVector& B, float Dt, float Speed) { return FMath::VInterpTo(A, B, Dt, Speed); });
	}
	else
	{
		DesiredLoc = FMath::VInterpTo(PreviousDesiredLoc, DesiredLoc, DeltaTime, CameraLagSpeed);
	}
	if (CameraLagMaxDistance > 0.f)
	{
		const FVector FromOrigin = DesiredLoc - ArmOrigin;
		if (FromOrigin.SizeSquared() > FMath::Square(double(CameraLagMaxDistance)))
		{
			// Keeps the direction of the lag and shortens it: 250 units behind with a limit of 100
			// becomes 100 units behind.
			DesiredLoc = ArmOrigin + FromOrigin.GetClampedToMaxSize(double(CameraLagMaxDistance));
		}
	}
	return DesiredLoc;
}

void USpringArmComponent::UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime)
{
	FRotator DesiredRot = GetTargetRotation();
	DeltaTime = ClampLagDeltaTime(DeltaTime);
	if (bDoRotationLag)
	{
		DesiredRot = ApplyRotationLag(DesiredRot, DeltaTime);
	}
	// Stored without lag as well, so that switching lag on later starts from the current rotation
	// and not from an old one.
	PreviousDesiredRot = DesiredRot;

	const FVector ArmOrigin = GetComponentLocation() + TargetOffset;
	FVector DesiredLoc = ArmOrigin;
	if (bDoLocationLag)
	{
		DesiredLoc = ApplyLocationLag(ArmOrigin, DeltaTime);
	}
	PreviousArmOrigin = ArmOrigin;
	// Saved before the pull-back, so only the origin lags and a change of TargetArmLength takes
	// effect at once.
	PreviousDesiredLoc = DesiredLoc;

	// With no rotation, an origin at zero, a length of 300 and a SocketOffset of (0, 0, 50), the
	// end lies at (-300, 0, 50).
	DesiredLoc -= DesiredRot.Vector() * double(TargetArmLength);
	DesiredLoc += DesiredRot.RotateVector(SocketOffset);

	FVector ResultLoc;
	UWorld* World = GetWorld();
	if (bDoTrace && TargetArmLength != 0.f && World)
	{
		bIsCameraFixed = true;
		// The owner is passed as the actor to ignore, otherwise the probe could be stopped by the
		// body the arm is mounted on.
		FCollisionQueryParams QueryParams(FName(TEXT("SpringArm")), false, GetOwner());
		FHitResult Result;
		// Sweeps from the real origin and not from the lagged one, so the path tested begins at
		// the component even when the end trails far behind.
		World->SweepSingleByChannel(Result, ArmOrigin, DesiredLoc, FQuat::Identity, ProbeChannel, FCollisionShape::MakeSphere(ProbeSize),
			QueryParams);
		UnfixedCameraPosition = DesiredLoc;
		ResultLoc = BlendLocations(DesiredLoc, Result.Location, Result.bBlockingHit, DeltaTime);
		// Compares places instead of asking for a hit, so an override of BlendLocations that
		// returns the desired location counts as not pulled in.
		if (ResultLoc == DesiredLoc)
		{
			bIsCameraFixed = false;
		}
	}
	else
	{
		ResultLoc = DesiredLoc;
		bIsCameraFixed = false;
		UnfixedCameraPosition = ResultLoc;
	}
	SetSocketFromWorld(DesiredRot, ResultLoc);
}

FVector USpringArmComponent::BlendLocations(const FVector& DesiredArmLocation, const FVector& TraceHitLocation, bool bHitSomething,
	float DeltaTime)
{
	// The end snaps to the hit and back out again, with no easing over DeltaTime.
	return bHitSomething ? TraceHitLocation : DesiredArmLocation;
}

void USpringArmComponent::SetSocketFromWorld(const FRotator& DesiredRot, const FVector& ResultLoc)
{
	const FTransform WorldCamTM(DesiredRot, ResultLoc);
	// Kept relative to the component, so the end moves along if the component moves before the
	// next update.
	const FTransform RelCamTM = WorldCamTM.GetRelativeTransform(GetComponentTransform());
	RelativeSocketLocation = RelCamTM.GetLocation();
	RelativeSocketRotation = RelCamTM.GetRotation();
	// Children at the end follow it.
	const TArray<USceneComponent*> Children = GetAttachChildren();
	// Must follow the two assignments above, because children on the socket read them through
	// GetSocketTransform. The list is a copy, so changes to the attachments do not disturb the
	// loop.
	for (USceneComponent* Child : Children)
	{
		if (Child)
		{
			Child->UpdateComponentToWorld();
		}
	}
}

FTransform USpringArmComponent::GetSocketTransform(FName InSocketName) const
{
	if (InSocketName != SocketName)
	{
		return Super::GetSocketTransform(InSocketName);
	}
	const FTransform RelativeTransform(RelativeSocketRotation, RelativeSocketLocation);
	// Applies the stored offset first and the component's transform second, which reverses the
	// step in SetSocketFromWorld.
	return RelativeTransform * GetComponentTransform();
}
