// The post-process settings' field table: every setting once with its kind, value and override flag;
// the auto-exposure names; copying and comparing through the table; weighted blendables; the volume.
#include "Engine/EngineTestHelpers.h"

#include "Engine/Materials/Material.h"
#include "Engine/Materials/Texture.h"
#include "Engine/Rendering/PostProcessVolume.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(PostProcessSettingsTest, TheFieldTableListsEverySettingOnceWithItsKindAndFlag)
{
	// Held by reference, since the lookup in the loop compares addresses of entries in this same
	// table.
	const TArray<FPostProcessField>& Fields = FPostProcessSettings::GetFields();
	ASSERT_GT(Fields.Num(), 20);
	std::set<std::string> Names;
	std::set<EPostProcessFieldKind> Kinds;
	for (const FPostProcessField& Field : Fields)
	{
		// Inserting into the set reports false for a name already there, which exposes a duplicate
		// entry.
		EXPECT_TRUE(Names.insert(Field.Name.ToString().ToStdString()).second) << "twice: " << *Field.Name.ToString();
		Kinds.insert(Field.Kind);
		// Fatal, because the flag is set through this member pointer further down.
		ASSERT_NE(Field.Override, nullptr) << *Field.Name.ToString();
		// Each entry has one member pointer slot per kind and must fill exactly one. A sum of 0
		// would mean an entry without a value, 2 an ambiguous one.
		const int32 ValuePointers = int32(Field.Float != nullptr) + int32(Field.LinearColor != nullptr) + int32(Field.Vector4 != nullptr) +
			int32(Field.Vector != nullptr) + int32(Field.Enum != nullptr) + int32(Field.Bool != nullptr) + int32(Field.Int != nullptr) +
			int32(Field.Texture != nullptr) + int32(Field.Material != nullptr);
		EXPECT_EQ(ValuePointers, 1) << *Field.Name.ToString();

		// Each flag is its own: setting it through the table sets exactly one override.
		FPostProcessSettings Settings;
		// Settings are created afresh for each field, so flags set for earlier fields cannot add
		// to the count of 1 expected below.
		EXPECT_EQ(Settings.GetNumOverrides(), 0);
		Field.SetOverridden(Settings, true);
		EXPECT_TRUE(Field.IsOverridden(Settings));
		EXPECT_EQ(Settings.GetNumOverrides(), 1) << *Field.Name.ToString();
		// The lookup must return the table's own entry, not a copy, so callers can compare fields
		// by address.
		EXPECT_EQ(FPostProcessSettings::FindField(Field.Name), &Field);
	}
	const std::set<EPostProcessFieldKind> AllKinds = {EPostProcessFieldKind::Float, EPostProcessFieldKind::LinearColor,
		EPostProcessFieldKind::Vector4, EPostProcessFieldKind::Vector, EPostProcessFieldKind::Enum, EPostProcessFieldKind::Bool,
		EPostProcessFieldKind::Int, EPostProcessFieldKind::Texture, EPostProcessFieldKind::Material};
	// Set equality works both ways: each listed kind has at least one field, and no field has a
	// kind outside the list.
	EXPECT_EQ(Kinds, AllKinds);
	EXPECT_EQ(FPostProcessSettings::FindField(FName(TEXT("NoSuchSetting"))), nullptr);

	// Code that looks these settings up by name depends on the exact spelling and on the float
	// kind, since the kind tells which member pointer may be used.
	for (const TCHAR* Name : {TEXT("AutoExposureBias"), TEXT("AutoExposureMinBrightness"), TEXT("AutoExposureMaxBrightness"),
			 TEXT("AutoExposureSpeedUp"), TEXT("AutoExposureSpeedDown"), TEXT("AutoExposureLowPercent"), TEXT("AutoExposureHighPercent"),
			 TEXT("HistogramLogMin"), TEXT("HistogramLogMax")})
	{
		const FPostProcessField* Field = FPostProcessSettings::FindField(FName(Name));
		ASSERT_NE(Field, nullptr) << Name;
		EXPECT_EQ(Field->Kind, EPostProcessFieldKind::Float) << Name;
	}
	// The table reaches the members themselves.
	FPostProcessSettings Settings;
	const FPostProcessField* Bias = FPostProcessSettings::FindField(FName(TEXT("AutoExposureBias")));
	// Writes through the member pointer, then reads the named member below, which proves that both
	// reach the same storage. Writing a value does not raise the flag; that takes the separate
	// call.
	Settings.*(Bias->Float) = -1.5f;
	Bias->SetOverridden(Settings, true);
	EXPECT_FLOAT_EQ(Settings.AutoExposureBias, -1.5f);
	EXPECT_TRUE(Settings.bOverride_AutoExposureBias);
}

TEST(PostProcessSettingsTest, ValuesOfEveryKindCopyAndCompareThroughTheTable)
{
	EngineTest::FTestWorld World;
	UMaterial* Material = NewObject<UMaterial>(World.Get());
	UTexture2D* Texture = NewObject<UTexture2D>(World.Get());
	FPostProcessSettings Source;
	// One setting of each of the nine kinds gets a value other than its default, while Target
	// keeps the defaults.
	Source.AutoExposureBias = 2.f;
	Source.SceneColorTint = FLinearColor(0.5f, 0.25f, 1.f, 1.f);
	Source.ColorSaturation = FVector4(0.5, 0.6, 0.7, 0.8);
	Source.AmbientOcclusionWorldScale = FVector(2.0, 3.0, 4.0);
	Source.AutoExposureMethod = EAutoExposureMethod::AEM_Manual;
	Source.RayTracingAO = true;
	Source.RayTracingAOSamplesPerPixel = 4;
	Source.BloomDirtMask = Texture;
	Source.DynamicGlobalIlluminationMaterial = Material;
	FPostProcessSettings Target;
	int32 Differing = 0;
	for (const FPostProcessField& Field : FPostProcessSettings::GetFields())
	{
		// The comparison has to come before the copy; afterwards the two sides are equal and
		// nothing would be counted.
		Differing += Field.ValueEquals(Source, Target) ? 0 : 1;
		Field.CopyValue(Target, Source);
		EXPECT_TRUE(Field.ValueEquals(Source, Target)) << *Field.Name.ToString();
	}
	// Nine also shows that the fields left alone compare as equal between two fresh settings
	// objects.
	EXPECT_EQ(Differing, 9) << "one changed setting per kind";
	EXPECT_EQ(Target.ColorSaturation, FVector4(0.5, 0.6, 0.7, 0.8));
	// Object settings copy the pointer, so both settings refer to the same material.
	EXPECT_EQ(Target.DynamicGlobalIlluminationMaterial, Material);
	// Values and override flags are separate: whoever copies a value through the table must also
	// set its flag if it is to count as overridden.
	EXPECT_EQ(Target.GetNumOverrides(), 0) << "copying values leaves the flags";
}

TEST(PostProcessSettingsTest, BlendablesKeepOneEntryPerObjectAndTheVolumeItsSettings)
{
	EngineTest::FTestWorld World;
	UMaterial* First = NewObject<UMaterial>(World.Get());
	UMaterial* Second = NewObject<UMaterial>(World.Get());
	APostProcessVolume* Volume = World->SpawnActor<APostProcessVolume>();
	EXPECT_FALSE(Volume->bUnbound);
	EXPECT_TRUE(Volume->bEnabled);
	Volume->bUnbound = true;
	Volume->AddOrUpdateBlendable(First);
	Volume->AddOrUpdateBlendable(Second, 0.5f);
	// First is already listed, so this updates its entry in place and the order of the array stays
	// as it was.
	Volume->AddOrUpdateBlendable(First, 0.25f);
	// A null object adds no entry, so four calls leave two.
	Volume->AddOrUpdateBlendable(nullptr, 1.f);
	// A reference to the live array, so the removal below shows through it without fetching it
	// again.
	const TArray<FWeightedBlendable>& Blendables = Volume->Settings.WeightedBlendables.Array;
	ASSERT_EQ(Blendables.Num(), 2);
	EXPECT_EQ(Blendables[0].Object, First);
	EXPECT_FLOAT_EQ(Blendables[0].Weight, 0.25f) << "the same object only changes its weight";
	EXPECT_FLOAT_EQ(Blendables[1].Weight, 0.5f);
	Volume->Settings.RemoveBlendable(First);
	ASSERT_EQ(Blendables.Num(), 1);
	// Removing the first entry closes the gap, so an index held across a removal may point to
	// another blendable.
	EXPECT_EQ(Blendables[0].Object, Second);
}
