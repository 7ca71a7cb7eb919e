/*
 * These tests drive a container that keeps tag counts twice, as a replicated list of entries and
 * as a tag-to-count map, and check that the two stay equal. Direct tests add and remove stacks,
 * then compare the list, the map, the captured log and the replication keys. The last test changes
 * a server actor's container, ticks a loopback network and reads the result from the client's
 * copy. The helpers at the top turn a container into comparable strings and compare its list with
 * its map.
 */
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayTags/GameplayTagsManager.h"
#include "KestruneGame/GameplayTags/GX_GameplayTagStack.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
	// Several tests ask for the same name, such as Test.Stack.A, so this relies on repeated
	// registration giving back an equal tag.
	FGameplayTag Tag(const TCHAR* Name)
	{
		return UGameplayTagsManager::Get().AddNativeGameplayTag(FName(Name));
	}

	// Every entry has its tag in the map with the same count, and the map holds nothing else.
	void ExpectInvariant(const FGX_GameplayTagStackContainer& Container, const char* Label)
	{
		// The loop below walks only the list, so this size check is what catches a map key whose
		// entry is gone. It also catches two entries that share one tag, since the map would hold
		// that tag once.
		EXPECT_EQ(Container.GetStackMap().Num(), Container.GetStacks().Num()) << Label;
		for (const FGX_GameplayTagStack& Stack : Container.GetStacks())
		{
			const int32* Count = Container.GetStackMap().Find(Stack.GetTag());
			// A failed ASSERT leaves only this helper, before the null count is dereferenced. The
			// calling test carries on.
			ASSERT_NE(Count, nullptr) << Label << ": " << *Stack.GetTag().ToString();
			EXPECT_EQ(*Count, Stack.GetStackCount()) << Label;
		}
	}

	// (tag, count) of every entry, in list order.
	TArray<FString> Entries(const FGX_GameplayTagStackContainer& Container)
	{
		TArray<FString> Out;
		for (const FGX_GameplayTagStack& Stack : Container.GetStacks())
		{
			Out.Add(FString::Printf(TEXT("%s=%d"), *Stack.GetTag().ToString(), Stack.GetStackCount()));
		}
		return Out;
	}
}

TEST(GameplayTagStacks, AddAndRemoveFollowTheRules)
{
	const FGameplayTag A = Tag(TEXT("Test.Stack.A"));
	const FGameplayTag B = Tag(TEXT("Test.Stack.B"));
	struct FCase
	{
		const char* Label;
		std::function<void(FGX_GameplayTagStackContainer&)> Steps;
		TArray<FString> Expected;
	};
	// Removing and adding a negative count differ at the lower end. RemoveStack of 7 from 5 drops
	// the entry, while AddStack of -5 on 2 keeps it with 2 - 5 = -3.
	const TArray<FCase> Cases = {
		{"3 then 2 on one tag", [&](auto& C) { C.AddStack(A, 3); C.AddStack(A, 2); }, {TEXT("Test.Stack.A=5")}},
		{"remove all of it", [&](auto& C) { C.AddStack(A, 5); C.RemoveStack(A, 5); }, {}},
		{"remove more than there is", [&](auto& C) { C.AddStack(A, 5); C.RemoveStack(A, 7); }, {}},
		{"remove part of it", [&](auto& C) { C.AddStack(A, 5); C.RemoveStack(A, 2); }, {TEXT("Test.Stack.A=3")}},
		{"remove a missing tag", [&](auto& C) { C.AddStack(A, 1); C.RemoveStack(B, 1); }, {TEXT("Test.Stack.A=1")}},
		{"zero counts do nothing", [&](auto& C) { C.AddStack(A, 0); C.AddStack(B, 2); C.RemoveStack(B, 0); }, {TEXT("Test.Stack.B=2")}},
		{"a negative add lowers without removing", [&](auto& C) { C.AddStack(A, 2); C.AddStack(A, -5); }, {TEXT("Test.Stack.A=-3")}},
		{"a negative first add creates the entry", [&](auto& C) { C.AddStack(A, -1); }, {TEXT("Test.Stack.A=-1")}},
		{"removal keeps the order of the rest",
			[&](auto& C) { C.AddStack(A, 1); C.AddStack(B, 2); C.AddStack(Tag(TEXT("Test.Stack.C")), 3); C.RemoveStack(A, 1); },
			{TEXT("Test.Stack.B=2"), TEXT("Test.Stack.C=3")}},
	};
	for (const FCase& Case : Cases)
	{
		FGX_GameplayTagStackContainer Container;
		FScopedLogCapture Capture(false);
		Case.Steps(Container);
		EXPECT_EQ(Entries(Container), Case.Expected) << Case.Label;
		// Removing a missing tag and passing a zero count must be silent as well as without
		// effect.
		EXPECT_EQ(Capture.Num(), 0) << Case.Label;
		ExpectInvariant(Container, Case.Label);
	}
}

TEST(GameplayTagStacks, AnInvalidTagWarnsAndChangesNothing)
{
	FGX_GameplayTagStackContainer Container;
	Container.AddStack(Tag(TEXT("Test.Stack.A")), 4);
	// Read after the valid add, so that only the two invalid calls could move the key before it is
	// compared.
	const int32 ArrayKey = Container.GetArrayReplicationKey();
	FScopedLogCapture Capture(false);
	Container.AddStack(FGameplayTag(), 3);
	Container.RemoveStack(FGameplayTag(), 3);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("An invalid tag was passed to AddStack")), 1);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("An invalid tag was passed to RemoveStack")), 1);
	EXPECT_EQ(Entries(Container), TArray<FString>({TEXT("Test.Stack.A=4")}));
	EXPECT_EQ(Container.GetArrayReplicationKey(), ArrayKey) << "nothing is marked for replication";
}

TEST(GameplayTagStacks, ChangesMarkEntriesForReplication)
{
	const FGameplayTag A = Tag(TEXT("Test.Stack.A"));
	FGX_GameplayTagStackContainer Container;
	Container.AddStack(A, 1);
	const FGX_GameplayTagStack& Entry = Container.GetStacks()[0];
	EXPECT_NE(Entry.ReplicationID, INDEX_NONE);
	EXPECT_EQ(Entry.ReplicationKey, 0);
	// Copied by value, because Entry refers to the container's own element and would not preserve
	// the earlier ID for the comparison.
	const int32 Id = Entry.ReplicationID;
	Container.AddStack(A, 1);
	EXPECT_EQ(Container.GetStacks()[0].ReplicationID, Id);
	// The first add left the key at 0. Each later change of the count raises it by one, so the
	// second add gives 1 and the partial removal gives 2, while the ID stays the same.
	EXPECT_EQ(Container.GetStacks()[0].ReplicationKey, 1);
	Container.RemoveStack(A, 1);
	EXPECT_EQ(Container.GetStacks()[0].ReplicationKey, 2);
	// The count is now 1 + 1 - 1 = 1, so the next removal drops the entry. No entry is left to
	// carry a raised key, so the array's own key has to move.
	const int32 ArrayKey = Container.GetArrayReplicationKey();
	Container.RemoveStack(A, 1);
	EXPECT_EQ(Container.GetArrayReplicationKey(), ArrayKey + 1) << "a removal marks the whole array";
}

// An actor that carries a stack container, as an item instance does.
class AGX_TagStackTestActor : public AActor
{
	KCLASS(AGX_TagStackTestActor, AActor, KPROPERTY(StatTags, CPF_Net))
public:
	AGX_TagStackTestActor() { SetReplicates(true); }
	FGX_GameplayTagStackContainer StatTags;
};

TEST(GameplayTagStacks, ClientsKeepTheMapInStepThroughReplication)
{
	const FGameplayTag A = Tag(TEXT("Test.Stack.A"));
	const FGameplayTag B = Tag(TEXT("Test.Stack.B"));
	UWorld* ServerWorld = UWorld::CreateWorld(EWorldType::Game, false);
	UWorld* ClientWorld = UWorld::CreateWorld(EWorldType::Game, false);
	for (UWorld* World : {ServerWorld, ClientWorld})
	{
		World->InitializeActorsForPlay();
		World->BeginPlay();
	}
	{
		// The inner block ends the network's life before the two worlds it connects are destroyed.
		FLoopbackNetwork Network(ServerWorld);
		Network.AddClient(ClientWorld);
		AGX_TagStackTestActor* Actor = ServerWorld->SpawnActor<AGX_TagStackTestActor>();
		Actor->StatTags.AddStack(A, 3);
		Actor->StatTags.AddStack(B, 1);
		Network.Tick(0.05f);

		// Server and client hold separate actor objects, and the net id is what links one to the
		// other.
		const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(Actor);
		AGX_TagStackTestActor* Replica = Cast<AGX_TagStackTestActor>(Network.GetClientDriver(ClientWorld)->GetObjectForNetId(NetId));
		ASSERT_NE(Replica, nullptr);
		const FGX_GameplayTagStackContainer& OnClient = Replica->StatTags;
		EXPECT_EQ(OnClient.GetStackMap().FindRef(A), 3);
		EXPECT_EQ(OnClient.GetStackMap().FindRef(B), 1);
		ExpectInvariant(OnClient, "after adds");

		// Both changes fall into one tick, so the client must apply a changed entry (3 + 2 = 5)
		// and a removed one (1 - 1 = 0) together.
		Actor->StatTags.AddStack(A, 2);
		Actor->StatTags.RemoveStack(B, 1);
		Network.Tick(0.05f);
		EXPECT_EQ(Entries(OnClient), TArray<FString>({TEXT("Test.Stack.A=5")}));
		EXPECT_FALSE(OnClient.GetStackMap().Contains(B));
		ExpectInvariant(OnClient, "after change and removal");

		// B comes back after its removal while A drops to 5 - 1 = 4. The client must create B
		// again in both its list and its map.
		Actor->StatTags.AddStack(B, 7);
		Actor->StatTags.RemoveStack(A, 1);
		Network.Tick(0.05f);
		EXPECT_EQ(Entries(OnClient), Entries(Actor->StatTags));
		EXPECT_EQ(OnClient.GetStackMap().FindRef(A), 4);
		ExpectInvariant(OnClient, "after re-adding");
	}
	ClientWorld->DestroyWorld(false);
	ServerWorld->DestroyWorld(false);
}
