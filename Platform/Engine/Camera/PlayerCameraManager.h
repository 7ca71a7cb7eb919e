// APlayerCameraManager: the camera of one player controller. Each camera update it asks the view
// target for its point of view (AActor::CalcCamera: its active camera component, else its eyes),
// blends towards a pending view target over game time when a blended SetViewTarget is running, applies
// a locked field of view and the colour-scale interpolation, and stores the result in the camera cache
// (the view of this frame, with the game time it was taken at).
// The world updates every player controller's camera manager once per frame after the actors ticked.
// Leaves out: camera modifiers, shakes, lens and fade effects, the debug free camera, camera styles,
// orthographic views and view-target replication.
//
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/Camera/CameraTypes.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/WeakObjectPtr.h"

class APawn;
class APlayerController;
class APlayerState;

// A view target and its last point of view.
struct FTViewTarget
{
	TWeakObjectPtr<AActor> Target;
	FMinimalViewInfo POV;

	AActor* GetTarget() const { return Target.Get(); }
	APawn* GetTargetPawn() const;
	bool Equal(const FTViewTarget& Other) const { return Target == Other.Target && POV.Equals(Other.POV); }
};

struct FCameraCacheEntry
{
	// Game time of the update that filled it.
	double TimeStamp = 0.0;
	FMinimalViewInfo POV;
};

class APlayerCameraManager : public AActor
{
	KCLASS(APlayerCameraManager, AActor, KPROPERTY(DefaultFOV), KPROPERTY(DefaultAspectRatio))

public:
	APlayerCameraManager();

	// The controller this camera belongs to.
	APlayerController* PCOwner = nullptr;

	float DefaultFOV = 90.f;
	float DefaultAspectRatio = 1.33333333f;
	bool bDefaultConstrainAspectRatio = false;
	// Set by SetFOV: every view uses LockedFOV (0 while unlocked).
	float LockedFOV = 0.f;

	// Colour scaling of the final image and its interpolation towards DesiredColorScale.
	bool bEnableColorScaling = false;
	bool bEnableColorScaleInterp = false;
	FVector ColorScale = FVector(1.0, 1.0, 1.0);
	FVector DesiredColorScale = FVector(1.0, 1.0, 1.0);
	FVector OriginalColorScale = FVector(1.0, 1.0, 1.0);
	float ColorScaleInterpDuration = 0.f;
	double ColorScaleInterpStartTime = 0.0;

	// Takes ownership by PC: the owner, the controller as first view target, the world settings'
	// default colour scale over 5 seconds, and a first camera update.
	virtual void InitializeFor(APlayerController* PC);
	APlayerController* GetOwningPlayerController() const { return PCOwner; }

	// A null target means the owning controller. Without blend time (or without a current target) the
	// view switches at once; otherwise NewViewTarget becomes the pending target that the view blends
	// to over TransitionParams.BlendTime of game time. Asking again for the target already current (or
	// already pending) changes nothing.
	virtual void SetViewTarget(AActor* NewViewTarget, FViewTargetTransitionParams TransitionParams = FViewTargetTransitionParams());
	// The target the view is on or being blended to.
	AActor* GetViewTarget() const;
	APawn* GetViewTargetPawn() const { return ViewTarget.GetTargetPawn(); }
	// The target the view is leaving while a blend runs (else the view target).
	AActor* GetOutgoingViewTarget() const { return ViewTarget.GetTarget(); }
	// The target being blended to (null when no blend runs) and the blend's remaining seconds.
	AActor* GetPendingViewTarget() const { return PendingViewTarget.GetTarget(); }
	float GetBlendTimeToGo() const { return BlendTimeToGo; }
	const FViewTargetTransitionParams& GetBlendParams() const { return BlendParams; }

	// One camera update: the view target's view (blended with a pending one), the colour scale, the cache.
	virtual void UpdateCamera(float DeltaTime);

	const FMinimalViewInfo& GetCameraCacheView() const { return CameraCachePrivate.POV; }
	double GetCameraCacheTime() const { return CameraCachePrivate.TimeStamp; }
	const FMinimalViewInfo& GetLastFrameCameraCacheView() const { return LastFrameCameraCachePrivate.POV; }
	void SetCameraCachePOV(const FMinimalViewInfo& InPOV) { CameraCachePrivate.POV = InPOV; }
	void SetCameraCacheTime(double InTime) { CameraCachePrivate.TimeStamp = InTime; }
	FVector GetCameraLocation() const { return CameraCachePrivate.POV.Location; }
	FRotator GetCameraRotation() const { return CameraCachePrivate.POV.Rotation; }
	void GetCameraViewPoint(FVector& OutCamLoc, FRotator& OutCamRot) const;
	float GetFOVAngle() const { return LockedFOV > 0.f ? LockedFOV : CameraCachePrivate.POV.FOV; }
	void SetFOV(float NewFOV) { LockedFOV = NewFOV; }
	void UnlockFOV() { LockedFOV = 0.f; }

	// Starts interpolating the colour scale from its current value to NewColorScale over InterpTime
	// seconds of game time (at once for 0).
	virtual void SetDesiredColorScale(const FVector& NewColorScale, float InterpTime);

protected:
	// The point of view of one view target (its CalcCamera, with the manager's defaults first).
	virtual void UpdateViewTarget(FTViewTarget& OutVT, float DeltaTime);
	virtual void DoUpdateCamera(float DeltaTime);
	void FillCameraCache(const FMinimalViewInfo& NewInfo);
	void UpdateColorScale();

	FTViewTarget ViewTarget;
	FTViewTarget PendingViewTarget;
	FViewTargetTransitionParams BlendParams;
	float BlendTimeToGo = 0.f;

private:
	// The outgoing view of a blend that replaced a running blend: it stays where it was.
	bool bOutgoingFrozen = false;
	FCameraCacheEntry CameraCachePrivate;
	FCameraCacheEntry LastFrameCameraCachePrivate;
};
