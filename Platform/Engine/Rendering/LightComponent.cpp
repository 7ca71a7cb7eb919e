/*
 * Implements the light components' setters, their constructors' defaults and the ray-traced shadow
 * query. Setters hand one field and its new value to SetRenderField, converting or assembling the
 * value first where the stored form differs from the arguments. Constructors write fields
 * directly, and RecaptureSky marks the render state dirty itself.
 */
#include "Engine/Rendering/LightComponent.h"

#include "Engine/Rendering/RendererSettings.h"
#include "Engine/Rendering/RenderFieldSetter.h"

void ULightComponentBase::SetIntensity(float NewIntensity)
{
	SetRenderField(*this, Intensity, NewIntensity);
}

void ULightComponentBase::SetLightColor(const FLinearColor& NewLightColor, bool bSRGB)
{
	// The value handed on is already in its stored 8-bit form. A linear 0.5 becomes about 188 of
	// 255, so GetLightColor returns a close value, not always the exact input.
	SetRenderField(*this, LightColor, NewLightColor.ToFColor(true));
}

void ULightComponentBase::SetCastShadows(bool bNewValue)
{
	SetRenderField(*this, CastShadows, bNewValue);
}

void ULightComponentBase::SetIndirectLightingIntensity(float NewIntensity)
{
	SetRenderField(*this, IndirectLightingIntensity, NewIntensity);
}

void ULightComponentBase::SetVolumetricScatteringIntensity(float NewIntensity)
{
	SetRenderField(*this, VolumetricScatteringIntensity, NewIntensity);
}

void ULightComponentBase::SetAffectWorld(bool bNewAffectWorld)
{
	SetRenderField(*this, bAffectsWorld, bNewAffectWorld);
}

void ULightComponent::SetLightFunctionMaterial(UMaterialInterface* NewLightFunctionMaterial)
{
	SetRenderField(*this, LightFunctionMaterial, NewLightFunctionMaterial);
}

void ULightComponent::SetLightingChannels(bool bChannel0, bool bChannel1, bool bChannel2)
{
	// Built whole so that the three channels change as one field. Arguments true, false, true give
	// ToByte 1 + 4 = 5.
	FLightingChannels Channels;
	Channels.bChannel0 = bChannel0;
	Channels.bChannel1 = bChannel1;
	Channels.bChannel2 = bChannel2;
	SetRenderField(*this, LightingChannels, Channels);
}

void ULightComponent::SetContactShadowLength(float NewLength)
{
	SetRenderField(*this, ContactShadowLength, NewLength);
}

bool ULightComponent::CastsRaytracedShadows() const
{
	return CastShadows && bCastRaytracedShadow && IsRayTracingEnabled();
}

UDirectionalLightComponent::UDirectionalLightComponent()
{
	// Channel 0 stays on from its default, so a new directional light has ToByte 1 + 2 = 3.
	LightingChannels.bChannel1 = true;
	// Replaces the base default of 3.1415927.
	Intensity = 10.f;
}

void UDirectionalLightComponent::SetLightSourceAngle(float NewLightSourceAngle)
{
	SetRenderField(*this, LightSourceAngle, NewLightSourceAngle);
}

void UDirectionalLightComponent::SetAtmosphereSunLight(bool bNewValue)
{
	SetRenderField(*this, bAtmosphereSunLight, bNewValue);
}

void UDirectionalLightComponent::SetAtmosphereSunLightIndex(int32 NewValue)
{
	SetRenderField(*this, AtmosphereSunLightIndex, NewValue);
}

USkyLightComponent::USkyLightComponent()
{
	Intensity = 1.f;
}

// Leaves SourceType alone; a caller that wants SLS_SpecifiedCubemap sets it separately.
void USkyLightComponent::SetCubemap(UTextureCube* NewCubemap)
{
	SetRenderField(*this, Cubemap, NewCubemap);
}

void USkyLightComponent::SetSourceCubemapAngle(float NewValue)
{
	SetRenderField(*this, SourceCubemapAngle, NewValue);
}

void USkyLightComponent::SetOcclusionTint(const FColor& InTint)
{
	SetRenderField(*this, OcclusionTint, InTint);
}

void USkyLightComponent::RecaptureSky()
{
	// Each call counts and marks the state dirty, even when no field differs, because a recapture
	// is a request and not a value.
	++RecaptureCount;
	MarkRenderStateDirty();
}
