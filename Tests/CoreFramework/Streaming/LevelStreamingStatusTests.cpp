// The streamed-level status: the game mode's ReplicateLevelStreaming sends the server's load and
// visibility wishes of every streamed level to every client, which keeps one entry per package and
// follows later changes; a player who joins later gets the status at login.
#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Engine/World/LevelStreaming.h"
#include "KestruneGame/Core/KestruneGameMode.h"

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

namespace
{
	using FLevelStatus = std::tuple<FString, bool, bool>;

	std::vector<FLevelStatus> StatusOf(const UWorld* World)
	{
		std::vector<FLevelStatus> Status;
		for (const ULevelStreaming* Level : World->GetStreamingLevels())
		{
			Status.emplace_back(Level->GetWorldAssetPackageFName().ToString(), Level->ShouldBeLoaded(), Level->ShouldBeVisible());
		}
		return Status;
	}

	ULevelStreaming* AddLevel(UWorld* World, const TCHAR* PackageName, bool bLoaded, bool bVisible)
	{
		ULevelStreaming* Level = NewObject<ULevelStreaming>(World);
		Level->SetWorldAssetPackageName(FName(PackageName));
		Level->SetShouldBeLoaded(bLoaded);
		Level->SetShouldBeVisible(bVisible);
		World->AddStreamingLevel(Level);
		return Level;
	}
}

TEST(LevelStreamingStatus, ReachesEveryClientAndFollowsLaterChanges)
{
	PlayerTest::FPlayerSession Session;
	auto* GameMode = Session.Server->GetAuthGameMode<AKestruneGameMode>();
	ASSERT_NE(GameMode, nullptr);
	ASSERT_TRUE(Session.Join(TEXT("Ada")) && Session.Join(TEXT("Bea")));
	Session.Tick(3);
	// The server's world has no streamed levels yet: the clients have none either.
	EXPECT_TRUE(Session.Client(0)->GetStreamingLevels().IsEmpty());

	ULevelStreaming* Cave = AddLevel(Session.Server.Get(), TEXT("/Game/Maps/Cave_01"), true, true);
	AddLevel(Session.Server.Get(), TEXT("/Game/Maps/Ruins"), true, false);
	GameMode->ReplicateLevelStreaming();
	Session.Tick(3);
	const std::vector<FLevelStatus> Expected{{TEXT("/Game/Maps/Cave_01"), true, true}, {TEXT("/Game/Maps/Ruins"), true, false}};
	for (int32 Client = 0; Client < 2; ++Client)
	{
		EXPECT_EQ(StatusOf(Session.Client(Client)), Expected) << "client " << Client;
	}

	// A later change updates the client's own entry instead of adding another.
	Cave->SetShouldBeLoaded(false);
	GameMode->ReplicateLevelStreaming();
	Session.Tick(3);
	const std::vector<FLevelStatus> Changed{{TEXT("/Game/Maps/Cave_01"), false, false}, {TEXT("/Game/Maps/Ruins"), true, false}};
	for (int32 Client = 0; Client < 2; ++Client)
	{
		EXPECT_EQ(StatusOf(Session.Client(Client)), Changed) << "client " << Client;
		EXPECT_EQ(Session.Client(Client)->FindStreamingLevel(FName(TEXT("/Game/Maps/Cave_01")))->GetWorld(), Session.Client(Client));
	}

	// A player who joins now gets the status with its login.
	ASSERT_NE(Session.Join(TEXT("Cid")), nullptr);
	Session.Tick(3);
	EXPECT_EQ(StatusOf(Session.Client(2)), Changed);
	// The server's own entries are untouched by what it sent.
	EXPECT_EQ(StatusOf(Session.Server.Get()), Changed);
}
