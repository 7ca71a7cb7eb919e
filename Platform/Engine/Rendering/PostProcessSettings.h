// FPostProcessSettings: the post-process settings as a typed field table. Every setting is a member with
// its engine name and an override flag bOverride_<Name>; a volume's setting applies only while its flag is
// set. GetFields lists every setting once, with its kind (float, linear colour, four-component vector,
// double vector, enumeration, bool, integer, texture or material reference) and member pointers to its
// value and flag, so that code can walk, read, write and blend them without naming each. The nine
// auto-exposure settings carry the names the exposure presets use. WeightedBlendables lists post-process
// materials with their weights.
// Leaves out: the effects themselves (no pixels), settings nothing here reads, colour-grading LUTs.
//
// Plain value type; game thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"

class UMaterialInterface;
class UObject;
class UTexture;

// Four components (colour-grading values: R, G, B and a luminance factor W).
struct FVector4
{
	double X = 0.0;
	double Y = 0.0;
	double Z = 0.0;
	double W = 0.0;

	constexpr FVector4() = default;
	constexpr FVector4(double InX, double InY, double InZ, double InW) : X(InX), Y(InY), Z(InZ), W(InW) {}
	bool operator==(const FVector4&) const = default;
};

namespace EAutoExposureMethod
{
	enum Type : uint8
	{
		AEM_Histogram,
		AEM_Basic,
		AEM_Manual,
	};
}

namespace EBloomMethod
{
	enum Type : uint8
	{
		BM_SOG,
		BM_FFT,
	};
}

struct FWeightedBlendable
{
	float Weight = 1.f;
	// A material (or a dynamic instance of one).
	UObject* Object = nullptr;

	bool operator==(const FWeightedBlendable&) const = default;
};

struct FWeightedBlendables
{
	TArray<FWeightedBlendable> Array;
};

enum class EPostProcessFieldKind : uint8
{
	Float,
	LinearColor,
	Vector4,
	Vector,
	Enum,
	Bool,
	Int,
	Texture,
	Material,
};

struct FPostProcessSettings;

// One setting of the table. Exactly the value pointer of its kind is set.
struct FPostProcessField
{
	FName Name;
	EPostProcessFieldKind Kind = EPostProcessFieldKind::Float;
	bool FPostProcessSettings::* Override = nullptr;
	float FPostProcessSettings::* Float = nullptr;
	FLinearColor FPostProcessSettings::* LinearColor = nullptr;
	FVector4 FPostProcessSettings::* Vector4 = nullptr;
	FVector FPostProcessSettings::* Vector = nullptr;
	uint8 FPostProcessSettings::* Enum = nullptr;
	bool FPostProcessSettings::* Bool = nullptr;
	int32 FPostProcessSettings::* Int = nullptr;
	UTexture* FPostProcessSettings::* Texture = nullptr;
	UMaterialInterface* FPostProcessSettings::* Material = nullptr;

	bool IsOverridden(const FPostProcessSettings& Settings) const { return Settings.*Override; }
	void SetOverridden(FPostProcessSettings& Settings, bool bOverride) const { Settings.*Override = bOverride; }
	// Copies this setting's value (not its flag) from Source.
	void CopyValue(FPostProcessSettings& Target, const FPostProcessSettings& Source) const;
	bool ValueEquals(const FPostProcessSettings& A, const FPostProcessSettings& B) const;
};

struct FPostProcessSettings
{
	// Exposure.
	bool bOverride_AutoExposureMethod = false;
	uint8 AutoExposureMethod = EAutoExposureMethod::AEM_Histogram;
	bool bOverride_AutoExposureBias = false;
	float AutoExposureBias = 1.f;
	bool bOverride_AutoExposureApplyPhysicalCameraExposure = false;
	bool AutoExposureApplyPhysicalCameraExposure = true;
	bool bOverride_AutoExposureMinBrightness = false;
	float AutoExposureMinBrightness = -10.f;
	bool bOverride_AutoExposureMaxBrightness = false;
	float AutoExposureMaxBrightness = 20.f;
	bool bOverride_AutoExposureSpeedUp = false;
	float AutoExposureSpeedUp = 3.f;
	bool bOverride_AutoExposureSpeedDown = false;
	float AutoExposureSpeedDown = 1.f;
	bool bOverride_AutoExposureLowPercent = false;
	float AutoExposureLowPercent = 10.f;
	bool bOverride_AutoExposureHighPercent = false;
	float AutoExposureHighPercent = 90.f;
	bool bOverride_HistogramLogMin = false;
	float HistogramLogMin = -10.f;
	bool bOverride_HistogramLogMax = false;
	float HistogramLogMax = 20.f;
	bool bOverride_AutoExposureMeterMask = false;
	UTexture* AutoExposureMeterMask = nullptr;

	// Colour.
	bool bOverride_WhiteTemp = false;
	float WhiteTemp = 6500.f;
	bool bOverride_WhiteTint = false;
	float WhiteTint = 0.f;
	bool bOverride_ColorSaturation = false;
	FVector4 ColorSaturation = FVector4(1.0, 1.0, 1.0, 1.0);
	bool bOverride_ColorContrast = false;
	FVector4 ColorContrast = FVector4(1.0, 1.0, 1.0, 1.0);
	bool bOverride_ColorGamma = false;
	FVector4 ColorGamma = FVector4(1.0, 1.0, 1.0, 1.0);
	bool bOverride_ColorGain = false;
	FVector4 ColorGain = FVector4(1.0, 1.0, 1.0, 1.0);
	bool bOverride_ColorOffset = false;
	FVector4 ColorOffset = FVector4(0.0, 0.0, 0.0, 0.0);
	bool bOverride_SceneColorTint = false;
	FLinearColor SceneColorTint = FLinearColor::White;
	bool bOverride_ColorGradingIntensity = false;
	float ColorGradingIntensity = 1.f;

	// Lens.
	bool bOverride_BloomMethod = false;
	uint8 BloomMethod = EBloomMethod::BM_SOG;
	bool bOverride_BloomIntensity = false;
	float BloomIntensity = 0.675f;
	bool bOverride_BloomThreshold = false;
	float BloomThreshold = -1.f;
	bool bOverride_BloomConvolutionTexture = false;
	UTexture* BloomConvolutionTexture = nullptr;
	bool bOverride_VignetteIntensity = false;
	float VignetteIntensity = 0.4f;
	bool bOverride_SceneFringeIntensity = false;
	float SceneFringeIntensity = 0.f;
	bool bOverride_LensFlareTint = false;
	FLinearColor LensFlareTint = FLinearColor::White;
	bool bOverride_DepthOfFieldFocalDistance = false;
	float DepthOfFieldFocalDistance = 0.f;
	bool bOverride_MotionBlurAmount = false;
	float MotionBlurAmount = 0.5f;
	bool bOverride_FilmGrainIntensity = false;
	float FilmGrainIntensity = 0.f;

	// Rendering features.
	bool bOverride_AmbientOcclusionIntensity = false;
	float AmbientOcclusionIntensity = 0.5f;
	bool bOverride_AmbientCubemapTint = false;
	FLinearColor AmbientCubemapTint = FLinearColor::White;
	bool bOverride_AmbientCubemap = false;
	UTexture* AmbientCubemap = nullptr;
	bool bOverride_IndirectLightingColor = false;
	FLinearColor IndirectLightingColor = FLinearColor::White;
	bool bOverride_IndirectLightingIntensity = false;
	float IndirectLightingIntensity = 1.f;
	bool bOverride_LumenSceneDetail = false;
	float LumenSceneDetail = 1.f;
	bool bOverride_LumenFinalGatherQuality = false;
	float LumenFinalGatherQuality = 1.f;
	bool bOverride_RayTracingAO = false;
	bool RayTracingAO = false;
	bool bOverride_RayTracingAOSamplesPerPixel = false;
	int32 RayTracingAOSamplesPerPixel = 1;
	bool bOverride_TranslucencyType = false;
	uint8 TranslucencyType = 0;
	bool bOverride_MobileHQGaussian = false;
	bool MobileHQGaussian = false;
	bool bOverride_ScreenPercentage = false;
	float ScreenPercentage = 100.f;
	bool bOverride_LocalExposureHighlightContrastScale = false;
	float LocalExposureHighlightContrastScale = 1.f;
	// World-space scale of the ambient-occlusion pattern per axis (double precision).
	bool bOverride_AmbientOcclusionWorldScale = false;
	FVector AmbientOcclusionWorldScale = FVector(1.0, 1.0, 1.0);
	bool bOverride_ColorGradingLUT = false;
	UTexture* ColorGradingLUT = nullptr;
	bool bOverride_LensFlareBokehShape = false;
	UTexture* LensFlareBokehShape = nullptr;
	bool bOverride_BloomDirtMask = false;
	UTexture* BloomDirtMask = nullptr;
	bool bOverride_DynamicGlobalIlluminationMaterial = false;
	UMaterialInterface* DynamicGlobalIlluminationMaterial = nullptr;

	// Post-process materials and their weights.
	FWeightedBlendables WeightedBlendables;

	// Every setting once, in declaration order.
	static const TArray<FPostProcessField>& GetFields();
	static const FPostProcessField* FindField(FName Name);
	// How many settings have their override flag set.
	int32 GetNumOverrides() const;
	// Adds a blendable (a material) with a weight; the same object again only changes its weight.
	void AddBlendable(UObject* InBlendableObject, float InWeight);
	void RemoveBlendable(UObject* InBlendableObject);
};
