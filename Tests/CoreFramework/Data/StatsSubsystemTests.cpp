// The stats subsystem: the asset manager's stat assets are mapped by tag once their load completes,
// and stat assets are handed out index-aligned with the requested tags.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Engine/Assets/AssetManager.h"
#include "Engine/Engine/GameInstance.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Stats/GX_StatPrimaryDataAsset.h"
#include "KestruneGame/Stats/GX_StatsSubsystem.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

// Receives the stat assets of GetStatsInfo.
class UTestStatsListener : public UObject
{
	KCLASS(UTestStatsListener, UObject)

public:
	void OnStatsLoaded(const TArray<UGX_StatPrimaryDataAsset*>& LoadedAssets)
	{
		Received = LoadedAssets;
		++Calls;
	}
	TArray<UGX_StatPrimaryDataAsset*> Received;
	int32 Calls = 0;
};

namespace
{
	FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	class FStatsSubsystemTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Tag(TEXT("Stats.Health"));
			Tag(TEXT("Stats.Stamina"));
			Tag(TEXT("Stats.Unused"));
			Tag(TEXT("Character.Gnome"));
			using CoreFrameworkTest::WriteProjectFile;
			WriteProjectFile(TEXT("Content/Stats/DA_Health.json"),
				TEXT(R"({ "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "StatTag": "Stats.Health",
				          "DisplayName": "Health", "Description": "How much damage a gnome takes before it falls." })"));
			WriteProjectFile(TEXT("Content/Stats/Deep/DA_Stamina.json"),
				TEXT(R"({ "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "StatTag": "Stats.Stamina" })"));
			// A stat asset outside the scanned folder, a file that is no asset, and a broken one: all skipped.
			WriteProjectFile(TEXT("Content/Config/DA_Other.json"),
				TEXT(R"({ "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "StatTag": "Stats.Unused" })"));
			WriteProjectFile(TEXT("Content/Notes/Readme.json"), TEXT(R"({ "note": "not an asset" })"));
			WriteProjectFile(TEXT("Content/Stats/DA_Broken.json"), TEXT(R"({ "$Class": )"));
			WriteFragile();
		}

		// A stat asset that a test breaks after the subsystem has mapped it.
		static void WriteFragile()
		{
			Tag(TEXT("Stats.Fragile"));
			CoreFrameworkTest::WriteProjectFile(TEXT("Content/Stats/DA_Fragile.json"),
				TEXT(R"({ "$Class": "/Script/KestruneGame.GX_StatPrimaryDataAsset", "StatTag": "Stats.Fragile" })"));
		}

		UGX_StatsSubsystem* Stats() const
		{
			return Engine.GetGameInstance()->GetSubsystem<UGX_StatsSubsystem>();
		}

		CoreFrameworkTest::FRunningEngine Engine;
	};

	TEST_F(FStatsSubsystemTest, MapsStatTagsOnceTheLoadCompletes)
	{
		ASSERT_NE(Stats(), nullptr);
		const FPrimaryAssetId HealthId(FPrimaryAssetType(TEXT("Stats")), FName(TEXT("DA_Health")));
		// The engine has not ticked since start-up: the load has not completed.
		EXPECT_FALSE(Stats()->GetStatAssetId(Tag(TEXT("Stats.Health"))).IsValid());

		Engine.Tick();
		EXPECT_EQ(Stats()->GetStatAssetId(Tag(TEXT("Stats.Health"))), HealthId);
		EXPECT_EQ(Stats()->GetStatAssetId(Tag(TEXT("Stats.Stamina"))), FPrimaryAssetId(FPrimaryAssetType(TEXT("Stats")), FName(TEXT("DA_Stamina"))));
		// Outside /Game/Stats: not a primary asset of the scan.
		EXPECT_FALSE(Stats()->GetStatAssetId(Tag(TEXT("Stats.Unused"))).IsValid());
		EXPECT_FALSE(Stats()->GetStatAssetId(FGameplayTag()).IsValid());
	}

	TEST_F(FStatsSubsystemTest, GetStatsInfoSkipsUnmappedTagsAndKeepsTheOrder)
	{
		Engine.Tick();
		UTestStatsListener* Listener = NewObject<UTestStatsListener>();
		FOnStatLoaded OnLoaded;
		OnLoaded.BindDynamic(Listener, &UTestStatsListener::OnStatsLoaded);

		Stats()->GetStatsInfo({Tag(TEXT("Stats.Stamina")), Tag(TEXT("Character.Gnome")), Tag(TEXT("Stats.Health"))}, OnLoaded);
		EXPECT_EQ(Listener->Calls, 0);
		Engine.Tick();
		ASSERT_EQ(Listener->Calls, 1);
		ASSERT_EQ(Listener->Received.Num(), 2);
		ASSERT_NE(Listener->Received[0], nullptr);
		EXPECT_EQ(Listener->Received[0]->StatTag, Tag(TEXT("Stats.Stamina")));
		ASSERT_NE(Listener->Received[1], nullptr);
		EXPECT_EQ(Listener->Received[1]->StatTag, Tag(TEXT("Stats.Health")));
		EXPECT_EQ(Listener->Received[1]->DisplayName.ToString(), FString(TEXT("Health")));

		// A request whose tags are all unmapped still answers, with an empty list.
		Stats()->GetStatsInfo({Tag(TEXT("Stats.Unused"))}, OnLoaded);
		Engine.Tick();
		EXPECT_EQ(Listener->Calls, 2);
		EXPECT_TRUE(Listener->Received.IsEmpty());
		Listener->MarkAsGarbage();
	}

	TEST_F(FStatsSubsystemTest, AMappedStatWhoseAssetFailsToLoadKeepsItsPlaceAsANullEntry)
	{
		Engine.Tick();
		const FPrimaryAssetId FragileId = Stats()->GetStatAssetId(Tag(TEXT("Stats.Fragile")));
		ASSERT_TRUE(FragileId.IsValid());
		// The asset leaves memory and its file breaks: the next load of it fails.
		UObject* Loaded = UAssetManager::Get().GetPrimaryAssetObject(FragileId);
		ASSERT_NE(Loaded, nullptr);
		Loaded->MarkAsGarbage();
		CollectGarbage();
		CoreFrameworkTest::WriteProjectFile(TEXT("Content/Stats/DA_Fragile.json"), TEXT(R"({ "$Class": )"));

		UTestStatsListener* Listener = NewObject<UTestStatsListener>();
		FOnStatLoaded OnLoaded;
		OnLoaded.BindDynamic(Listener, &UTestStatsListener::OnStatsLoaded);
		Stats()->GetStatsInfo({Tag(TEXT("Stats.Health")), Tag(TEXT("Stats.Fragile")), Tag(TEXT("Stats.Stamina"))}, OnLoaded);
		for (int32 Frame = 0; Frame < 3 && Listener->Calls == 0; ++Frame)
		{
			Engine.Tick();
		}
		WriteFragile();
		ASSERT_EQ(Listener->Calls, 1);
		ASSERT_EQ(Listener->Received.Num(), 3);
		ASSERT_NE(Listener->Received[0], nullptr);
		EXPECT_EQ(Listener->Received[0]->StatTag, Tag(TEXT("Stats.Health")));
		EXPECT_EQ(Listener->Received[1], nullptr);
		ASSERT_NE(Listener->Received[2], nullptr);
		EXPECT_EQ(Listener->Received[2]->StatTag, Tag(TEXT("Stats.Stamina")));
		Listener->MarkAsGarbage();
	}
}
