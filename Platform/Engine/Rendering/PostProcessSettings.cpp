/*
 * Builds the table that describes each post-process setting and implements the operations that
 * rest on it. Overloads of Field turn a name, a flag pointer and a value pointer into a typed
 * entry, and GetFields collects these entries once for the whole program. FindField and
 * GetNumOverrides walk that table, while CopyValue and ValueEquals use an entry's Kind to choose
 * which member pointer to apply to the settings objects they are given. Blendables are kept apart,
 * in a list on each settings object, and are not part of the table.
 */
#include "Engine/Rendering/PostProcessSettings.h"

namespace
{
	// Fills the part common to all kinds. The result is not usable alone: Kind still has its
	// default, Float, while the Float pointer is null, until a Field overload sets both.
	FPostProcessField MakeField(const TCHAR* Name, bool FPostProcessSettings::* Override)
	{
		FPostProcessField Field;
		Field.Name = FName(Name);
		Field.Override = Override;
		return Field;
	}

// Each use defines one overload of Field for a value type. Type is the C++ type of the setting,
// Member the pointer in FPostProcessField that receives it, and KindName the matching enumerator.
// Setting the kind and the pointer in the same place keeps them in agreement.
#define KESTRUNE_POST_PROCESS_FIELD_KIND(Type, Member, KindName) \
	FPostProcessField Field(const TCHAR* Name, bool FPostProcessSettings::* Override, Type FPostProcessSettings::* Value) \
	{ \
		FPostProcessField Result = MakeField(Name, Override); \
		Result.Kind = EPostProcessFieldKind::KindName; \
		Result.Member = Value; \
		return Result; \
	}
	// The compiler picks the overload from the value pointer's type: AutoExposureBias is a float,
	// so its entry gets kind Float and only the Float pointer. A new value type needs a line here,
	// an enumerator, a pointer in FPostProcessField and a case in both switches below. A uint8
	// setting is always treated as an Enum.
	KESTRUNE_POST_PROCESS_FIELD_KIND(float, Float, Float)
	KESTRUNE_POST_PROCESS_FIELD_KIND(FLinearColor, LinearColor, LinearColor)
	KESTRUNE_POST_PROCESS_FIELD_KIND(FVector4, Vector4, Vector4)
	KESTRUNE_POST_PROCESS_FIELD_KIND(FVector, Vector, Vector)
	KESTRUNE_POST_PROCESS_FIELD_KIND(uint8, Enum, Enum)
	KESTRUNE_POST_PROCESS_FIELD_KIND(bool, Bool, Bool)
	KESTRUNE_POST_PROCESS_FIELD_KIND(int32, Int, Int)
	KESTRUNE_POST_PROCESS_FIELD_KIND(UTexture*, Texture, Texture)
	KESTRUNE_POST_PROCESS_FIELD_KIND(UMaterialInterface*, Material, Material)
#undef KESTRUNE_POST_PROCESS_FIELD_KIND
}

// The table is built on the first call and then shared. It is const and lives until the program
// ends, so callers may keep references or pointers to its entries.
const TArray<FPostProcessField>& FPostProcessSettings::GetFields()
{
	static const TArray<FPostProcessField> Fields = []()
	{
		// A setting without a row here is invisible to code that walks the table. Take care with
		// the pointers: all flags are bool, so a flag from the wrong setting still compiles, and
		// for a bool setting such as RayTracingAO so does swapping flag and value. Keep the rows
		// in the order of the members.
		return TArray<FPostProcessField>{
			Field(TEXT("AutoExposureMethod"), &FPostProcessSettings::bOverride_AutoExposureMethod, &FPostProcessSettings::AutoExposureMethod),
			Field(TEXT("AutoExposureBias"), &FPostProcessSettings::bOverride_AutoExposureBias, &FPostProcessSettings::AutoExposureBias),
			Field(TEXT("AutoExposureApplyPhysicalCameraExposure"), &FPostProcessSettings::bOverride_AutoExposureApplyPhysicalCameraExposure, &FPostProcessSettings::AutoExposureApplyPhysicalCameraExposure),
			Field(TEXT("AutoExposureMinBrightness"), &FPostProcessSettings::bOverride_AutoExposureMinBrightness, &FPostProcessSettings::AutoExposureMinBrightness),
			Field(TEXT("AutoExposureMaxBrightness"), &FPostProcessSettings::bOverride_AutoExposureMaxBrightness, &FPostProcessSettings::AutoExposureMaxBrightness),
			Field(TEXT("AutoExposureSpeedUp"), &FPostProcessSettings::bOverride_AutoExposureSpeedUp, &FPostProcessSettings::AutoExposureSpeedUp),
			Field(TEXT("AutoExposureSpeedDown"), &FPostProcessSettings::bOverride_AutoExposureSpeedDown, &FPostProcessSettings::AutoExposureSpeedDown),
			Field(TEXT("AutoExposureLowPercent"), &FPostProcessSettings::bOverride_AutoExposureLowPercent, &FPostProcessSettings::AutoExposureLowPercent),
			Field(TEXT("AutoExposureHighPercent"), &FPostProcessSettings::bOverride_AutoExposureHighPercent, &FPostProcessSettings::AutoExposureHighPercent),
			Field(TEXT("HistogramLogMin"), &FPostProcessSettings::bOverride_HistogramLogMin, &FPostProcessSettings::HistogramLogMin),
			Field(TEXT("HistogramLogMax"), &FPostProcessSettings::bOverride_HistogramLogMax, &FPostProcessSettings::HistogramLogMax),
			Field(TEXT("AutoExposureMeterMask"), &FPostProcessSettings::bOverride_AutoExposureMeterMask, &FPostProcessSettings::AutoExposureMeterMask),
			Field(TEXT("WhiteTemp"), &FPostProcessSettings::bOverride_WhiteTemp, &FPostProcessSettings::WhiteTemp),
			Field(TEXT("WhiteTint"), &FPostProcessSettings::bOverride_WhiteTint, &FPostProcessSettings::WhiteTint),
			Field(TEXT("ColorSaturation"), &FPostProcessSettings::bOverride_ColorSaturation, &FPostProcessSettings::ColorSaturation),
			Field(TEXT("ColorContrast"), &FPostProcessSettings::bOverride_ColorContrast, &FPostProcessSettings::ColorContrast),
			Field(TEXT("ColorGamma"), &FPostProcessSettings::bOverride_ColorGamma, &FPostProcessSettings::ColorGamma),
			Field(TEXT("ColorGain"), &FPostProcessSettings::bOverride_ColorGain, &FPostProcessSettings::ColorGain),
			Field(TEXT("ColorOffset"), &FPostProcessSettings::bOverride_ColorOffset, &FPostProcessSettings::ColorOffset),
			Field(TEXT("SceneColorTint"), &FPostProcessSettings::bOverride_SceneColorTint, &FPostProcessSettings::SceneColorTint),
			Field(TEXT("ColorGradingIntensity"), &FPostProcessSettings::bOverride_ColorGradingIntensity, &FPostProcessSettings::ColorGradingIntensity),
			Field(TEXT("BloomMethod"), &FPostProcessSettings::bOverride_BloomMethod, &FPostProcessSettings::BloomMethod),
			Field(TEXT("BloomIntensity"), &FPostProcessSettings::bOverride_BloomIntensity, &FPostProcessSettings::BloomIntensity),
			Field(TEXT("BloomThreshold"), &FPostProcessSettings::bOverride_BloomThreshold, &FPostProcessSettings::BloomThreshold),
			Field(TEXT("BloomConvolutionTexture"), &FPostProcessSettings::bOverride_BloomConvolutionTexture, &FPostProcessSettings::BloomConvolutionTexture),
			Field(TEXT("VignetteIntensity"), &FPostProcessSettings::bOverride_VignetteIntensity, &FPostProcessSettings::VignetteIntensity),
			Field(TEXT("SceneFringeIntensity"), &FPostProcessSettings::bOverride_SceneFringeIntensity, &FPostProcessSettings::SceneFringeIntensity),
			Field(TEXT("LensFlareTint"), &FPostProcessSettings::bOverride_LensFlareTint, &FPostProcessSettings::LensFlareTint),
			Field(TEXT("DepthOfFieldFocalDistance"), &FPostProcessSettings::bOverride_DepthOfFieldFocalDistance, &FPostProcessSettings::DepthOfFieldFocalDistance),
			Field(TEXT("MotionBlurAmount"), &FPostProcessSettings::bOverride_MotionBlurAmount, &FPostProcessSettings::MotionBlurAmount),
			Field(TEXT("FilmGrainIntensity"), &FPostProcessSettings::bOverride_FilmGrainIntensity, &FPostProcessSettings::FilmGrainIntensity),
			Field(TEXT("AmbientOcclusionIntensity"), &FPostProcessSettings::bOverride_AmbientOcclusionIntensity, &FPostProcessSettings::AmbientOcclusionIntensity),
			Field(TEXT("AmbientCubemapTint"), &FPostProcessSettings::bOverride_AmbientCubemapTint, &FPostProcessSettings::AmbientCubemapTint),
			Field(TEXT("AmbientCubemap"), &FPostProcessSettings::bOverride_AmbientCubemap, &FPostProcessSettings::AmbientCubemap),
			Field(TEXT("IndirectLightingColor"), &FPostProcessSettings::bOverride_IndirectLightingColor, &FPostProcessSettings::IndirectLightingColor),
			Field(TEXT("IndirectLightingIntensity"), &FPostProcessSettings::bOverride_IndirectLightingIntensity, &FPostProcessSettings::IndirectLightingIntensity),
			Field(TEXT("LumenSceneDetail"), &FPostProcessSettings::bOverride_LumenSceneDetail, &FPostProcessSettings::LumenSceneDetail),
			Field(TEXT("LumenFinalGatherQuality"), &FPostProcessSettings::bOverride_LumenFinalGatherQuality, &FPostProcessSettings::LumenFinalGatherQuality),
			Field(TEXT("RayTracingAO"), &FPostProcessSettings::bOverride_RayTracingAO, &FPostProcessSettings::RayTracingAO),
			Field(TEXT("RayTracingAOSamplesPerPixel"), &FPostProcessSettings::bOverride_RayTracingAOSamplesPerPixel, &FPostProcessSettings::RayTracingAOSamplesPerPixel),
			Field(TEXT("TranslucencyType"), &FPostProcessSettings::bOverride_TranslucencyType, &FPostProcessSettings::TranslucencyType),
			Field(TEXT("MobileHQGaussian"), &FPostProcessSettings::bOverride_MobileHQGaussian, &FPostProcessSettings::MobileHQGaussian),
			Field(TEXT("ScreenPercentage"), &FPostProcessSettings::bOverride_ScreenPercentage, &FPostProcessSettings::ScreenPercentage),
			Field(TEXT("LocalExposureHighlightContrastScale"), &FPostProcessSettings::bOverride_LocalExposureHighlightContrastScale, &FPostProcessSettings::LocalExposureHighlightContrastScale),
			Field(TEXT("AmbientOcclusionWorldScale"), &FPostProcessSettings::bOverride_AmbientOcclusionWorldScale, &FPostProcessSettings::AmbientOcclusionWorldScale),
			Field(TEXT("ColorGradingLUT"), &FPostProcessSettings::bOverride_ColorGradingLUT, &FPostProcessSettings::ColorGradingLUT),
			Field(TEXT("LensFlareBokehShape"), &FPostProcessSettings::bOverride_LensFlareBokehShape, &FPostProcessSettings::LensFlareBokehShape),
			Field(TEXT("BloomDirtMask"), &FPostProcessSettings::bOverride_BloomDirtMask, &FPostProcessSettings::BloomDirtMask),
			Field(TEXT("DynamicGlobalIlluminationMaterial"), &FPostProcessSettings::bOverride_DynamicGlobalIlluminationMaterial, &FPostProcessSettings::DynamicGlobalIlluminationMaterial),
		};
	}();
	return Fields;
}

// Searches from the front, so the cost grows with the table; code that needs one setting often can
// keep the returned pointer. An unknown name gives null, which callers must check.
const FPostProcessField* FPostProcessSettings::FindField(FName Name)
{
	// The loop variable must stay a reference: its address is returned, and the address of a copy
	// would dangle.
	for (const FPostProcessField& Field : GetFields())
	{
		if (Field.Name == Name)
		{
			return &Field;
		}
	}
	return nullptr;
}

int32 FPostProcessSettings::GetNumOverrides() const
{
	int32 Count = 0;
	for (const FPostProcessField& Field : GetFields())
	{
		// Counts flags, not changed values: a setting overridden with its default value still
		// counts, and a changed value with its flag clear does not. Blendables are never counted.
		Count += Field.IsOverridden(*this) ? 1 : 0;
	}
	return Count;
}

void FPostProcessSettings::AddBlendable(UObject* InBlendableObject, float InWeight)
{
	// A null object is ignored, so this method never adds an empty entry.
	if (!InBlendableObject)
	{
		return;
	}
	// Entries are matched by pointer. Adding one material with 0.5 and then 0.8 leaves a single
	// entry of weight 0.8 in its original position. A weight of 0 is stored like any other and
	// does not remove the entry.
	for (FWeightedBlendable& Blendable : WeightedBlendables.Array)
	{
		if (Blendable.Object == InBlendableObject)
		{
			Blendable.Weight = InWeight;
			return;
		}
	}
	// The initialiser follows the member order of FWeightedBlendable, weight first and then
	// object.
	WeightedBlendables.Array.Add(FWeightedBlendable{InWeight, InBlendableObject});
}

void FPostProcessSettings::RemoveBlendable(UObject* InBlendableObject)
{
	// Removes every match, including duplicates written straight into the public array. An object
	// that is not listed changes nothing.
	WeightedBlendables.Array.RemoveAll([InBlendableObject](const FWeightedBlendable& Blendable) { return Blendable.Object == InBlendableObject; });
}

// The target's override flag stays as it was, so a copied value does not apply until the caller
// also uses SetOverridden. Whether Source overrides the setting is not checked either; callers
// that care test IsOverridden first.
void FPostProcessField::CopyValue(FPostProcessSettings& Target, const FPostProcessSettings& Source) const
{
	// Only the pointer that matches Kind may be used, since the others are null and applying a
	// null member pointer is undefined. There is no default case, which lets a compiler warn when
	// a new kind is not handled.
	switch (Kind)
	{
	case EPostProcessFieldKind::Float: Target.*Float = Source.*Float; break;
	case EPostProcessFieldKind::LinearColor: Target.*LinearColor = Source.*LinearColor; break;
	case EPostProcessFieldKind::Vector4: Target.*Vector4 = Source.*Vector4; break;
	case EPostProcessFieldKind::Vector: Target.*Vector = Source.*Vector; break;
	case EPostProcessFieldKind::Enum: Target.*Enum = Source.*Enum; break;
	case EPostProcessFieldKind::Bool: Target.*Bool = Source.*Bool; break;
	case EPostProcessFieldKind::Int: Target.*Int = Source.*Int; break;
	// Copies the reference, so both settings then name the same texture object.
	case EPostProcessFieldKind::Texture: Target.*Texture = Source.*Texture; break;
	case EPostProcessFieldKind::Material: Target.*Material = Source.*Material; break;
	}
}

// Compares values only: two settings objects with equal values but different flags are equal here.
bool FPostProcessField::ValueEquals(const FPostProcessSettings& A, const FPostProcessSettings& B) const
{
	switch (Kind)
	{
	// An exact comparison without tolerance, so 0.1f and a nearly equal result of arithmetic
	// differ, and NaN is unequal even to itself.
	case EPostProcessFieldKind::Float: return A.*Float == B.*Float;
	case EPostProcessFieldKind::LinearColor: return A.*LinearColor == B.*LinearColor;
	case EPostProcessFieldKind::Vector4: return A.*Vector4 == B.*Vector4;
	case EPostProcessFieldKind::Vector: return A.*Vector == B.*Vector;
	case EPostProcessFieldKind::Enum: return A.*Enum == B.*Enum;
	case EPostProcessFieldKind::Bool: return A.*Bool == B.*Bool;
	case EPostProcessFieldKind::Int: return A.*Int == B.*Int;
	// Compares identity: two separate texture objects differ even if their contents match, and two
	// nulls are equal.
	case EPostProcessFieldKind::Texture: return A.*Texture == B.*Texture;
	case EPostProcessFieldKind::Material: return A.*Material == B.*Material;
	}
	// Reached only if Kind holds none of the listed enumerators; such an entry never compares
	// equal.
	return false;
}
