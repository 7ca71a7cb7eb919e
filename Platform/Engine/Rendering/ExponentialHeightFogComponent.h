// UExponentialHeightFogComponent: height fog as recorded state, its fields under their engine names.
// Code that writes them marks the render state dirty; the setters do it themselves. Nothing is drawn.
//
// Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Engine/Components/SceneComponent.h"

class UTextureCube;

// Four fields have setters. After writing another field directly, the caller must mark the render
// state dirty, and can do so once after a batch of writes.
class UExponentialHeightFogComponent : public USceneComponent
{
	KCLASS(UExponentialHeightFogComponent, USceneComponent, KCLASS_PACKAGE("Engine"))

public:
	float FogDensity = 0.02f;
	float FogHeightFalloff = 0.2f;
	// Held as linear floats, unlike VolumetricFogAlbedo, so no 8-bit conversion is involved in
	// setting it.
	FLinearColor FogInscatteringLuminance = FLinearColor(0.447f, 0.638f, 1.f, 1.f);
	FLinearColor SkyAtmosphereAmbientContributionColorScale = FLinearColor::White;
	// Null by default, meaning no cubemap is named.
	UTextureCube* InscatteringColorCubemap = nullptr;
	float InscatteringColorCubemapAngle = 0.f;
	FLinearColor InscatteringTextureTint = FLinearColor::White;
	float FullyDirectionalInscatteringColorDistance = 100000.f;
	float NonDirectionalInscatteringColorDistance = 1000.f;
	float DirectionalInscatteringExponent = 4.f;
	float DirectionalInscatteringStartDistance = 10000.f;
	FLinearColor DirectionalInscatteringLuminance = FLinearColor(0.25f, 0.25f, 0.125f, 1.f);
	float FogMaxOpacity = 1.f;
	float StartDistance = 0.f;
	float EndDistance = 0.f;
	float FogCutoffDistance = 0.f;
	// SetVolumetricFog writes this switch alone; the other volumetric fields keep their values
	// while it is off, so turning it on again brings back the same setup.
	bool bEnableVolumetricFog = false;
	float VolumetricFogScatteringDistribution = 0.2f;
	// 8-bit sRGB.
	FColor VolumetricFogAlbedo = FColor(255, 255, 255, 255);
	FLinearColor VolumetricFogEmissive = FLinearColor::Black;
	float VolumetricFogExtinctionScale = 1.f;
	float VolumetricFogDistance = 6000.f;
	float VolumetricFogStartDistance = 0.f;
	float VolumetricFogNearFadeInDistance = 0.f;
	float VolumetricFogStaticLightingScatteringIntensity = 1.f;
	bool bOverrideLightColorsWithFogInscatteringColors = false;

	// Takes the value as given; this setter and the two below do no clamping of their own.
	void SetFogDensity(float Value);
	void SetFogHeightFalloff(float Value);
	void SetFogMaxOpacity(float Value);
	void SetVolumetricFog(bool bNewValue);
};
