/*
 * Computes the camera's place in one pass per tick, where each stage feeds the next: rotation,
 * sideways shift, offsets and lag, arm length, main probe, ground lift, socket. The previous
 * rotation, origin and location, together with GroundOffsetCurrent, carry over between updates, so
 * skipped ticks leave them as they were. The sweeps share SweepProbe, which makes it the single
 * place to change how the arm collides.
 */
#include "KestruneGame/Camera/KestruneSpringArmComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/Curves/CurveFloat.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Core/Math/Quat.h"

KCLASS_DEFINE(UKestruneSpringArmComponent, KCLASS_META("HideCategories", "Mobility,Trigger,PhysicsVolume"),
	KPROPERTY(GroundDistanceTarget, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GroundProbeSize, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(SideProbeSize, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(ProbeOffsetDistance, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(GroundDistanceLerpSpeed, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(PitchRemapCurve, CPF_Edit | CPF_DisableEditOnInstance),
	KPROPERTY(RemappedPitchSpringArmLengthFactor, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(TargetOffsetHeightModifier, CPF_Transient), KPROPERTY(TargetOffsetRelativeRightModifier, CPF_Transient),
	KPROPERTY(TraceComplex, CPF_Edit | CPF_BlueprintVisible))

namespace
{
	const FName SpringArmStat(TEXT("SpringArm"));
	const FName GroundAvoidanceStat(TEXT("SpringArmGroundAvoidance"));
}

void UKestruneSpringArmComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	// An owner that is not a pawn fails the cast, and its arm keeps updating.
	if (const APawn* Pawn = Cast<APawn>(GetOwner()); Pawn && !Pawn->IsLocallyControlled())
	{
		return;
	}
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
}

bool UKestruneSpringArmComponent::SweepProbe(FHitResult& OutHit, const FVector& Start, const FVector& End, float Radius, FName StatName) const
{
	const UWorld* World = GetWorld();
	if (!World)
	{
		// Callers pass the hit's Location on to BlendLocations even when nothing blocked, so it
		// must hold defined values here too.
		OutHit = FHitResult();
		return false;
	}
	const FCollisionQueryParams QueryParams(StatName, TraceComplex, GetOwner());
	World->SweepSingleByChannel(OutHit, Start, End, FQuat::Identity, ProbeChannel, FCollisionShape::MakeSphere(Radius), QueryParams);
	return OutHit.bBlockingHit;
}

void UKestruneSpringArmComponent::UpdateDesiredArmLocation(bool bDoTrace, bool bDoLocationLag, bool bDoRotationLag, float DeltaTime)
{
	FRotator DesiredRot = GetTargetRotation().GetNormalized();

	// Stays zero without a curve, which leaves the arm length below unchanged.
	double PitchDelta = 0.0;
	if (IsValid(PitchRemapCurve))
	{
		const double NewPitch = PitchRemapCurve->GetFloatValue(float(DesiredRot.Pitch));
		PitchDelta = FMath::DegreesToRadians(NewPitch - DesiredRot.Pitch);
		DesiredRot.Pitch = NewPitch;
	}

	// The clamped time serves everything below: both lags, both blends and the ground easing.
	DeltaTime = ClampLagDeltaTime(DeltaTime);
	if (bDoRotationLag)
	{
		// Runs after the remap, so the lag smooths the remapped pitch rather than the raw view
		// pitch.
		DesiredRot = ApplyRotationLag(DesiredRot, DeltaTime);
	}
	PreviousDesiredRot = DesiredRot;

	FVector Origin = GetComponentLocation();
	if (TargetOffsetRelativeRightModifier != 0.f)
	{
		// The right vector comes from the remapped and lagged rotation, so the shift turns with
		// the arm and not with the raw view.
		const FVector SideTarget = Origin + DesiredRot.Quaternion().GetRightVector() * double(TargetOffsetRelativeRightModifier);
		if (bDoTrace)
		{
			FHitResult SideHit;
			const bool bSideHit = SweepProbe(SideHit, Origin, SideTarget, SideProbeSize, SpringArmStat);
			Origin = BlendLocations(SideTarget, SideHit.Location, bSideHit, DeltaTime);
		}
		else
		{
			Origin = SideTarget;
		}
	}

	// These offsets are added along world axes, whereas SocketOffset further down is turned by the
	// arm's rotation.
	const FVector ArmOrigin = Origin + TargetOffset + FVector(0.0, 0.0, double(TargetOffsetHeightModifier));
	FVector DesiredLoc = ArmOrigin;
	if (bDoLocationLag)
	{
		DesiredLoc = ApplyLocationLag(ArmOrigin, DeltaTime);
	}
	PreviousArmOrigin = ArmOrigin;
	PreviousDesiredLoc = DesiredLoc;

	double ArmLength = double(TargetArmLength);
	if (PitchDelta != 0.0)
	{
		// The absolute value lengthens the arm whichever way the curve moved the pitch. Example: a
		// pitch remapped from -40 to -10 degrees gives a sine of 0.5, so with factor 0.25 a length
		// of 400 becomes 450.
		ArmLength += FMath::Abs(FMath::Sin(PitchDelta)) * double(RemappedPitchSpringArmLengthFactor) * ArmLength;
	}

	const FVector Forward = DesiredRot.Vector();
	// The probe reaches ProbeOffsetDistance beyond the camera's place, and the traced branch adds
	// that distance back. With length 400, offset 16 and no socket offset, the sweep ends 416
	// behind the origin: an unblocked camera returns to 400, and one blocked at 200 sits at 184.
	DesiredLoc -= Forward * (ArmLength + double(ProbeOffsetDistance));
	DesiredLoc += DesiredRot.RotateVector(SocketOffset);

	FVector ResultLoc;
	if (bDoTrace && ArmLength != 0.0)
	{
		FHitResult Hit;
		// Sweeps from the unlagged ArmOrigin, although DesiredLoc was built from the lagged
		// location.
		const bool bHit = SweepProbe(Hit, ArmOrigin, DesiredLoc, ProbeSize, SpringArmStat);
		UnfixedCameraPosition = DesiredLoc;
		ResultLoc = BlendLocations(DesiredLoc, Hit.Location, bHit, DeltaTime);
		ResultLoc += Forward * double(ProbeOffsetDistance);
		// Fixed exactly when the probe was blocked: comparing with DesiredLoc after the offset was added
		// would call every unblocked camera fixed.
		bIsCameraFixed = bHit;
	}
	else
	{
		ResultLoc = DesiredLoc;
		bIsCameraFixed = false;
		UnfixedCameraPosition = DesiredLoc;
	}

	if (bDoTrace && GroundDistanceTarget != 0.f)
	{
		// Measured from the position before any lift, so last frame's lift does not feed back into
		// this frame's target.
		const FVector Corrected = CorrectLocationUsingMinDistanceToImpact(ResultLoc, FVector(0.0, 0.0, -1.0), GroundDistanceTarget, GroundProbeSize);
		GroundOffsetTarget = float(Corrected.Z - ResultLoc.Z);
	}
	else
	{
		GroundOffsetTarget = 0.f;
	}
	if (GroundOffsetTarget != GroundOffsetCurrent)
	{
		// The cap at 1 prevents overshoot on long frames. At speed 20 a step of 0.02 seconds
		// closes 40 percent of the gap, so an offset of 0 with target 70 becomes 28; from 0.05
		// seconds on it reaches the target at once. A target of 0 eases the lift out the same way.
		GroundOffsetCurrent += (GroundOffsetTarget - GroundOffsetCurrent) * FMath::Min(DeltaTime * GroundDistanceLerpSpeed, 1.f);
	}
	ResultLoc.Z += double(GroundOffsetCurrent);

	SetSocketFromWorld(DesiredRot, ResultLoc);
}

FVector UKestruneSpringArmComponent::CorrectLocationUsingMinDistanceToImpact(const FVector& Location, const FVector& Direction, float MinDistance,
	float InProbeSize)
{
	const bool bDebug = KestruneConsoleVariables::CVarSpringArmDebug.GetValueOnGameThread();
	const UWorld* World = GetWorld();
	const auto Draw = [&](const FVector& To, const FColor& Color)
	{
		if (bDebug && World)
		{
			DrawDebugLine(World, Location, To, Color, false, -1.f);
			DrawDebugSphere(World, To, InProbeSize, 16, Color, false, -1.f);
		}
	};

	const FVector End = Location + Direction * double(MinDistance);
	FHitResult Hit;
	const bool bHit = SweepProbe(Hit, Location, End, InProbeSize, GroundAvoidanceStat);
	Draw(bHit ? Hit.Location : End, bHit ? FColor::Orange : FColor::Green);
	if (!bHit)
	{
		return Location;
	}
	// The distance runs to the probe sphere's centre at the hit, not to the surface itself. With
	// MinDistance 110 and a hit after 40, the location has to back off by 70.
	const double Remaining = double(MinDistance) - FVector::Dist(Location, Hit.Location);
	if (Remaining <= 0.0)
	{
		return Location;
	}
	const FVector Corrected = Location - Direction * Remaining;
	FHitResult BackHit;
	// The way back is swept as well, so that under a low ceiling the correction stops at the
	// obstacle instead of passing through it.
	const bool bBackHit = SweepProbe(BackHit, Location, Corrected, InProbeSize, GroundAvoidanceStat);
	Draw(bBackHit ? BackHit.Location : Corrected, bBackHit ? FColor::Red : FColor::Green);
	return bBackHit ? BackHit.Location : Corrected;
}
