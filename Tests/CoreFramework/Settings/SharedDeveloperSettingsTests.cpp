// The shared developer settings: empty until configured, read from their own config files, and the
// tag lookups of UKestruneTags.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Misc/FileHelper.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Development/GX_RevelDeveloperSettings.h"
#include "KestruneGame/Development/KestruneGameplayEffectsSettings.h"
#include "KestruneGame/Development/KestruneTags.h"

#include <gtest/gtest.h>

namespace
{
	// Checks three settings classes through the object their Get answers and through new objects
	// reloaded from small config files, then checks how UKestruneTags finds leaf tags by walking
	// the tag tree. AddTag registers names with the process-wide tag manager, and a name has to be
	// registered before RequestGameplayTag can find it, so each test that looks up a tag adds its
	// names first. The tests that write config files share the project's Config folder and the
	// GConfig cache. They end by emptying what they wrote and unloading it, because the first test
	// expects settings that no file has filled.
	FGameplayTag AddTag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	TEST(SharedDeveloperSettings, AnUnconfiguredProjectReadsEmptyValues)
	{
		// Get has to answer an object even with nothing configured; the ASSERT stops the test
		// before the member reads below would go through a null pointer.
		const UKestruneTags* Tags = UKestruneTags::Get();
		ASSERT_NE(Tags, nullptr);
		EXPECT_EQ(&UKestruneTags::GetRef(), Tags);
		for (const FGameplayTag& Tag : {Tags->TagCharacter.CategoryCharacter, Tags->TagCharacter.Moose, Tags->TagCharacter.Gnome,
				 Tags->TagCharacter.HaslTroll, Tags->TagAssets.Climbable, Tags->TagAssets.ClimbSimple, Tags->TagAbilities.Interactable,
				 Tags->TagAbilities.Stamina, Tags->TagAbilities.Movement, Tags->TagAbilities.StartExternalMovement,
				 Tags->TagCombatStatus.OutOfBalance, Tags->TagCombatStatus.Staggered, Tags->TagCombatStatus.KnockedOver,
				 Tags->TagAttack.KnockbackForceForward, Tags->TagAttack.KnockbackForceUp, Tags->TagAttack.MomentumKnockbackFraction,
				 Tags->TagAttack.MomentumHealthDamageFraction, Tags->TagAttack.MomentumStaminaDamageFraction, Tags->TagAttack.HealthDamage,
				 Tags->TagAttack.StaminaDamage, Tags->TagGridQuery.GridQuery_Pawn, Tags->TagGridQuery.GridQuery_InstancedFoliage,
				 Tags->TagGridQuery.GridQuery_Interactable})
		{
			// The tag's text is printed on failure, since a loop over values does not say which
			// member was set.
			EXPECT_FALSE(Tag.IsValid()) << *Tag.ToString();
		}

		const UKestruneGameplayEffectsSettings* Effects = UKestruneGameplayEffectsSettings::Get();
		ASSERT_NE(Effects, nullptr);
		// Pointers are listed here, so the loop looks at the members themselves and copies no soft
		// pointer.
		for (const TSoftClassPtr<UGameplayEffect>* Effect : {&Effects->GEModifyStamina, &Effects->GEAttackInProgress,
				 &Effects->GEDealHealthDamageAttack, &Effects->GEDealHealthDamageGeneric, &Effects->GEDealStaminaDamage,
				 &Effects->GEDealPostureDamage, &Effects->GEDealKnockback, &Effects->GEClimbingFaster, &Effects->GECharacterTag})
		{
			// IsNull asks whether a path is stored at all. A path to a class that is not loaded
			// would still count as set and fail here.
			EXPECT_TRUE(Effect->IsNull());
		}

		const UGX_RevelDeveloperSettings* Revel = UGX_RevelDeveloperSettings::Get();
		ASSERT_NE(Revel, nullptr);
		EXPECT_TRUE(Revel->RevelActor.IsNull());
		EXPECT_TRUE(Revel->BehaviorTagToName.IsEmpty());
		EXPECT_EQ(&UGX_RevelDeveloperSettings::GetRefUnsafe(), Revel);
	}

	TEST(SharedDeveloperSettings, NamesShownInTheProjectSettings)
	{
		EXPECT_EQ(UKestruneTags::Get()->GetCategoryName(), FName(TEXT("Kestrune")));
		EXPECT_EQ(UKestruneGameplayEffectsSettings::Get()->GetCategoryName(), FName(TEXT("Kestrune")));
		EXPECT_EQ(UGX_RevelDeveloperSettings::Get()->GetCategoryName(), FName(TEXT("Kestrune")));
		EXPECT_EQ(UGX_RevelDeveloperSettings::Get()->GetSectionName(), FName(TEXT("Kestrune Revel Settings")));
		// These two sections carry the class name without its U prefix, while the Revel class
		// answers a title of its own.
		EXPECT_EQ(UKestruneTags::Get()->GetSectionName(), FName(TEXT("KestruneTags")));
		EXPECT_EQ(UKestruneGameplayEffectsSettings::Get()->GetSectionName(), FName(TEXT("KestruneGameplayEffectsSettings")));
		EXPECT_EQ(UKestruneTags::Get()->GetConfigFileName(), FString(TEXT("KestruneTags")));
		EXPECT_EQ(UKestruneGameplayEffectsSettings::Get()->GetConfigFileName(), FString(TEXT("KestruneGameplayEffectsSettings")));
		// This name decides the file: "Revel" is read from Config/DefaultRevel.ini, not from a
		// file named after the class. The next test writes its files to match these three names.
		EXPECT_EQ(UGX_RevelDeveloperSettings::Get()->GetConfigFileName(), FString(TEXT("Revel")));
	}

	TEST(SharedDeveloperSettings, ValuesComeFromEachClassesConfigFile)
	{
		// Both names have to exist before the lookups below, because RequestGameplayTag finds
		// registered tags and does not create them.
		AddTag(TEXT("Character.Gnome"));
		AddTag(TEXT("Activity.Dance"));
		using CoreFrameworkTest::WriteProjectFile;
		// The section is the class path without the U prefix. Only Gnome is given inside the
		// struct, so the test can also see what happens to a member the file leaves out.
		WriteProjectFile(TEXT("Config/DefaultKestruneTags.ini"),
			TEXT("[/Script/KestruneGame.KestruneTags]\n")
			TEXT("TagCharacter=(Gnome=(TagName=\"Character.Gnome\"))\n"));
		WriteProjectFile(TEXT("Config/DefaultKestruneGameplayEffectsSettings.ini"),
			TEXT("[/Script/KestruneGame.KestruneGameplayEffectsSettings]\n")
			TEXT("GEClimbingFaster=/Game/Effects/GE_ClimbingFaster.GE_ClimbingFaster_C\n"));
		// The map is written as one outer pair of parentheses with a (key, value) pair inside, and
		// the key is itself a struct in parentheses. That explains the three opening ones before
		// TagName.
		WriteProjectFile(TEXT("Config/DefaultRevel.ini"),
			TEXT("[/Script/KestruneGame.GX_RevelDeveloperSettings]\n")
			TEXT("RevelActor=/Game/Revel/BP_RevelActor.BP_RevelActor_C\n")
			TEXT("BehaviorTagToName=(((TagName=\"Activity.Dance\"), \"Dancing\"))\n"));

		// The values are loaded into a new object and checked there, not on the one Get answers.
		UKestruneTags* Tags = NewObject<UKestruneTags>();
		ASSERT_TRUE(Tags->ReloadConfig());
		EXPECT_EQ(Tags->TagCharacter.Gnome, FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Gnome"))));
		// A struct member missing from the config line keeps its empty value; naming Gnome does
		// not disturb Moose.
		EXPECT_FALSE(Tags->TagCharacter.Moose.IsValid());

		UKestruneGameplayEffectsSettings* Effects = NewObject<UKestruneGameplayEffectsSettings>();
		ASSERT_TRUE(Effects->ReloadConfig());
		EXPECT_EQ(Effects->GEClimbingFaster.ToSoftObjectPath().ToString(), FString(TEXT("/Game/Effects/GE_ClimbingFaster.GE_ClimbingFaster_C")));
		EXPECT_TRUE(Effects->GECharacterTag.IsNull());

		UGX_RevelDeveloperSettings* Revel = NewObject<UGX_RevelDeveloperSettings>();
		ASSERT_TRUE(Revel->ReloadConfig());
		// Only the stored path is tested, so no Blueprint class has to be loaded for this to hold.
		EXPECT_FALSE(Revel->RevelActor.IsNull());
		const FText* Dancing = Revel->BehaviorTagToName.Find(FGameplayTag::RequestGameplayTag(FName(TEXT("Activity.Dance"))));
		ASSERT_NE(Dancing, nullptr);
		EXPECT_EQ(Dancing->ToString(), FString(TEXT("Dancing")));

		// The files stay on disk but with no content. Unloading comes after the write, so that a
		// later read cannot be answered from the values still cached under that name.
		for (const TCHAR* File : {TEXT("KestruneTags"), TEXT("KestruneGameplayEffectsSettings"), TEXT("Revel")})
		{
			WriteProjectFile(FString::Printf(TEXT("Config/Default%s.ini"), File), FString());
			GConfig->UnloadFile(File);
		}
		Tags->MarkAsGarbage();
		Effects->MarkAsGarbage();
		Revel->MarkAsGarbage();
	}

	// The shipped project names the movement ability tag, and its tag list has that tag, so that blocking
	// abilities with it stops the walk component's move input in the game.
	TEST(SharedDeveloperSettings, TheShippedConfigurationNamesTheMovementAbilityTag)
	{
		FString Shipped;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Shipped, *(FString(KESTRUNE_PROJECT_DIR) + TEXT("/Config/DefaultKestruneTags.ini"))));
		FString TagList;
		ASSERT_TRUE(FFileHelper::LoadFileToString(TagList, *(FString(KESTRUNE_PROJECT_DIR) + TEXT("/Config/DefaultGameplayTags.ini"))));
		// The closing quote is part of the search text, so a longer name such as
		// "Ability.MovementFast" does not count as a match.
		EXPECT_TRUE(TagList.Contains(TEXT("+GameplayTagList=(Tag=\"Ability.Movement\"")));
		// Only this tag and its group from the shipped files: the other tests here build tag trees of their own.
		AddTag(TEXT("Ability.Movement"));
		TArray<FString> Lines;
		Shipped.ParseIntoArrayLines(Lines);
		// The section header is written anew because the loop copies nothing but the TagAbilities
		// line. If the shipped file had no such line, the reduced file would hold the header alone
		// and the IsValid check below would fail.
		FString AbilityGroup = TEXT("[/Script/KestruneGame.KestruneTags]\n");
		for (const FString& Line : Lines)
		{
			if (Line.StartsWith(TEXT("TagAbilities=")))
			{
				AbilityGroup += Line + TEXT("\n");
			}
		}
		using CoreFrameworkTest::WriteProjectFile;
		WriteProjectFile(TEXT("Config/DefaultKestruneTags.ini"), AbilityGroup);
		UKestruneTags* Tags = NewObject<UKestruneTags>();
		EXPECT_TRUE(Tags->ReloadConfig());
		// Checked before the comparison because two empty tags are equal, so equality alone would
		// not prove that the tag was read.
		EXPECT_TRUE(Tags->TagAbilities.Movement.IsValid());
		EXPECT_EQ(Tags->TagAbilities.Movement, FGameplayTag::RequestGameplayTag(FName(TEXT("Ability.Movement"))));
		WriteProjectFile(TEXT("Config/DefaultKestruneTags.ini"), FString());
		GConfig->UnloadFile(TEXT("KestruneTags"));
		Tags->MarkAsGarbage();
	}

	// Gives the lookup tests one small tree, registered once for the suite. "Moose" is a leaf in
	// three places, and Zoo.B is added before Zoo.A so that the expected order cannot be mistaken
	// for the order of registration.
	class FTagLookupTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			for (const TCHAR* Name : {TEXT("Character.Animal.Moose"), TEXT("Character.Animal.Deer"), TEXT("Character.Gnome"),
					 TEXT("Zoo.B.Moose"), TEXT("Zoo.A.Moose"), TEXT("Zoo.A.Otter")})
			{
				AddTag(Name);
			}
		}
		static FGameplayTag T(const TCHAR* Name)
		{
			return FGameplayTag::RequestGameplayTag(FName(Name));
		}
	};

	TEST_F(FTagLookupTest, LeavesBelowANodeDepthFirst)
	{
		TArray<TSharedPtr<FGameplayTagNode>> Leaves;
		UKestruneTags::GetChildGameplayTagNodes_Recursive(Leaves, UGameplayTagsManager::Get().FindTagNode(T(TEXT("Zoo"))));
		ASSERT_EQ(Leaves.Num(), 3);
		// Zoo.A is walked to its end before Zoo.B, though Zoo.B.Moose was registered first. Zoo,
		// Zoo.A and Zoo.B have children and so do not appear themselves.
		EXPECT_EQ(Leaves[0]->GetCompleteTag(), T(TEXT("Zoo.A.Moose")));
		EXPECT_EQ(Leaves[1]->GetCompleteTag(), T(TEXT("Zoo.A.Otter")));
		EXPECT_EQ(Leaves[2]->GetCompleteTag(), T(TEXT("Zoo.B.Moose")));

		// Appends; a leaf adds itself; a null node adds nothing.
		UKestruneTags::GetChildGameplayTagNodes_Recursive(Leaves, UGameplayTagsManager::Get().FindTagNode(T(TEXT("Character.Gnome"))));
		UKestruneTags::GetChildGameplayTagNodes_Recursive(Leaves, TSharedPtr<FGameplayTagNode>());
		// The three Zoo leaves are kept, Character.Gnome adds one and the null node none: 3 + 1 +
		// 0 = 4.
		ASSERT_EQ(Leaves.Num(), 4);
		EXPECT_EQ(Leaves[3]->GetCompleteTag(), T(TEXT("Character.Gnome")));
	}

	TEST_F(FTagLookupTest, TagFromNameFindsTheFirstLeafWithThatLastSegment)
	{
		struct FRow
		{
			const char* Label;
			const TCHAR* Name;
			FGameplayTag Parent;
			FGameplayTag Expected;
		};
		// Built inside the test, after SetUpTestSuite has registered the names that T looks up.
		// The last row shows that an empty parent ends the search with an empty tag instead of
		// searching the whole tree.
		const FRow Rows[] = {
			{"leaf two levels down", TEXT("Moose"), T(TEXT("Character")), T(TEXT("Character.Animal.Moose"))},
			{"case does not matter", TEXT("mOOSE"), T(TEXT("Character")), T(TEXT("Character.Animal.Moose"))},
			{"inner nodes are not leaves", TEXT("Animal"), T(TEXT("Character")), FGameplayTag()},
			{"the parent itself when it is a leaf", TEXT("Moose"), T(TEXT("Character.Animal.Moose")), T(TEXT("Character.Animal.Moose"))},
			{"a leaf parent with another name", TEXT("Deer"), T(TEXT("Character.Animal.Moose")), FGameplayTag()},
			{"first in depth-first child order", TEXT("Moose"), T(TEXT("Zoo")), T(TEXT("Zoo.A.Moose"))},
			{"no such leaf", TEXT("Troll"), T(TEXT("Character")), FGameplayTag()},
			{"empty parent", TEXT("Moose"), FGameplayTag(), FGameplayTag()},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Label);
			EXPECT_EQ(UKestruneTags::GetGameplayTagFromName(FName(Row.Name), Row.Parent), Row.Expected);
		}
	}
}
