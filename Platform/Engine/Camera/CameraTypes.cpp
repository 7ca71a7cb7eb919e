/*
 * Shapes blend progress over time and mixes two camera views by a weight.
 */
#include "Engine/Camera/CameraTypes.h"

#include "Core/Math/MathUtility.h"

float FViewTargetTransitionParams::GetBlendAlpha(float TimePct) const
{
	const float Pct = FMath::Clamp(TimePct, 0.f, 1.f);
	switch (BlendFunction)
	{
	case VTBlend_Linear:
		return FMath::Lerp(0.f, 1.f, Pct);
	case VTBlend_Cubic:
		// Flat tangents at both ends: a quarter of the time gives about 0.156.
		return FMath::CubicInterp(0.f, 0.f, 1.f, 0.f, Pct);
	case VTBlend_EaseIn:
		return FMath::InterpEaseIn(0.f, 1.f, Pct, BlendExp);
	case VTBlend_EaseOut:
		return FMath::InterpEaseOut(0.f, 1.f, Pct, BlendExp);
	case VTBlend_EaseInOut:
		return FMath::InterpEaseInOut(0.f, 1.f, Pct, BlendExp);
	}
	// An unlisted blend function counts as finished.
	return 1.f;
}

bool FMinimalViewInfo::Equals(const FMinimalViewInfo& Other) const
{
	// DesiredFOV and PostProcessBlendWeight are not compared.
	return Location == Other.Location && Rotation == Other.Rotation && FOV == Other.FOV &&
		AspectRatio == Other.AspectRatio && bConstrainAspectRatio == Other.bConstrainAspectRatio;
}

void FMinimalViewInfo::BlendViewInfo(const FMinimalViewInfo& Other, float Weight)
{
	Location = FMath::Lerp(Location, Other.Location, double(Weight));
	// Normalizing picks the short way: from yaw 170 to -170 the difference -340 becomes 20, so
	// half weight gives 180.
	const FRotator DeltaAng = (Other.Rotation - Rotation).GetNormalized();
	Rotation = Rotation + DeltaAng * double(Weight);
	FOV = FMath::Lerp(FOV, Other.FOV, Weight);
	DesiredFOV = FMath::Lerp(DesiredFOV, Other.DesiredFOV, Weight);
	AspectRatio = FMath::Lerp(AspectRatio, Other.AspectRatio, Weight);
	// A flag cannot be mixed, so the constraint applies at any weight.
	bConstrainAspectRatio |= Other.bConstrainAspectRatio;
	PostProcessBlendWeight = FMath::Lerp(PostProcessBlendWeight, Other.PostProcessBlendWeight, Weight);
}
