/*
 * Records changes to the height fog and sky atmosphere components for whatever reads their render
 * state. Most setters pass one field and its new value to SetRenderField. The light direction
 * override works by hand because it changes two parallel array slots, a flag and a direction, and
 * must mark the render state dirty once for the pair. The getters read the same slots.
 */
#include "Engine/Rendering/ExponentialHeightFogComponent.h"
#include "Engine/Rendering/SkyAtmosphereComponent.h"
#include "Engine/Rendering/RenderFieldSetter.h"

void UExponentialHeightFogComponent::SetFogDensity(float Value)
{
	SetRenderField(*this, FogDensity, Value);
}

void UExponentialHeightFogComponent::SetFogHeightFalloff(float Value)
{
	SetRenderField(*this, FogHeightFalloff, Value);
}

void UExponentialHeightFogComponent::SetFogMaxOpacity(float Value)
{
	SetRenderField(*this, FogMaxOpacity, Value);
}

void UExponentialHeightFogComponent::SetVolumetricFog(bool bNewValue)
{
	SetRenderField(*this, bEnableVolumetricFog, bNewValue);
}

void USkyAtmosphereComponent::OverrideAtmosphereLightDirection(int32 AtmosphereLightIndex, const FVector& LightDirection)
{
	// Both arrays are indexed with this value, so an index below 0 or from NumAtmosphereLights up
	// is ignored.
	if (AtmosphereLightIndex < 0 || AtmosphereLightIndex >= NumAtmosphereLights)
	{
		return;
	}
	// Normalising first means (0, 0, 2) and (0, 0, 1) count as the same direction below.
	const FVector Direction = LightDirection.GetSafeNormal();
	// The flag is tested too, so a first override registers even if the stored direction already
	// matches.
	if (!bOverrideAtmosphericLight[AtmosphereLightIndex] || !OverrideAtmosphericLightDirection[AtmosphereLightIndex].Equals(Direction))
	{
		bOverrideAtmosphericLight[AtmosphereLightIndex] = true;
		OverrideAtmosphericLightDirection[AtmosphereLightIndex] = Direction;
		MarkRenderStateDirty();
	}
}

// The range tests come first and short-circuit, so a bad index gives false without touching the
// array.
bool USkyAtmosphereComponent::IsAtmosphereLightDirectionOverridden(int32 AtmosphereLightIndex) const
{
	return AtmosphereLightIndex >= 0 && AtmosphereLightIndex < NumAtmosphereLights && bOverrideAtmosphericLight[AtmosphereLightIndex];
}

// A zero vector covers both a bad index and a light with no override.
FVector USkyAtmosphereComponent::GetOverrideLightDirection(int32 AtmosphereLightIndex) const
{
	return IsAtmosphereLightDirectionOverridden(AtmosphereLightIndex) ? OverrideAtmosphericLightDirection[AtmosphereLightIndex] : FVector::ZeroVector;
}

void USkyAtmosphereComponent::SetRayleighScatteringScale(float NewValue)
{
	SetRenderField(*this, RayleighScatteringScale, NewValue);
}

void USkyAtmosphereComponent::SetMieScatteringScale(float NewValue)
{
	SetRenderField(*this, MieScatteringScale, NewValue);
}
