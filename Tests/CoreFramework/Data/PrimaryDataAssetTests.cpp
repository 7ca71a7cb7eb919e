// Primary asset ids of the game's data assets: the fixed type and name by default, or the split of
// the asset's gameplay tag.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"
#include "KestruneGame/Stats/GX_StatPrimaryDataAsset.h"
#include "KestruneGame/System/GX_ConfigPrimaryDataAsset.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

#include <gtest/gtest.h>

// A data asset whose tag is a property, as the game's character and loot assets have.
class UTestTaggedDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UTestTaggedDataAsset, UKestrunePrimaryDataAsset)

public:
	// Left at its default, this is an invalid tag, which the "no tag falls back" row relies on.
	FGameplayTag Tag;
	FGameplayTag GetTag() const override { return Tag; }
};

// Adds nothing to its parent. It exists because the parent class is flagged abstract, so the
// defaults test needs a concrete subclass to instantiate.
class UTestConfigAsset : public UGX_ConfigPrimaryDataAsset
{
	KCLASS(UTestConfigAsset, UGX_ConfigPrimaryDataAsset)
};

namespace
{
	FGameplayTag AddTag(const TCHAR* Name)
	{
		// The tests look tags up by name with RequestGameplayTag, so each tag has to be registered
		// here first. Some names are added by more than one test, so adding a tag again must be
		// harmless.
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	FPrimaryAssetId Id(const TCHAR* Type, const TCHAR* Name)
	{
		return FPrimaryAssetId(FPrimaryAssetType(Type), FName(Name));
	}

	TEST(KestrunePrimaryDataAsset, IdFromTheAssetNameOrTheTagSplit)
	{
		AddTag(TEXT("Character.Animal.Moose"));
		AddTag(TEXT("Loot.Chest"));
		AddTag(TEXT("Single"));
		AddTag(TEXT("A.B.C.D"));

		struct FRow
		{
			const char* Label;
			bool bOverride;
			const TCHAR* Tag;
			// How many leading tag segments become the asset type; the remaining segments, dots
			// included, become the name.
			uint8 Indents;
			FPrimaryAssetId Expected;
		};
		// With one indent, Character.Animal.Moose gives type Character and name Animal.Moose; with
		// two, Character.Animal and Moose. A two-segment tag splits at its only dot even when five
		// indents are asked for, whereas three indents on three segments leave nothing for the
		// name and give an empty id. Only an invalid tag falls back to the fixed type and object
		// name; a valid tag that can't be split does not.
		const FRow Rows[] = {
			{"override on ignores the tag", true, TEXT("Character.Animal.Moose"), 2, Id(TEXT("AssetType"), TEXT("Moose_DA"))},
			{"two indents", false, TEXT("Character.Animal.Moose"), 2, Id(TEXT("Character.Animal"), TEXT("Moose"))},
			{"one indent", false, TEXT("Character.Animal.Moose"), 1, Id(TEXT("Character"), TEXT("Animal.Moose"))},
			{"two segments, two indents", false, TEXT("Loot.Chest"), 2, Id(TEXT("Loot"), TEXT("Chest"))},
			{"two segments, five indents", false, TEXT("Loot.Chest"), 5, Id(TEXT("Loot"), TEXT("Chest"))},
			{"four segments, three indents", false, TEXT("A.B.C.D"), 3, Id(TEXT("A.B.C"), TEXT("D"))},
			{"one segment", false, TEXT("Single"), 1, FPrimaryAssetId()},
			{"zero indents", false, TEXT("Character.Animal.Moose"), 0, FPrimaryAssetId()},
			{"as many indents as segments", false, TEXT("Character.Animal.Moose"), 3, FPrimaryAssetId()},
			{"no tag falls back", false, nullptr, 2, Id(TEXT("AssetType"), TEXT("Moose_DA"))},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Label);
			UTestTaggedDataAsset* Asset = NewObject<UTestTaggedDataAsset>(nullptr, FName(TEXT("Moose_DA")));
			Asset->OverrideAssetName = Row.bOverride;
			Asset->TagIndentsAsType = Row.Indents;
			Asset->Tag = Row.Tag ? FGameplayTag::RequestGameplayTag(FName(Row.Tag)) : FGameplayTag();
			// Checked before ForceUpdate, so the id has to follow from the properties just set and
			// not from a stored SelectedId.
			EXPECT_EQ(Asset->GetPrimaryAssetId(), Row.Expected) << *Asset->GetPrimaryAssetId().ToString();
			Asset->ForceUpdate();
			EXPECT_EQ(Asset->SelectedId, Row.Expected);
			Asset->MarkAsGarbage();
			// Every row creates an object named Moose_DA, so the previous one is collected before
			// the next NewObject reuses the name.
			CollectGarbage();
		}
	}

	TEST(KestrunePrimaryDataAsset, DefaultsOfTheBaseAndItsSubclasses)
	{
		const UKestrunePrimaryDataAsset* Base = GetDefault<UKestrunePrimaryDataAsset>();
		EXPECT_EQ(Base->TagIndentsAsType, 1);
		EXPECT_TRUE(Base->OverrideAssetName);
		EXPECT_EQ(Base->AssetName, FName(TEXT("AssetType")));
		EXPECT_FALSE(Base->GetTag().IsValid());
		EXPECT_EQ(GetDefault<UGX_StatPrimaryDataAsset>()->AssetName, FName(TEXT("Stats")));
		EXPECT_TRUE(UGX_ConfigPrimaryDataAsset::StaticClass()->HasAnyClassFlags(CLASS_Abstract));

		UTestConfigAsset* Config = NewObject<UTestConfigAsset>(nullptr, FName(TEXT("Tuning")));
		EXPECT_EQ(Config->GetPrimaryAssetId(), Id(TEXT("ConfigAsset"), TEXT("Tuning")));
		Config->MarkAsGarbage();

		AddTag(TEXT("Stats.Health"));
		UGX_StatPrimaryDataAsset* Stat = NewObject<UGX_StatPrimaryDataAsset>(nullptr, FName(TEXT("DA_Health")));
		Stat->StatTag = FGameplayTag::RequestGameplayTag(FName(TEXT("Stats.Health")));
		EXPECT_EQ(Stat->GetTag(), Stat->StatTag);
		EXPECT_EQ(Stat->GetPrimaryAssetId(), Id(TEXT("Stats"), TEXT("DA_Health")));
		// Until here the override hid the tag and the id used the object name DA_Health. With it
		// off, Stats.Health splits into Stats and Health.
		Stat->OverrideAssetName = false;
		EXPECT_EQ(Stat->GetPrimaryAssetId(), Id(TEXT("Stats"), TEXT("Health")));
		Stat->MarkAsGarbage();
	}

	TEST(KestrunePrimaryAssetFunctionLibrary, FailedSplitsLeaveTheIdUntouched)
	{
		AddTag(TEXT("Character.Animal.Moose"));
		AddTag(TEXT("Single"));
		// A filled-in id, so that a failed split which cleared or half-wrote the output would show
		// up in the comparison.
		const FPrimaryAssetId Before = Id(TEXT("Keep"), TEXT("Me"));
		struct FRow
		{
			const char* Label;
			FGameplayTag Tag;
			// Signed, unlike the asset's uint8 property, so the table can also pass -1.
			int32 Indents;
		};
		const FRow Rows[] = {
			{"empty tag", FGameplayTag(), 1},
			{"one segment", FGameplayTag::RequestGameplayTag(FName(TEXT("Single"))), 1},
			{"zero indents", FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Animal.Moose"))), 0},
			{"negative indents", FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Animal.Moose"))), -1},
			{"too many indents", FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Animal.Moose"))), 3},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Label);
			// Starts from a fresh copy for each row, so a stray write in one row can't affect the
			// next.
			FPrimaryAssetId Out = Before;
			EXPECT_FALSE(UKestrunePrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(Out, Row.Tag, Row.Indents));
			EXPECT_EQ(Out, Before);
		}
	}
}
