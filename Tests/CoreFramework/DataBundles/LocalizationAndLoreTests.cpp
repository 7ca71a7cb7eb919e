/*
 * Checks that the localization subsystem loads the assets listed in the developer settings, and
 * that the lore and localization settings have the expected defaults and config files. The suite
 * writes small asset files into the test project once; the test then lists them in the settings,
 * makes a world and reads the loaded array from its subsystem. The list sits on a default object
 * shared by the whole process, so the fixture saves it before the test and puts it back
 * afterwards.
 */
#include "KestruneGame/Localization/GX_LocalizationDeveloperSettings.h"
#include "KestruneGame/Localization/GX_LocalizationSubsystem.h"
#include "KestruneGame/Lore/GX_DeveloperLoreSettings.h"

#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// The game's script subsystem stands on the abstract base; this one plays its part.
class UTestLocalizationSubsystem : public UGX_LocalizationSubsystem
{
	KCLASS(UTestLocalizationSubsystem, UGX_LocalizationSubsystem)

public:
	UTestLocalizationSubsystem() = default;
};

namespace
{
	class LocalizationSubsystemTest : public ::testing::Test
	{
	protected:
		// Runs once before the suite's first test. Files under Content are addressed as /Game, so
		// the first one becomes /Game/Localization/DA_LocalizationA.DA_LocalizationA. The third
		// has a different class on purpose, and DA_Missing is deliberately not written.
		static void SetUpTestSuite()
		{
			using CoreFrameworkTest::WriteProjectFile;
			WriteProjectFile(TEXT("Content/Localization/DA_LocalizationA.json"), TEXT(R"({ "$Class": "/Script/KestruneGame.GX_LocalizationDataAsset" })"));
			WriteProjectFile(TEXT("Content/Localization/DA_LocalizationB.json"), TEXT(R"({ "$Class": "/Script/KestruneGame.GX_LocalizationDataAsset" })"));
			WriteProjectFile(TEXT("Content/Localization/DA_NotLocalization.json"), TEXT(R"({ "$Class": "/Script/Engine.DataAsset" })"));
		}

		void SetUp() override
		{
			// Called for its side effect, as the result is dropped: the class has to be registered
			// before a world looks for subsystem classes.
			UTestLocalizationSubsystem::StaticClass();
			Saved = UGX_LocalizationDeveloperSettings::GetRef().LocalizationDataAssets;
		}
		// Writes through the mutable accessor, because a list left behind would be seen by later
		// tests in the same process.
		void TearDown() override { UGX_LocalizationDeveloperSettings::GetRefUnsafe().LocalizationDataAssets = Saved; }

		// Only wraps the path; nothing is loaded here, so a path without a file is fine.
		static TSoftObjectPtr<UGX_LocalizationDataAsset> Ref(const TCHAR* Path) { return TSoftObjectPtr<UGX_LocalizationDataAsset>(FSoftObjectPath(Path)); }

		TArray<TSoftObjectPtr<UGX_LocalizationDataAsset>> Saved;
	};

	TEST_F(LocalizationSubsystemTest, OnlyTheMostDerivedClassIsCreatedAndItLoadsTheConfiguredAssetsInOrder)
	{
		// An empty entry, two assets (the second listed twice: duplicates are kept), an asset of another
		// class and a missing one.
		UGX_LocalizationDeveloperSettings::GetRefUnsafe().LocalizationDataAssets = {TSoftObjectPtr<UGX_LocalizationDataAsset>(),
			Ref(TEXT("/Game/Localization/DA_LocalizationA.DA_LocalizationA")), Ref(TEXT("/Game/Localization/DA_LocalizationB.DA_LocalizationB")),
			Ref(TEXT("/Game/Localization/DA_NotLocalization.DA_NotLocalization")), Ref(TEXT("/Game/Localization/DA_Missing.DA_Missing")),
			Ref(TEXT("/Game/Localization/DA_LocalizationB.DA_LocalizationB"))};

		// Declared before both worlds, so it is destroyed after them and covers their whole life.
		FScopedLogCapture Capture(false);
		FTestWorld World;
		// Asked on the class defaults: the base class declines because a derived class exists. A
		// lookup by the base class below therefore finds the derived instance.
		EXPECT_FALSE(GetDefault<UGX_LocalizationSubsystem>()->ShouldCreateSubsystem(World.Get()));
		EXPECT_TRUE(GetDefault<UTestLocalizationSubsystem>()->ShouldCreateSubsystem(World.Get()));
		UGX_LocalizationSubsystem* Subsystem = World->GetSubsystem<UGX_LocalizationSubsystem>();
		ASSERT_NE(Subsystem, nullptr);
		EXPECT_TRUE(Subsystem->IsA<UTestLocalizationSubsystem>());
		const TArray<UGX_LocalizationDataAsset*>& Assets = Subsystem->GetLocalizationDataAssets();
		// Six entries go in and three come out: the empty one, the one of another class and the
		// missing one are dropped, which leaves A, B, B.
		ASSERT_EQ(Assets.Num(), 3);
		EXPECT_EQ(Assets[0]->GetName(), TEXT("DA_LocalizationA"));
		EXPECT_EQ(Assets[1]->GetName(), TEXT("DA_LocalizationB"));
		// The repeated entry is the same object listed twice, not a second copy.
		EXPECT_EQ(Assets[2], Assets[1]);

		// A second world finds the assets already loaded and takes the same objects.
		FTestWorld Second;
		const TArray<UGX_LocalizationDataAsset*>& Again = Second->GetSubsystem<UGX_LocalizationSubsystem>()->GetLocalizationDataAssets();
		ASSERT_EQ(Again.Num(), 3);
		EXPECT_EQ(Again[0], Assets[0]);
	}

	TEST(LoreSettings, DefaultsAreEmptyAndTheConfigFilesAreTheirOwn)
	{
		const UGX_DeveloperLoreSettings* Settings = UGX_DeveloperLoreSettings::GetDefaultSettings();
		ASSERT_NE(Settings, nullptr);
		EXPECT_EQ(Settings, GetDefault<UGX_DeveloperLoreSettings>());
		EXPECT_EQ(UGX_DeveloperLoreSettings::StaticClass()->GetConfigName(), TEXT("Game"));
		// Loops over pointers to avoid copying the seven references. IsNull means that no path is
		// set at all, which is stricter than a class that is merely not loaded.
		for (const TSoftClassPtr<UGX_LoreWidget>* Widget : {&Settings->RecipeDataAssetWidget, &Settings->OrvelDataAssetWidget,
				 &Settings->NPCDataAssetWidget, &Settings->ResourcesDataAssetWidget, &Settings->StoriesPoemsDataAssetWidget,
				 &Settings->WorldDataAssetWidget, &Settings->OrvelAdditionalDataSlotWidget})
		{
			EXPECT_TRUE(Widget->IsNull());
		}
		EXPECT_EQ(UGX_LocalizationDeveloperSettings::StaticClass()->GetConfigName(), TEXT("Localization"));
		EXPECT_EQ(UGX_LocalizationDeveloperSettings::Get(), GetDefault<UGX_LocalizationDeveloperSettings>());
	}
}
