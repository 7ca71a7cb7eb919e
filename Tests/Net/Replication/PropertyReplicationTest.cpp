/*
 * Checks what property replication delivers to which client, and when. Each test builds its own
 * FNetTestSession, changes objects in the server world, ticks, and then reads the client copies
 * that ReplicaOf finds by net id. Changes are invisible to clients until such a tick. Replica
 * pointers are often kept across ticks, which also shows that a later update reaches the same
 * copy. Ownership is set with SetOwningActor or a player controller and decides conditions and
 * relevancy.
 */
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Core/Logging/LogCapture.h"
#include "Object/UObject/Package.h"
#include "Net/Replication/NetTestTypes.h"

#include <gtest/gtest.h>

namespace
{
	// The owner is given at spawn time, so it is already in place at the first update, when
	// relevancy is decided.
	ANetTestActor* SpawnTestActor(UWorld* World, AActor* Owner = nullptr)
	{
		FActorSpawnParameters Params;
		Params.Owner = Owner;
		return Cast<ANetTestActor>(World->SpawnActor(ANetTestActor::StaticClass(), nullptr, Params));
	}
}

TEST(PropertyReplication, SpawnedActorsAppearOnClientsAndDestroyedOnesDisappear)
{
	FNetTestSession Session(2);
	EXPECT_EQ(Session.Server()->GetNetMode(), NM_ListenServer);
	EXPECT_EQ(Session.Client(0)->GetNetMode(), NM_Client);

	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	// Everything set between the spawn and the tick must arrive with the client's first copy of
	// the actor.
	Actor->SetActorLocation(FVector(10, 20, 30));
	Actor->Health = 42;
	Actor->NotReplicated = 9;
	Session.Tick();

	for (int32 ClientIndex = 0; ClientIndex < 2; ++ClientIndex)
	{
		ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, ClientIndex);
		ASSERT_NE(Replica, nullptr) << ClientIndex;
		EXPECT_NE(Replica, Actor);
		EXPECT_EQ(Replica->GetWorld(), Session.Client(ClientIndex));
		// Roles are mirrored: what the server holds as its remote role is the local role on the
		// client, and the other way round.
		EXPECT_EQ(Replica->GetLocalRole(), ROLE_SimulatedProxy);
		EXPECT_EQ(Replica->GetRemoteRole(), ROLE_Authority);
		EXPECT_FALSE(Replica->HasAuthority());
		EXPECT_TRUE(Replica->HasActorBegunPlay());
		EXPECT_EQ(Replica->Health, 42);
		// The server's 9 must not cross; the client's copy keeps the default from its own
		// constructor.
		EXPECT_EQ(Replica->NotReplicated, 0);
		EXPECT_TRUE(Replica->GetActorLocation().Equals(FVector(10, 20, 30)));
		EXPECT_EQ(FNetTestSession::CountActors<ANetTestActor>(Session.Client(ClientIndex)), 1);
	}
	EXPECT_TRUE(Actor->HasAuthority());

	Actor->Destroy();
	Session.Tick();
	// Counts actors instead of using the earlier replicas, since the destroy has removed them.
	EXPECT_EQ(FNetTestSession::CountActors<ANetTestActor>(Session.Client(0)), 0);
	EXPECT_EQ(FNetTestSession::CountActors<ANetTestActor>(Session.Client(1)), 0);
}

// Covers an array, a struct with a skipped member, a map and an actor reference in a single
// update, then changes in which something goes away.
TEST(PropertyReplication, ValuesOfEveryKindCross)
{
	FNetTestSession Session(1);
	ANetTestActor* Other = SpawnTestActor(Session.Server());
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Actor->Names = {TEXT("a"), TEXT("bb")};
	Actor->Point = FNetTestPoint{7, TEXT("seven"), 99};
	Actor->Tally.Add(TEXT("x"), 1);
	Actor->Tally.Add(TEXT("y"), 2);
	Actor->Target = Other;
	Session.Tick();

	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_EQ(Replica->Names, Actor->Names);
	EXPECT_EQ(Replica->Point.X, 7);
	EXPECT_EQ(Replica->Point.Label, FString(TEXT("seven")));
	EXPECT_EQ(Replica->Point.Skipped, 0) << "CPF_RepSkip members stay behind";
	ASSERT_EQ(Replica->Tally.Num(), 2);
	EXPECT_EQ(Replica->Tally.FindRef(TEXT("y")), 2);
	EXPECT_EQ(Replica->Target, Session.ReplicaOf<ANetTestActor>(Other, 0)) << "references resolve to the client's copy";

	// Shrinking an array and clearing a reference cross too.
	Actor->Names = {TEXT("only")};
	Actor->Target = nullptr;
	Session.Tick();
	EXPECT_EQ(Replica->Names, Actor->Names);
	EXPECT_EQ(Replica->Target, nullptr);
}

// Client 0 owns the actor and client 1 does not, so each condition can be read as a pair of
// expected results.
TEST(PropertyReplication, ConditionsDecideWhoReceivesWhat)
{
	FNetTestSession Session(2);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Session.Connection(0)->SetOwningActor(Actor);
	// Only the owning connection sees the autonomous role; the check below expects a simulated
	// proxy on the other client.
	Actor->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
	Actor->InitialValue = 1;
	Actor->Secret = TEXT("owner's");
	Actor->PublicNote = TEXT("for the others");
	Actor->AutonomousOnlyValue = 5;
	Session.Tick();

	ANetTestActor* OwnerCopy = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ANetTestActor* OtherCopy = Session.ReplicaOf<ANetTestActor>(Actor, 1);
	ASSERT_TRUE(OwnerCopy && OtherCopy);
	EXPECT_EQ(OwnerCopy->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(OtherCopy->GetLocalRole(), ROLE_SimulatedProxy);

	struct FRow
	{
		const char* Condition;
		bool bOwnerHas;
		bool bOtherHas;
		bool bOwnerGot;
		bool bOtherGot;
	};
	// The bGot columns are evaluated here, after the first tick, and so are not touched by the
	// changes further down.
	const FRow Rows[] = {
		{"owner only", true, false, OwnerCopy->Secret == Actor->Secret, OtherCopy->Secret == Actor->Secret},
		{"skip owner", false, true, OwnerCopy->PublicNote == Actor->PublicNote, OtherCopy->PublicNote == Actor->PublicNote},
		{"autonomous only", true, false, OwnerCopy->AutonomousOnlyValue == 5, OtherCopy->AutonomousOnlyValue == 5},
		{"initial only", true, true, OwnerCopy->InitialValue == 1, OtherCopy->InitialValue == 1},
	};
	for (const FRow& Row : Rows)
	{
		EXPECT_EQ(Row.bOwnerGot, Row.bOwnerHas) << Row.Condition;
		EXPECT_EQ(Row.bOtherGot, Row.bOtherHas) << Row.Condition;
	}

	// Initial-only values never update; the others do.
	Actor->InitialValue = 2;
	Actor->Secret = TEXT("changed");
	Session.Tick();
	EXPECT_EQ(OwnerCopy->InitialValue, 1);
	EXPECT_EQ(OtherCopy->InitialValue, 1);
	EXPECT_EQ(OwnerCopy->Secret, FString(TEXT("changed")));
	EXPECT_TRUE(OtherCopy->Secret.IsEmpty());

	// A client joining late gets the initial-only value as it is now.
	const int32 Late = Session.AddClient();
	Session.Tick();
	ANetTestActor* LateCopy = Session.ReplicaOf<ANetTestActor>(Actor, Late);
	ASSERT_NE(LateCopy, nullptr);
	EXPECT_EQ(LateCopy->InitialValue, 2);
	EXPECT_TRUE(LateCopy->Secret.IsEmpty());
	EXPECT_EQ(LateCopy->PublicNote, Actor->PublicNote);
}

// The client's notifications are recorded as (old, new) pairs, so the test can check both how many
// there were and what each was told.
TEST(PropertyReplication, RepNotifyReceivesTheOldValue)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_TRUE(Replica->ScoreNotifies.IsEmpty()) << "the default value is not a change";

	Actor->Score = 5;
	Session.Tick();
	Actor->Score = 7;
	Session.Tick();
	// A tick without a change: were it to notify, the count below would be 3.
	Session.Tick();
	ASSERT_EQ(Replica->ScoreNotifies.Num(), 2);
	EXPECT_EQ(Replica->ScoreNotifies[0], std::make_pair(0, 5));
	EXPECT_EQ(Replica->ScoreNotifies[1], std::make_pair(5, 7));
	EXPECT_TRUE(Actor->ScoreNotifies.IsEmpty()) << "the server does not notify itself";

	// A received value equal to the local one notifies only with REPNOTIFY_Always.
	Replica->Score = 9;
	Replica->Always = 3;
	Actor->Score = 9;
	Actor->Always = 3;
	Session.Tick();
	EXPECT_EQ(Replica->ScoreNotifies.Num(), 2);
	ASSERT_EQ(Replica->AlwaysNotifies.Num(), 1);
	EXPECT_EQ(Replica->AlwaysNotifies[0], 3);
}

// Score goes 0, 5, 0. Skipping values equal to the default would lose the second change and leave
// the client at 5, so what was last sent must be the basis for comparison.
TEST(PropertyReplication, AValueThatReturnsToItsDefaultReachesTheClientBothTimes)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);

	Actor->Score = 5;
	Session.Tick();
	EXPECT_EQ(Replica->Score, 5);
	Actor->Score = 0;
	Session.Tick();
	EXPECT_EQ(Replica->Score, 0) << "the default value is sent like any other once it was changed";
	ASSERT_EQ(Replica->ScoreNotifies.Num(), 2);
	EXPECT_EQ(Replica->ScoreNotifies[1], std::make_pair(5, 0));
}

TEST(PropertyReplication, ComponentsAndSubObjectsReplicate)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Actor->Component->Level = 3;
	// First sits inside the actor and Second inside its component. The copies must have the
	// matching outers on the client, and First's reference must resolve to the copy of Second.
	UNetTestSubObject* First = NewObject<UNetTestSubObject>(Actor, FName(TEXT("First")));
	UNetTestSubObject* Second = NewObject<UNetTestSubObject>(Actor->Component, FName(TEXT("Second")));
	First->Value = 11;
	First->Peer = Second;
	Second->Value = 22;
	Actor->AddReplicatedSubObject(First);
	Actor->Component->AddReplicatedSubObject(Second);
	Session.Tick();

	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_EQ(Session.ReplicaOf<UNetTestComponent>(Actor->Component, 0), Replica->Component)
		<< "a default subobject maps to the client's own";
	EXPECT_EQ(Replica->Component->Level, 3);
	UNetTestSubObject* FirstCopy = Session.ReplicaOf<UNetTestSubObject>(First, 0);
	UNetTestSubObject* SecondCopy = Session.ReplicaOf<UNetTestSubObject>(Second, 0);
	ASSERT_TRUE(FirstCopy && SecondCopy);
	EXPECT_EQ(FirstCopy->GetOuter(), Replica);
	EXPECT_EQ(SecondCopy->GetOuter(), Replica->Component);
	EXPECT_EQ(FirstCopy->Value, 11);
	EXPECT_EQ(SecondCopy->Value, 22);
	EXPECT_EQ(FirstCopy->Peer, SecondCopy);

	Second->Value = 23;
	Session.Tick();
	EXPECT_EQ(SecondCopy->Value, 23);

	Actor->RemoveReplicatedSubObject(First);
	Session.Tick();
	// The held pointer is tested with IsValid, because removal marks the client's object as gone
	// without changing this variable.
	EXPECT_FALSE(IsValid(FirstCopy)) << "an unregistered subobject goes away on the client";
	EXPECT_TRUE(IsValid(SecondCopy));
}

// Private carries a condition and Public does not, yet Public refers to Private. A client that may
// not have Private must receive that reference as null.
TEST(PropertyReplication, SubObjectConditionsDecideWhichClientsHaveTheSubObject)
{
	FNetTestSession Session(2);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Session.Connection(0)->SetOwningActor(Actor);
	UNetTestSubObject* Private = NewObject<UNetTestSubObject>(Actor->Component, FName(TEXT("Private")));
	UNetTestSubObject* Public = NewObject<UNetTestSubObject>(Actor->Component, FName(TEXT("Public")));
	Private->Value = 5;
	Public->Peer = Private;
	Kestrune::Net::SetSubObjectCondition(Private, COND_OwnerOnly);
	Actor->Component->AddReplicatedSubObject(Private);
	Actor->Component->AddReplicatedSubObject(Public);
	Session.Tick();

	ASSERT_NE(Session.ReplicaOf<UNetTestSubObject>(Private, 0), nullptr);
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Private, 0)->Value, 5);
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Private, 1), nullptr) << "the other client never gets it";
	ASSERT_NE(Session.ReplicaOf<UNetTestSubObject>(Public, 1), nullptr);
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Public, 1)->Peer, nullptr) << "and a reference to it arrives as null there";
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Public, 0)->Peer, Session.ReplicaOf<UNetTestSubObject>(Private, 0));

	// Taken before the condition changes, while the lookup by id still finds the owner's copy.
	UNetTestSubObject* OwnersCopy = Session.ReplicaOf<UNetTestSubObject>(Private, 0);
	// Swaps the audience: client 0 loses its copy and client 1 receives a new one with the current
	// value of 5.
	Kestrune::Net::SetSubObjectCondition(Private, COND_SkipOwner);
	Session.Tick();
	EXPECT_FALSE(IsValid(OwnersCopy)) << "a condition that no longer holds takes it away";
	ASSERT_NE(Session.ReplicaOf<UNetTestSubObject>(Private, 1), nullptr);
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Private, 1)->Value, 5);
	UNetTestSubObject* OthersCopy = Session.ReplicaOf<UNetTestSubObject>(Private, 1);
	// Without a condition Private is open to both clients. Client 1 already has it, so the copy
	// must be updated in place and not created again.
	Kestrune::Net::ClearSubObjectCondition(Private);
	Private->Value = 6;
	Session.Tick();
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Private, 1), OthersCopy) << "still met: the same copy stays";
	EXPECT_EQ(OthersCopy->Value, 6);
}

// Private belongs to an actor that a connection owns, so it is relevant to that connection through
// its owner and not directly.
TEST(PropertyReplication, OwnerOnlyRelevancyFollowsOwnership)
{
	FNetTestSession Session(2);
	ANetTestActor* OwnerA = SpawnTestActor(Session.Server());
	ANetTestActor* OwnerB = SpawnTestActor(Session.Server());
	Session.Connection(0)->SetOwningActor(OwnerA);
	Session.Connection(1)->SetOwningActor(OwnerB);
	ANetTestActor* Private = SpawnTestActor(Session.Server(), OwnerA);
	Private->bOnlyRelevantToOwner = true;
	Session.Tick();
	EXPECT_NE(Session.ReplicaOf<ANetTestActor>(Private, 0), nullptr);
	EXPECT_EQ(Session.ReplicaOf<ANetTestActor>(Private, 1), nullptr);
	EXPECT_EQ(Session.ReplicaOf<ANetTestActor>(Private, 0)->GetOwner(), Session.ReplicaOf<ANetTestActor>(OwnerA, 0));

	Private->SetOwner(OwnerB);
	Session.Tick();
	// Client 0 had three test actors and is left with OwnerA and OwnerB.
	EXPECT_EQ(FNetTestSession::CountActors<ANetTestActor>(Session.Client(0)), 2) << "no longer relevant: gone";
	ASSERT_NE(Session.ReplicaOf<ANetTestActor>(Private, 1), nullptr);
	EXPECT_EQ(Session.ReplicaOf<ANetTestActor>(Private, 1)->GetOwner(), Session.ReplicaOf<ANetTestActor>(OwnerB, 1));
}

// Health tells which update got through: 1 with the initial state, 2 after a flush, 3 after a
// forced update and 4 on waking. In between, ticks must not deliver the pending value.
TEST(PropertyReplication, DormancyHoldsUpdatesUntilFlushed)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Actor->SetNetDormancy(DORM_Initial);
	Actor->Health = 1;
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_EQ(Replica->Health, 1) << "the initial state is sent";

	Actor->Health = 2;
	Session.Tick(3);
	EXPECT_EQ(Replica->Health, 1);

	// Lets the pending change out once; the actor stays dormant, as the next change shows.
	Actor->FlushNetDormancy();
	Session.Tick();
	EXPECT_EQ(Replica->Health, 2);

	Actor->Health = 3;
	Session.Tick(2);
	EXPECT_EQ(Replica->Health, 2) << "still dormant after a flush";
	Actor->ForceNetUpdate();
	Session.Tick();
	EXPECT_EQ(Replica->Health, 3) << "a forced update flushes a dormant actor";

	Actor->Health = 4;
	Session.Tick(2);
	EXPECT_EQ(Replica->Health, 3);

	Actor->SetNetDormancy(DORM_Awake);
	Session.Tick();
	EXPECT_EQ(Replica->Health, 4);
}

TEST(PropertyReplication, UpdateFrequencyAndForcedUpdates)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	// One update a second, so the ticks below can fall inside or beyond the interval.
	Actor->NetUpdateFrequency = 1.f;
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);

	Actor->Health = 5;
	// Three frames of 0.1 s cover 0.3 s, well short of the one-second interval.
	Session.Tick(3, 0.1f);
	EXPECT_EQ(Replica->Health, 0) << "one update a second";
	Actor->ForceNetUpdate();
	Session.Tick(1, 0.1f);
	EXPECT_EQ(Replica->Health, 5);

	Actor->Health = 6;
	// Twelve frames cover 1.2 s, more than one interval, so a scheduled update must fall among
	// them.
	Session.Tick(12, 0.1f);
	EXPECT_EQ(Replica->Health, 6) << "the next scheduled update carries it";
}

// Extra has no counterpart made by the client's constructor, so the client has to create, register
// and later remove its copy.
TEST(PropertyReplication, ComponentsAddedAndDestroyedAtRunTimeFollow)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Session.Tick();
	ANetTestActor* Replica = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);

	UNetTestComponent* Extra = NewObject<UNetTestComponent>(Actor, FName(TEXT("Extra")));
	// NewObject alone only creates the component; registering it makes it an active part of the
	// actor before the update.
	Extra->RegisterComponent();
	Extra->Level = 12;
	Session.Tick();
	UNetTestComponent* ExtraCopy = Session.ReplicaOf<UNetTestComponent>(Extra, 0);
	ASSERT_NE(ExtraCopy, nullptr);
	EXPECT_EQ(ExtraCopy->GetOwner(), Replica);
	EXPECT_TRUE(ExtraCopy->IsRegistered());
	EXPECT_EQ(ExtraCopy->Level, 12);
	EXPECT_TRUE(Replica->GetComponents().Contains(ExtraCopy));

	Extra->DestroyComponent();
	Session.Tick();
	EXPECT_FALSE(IsValid(ExtraCopy));
	EXPECT_FALSE(Replica->GetComponents().Contains(ExtraCopy));
	// Destroying Extra must not touch the default component of the same class.
	EXPECT_TRUE(IsValid(Replica->Component));
}

TEST(PropertyReplication, DisconnectedClientStopsReceiving)
{
	FNetTestSession Session(2);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	Session.Tick();
	// Both replicas are looked up before the disconnect, because ReplicaOf needs the client's
	// driver. The session keeps the removed client's world, so Left can still be read.
	ANetTestActor* Kept = Session.ReplicaOf<ANetTestActor>(Actor, 0);
	ANetTestActor* Left = Session.ReplicaOf<ANetTestActor>(Actor, 1);
	ASSERT_TRUE(Kept && Left);
	Session.Net().RemoveClient(Session.Client(1));
	EXPECT_EQ(Session.Net().NumClients(), 1);
	Actor->Health = 8;
	Session.Tick();
	EXPECT_EQ(Kept->Health, 8);
	EXPECT_EQ(Left->Health, 0);
}

TEST(PropertyReplication, ReferenceToAnActorTheClientLacksResolvesOnceItArrives)
{
	FNetTestSession Session(1);
	ANetTestActor* Owner = SpawnTestActor(Session.Server());
	ANetTestActor* Stranger = SpawnTestActor(Session.Server());
	// Private's owner is Stranger, which no connection owns, so client 0 cannot have it at first.
	ANetTestActor* Private = SpawnTestActor(Session.Server(), Stranger);
	Private->bOnlyRelevantToOwner = true;
	Session.Connection(0)->SetOwningActor(Owner);
	ANetTestActor* Pointer = SpawnTestActor(Session.Server());
	Pointer->Target = Private;
	Session.Tick();
	ANetTestActor* PointerCopy = Session.ReplicaOf<ANetTestActor>(Pointer, 0);
	ASSERT_NE(PointerCopy, nullptr);
	EXPECT_EQ(PointerCopy->Target, nullptr) << "the client does not have it";

	// Only ownership changes; Pointer->Target keeps its value. The client's null must still turn
	// into a real reference once Private arrives.
	Private->SetOwner(Owner);
	Session.Tick(2);
	ANetTestActor* PrivateCopy = Session.ReplicaOf<ANetTestActor>(Private, 0);
	ASSERT_NE(PrivateCopy, nullptr);
	EXPECT_EQ(PointerCopy->Target, PrivateCopy);
}

// Client and server share one process here, so a reference that crosses by path resolves to the
// very same object and not to a replica.
TEST(PropertyReplication, ReferencesToContentObjectsCrossByPathAndWorldObjectsWithoutIdsDoNot)
{
	FNetTestSession Session(1);
	// An asset and a subobject of it (both sides of this process have them loaded), an object outside the
	// content, and an actor of the world that does not replicate.
	UObject* Asset = NewObject<UNetTestSubObject>(CreatePackage(TEXT("/Game/NetTest/Shared")), FName(TEXT("Shared")));
	UObject* Inner = NewObject<UNetTestSubObject>(Asset, FName(TEXT("Inner")));
	UObject* Loose = NewObject<UNetTestSubObject>(CreatePackage(TEXT("/Temp/NetTest/Loose")), FName(TEXT("Loose")));
	AActor* Local = Session.Server()->SpawnActor<AActor>();
	// Without replication the actor gets no net id, and being part of a world it has no content
	// path to fall back on.
	Local->SetReplicates(false);

	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	struct FCase
	{
		const TCHAR* Label;
		UObject* Peer;
		UObject* Expected;
	};
	const FCase Cases[] = {{TEXT("asset"), Asset, Asset}, {TEXT("subobject of an asset"), Inner, Inner}, {TEXT("outside the content"), Loose, nullptr},
		{TEXT("actor without an id"), Local, nullptr}};
	TArray<UNetTestSubObject*> Holders;
	for (const FCase& Case : Cases)
	{
		// One holder per case, appended in the same order, so Holders[Index] and Cases[Index]
		// belong together.
		UNetTestSubObject* Holder = NewObject<UNetTestSubObject>(Actor);
		Holder->Peer = Case.Peer;
		Actor->AddReplicatedSubObject(Holder);
		Holders.Add(Holder);
	}
	Session.Tick();
	for (int32 Index = 0; Index < Holders.Num(); ++Index)
	{
		SCOPED_TRACE(Cases[Index].Label);
		UNetTestSubObject* Copy = Session.ReplicaOf<UNetTestSubObject>(Holders[Index], 0);
		ASSERT_NE(Copy, nullptr);
		EXPECT_EQ(Copy->Peer, Cases[Index].Expected);
	}
}

// Secret is sent to the owner only. Its arrival shows that ownership runs from the actor through
// its controller to the connection.
TEST(PropertyReplication, ConnectionIsThePlayerOfItsControllerAndWorldsTickedAloneReplicate)
{
	FNetTestSession Session(1);
	APlayerController* Controller = Session.Server()->SpawnActor<APlayerController>();
	ASSERT_NE(Controller, nullptr);
	// Sets both sides of the link: the connection's controller and its owning actor.
	Controller->SetPlayer(Session.Connection(0));
	EXPECT_EQ(Session.Connection(0)->PlayerController, Controller);
	EXPECT_EQ(Session.Connection(0)->GetOwningActor(), Controller);
	ANetTestActor* Owned = SpawnTestActor(Session.Server(), Controller);
	Owned->Secret = TEXT("mine");

	// Ticking each world on its own moves the traffic too.
	Session.Server()->Tick(LEVELTICK_All, 0.05f);
	Session.Client(0)->Tick(LEVELTICK_All, 0.05f);
	ANetTestActor* Copy = Session.ReplicaOf<ANetTestActor>(Owned, 0);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->Secret, FString(TEXT("mine")));
	EXPECT_EQ(Session.Net().GetClientDriver(Session.Client(0))->IsOwnedLocally(Copy), true);
}

TEST(PropertyReplication, OwnedPlayerControllerBecomesTheLocalPlayersOnTheClient)
{
	FNetTestSession Session(1);
	UGameInstance* GameInstance = NewObject<UGameInstance>();
	// Keeps the game instance from being garbage collected while the test holds it only in a local
	// pointer.
	GameInstance->AddToRoot();
	GameInstance->Init();
	FString Error;
	ULocalPlayer* LocalPlayer = GameInstance->CreateLocalPlayer(0, Error, false);
	ASSERT_NE(LocalPlayer, nullptr) << *Error;
	// The local player has to be in place before the tick, so the arriving controller has a player
	// to attach to.
	Session.Client(0)->SetGameInstance(GameInstance);

	APlayerController* Controller = Session.Server()->SpawnActor<APlayerController>();
	Controller->SetReplicates(true);
	Controller->SetRemoteRoleForBackwardsCompat(ROLE_AutonomousProxy);
	Controller->SetPlayer(Session.Connection(0));
	// Has no connection behind it and is relevant only to its owner, so client 0 must not receive
	// it.
	APlayerController* Unowned = Session.Server()->SpawnActor<APlayerController>();
	Unowned->SetReplicates(true);
	Session.Tick();

	APlayerController* Copy = Session.ReplicaOf<APlayerController>(Controller, 0);
	ASSERT_NE(Copy, nullptr);
	EXPECT_EQ(Copy->GetLocalRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(Copy->Player, LocalPlayer);
	EXPECT_EQ(LocalPlayer->PlayerController, Copy);
	EXPECT_TRUE(Copy->IsLocalController());
	EXPECT_TRUE(Unowned->bOnlyRelevantToOwner);
	EXPECT_EQ(Session.ReplicaOf<APlayerController>(Unowned, 0), nullptr) << "other players' controllers stay on the server";

	// The world lets go of the game instance before that shuts down; unrooting and marking it as
	// garbage come last.
	Session.Client(0)->SetGameInstance(nullptr);
	GameInstance->Shutdown();
	GameInstance->RemoveFromRoot();
	GameInstance->MarkAsGarbage();
}

// The session starts without clients and ticks once, so the state is older than the connection.
// The joining client must still get all of it in its first tick.
TEST(PropertyReplication, GameStateAndPlayerStatesReachAClientThatJoinsLate)
{
	FNetTestSession Session(0);
	AGameStateBase* GameState = Session.Server()->SpawnActor<AGameStateBase>();
	APlayerState* First = Session.Server()->SpawnActor<APlayerState>();
	APlayerState* Second = Session.Server()->SpawnActor<APlayerState>();
	First->SetPlayerName(TEXT("Ada"));
	Second->SetScore(12.f);
	// Spawning the player states has already filled the server's array; the client's array must
	// fill the same way from the copies that arrive.
	ASSERT_EQ(GameState->PlayerArray.Num(), 2);
	Session.Tick();

	const int32 Late = Session.AddClient();
	Session.Tick();
	UWorld* Client = Session.Client(Late);
	AGameStateBase* ClientGameState = Client->GetGameState();
	ASSERT_NE(ClientGameState, nullptr);
	EXPECT_EQ(ClientGameState, Session.ReplicaOf<AGameStateBase>(GameState, Late));
	EXPECT_FALSE(ClientGameState->HasAuthority());
	ASSERT_EQ(ClientGameState->PlayerArray.Num(), 2);
	EXPECT_EQ(Session.ReplicaOf<APlayerState>(First, Late)->GetPlayerName(), FString(TEXT("Ada")));
	EXPECT_EQ(Session.ReplicaOf<APlayerState>(Second, Late)->GetScore(), 12.f);

	Second->Destroy();
	Session.Tick();
	// The client's game state drops the entry when its copy of Second goes away.
	EXPECT_EQ(ClientGameState->PlayerArray.Num(), 1);
}

// Inner is registered before Holder, the object it sits in, so creating copies in list order would
// leave Inner without an outer on the client.
TEST(PropertyReplication, SubObjectsArriveInsideTheirOutersWhateverTheListOrder)
{
	FNetTestSession Session(1);
	ANetTestActor* Actor = SpawnTestActor(Session.Server());
	UNetTestSubObject* Holder = NewObject<UNetTestSubObject>(Actor, FName(TEXT("Holder")));
	UNetTestSubObject* Inner = NewObject<UNetTestSubObject>(Holder, FName(TEXT("Inner")));
	// Its outer is a subobject that is never registered, so the client has nothing to create
	// Orphan inside.
	UNetTestSubObject* Orphan = NewObject<UNetTestSubObject>(NewObject<UNetTestSubObject>(Actor), FName(TEXT("Orphan")));
	Inner->Value = 5;
	Actor->AddReplicatedSubObject(Inner);
	Actor->AddReplicatedSubObject(Holder);
	Actor->AddReplicatedSubObject(Orphan);
	FScopedLogCapture Capture(false);
	// The second frame meets the same orphan again; the warning count of 1 shows that it is not
	// reported each time.
	Session.Tick(2);

	UNetTestSubObject* InnerCopy = Session.ReplicaOf<UNetTestSubObject>(Inner, 0);
	ASSERT_NE(InnerCopy, nullptr);
	EXPECT_EQ(InnerCopy->GetOuter(), Session.ReplicaOf<UNetTestSubObject>(Holder, 0));
	EXPECT_EQ(InnerCopy->Value, 5);
	EXPECT_EQ(Session.ReplicaOf<UNetTestSubObject>(Orphan, 0), nullptr) << "its outer does not replicate";
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("Orphan cannot replicate")), 1) << "reported once";
}
