// Light components as recorded state: the fields a renderer would read, under their engine names, set
// directly or through the setters; every setter that changes something marks the render state dirty
// (code that writes the fields directly marks it itself). ULightComponent carries what every light has;
// the directional light adds the sun's fields (with its atmosphere-sun flag and index), the sky light the
// captured-sky fields. Nothing is lit or shadowed.
// Leaves out: light functions' evaluation, shadow maps, IES profiles' data, light channels' effect.
//
// Game thread only.
#pragma once

#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Engine/Components/SceneComponent.h"

class UMaterialInterface;
class UTexture;
class UTextureCube;

// Which lighting channels a light or primitive is in (one byte of bits, copied whole).
struct FLightingChannels
{
	bool bChannel0 = true;
	bool bChannel1 = false;
	bool bChannel2 = false;

	bool operator==(const FLightingChannels&) const = default;
	uint8 ToByte() const { return uint8(bChannel0) | uint8(bChannel1) << 1 | uint8(bChannel2) << 2; }
};

class ULightComponentBase : public USceneComponent
{
	KCLASS(ULightComponentBase, USceneComponent, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract))

public:
	float Intensity = 3.1415927f;
	// 8-bit sRGB, as the engine stores it.
	FColor LightColor = FColor(255, 255, 255, 255);
	bool CastShadows = true;
	float IndirectLightingIntensity = 1.f;
	float VolumetricScatteringIntensity = 1.f;
	bool bAffectsWorld = true;

	void SetIntensity(float NewIntensity);
	// A linear colour, stored as 8-bit sRGB (bSRGB as the engine's argument: conversion always uses sRGB).
	void SetLightColor(const FLinearColor& NewLightColor, bool bSRGB = true);
	FLinearColor GetLightColor() const { return FLinearColor::FromSRGBColor(LightColor); }
	void SetCastShadows(bool bNewValue);
	void SetIndirectLightingIntensity(float NewIntensity);
	void SetVolumetricScatteringIntensity(float NewIntensity);
	void SetAffectWorld(bool bNewAffectWorld);
};

class ULightComponent : public ULightComponentBase
{
	KCLASS(ULightComponent, ULightComponentBase, KCLASS_PACKAGE("Engine"), KCLASS_FLAGS(CLASS_Abstract))

public:
	float SpecularScale = 1.f;
	float DiffuseScale = 1.f;
	float ShadowResolutionScale = 1.f;
	UMaterialInterface* LightFunctionMaterial = nullptr;
	FVector LightFunctionScale = FVector(1024.0, 1024.0, 1024.0);
	float LightFunctionFadeDistance = 100000.f;
	float DisabledBrightness = 0.5f;
	UTexture* IESTexture = nullptr;
	bool bUseIESBrightness = false;
	float IESBrightnessScale = 1.f;
	FLightingChannels LightingChannels;
	float ContactShadowLength = 0.f;
	// Ray-traced shadows for this light (they take effect only while ray tracing is on).
	bool bCastRaytracedShadow = true;

	void SetLightFunctionMaterial(UMaterialInterface* NewLightFunctionMaterial);
	void SetLightingChannels(bool bChannel0, bool bChannel1, bool bChannel2);
	void SetContactShadowLength(float NewLength);
	// Whether this light's shadows are ray traced now: its own switch and the renderer's ray tracing.
	bool CastsRaytracedShadows() const;
};

class UDirectionalLightComponent : public ULightComponent
{
	KCLASS(UDirectionalLightComponent, ULightComponent, KCLASS_PACKAGE("Engine"))

public:
	UDirectionalLightComponent();

	float LightSourceAngle = 0.5357f;
	// The view lighting channels (bits copied whole).
	uint8 ViewLightingChannels = 1;
	bool bAtmosphereSunLight = true;
	int32 AtmosphereSunLightIndex = 0;

	void SetLightSourceAngle(float NewLightSourceAngle);
	void SetAtmosphereSunLight(bool bNewValue);
	void SetAtmosphereSunLightIndex(int32 NewValue);
};

namespace ESkyLightSourceType
{
	enum Type : uint8
	{
		SLS_CapturedScene,
		SLS_SpecifiedCubemap,
	};
}

class USkyLightComponent : public ULightComponentBase
{
	KCLASS(USkyLightComponent, ULightComponentBase, KCLASS_PACKAGE("Engine"))

public:
	USkyLightComponent();

	bool bRealTimeCapture = false;
	ESkyLightSourceType::Type SourceType = ESkyLightSourceType::SLS_CapturedScene;
	UTextureCube* Cubemap = nullptr;
	float SourceCubemapAngle = 0.f;
	int32 CubemapResolution = 128;
	float SkyDistanceThreshold = 150000.f;
	bool bCaptureEmissiveOnly = false;
	bool bLowerHemisphereIsBlack = false;
	FLinearColor LowerHemisphereColor = FLinearColor::Black;
	float OcclusionMaxDistance = 1000.f;
	float Contrast = 0.f;
	float OcclusionExponent = 1.f;
	float MinOcclusion = 0.f;
	// 8-bit sRGB.
	FColor OcclusionTint = FColor(0, 0, 0, 255);
	bool bCloudAmbientOcclusion = false;
	float CloudAmbientOcclusionStrength = 1.f;
	float CloudAmbientOcclusionExtent = 150.f;
	float CloudAmbientOcclusionMapResolutionScale = 1.f;
	float CloudAmbientOcclusionApertureScale = 0.05f;
	uint8 OcclusionCombineMode = 0;
	// How often the sky was asked to be captured again.
	int32 RecaptureCount = 0;

	void SetCubemap(UTextureCube* NewCubemap);
	void SetSourceCubemapAngle(float NewValue);
	void SetOcclusionTint(const FColor& InTint);
	void RecaptureSky();
};
