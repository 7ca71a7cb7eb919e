/*
 * Turns one or two view targets into the single view a player sees. Each update asks the current
 * target, and during a blend the pending one, for its point of view, mixes the two by elapsed
 * blend time and writes the result to the camera cache. SetViewTarget only changes which targets
 * are stored, so a switch shows at the next UpdateCamera. While a target is pending, ViewTarget is
 * the view being left; when the time runs out the pending one replaces it. The colour scale runs
 * beside this on the world's game time, not on DeltaTime.
 */
#include "Engine/Camera/PlayerCameraManager.h"

#include "Core/Math/MathUtility.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"

APawn* FTViewTarget::GetTargetPawn() const
{
	AActor* Actor = Target.Get();
	if (APawn* Pawn = Cast<APawn>(Actor))
	{
		return Pawn;
	}
	if (const AController* Controller = Cast<AController>(Actor))
	{
		return Controller->GetPawn();
	}
	return nullptr;
}

APlayerCameraManager::APlayerCameraManager()
{
	CameraCachePrivate.POV.FOV = DefaultFOV;
	CameraCachePrivate.POV.DesiredFOV = DefaultFOV;
}

void APlayerCameraManager::InitializeFor(APlayerController* PC)
{
	// Repeats the constructor's step because DefaultFOV may have been changed since then.
	CameraCachePrivate.POV.FOV = DefaultFOV;
	// Must come before SetViewTarget and UpdateCamera, which both fall back to PCOwner when they
	// have no valid target.
	PCOwner = PC;
	SetViewTarget(PC);
	if (const UWorld* World = GetWorld())
	{
		if (const AWorldSettings* Settings = World->GetWorldSettings())
		{
			SetDesiredColorScale(Settings->DefaultColorScale, 5.f);
		}
	}
	// A first view at once, so that nothing reads an empty cache before the next frame.
	UpdateCamera(0.f);
}

void APlayerCameraManager::SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams)
{
	if (!IsValid(NewViewTarget))
	{
		NewViewTarget = PCOwner;
	}
	if (!IsValid(NewViewTarget))
	{
		return;
	}
	AActor* const Current = ViewTarget.GetTarget();
	AActor* const Pending = PendingViewTarget.GetTarget();
	if (TransitionParams.BlendTime <= 0.f || !Current)
	{
		// Switch at once (this also cancels a running blend).
		if (Current != NewViewTarget)
		{
			ViewTarget.Target = NewViewTarget;
		}
		// Runs even when the target is unchanged: during a blend from A to B, an instant switch to
		// A drops B and stays on A.
		PendingViewTarget = FTViewTarget();
		BlendTimeToGo = 0.f;
		BlendParams = TransitionParams;
		bOutgoingFrozen = false;
		return;
	}
	// A repeated request for B must not restart the timer of a blend to B. Asking for A during a
	// blend from A to B passes this test and starts a new blend back to A.
	if (NewViewTarget == Pending || (NewViewTarget == Current && !Pending))
	{
		return;
	}
	if (Pending)
	{
		// A blend was running: the new one starts from the view as it was last shown, which no longer
		// belongs to one target and so stays where it is.
		ViewTarget.POV = CameraCachePrivate.POV;
		// Without this flag DoUpdateCamera would ask the old target again and overwrite the saved
		// view, and the picture would jump.
		bOutgoingFrozen = true;
	}
	PendingViewTarget.Target = NewViewTarget;
	PendingViewTarget.POV = ViewTarget.POV;
	BlendParams = TransitionParams;
	BlendTimeToGo = TransitionParams.BlendTime;
}

AActor* APlayerCameraManager::GetViewTarget() const
{
	if (AActor* Pending = PendingViewTarget.GetTarget())
	{
		return Pending;
	}
	return ViewTarget.GetTarget();
}

void APlayerCameraManager::UpdateCamera(float DeltaTime)
{
	DoUpdateCamera(DeltaTime);
}

// The order sets the priority: defaults first, then whatever the target writes, then the locked
// field of view over both. An invalid target leaves the last view in place.
void APlayerCameraManager::UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime)
{
	AActor* Target = OutVT.GetTarget();
	if (!IsValid(Target))
	{
		return;
	}
	OutVT.POV.FOV = DefaultFOV;
	OutVT.POV.DesiredFOV = DefaultFOV;
	OutVT.POV.AspectRatio = DefaultAspectRatio;
	OutVT.POV.bConstrainAspectRatio = bDefaultConstrainAspectRatio;
	OutVT.POV.PostProcessBlendWeight = 1.f;
	Target->CalcCamera(DeltaTime, OutVT.POV);
	if (LockedFOV > 0.f)
	{
		OutVT.POV.FOV = LockedFOV;
	}
}

void APlayerCameraManager::DoUpdateCamera(float DeltaTime)
{
	if (PendingViewTarget.Target.IsStale())
	{
		// The target being blended to is gone: stay on the outgoing one.
		PendingViewTarget = FTViewTarget();
		BlendTimeToGo = 0.f;
		bOutgoingFrozen = false;
	}
	// Only applies when no blend runs. If the outgoing target dies during a blend, its last view
	// stays and the blend goes on from there.
	if (!PendingViewTarget.GetTarget() && !IsValid(ViewTarget.GetTarget()) && IsValid(PCOwner))
	{
		ViewTarget.Target = PCOwner;
	}

	if (!PendingViewTarget.GetTarget() || (!BlendParams.bLockOutgoing && !bOutgoingFrozen))
	{
		UpdateViewTarget(ViewTarget, DeltaTime);
	}
	FMinimalViewInfo NewPOV = ViewTarget.POV;

	if (PendingViewTarget.GetTarget())
	{
		BlendTimeToGo -= DeltaTime;
		UpdateViewTarget(PendingViewTarget, DeltaTime);
		if (BlendTimeToGo > 0.f)
		{
			// With a BlendTime of 2 and 0.5 seconds to go this is (2 - 0.5) / 2 = 0.75.
			// SetViewTarget makes a target pending only for a positive BlendTime, so the divisor
			// is not zero.
			const float DurationPct = (BlendParams.BlendTime - BlendTimeToGo) / BlendParams.BlendTime;
			NewPOV.BlendViewInfo(PendingViewTarget.POV, BlendParams.GetBlendAlpha(DurationPct));
		}
		else
		{
			// The pending view was updated just above, so the last step of the blend shows exactly
			// that view.
			ViewTarget = PendingViewTarget;
			PendingViewTarget = FTViewTarget();
			BlendTimeToGo = 0.f;
			bOutgoingFrozen = false;
			NewPOV = ViewTarget.POV;
		}
	}

	UpdateColorScale();
	FillCameraCache(NewPOV);
}

void APlayerCameraManager::FillCameraCache(const FMinimalViewInfo& NewInfo)
{
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	// A second update at the same game time replaces only the current entry. After updates at 1.0,
	// 1.0 and 1.5 the last-frame entry holds the second view of 1.0.
	if (CameraCachePrivate.TimeStamp != Now)
	{
		LastFrameCameraCachePrivate = CameraCachePrivate;
	}
	CameraCachePrivate.TimeStamp = Now;
	CameraCachePrivate.POV = NewInfo;
}

void APlayerCameraManager::GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const
{
	OutCamLoc = CameraCachePrivate.POV.Location;
	OutCamRot = CameraCachePrivate.POV.Rotation;
}

void APlayerCameraManager::SetDesiredColorScale(const FVector& NewColorScale, float InterpTime)
{
	const UWorld* World = GetWorld();
	// Starting from the scale in use now lets a new request interrupt a running interpolation
	// without a jump.
	OriginalColorScale = ColorScale;
	DesiredColorScale = NewColorScale;
	ColorScaleInterpStartTime = World ? World->GetTimeSeconds() : 0.0;
	ColorScaleInterpDuration = InterpTime;
	bEnableColorScaling = true;
	bEnableColorScaleInterp = true;
	if (InterpTime <= 0.f)
	{
		UpdateColorScale();
	}
}

void APlayerCameraManager::UpdateColorScale()
{
	if (!bEnableColorScaleInterp)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : ColorScaleInterpStartTime;
	// For a start at 10, a duration of 5 and a time of 12 this is 0.4, so a channel going from 1
	// to 0.5 stands at 0.8. Without a world no time passes, and a positive duration stays at 0.
	const double BlendPct = ColorScaleInterpDuration > 0.f
		? FMath::Clamp((Now - ColorScaleInterpStartTime) / double(ColorScaleInterpDuration), 0.0, 1.0)
		: 1.0;
	ColorScale = OriginalColorScale + (DesiredColorScale - OriginalColorScale) * BlendPct;
	if (BlendPct >= 1.0)
	{
		bEnableColorScaleInterp = false;
	}
}
