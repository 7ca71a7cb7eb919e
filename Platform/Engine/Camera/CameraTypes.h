// The view of a camera as the camera manager hands it on (FMinimalViewInfo), and how a change of view
// target blends (FViewTargetTransitionParams).
// Leaves out: projection matrices, orthographic views, off-centre projection, post-process settings in
// the view (the post-process volume keeps its own), camera shakes and lens effects.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Rotator.h"
#include "Core/Math/Vector.h"

// How a blend between two view targets runs over its time.
enum EViewTargetBlendFunction : uint8
{
	// Constant speed.
	VTBlend_Linear,
	// Slow at both ends (Hermite curve).
	VTBlend_Cubic,
	// Alpha^BlendExp: slow start.
	VTBlend_EaseIn,
	// Slow end.
	VTBlend_EaseOut,
	// Slow start and end, the halfway point at half the time.
	VTBlend_EaseInOut,
};

struct FViewTargetTransitionParams
{
	float BlendTime = 0.f;
	EViewTargetBlendFunction BlendFunction = VTBlend_Cubic;
	float BlendExp = 2.f;
	// Keeps the outgoing view where it was when the blend started.
	bool bLockOutgoing = false;

	// The blend's progress for a fraction of its time (clamped to [0, 1]).
	float GetBlendAlpha(float TimePct) const;
};

struct FMinimalViewInfo
{
	FVector Location = FVector::ZeroVector;
	FRotator Rotation = FRotator::ZeroRotator;
	// Horizontal field of view in degrees.
	float FOV = 90.f;
	float DesiredFOV = 90.f;
	// Width over height; used when bConstrainAspectRatio is set, else the viewport's aspect is.
	float AspectRatio = 1.33333333f;
	bool bConstrainAspectRatio = false;
	// How much of the camera's own post-processing applies.
	float PostProcessBlendWeight = 0.f;

	bool Equals(const FMinimalViewInfo& Other) const;
	// Moves this view towards Other by Weight (location and field of view linearly, rotation the short
	// way round).
	void BlendViewInfo(const FMinimalViewInfo& Other, float Weight);
};
