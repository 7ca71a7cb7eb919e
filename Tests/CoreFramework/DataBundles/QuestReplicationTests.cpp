/*
 * Checks over a loopback network that quest flags set on the server reach a client, and that the
 * client can read but not write them. Server and client are two worlds in one process; the
 * server's replication actor is changed, the network is ticked for a few frames, and the client's
 * own copy of the actor is read.
 */
#include "TidewritEditorRuntime/Quest/GX_QuestReplicationActor.h"
#include "TidewritEditorRuntime/Quest/GX_QuestStateSubsystem.h"

#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "Net/LoopbackNetwork.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Skips actors that are still listed but no longer valid, so a destroyed one is not counted.
	int32 CountQuestActors(UWorld* World)
	{
		int32 Count = 0;
		for (AActor* Actor : World->GetActorList())
		{
			Count += (IsValid(Actor) && Actor->IsA<AGX_QuestReplicationActor>()) ? 1 : 0;
		}
		return Count;
	}

	TEST(QuestReplication, ClientsReadTheServersQuestStatesAndCannotChangeThem)
	{
		const FGameplayTag Tag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Quest.Test.Replicated")));
		FTestWorld Server;
		FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
		// The client joins before its world begins play, as a travelling client does.
		FTestWorld Client(EWorldType::Game, false);
		Network.AddClient(Client.Get());
		Client->BeginPlay();

		AGX_QuestReplicationActor* ServerActor = UGX_QuestStateSubsystem::GetQuestReplicationActor(Server.Get());
		ASSERT_NE(ServerActor, nullptr);
		ASSERT_TRUE(ServerActor->SetQuestFlag(Tag, EGX_QuestStateFlag::Active, true));
		// Nothing crosses without ticks. Three frames of 1/30 s, 0.1 s in all, let the actor and
		// its flags arrive.
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			Network.Tick(1.f / 30.f);
		}

		// The client spawned none of its own: it reads the server's copy.
		EXPECT_EQ(CountQuestActors(Client.Get()), 1);
		AGX_QuestReplicationActor* ClientActor = UGX_QuestStateSubsystem::GetQuestReplicationActor(Client.Get());
		ASSERT_NE(ClientActor, nullptr);
		EXPECT_NE(ClientActor, ServerActor);
		EXPECT_TRUE(ClientActor->IsQuestActive(Tag));
		EXPECT_FALSE(ClientActor->SetQuestFlag(Tag, EGX_QuestStateFlag::Completed, true));

		ASSERT_TRUE(ServerActor->SetQuestFlag(Tag, EGX_QuestStateFlag::Active, false));
		ASSERT_TRUE(ServerActor->SetQuestFlag(Tag, EGX_QuestStateFlag::Completed, true));
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			Network.Tick(1.f / 30.f);
		}
		// Reads through the pointer fetched earlier: the change arrives in the existing client
		// actor, and the cleared flag travels as well as the new one.
		EXPECT_FALSE(ClientActor->IsQuestActive(Tag));
		EXPECT_TRUE(ClientActor->IsQuestCompleted(Tag));
	}
}
