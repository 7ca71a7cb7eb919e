/*
 * Checks where the body of a remote function runs by calling it on one copy of an actor, ticking
 * the session and then reading the state that the body left on each copy. A call that crosses the
 * network shows its effect after Session.Tick(), so an expectation placed before the tick pins
 * what ran, or did not run, on the calling side. The shared two-client fixture gives each client
 * an actor of its own; two tests use a plain world or a dedicated server instead. A refused call
 * is recognised by its log text, so the capture has to be open before the call is made.
 */
#include "Core/Logging/LogCapture.h"
#include "Net/NetLog.h"
#include "Net/Replication/NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
	// Client 0 owns Mine, client 1 owns Theirs.
	struct FTwoPlayers
	{
		FNetTestSession Session{2};
		// Both pointers are to the server's actors. Calling a function on one of them is a call
		// made on the server; a client's copy is reached through OnClient.
		ANetTestActor* Mine = nullptr;
		ANetTestActor* Theirs = nullptr;

		FTwoPlayers()
		{
			Mine = Session.Server()->SpawnActor<ANetTestActor>();
			Theirs = Session.Server()->SpawnActor<ANetTestActor>();
			Mine->Slots = {10, 20, 30};
			// Owners are set before the tick, so the tests start with replicas whose ownership is
			// settled. Both actors exist on both clients afterwards, which lets a test call on a
			// copy that the client does not own.
			Session.Connection(0)->SetOwningActor(Mine);
			Session.Connection(1)->SetOwningActor(Theirs);
			Session.Tick();
		}
		ANetTestActor* OnClient(ANetTestActor* Actor, int32 Client) { return Session.ReplicaOf<ANetTestActor>(Actor, Client); }
	};
}

TEST(RemoteCalls, ServerCallFromTheOwningClientRunsOnTheServer)
{
	FTwoPlayers Players;
	ANetTestActor* MyCopy = Players.OnClient(Players.Mine, 0);
	ASSERT_NE(MyCopy, nullptr);
	MyCopy->ServerPickSlot(2);
	MyCopy->ServerNote(TEXT("look"), Players.OnClient(Players.Theirs, 0));
	EXPECT_TRUE(MyCopy->PickedSlots.IsEmpty()) << "a server call does not run on the client";
	Players.Session.Tick();
	// ServerPickSlot records the index it was given, not the slot's content: picking 2 from {10,
	// 20, 30} leaves {2}, not {30}.
	EXPECT_EQ(Players.Mine->PickedSlots, TArray<int32>({2}));
	ASSERT_EQ(Players.Mine->ServerNotes.Num(), 1);
	EXPECT_EQ(Players.Mine->ServerNotes[0], FString::Printf(TEXT("look:%s"), *Players.Theirs->GetName()))
		<< "an actor argument arrives as the server's actor";

	// A component's server call travels with its actor.
	MyCopy->Component->ServerSetLevel(8);
	Players.Session.Tick();
	EXPECT_EQ(Players.Mine->Component->Level, 8);
	// The earlier tick carries the call up to the server; this one gives the changed Level time to
	// come back to the client's copy.
	Players.Session.Tick();
	EXPECT_EQ(MyCopy->Component->Level, 8) << "and replicates back";
}

TEST(RemoteCalls, ServerCallOnAnotherPlayersActorIsNotSent)
{
	FTwoPlayers Players;
	FScopedLogCapture Capture(false);
	Players.OnClient(Players.Theirs, 0)->ServerPickSlot(0);
	Players.Session.Tick();
	EXPECT_TRUE(Players.Theirs->PickedSlots.IsEmpty());
	EXPECT_GE(Capture.Count(FName(LogNet.GetCategoryName()), ELogVerbosity::Warning, TEXT("No owning connection")), 1);
}

TEST(RemoteCalls, ClientCallReachesOnlyTheOwner)
{
	FTwoPlayers Players;
	Players.Mine->ClientMessage(TEXT("hello"));
	EXPECT_TRUE(Players.Mine->ClientMessages.IsEmpty()) << "owned by a remote client: not run on the server";
	Players.Session.Tick();
	EXPECT_EQ(Players.OnClient(Players.Mine, 0)->ClientMessages, TArray<FString>({TEXT("hello")}));
	// Client 1 does hold a replica of Mine, so the empty array means the call was not delivered to
	// it.
	EXPECT_TRUE(Players.OnClient(Players.Mine, 1)->ClientMessages.IsEmpty());
}

TEST(RemoteCalls, MulticastRunsOnTheServerAndEveryClientInOrder)
{
	FTwoPlayers Players;
	Players.Mine->MulticastPing(1);
	Players.Mine->MulticastPing(2);
	// Checked before any tick: the server runs its own multicasts at the moment of the call.
	EXPECT_EQ(Players.Mine->Pings, TArray<int32>({1, 2}));
	Players.Session.Tick();
	EXPECT_EQ(Players.OnClient(Players.Mine, 0)->Pings, TArray<int32>({1, 2}));
	EXPECT_EQ(Players.OnClient(Players.Mine, 1)->Pings, TArray<int32>({1, 2}));

	// A multicast made on a client runs there only.
	Players.OnClient(Players.Mine, 1)->MulticastPing(3);
	Players.Session.Tick();
	EXPECT_EQ(Players.Mine->Pings, TArray<int32>({1, 2}));
	EXPECT_EQ(Players.OnClient(Players.Mine, 1)->Pings, TArray<int32>({1, 2, 3}));
}

TEST(RemoteCalls, UnreliableCallsMayBeLostReliableOnesNever)
{
	FTwoPlayers Players;
	// With full packet loss on the server's driver, the reliable 2 still arrives within a single
	// tick, while the unreliable 1 is gone.
	Players.Session.Net().GetServerDriver()->PacketSimulationSettings.PktLoss = 100;
	Players.Mine->MulticastPingUnreliable(1);
	Players.Mine->MulticastPing(2);
	Players.Session.Tick();
	EXPECT_EQ(Players.OnClient(Players.Mine, 0)->Pings, TArray<int32>({2}));

	Players.Session.Net().GetServerDriver()->PacketSimulationSettings.PktLoss = 0;
	// The lost call is not sent again once packets flow: the client ends with {2, 3}, and 1 does
	// not turn up late.
	Players.Mine->MulticastPingUnreliable(3);
	Players.Session.Tick();
	EXPECT_EQ(Players.OnClient(Players.Mine, 0)->Pings, TArray<int32>({2, 3}));
}

TEST(RemoteCalls, StandaloneCallsRunAtOnce)
{
	FTestWorld World;
	ANetTestActor* Actor = World->SpawnActor<ANetTestActor>();
	Actor->Slots = {1};
	FScopedLogCapture Capture(false);
	// Slots has one entry, so index 0 passes validation and index 5 fails it. The rejected call
	// leaves no entry in PickedSlots.
	Actor->ServerPickSlot(0);
	Actor->ServerPickSlot(5);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::NoLogging, TEXT("failed validation")), 1);
	Actor->ClientMessage(TEXT("local"));
	Actor->MulticastPing(4);
	EXPECT_EQ(Actor->PickedSlots, TArray<int32>({0})) << "validation holds in standalone play too";
	EXPECT_EQ(Actor->ClientMessages, TArray<FString>({TEXT("local")}));
	EXPECT_EQ(Actor->Pings, TArray<int32>({4}));
}

TEST(RemoteCalls, DedicatedServerDropsClientCallsWithoutAnOwner)
{
	// No owning actor is set on the connection here, so the client call has nowhere to go, and a
	// dedicated server does not run it locally instead.
	FNetTestSession Session(1, NM_DedicatedServer);
	ANetTestActor* Actor = Session.Server()->SpawnActor<ANetTestActor>();
	FScopedLogCapture Capture(false);
	Actor->ClientMessage(TEXT("nobody"));
	Session.Tick();
	EXPECT_TRUE(Actor->ClientMessages.IsEmpty());
	EXPECT_TRUE(Session.ReplicaOf<ANetTestActor>(Actor, 0)->ClientMessages.IsEmpty());
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::NoLogging, TEXT("No owning connection")), 1);
}

TEST(RemoteCalls, ServerCallAfterLosingTheServerRunsNowhere)
{
	FTwoPlayers Players;
	// Fetched while client 0 is still in the session, because the test goes on using this copy
	// after the client is removed.
	ANetTestActor* MyCopy = Players.OnClient(Players.Mine, 0);
	Players.Session.Net().RemoveClient(Players.Session.Client(0));
	FScopedLogCapture Capture(false);
	// Index 1 is within the three slots, so the missing connection, not validation, is what stops
	// the call.
	MyCopy->ServerPickSlot(1);
	Players.Session.Tick();
	EXPECT_TRUE(MyCopy->PickedSlots.IsEmpty());
	EXPECT_TRUE(Players.Mine->PickedSlots.IsEmpty());
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("No connection to a server")), 1);
}
