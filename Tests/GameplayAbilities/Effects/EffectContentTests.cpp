// Effects as content classes: a class file with modifiers and components gives a working effect class,
// a child class inherits its parent's tags and changes them, and a file naming an unknown attribute or a
// magnitude without a value is refused with its file named.
#include "Core/Logging/LogCapture.h"
#include "Engine/Assets/ContentClasses.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/EngineTestHelpers.h"
#include "GameplayAbilities/GameplayAbilitiesModule.h"
#include "GameplayAbilities/Effects/EffectTestTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Prepares a temporary project with a parent effect class and a child of it, both as JSON.
	// Each test then loads classes by path through ContentClasses, which turns the files into
	// classes whose default objects hold the values.
	class EffectContent : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Classes and loader hooks are set up before any test asks for a class, since the
			// files refer to native types by name.
			GameplayAbilities::RegisterClasses();
			ContentLoader::InstallLoaderHooks();
			// The result is dropped. The call makes sure the attribute class exists, because the
			// files mention it only as text.
			UEffectTestAttributes::StaticClass();
			Granted = EffectTest::Tag(TEXT("Test.Content.Granted"));
			Extra = EffectTest::Tag(TEXT("Test.Content.Extra"));
			// Mixes the accepted spellings on purpose: a magnitude as a bare number or as an
			// object with "Value", an attribute class with or without its U, and an operation by
			// name or by number.
			Project.Write("Content/EffectTests/GE_ContentHaste.json", R"({
				"$Parent": "/Script/KestruneGame.GameplayEffect",
				"DurationPolicy": "HasDuration",
				"DurationMagnitude": {"MagnitudeCalculationType": "ScalableFloat", "ScalableFloatMagnitude": 3},
				"Modifiers": [
					{"Attribute": "EffectTestAttributes.Health", "ModifierOp": "Additive", "ModifierMagnitude": {"ScalableFloatMagnitude": {"Value": 5}}},
					{"Attribute": "UEffectTestAttributes.Speed", "ModifierOp": 1, "ModifierMagnitude": {"ScalableFloatMagnitude": 2}}
				],
				"GEComponents": [
					{"$Class": "TargetTagsGameplayEffectComponent", "InheritableGrantedTagsContainer": {"Added": ["Test.Content.Granted"]}}
				]
			})");
			// States only what differs from its parent. Policy, duration and modifiers are left
			// out, so they must come through inheritance.
			Project.Write("Content/EffectTests/GE_ContentHasteChild.json", R"({
				"$Parent": "/Game/EffectTests/GE_ContentHaste.GE_ContentHaste_C",
				"GEComponents": [
					{"$Class": "TargetTagsGameplayEffectComponent",
					 "InheritableGrantedTagsContainer": {"Added": ["Test.Content.Extra"], "Removed": ["Test.Content.Granted"]}}
				]
			})");
		}

		EngineTest::FTempProject Project;
		FGameplayTag Granted;
		FGameplayTag Extra;
	};
}

TEST_F(EffectContent, AClassFileMakesAnEffectClassWithItsModifiersAndComponents)
{
	FString Error;
	// The path repeats the file name and adds _C for the class made from it.
	UClass* Haste = ContentClasses::LoadClass(TEXT("/Game/EffectTests/GE_ContentHaste.GE_ContentHaste_C"), &Error);
	ASSERT_NE(Haste, nullptr) << *Error;
	ASSERT_TRUE(Haste->IsChildOf(UGameplayEffect::StaticClass()));
	// The default object is the effect's definition; the values from the file are found there
	// without creating an instance.
	const UGameplayEffect* Definition = Haste->GetDefaultObject<UGameplayEffect>();
	EXPECT_EQ(Definition->DurationPolicy, EGameplayEffectDurationType::HasDuration);
	ASSERT_EQ(Definition->Modifiers.Num(), 2);
	EXPECT_EQ(Definition->Modifiers[0].Attribute, UEffectTestAttributes::GetHealthAttribute());
	EXPECT_EQ(Definition->Modifiers[1].Attribute, UEffectTestAttributes::GetSpeedAttribute());
	// The file gave this operation as the number 1.
	EXPECT_EQ(Definition->Modifiers[1].ModifierOp, EGameplayModOp::Multiplicitive);
	EXPECT_TRUE(Definition->GetGrantedTags().HasTagExact(Granted));

	FTestWorld World;
	AEffectTestPawn* Pawn = World->SpawnActor<AEffectTestPawn>();
	// The pawn needs its attributes before the effect is applied, or the modifiers would have
	// nothing to change.
	Pawn->AddAttributes();
	UAbilitySystemComponent* Component = Pawn->AbilitySystem;
	const FActiveGameplayEffectHandle Handle = Component->BP_ApplyGameplayEffectToSelf(Haste, 1.f, FGameplayEffectContextHandle());
	ASSERT_TRUE(Handle.IsValid());
	// 105 is a starting health of 100 plus 5; the speed below is 600 times 2.
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetHealthAttribute()), 105.f);
	EXPECT_FLOAT_EQ(Component->GetNumericAttribute(UEffectTestAttributes::GetSpeedAttribute()), 1200.f);
	EXPECT_TRUE(Component->HasMatchingGameplayTag(Granted));
	EXPECT_FLOAT_EQ(Component->GetActiveGameplayEffect(Handle)->Duration, 3.f);

	// Loaded by its own path; its "$Parent" entry points to the class made above.
	UClass* Child = ContentClasses::LoadClass(TEXT("/Game/EffectTests/GE_ContentHasteChild.GE_ContentHasteChild_C"), &Error);
	ASSERT_NE(Child, nullptr) << *Error;
	const UGameplayEffect* ChildDefinition = Child->GetDefaultObject<UGameplayEffect>();
	// The child file has no "Modifiers" entry, so both come from the parent.
	EXPECT_EQ(ChildDefinition->Modifiers.Num(), 2) << "values are inherited";
	EXPECT_TRUE(ChildDefinition->GetGrantedTags().HasTagExact(Extra));
	EXPECT_FALSE(ChildDefinition->GetGrantedTags().HasTagExact(Granted)) << "the child removes its parent's tag";
}

TEST_F(EffectContent, AnUnknownAttributeOrAMagnitudeWithoutAValueIsRefusedNamingTheFile)
{
	struct FCase
	{
		// Serves as file name, class name and label in failure messages.
		const char* Name;
		const char* Json;
		// A part of the error text that states the reason. The file name is checked separately.
		const TCHAR* Expected;
	};
	// Every row is otherwise a plausible effect with a single defect, so the reason can be matched
	// exactly. GE_NoValue leaves the magnitude out altogether, while GE_EmptyValue has the object
	// but no "Value" in it; the two give different messages.
	const FCase Cases[] = {
		{"GE_BadAttribute", R"({"$Parent": "GameplayEffect", "DurationPolicy": "Infinite",
			"Modifiers": [{"Attribute": "EffectTestAttributes.Stamina", "ModifierMagnitude": {"ScalableFloatMagnitude": 1}}]})",
			TEXT("unknown attribute 'EffectTestAttributes.Stamina'")},
		{"GE_NotASet", R"({"$Parent": "GameplayEffect", "DurationPolicy": "Infinite",
			"Modifiers": [{"Attribute": "Actor.Health", "ModifierMagnitude": {"ScalableFloatMagnitude": 1}}]})",
			TEXT("no attribute set class")},
		{"GE_NoValue", R"({"$Parent": "GameplayEffect", "DurationPolicy": "Infinite",
			"Modifiers": [{"Attribute": "EffectTestAttributes.Health", "ModifierOp": "Additive"}]})",
			TEXT("a scalable-float magnitude without a value")},
		{"GE_NoDuration", R"({"$Parent": "GameplayEffect", "DurationPolicy": "HasDuration"})",
			TEXT("DurationMagnitude is a scalable-float magnitude without a value")},
		{"GE_NoCallerTag", R"({"$Parent": "GameplayEffect", "DurationPolicy": "Instant",
			"Modifiers": [{"Attribute": "EffectTestAttributes.Health", "ModifierMagnitude": {"MagnitudeCalculationType": "SetByCaller"}}]})",
			TEXT("a set-by-caller magnitude without a tag or name")},
		{"GE_EmptyValue", R"({"$Parent": "GameplayEffect", "DurationPolicy": "Instant",
			"Modifiers": [{"Attribute": "EffectTestAttributes.Health", "ModifierMagnitude": {"ScalableFloatMagnitude": {}}}]})",
			TEXT("a scalable float needs a \"Value\"")},
	};
	for (const FCase& Case : Cases)
	{
		Project.Write(std::string("Content/EffectTests/") + Case.Name + ".json", Case.Json);
		// For GE_NoValue this gives /Game/EffectTests/GE_NoValue.GE_NoValue_C.
		const FString Path = FString::Printf(TEXT("/Game/EffectTests/%s.%s_C"), Case.Name, Case.Name);
		// Fresh for each row, so text from an earlier refusal cannot satisfy the searches below.
		FString Error;
		FScopedLogCapture Capture(false);
		EXPECT_EQ(ContentClasses::LoadClass(Path, &Error), nullptr) << Case.Name;
		EXPECT_NE(Error.Find(FString::Printf(TEXT("%s.json"), Case.Name)), INDEX_NONE) << Case.Name << ": " << *Error;
		EXPECT_NE(Error.Find(Case.Expected), INDEX_NONE) << Case.Name << ": " << *Error;
	}
	FString Error;
	// Run after all the refusals, to show that they did not disturb the loading of other classes
	// in the same folder.
	EXPECT_NE(ContentClasses::LoadClass(TEXT("/Game/EffectTests/GE_ContentHaste.GE_ContentHaste_C"), &Error), nullptr)
		<< "the good class still loads: " << *Error;
}
