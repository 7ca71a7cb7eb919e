// A world's streamed levels and a player controller's handling of the streamed-level status it is sent.
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/LevelStreaming.h"
#include "Engine/World/World.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Makes the world the level's outer, which is how the level can answer GetWorld(). The level
	// is not in the world's list until AddStreamingLevel() is called with it, and the package name
	// is the key FindStreamingLevel() searches by.
	ULevelStreaming* MakeLevel(UWorld* World, const TCHAR* PackageName)
	{
		ULevelStreaming* Level = NewObject<ULevelStreaming>(World);
		Level->SetWorldAssetPackageName(FName(PackageName));
		return Level;
	}
}

TEST(LevelStreaming, AWorldListsEachStreamedLevelOnceInOrder)
{
	FTestWorld World;
	ULevelStreaming* Cave = MakeLevel(World, TEXT("/Game/Maps/Cave_01"));
	ULevelStreaming* Ruins = MakeLevel(World, TEXT("/Game/Maps/Ruins"));
	// Four calls leave two entries: null is ignored, and adding Cave again neither duplicates it
	// nor moves it behind Ruins.
	World->AddStreamingLevel(Cave);
	World->AddStreamingLevel(nullptr);
	World->AddStreamingLevel(Ruins);
	World->AddStreamingLevel(Cave);
	ASSERT_EQ(World->GetStreamingLevels().Num(), 2);
	EXPECT_EQ(World->GetStreamingLevels()[0], Cave);
	EXPECT_EQ(World->GetStreamingLevels()[1], Ruins);
	EXPECT_EQ(World->FindStreamingLevel(FName(TEXT("/Game/Maps/Ruins"))), Ruins);
	EXPECT_EQ(World->FindStreamingLevel(FName(TEXT("/Game/Maps/Nowhere"))), nullptr);
	EXPECT_EQ(Cave->GetWorld(), World.Get());

	// Visible only while loaded.
	Cave->SetShouldBeVisible(true);
	// The wish to be visible is stored apart from the result. It is kept while the level is not
	// loaded, so setting the loaded flag is enough to make the level visible, without asking
	// again.
	EXPECT_FALSE(Cave->ShouldBeVisible());
	EXPECT_TRUE(Cave->GetShouldBeVisibleFlag());
	Cave->SetShouldBeLoaded(true);
	EXPECT_TRUE(Cave->ShouldBeVisible());
}

TEST(LevelStreaming, TheStatusSentToAControllerFindsOrAddsItsWorldsEntry)
{
	FTestWorld World;
	APlayerController* Controller = World->SpawnActor<APlayerController>();
	ASSERT_TRUE(Controller && Controller->IsLocalController());
	ULevelStreaming* Cave = MakeLevel(World, TEXT("/Game/Maps/Cave_01"));
	World->AddStreamingLevel(Cave);

	// The two flags are loaded and visible. Cave is already listed, so its entry is changed in
	// place and keeps index 0; Ruins is not, so an entry is made for it in the controller's world
	// and put at the end.
	Controller->ClientUpdateLevelStreamingStatus(FName(TEXT("/Game/Maps/Cave_01")), true, true);
	Controller->ClientUpdateLevelStreamingStatus(FName(TEXT("/Game/Maps/Ruins")), true, false);
	ASSERT_EQ(World->GetStreamingLevels().Num(), 2);
	EXPECT_EQ(World->GetStreamingLevels()[0], Cave);
	EXPECT_TRUE(Cave->ShouldBeLoaded());
	EXPECT_TRUE(Cave->ShouldBeVisible());
	const ULevelStreaming* Ruins = World->GetStreamingLevels()[1];
	EXPECT_EQ(Ruins->GetWorldAssetPackageFName(), FName(TEXT("/Game/Maps/Ruins")));
	EXPECT_TRUE(Ruins->ShouldBeLoaded());
	EXPECT_FALSE(Ruins->ShouldBeVisible());
	EXPECT_EQ(Ruins->GetWorld(), World.Get());

	Controller->ClientUpdateLevelStreamingStatus(FName(TEXT("/Game/Maps/Cave_01")), false, false);
	EXPECT_FALSE(Cave->ShouldBeLoaded());
	// Checks the stored flag, because ShouldBeVisible() would be false for an unloaded level even
	// if the flag had been left set.
	EXPECT_FALSE(Cave->GetShouldBeVisibleFlag());
	// A status without a package name names no level.
	Controller->ClientUpdateLevelStreamingStatus(NAME_None, true, true);
	// Still two: unloading Cave kept its entry, and the nameless status added none.
	EXPECT_EQ(World->GetStreamingLevels().Num(), 2);
}
