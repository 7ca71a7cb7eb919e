/*
 * Checks how objects and actors on a server appear on its clients, in two settings: objects
 * registered with a list that sits on a replicating actor, and a world subsystem whose state lives
 * in one replicated actor. The list tests build a session, change the server's objects, tick, and
 * then read the copies on the clients. The subsystem tests share two static switches, which are
 * set before a world is made; bCreate is turned off again straight afterwards.
 */
#include "Core/Logging/LogCapture.h"
#include "Net/Replication/NetTestTypes.h"
#include "Net/RemoteCall.h"
#include "Object/UObject/Package.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ObjectReplicationManager.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ReplicatedObject.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemActor.h"
#include "VURadudeDorozuvadov/Subsystems/GX_SubsystemBackedByRepActor.h"

#include <gtest/gtest.h>

namespace
{
	// Label is listed with CPF_Net and travels to the clients; Nudges is not listed, so each copy
	// keeps its own count.
	class UTestMemberObject : public UGX_ReplicatedObject
	{
		KCLASS(UTestMemberObject, UGX_ReplicatedObject, KPROPERTY(Label, CPF_Net))
	public:
		FString Label;
		int32 Nudges = 0;
		void ServerNudge();
		void ServerNudge_Implementation() { ++Nudges; }
	};
	KNET_RPC(UTestMemberObject, ServerNudge, Server, Reliable, (), ())

	class ATestListActor : public AActor
	{
		KCLASS(ATestListActor, AActor)
	public:
		ATestListActor()
		{
			SetReplicates(true);
			// Made in the constructor, so the client's copy of the actor has a list of its own
			// under the same name, and the tests can read Replica->List although the pointer is
			// not a listed property.
			List = CreateDefaultSubobject<UGX_ObjectReplicationManager>(FName(TEXT("List")));
		}
		UGX_ObjectReplicationManager* List = nullptr;
	};

	// A list whose own array of members is notified: the notification records each member's label as it
	// finds it then.
	class UTestNotifyingList : public UGX_ObjectReplicationManager
	{
		KCLASS(UTestNotifyingList, UGX_ObjectReplicationManager, KPROPERTY_REPNOTIFY(Members, OnRep_Members))
	public:
		// Kept by hand beside the registered objects: a test has to register a member so that it
		// replicates, and also add it here so that the notification can go through it.
		TArray<UTestMemberObject*> Members;
		TArray<FString> SeenLabels;
		// Appends and never clears, so a second notification would repeat the labels and show up
		// in an exact comparison.
		void OnRep_Members()
		{
			for (const UTestMemberObject* Member : Members)
			{
				SeenLabels.Add(Member ? Member->Label : FString(TEXT("<none>")));
			}
		}
		void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override
		{
			Super::GetLifetimeReplicatedProps(OutLifetimeProps);
			DOREPLIFETIME(UTestNotifyingList, Members);
		}
	};

	class ATestNotifyingListActor : public AActor
	{
		KCLASS(ATestNotifyingListActor, AActor)
	public:
		ATestNotifyingListActor()
		{
			SetReplicates(true);
			List = CreateDefaultSubobject<UTestNotifyingList>(FName(TEXT("List")));
		}
		UTestNotifyingList* List = nullptr;
	};

	class ATestSubsystemActor : public AGX_SubsystemActor
	{
		KCLASS(ATestSubsystemActor, AGX_SubsystemActor, KPROPERTY(Clock, CPF_Net))
	public:
		float Clock = 0.f;
	};

	// Created only in the worlds of the tests that switch it on.
	class UTestBackedSubsystem : public UGX_SubsystemBackedByRepActor
	{
		KCLASS(UTestBackedSubsystem, UGX_SubsystemBackedByRepActor)
	public:
		// Static because the world makes the subsystem itself, which leaves a test no instance to
		// set up beforehand.
		static inline bool bCreate = false;
		static inline bool bDeferred = false;
		// The switch comes first, so with bCreate false the answer is no whatever the base class
		// says; with it true the base class still decides.
		bool ShouldCreateSubsystem(UObject* Outer) const override { return bCreate && Super::ShouldCreateSubsystem(Outer); }
		TSubclassOf<AGX_SubsystemActor> GetSubsystemActorClass() const override { return ATestSubsystemActor::StaticClass(); }
		bool IsDeferredSpawning() const override { return bDeferred; }
		int32 ReadyCount = 0;

	protected:
		void OnSubsystemActorReady(AGX_SubsystemActor*) override { ++ReadyCount; }
	};

	UTestMemberObject* NewMember(UObject* Outer, const TCHAR* Label)
	{
		UTestMemberObject* Member = NewObject<UTestMemberObject>(Outer);
		Member->Label = Label;
		return Member;
	}

	// A null, destroyed or differently typed entry becomes a placeholder instead of being skipped,
	// so a dead object left in the list makes the comparison fail.
	TArray<FString> Labels(const UGX_ObjectReplicationManager* Manager)
	{
		TArray<FString> Out;
		for (const UGX_ReplicatedObject* Object : Manager->GetReplicatedObjects())
		{
			const UTestMemberObject* Member = Cast<UTestMemberObject>(Object);
			Out.Add(IsValid(Member) ? Member->Label : FString(TEXT("<none>")));
		}
		return Out;
	}
}

TEST(ReplicatedObjects, RegisteredObjectsReplicateInOrderAndLeaveWhenUnregistered)
{
	FNetTestSession Session(1);
	ATestListActor* Actor = Session.Server()->SpawnActor<ATestListActor>();
	UTestMemberObject* A = NewMember(Actor->List, TEXT("a"));
	UTestMemberObject* B = NewMember(Actor->List, TEXT("b"));
	// Its outer is the actor, not the list; both are accepted.
	UTestMemberObject* C = NewMember(Actor, TEXT("c"));
	EXPECT_TRUE(Actor->List->RegisterReplicatedObject(A));
	EXPECT_TRUE(Actor->List->RegisterReplicatedObject(B));
	EXPECT_TRUE(Actor->List->RegisterReplicatedObject(C));
	EXPECT_TRUE(Actor->List->RegisterReplicatedObject(A)) << "twice is harmless";
	EXPECT_EQ(A->GetWorld(), Session.Server());
	EXPECT_TRUE(A->HasAuthority());
	Session.Tick();

	ATestListActor* Replica = Session.ReplicaOf<ATestListActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);
	EXPECT_EQ(Labels(Replica->List), TArray<FString>({TEXT("a"), TEXT("b"), TEXT("c")}));
	UTestMemberObject* ReplicaA = Session.ReplicaOf<UTestMemberObject>(A, 0);
	ASSERT_NE(ReplicaA, nullptr);
	EXPECT_EQ(ReplicaA->GetOwningActor(), Replica);
	EXPECT_EQ(ReplicaA->GetWorld(), Session.Client(0));
	EXPECT_FALSE(ReplicaA->HasAuthority());

	B->Label = TEXT("b2");
	Session.Tick();
	EXPECT_EQ(Labels(Replica->List), TArray<FString>({TEXT("a"), TEXT("b2"), TEXT("c")}));

	// Fetched while B is still registered, so that the copy can be checked after B is gone.
	UTestMemberObject* ReplicaB = Session.ReplicaOf<UTestMemberObject>(B, 0);
	EXPECT_TRUE(Actor->List->UnregisterReplicatedObject(B, true));
	EXPECT_FALSE(IsValid(B));
	EXPECT_FALSE(Actor->List->UnregisterReplicatedObject(B, true)) << "no longer registered";
	// Not unregistered first: after the tick the destroyed object has left the server's list too.
	A->DestroyObject();
	Session.Tick();
	EXPECT_EQ(Labels(Actor->List), TArray<FString>({TEXT("c")}));
	EXPECT_EQ(Labels(Replica->List), TArray<FString>({TEXT("c")}));
	EXPECT_FALSE(IsValid(ReplicaB));
	EXPECT_FALSE(IsValid(ReplicaA));
}

TEST(ReplicatedObjects, RegistrationIsRefusedWithoutAuthorityOrAProperOuter)
{
	FNetTestSession Session(1);
	ATestListActor* Actor = Session.Server()->SpawnActor<ATestListActor>();
	Session.Tick();
	ATestListActor* Replica = Session.ReplicaOf<ATestListActor>(Actor, 0);
	ASSERT_NE(Replica, nullptr);

	FScopedLogCapture Capture(false);
	UTestMemberObject* Dying = NewMember(Actor->List, TEXT("dying"));
	Dying->MarkAsGarbage();
	UTestMemberObject* Stray = NewMember(GetTransientPackage(), TEXT("stray"));
	EXPECT_FALSE(Actor->List->RegisterReplicatedObject(nullptr));
	EXPECT_FALSE(Actor->List->RegisterReplicatedObject(Dying));
	EXPECT_FALSE(Actor->List->RegisterReplicatedObject(Stray));
	// The outer is the client's own list, as it should be, so authority is what sets this apart
	// from an accepted call.
	EXPECT_FALSE(Replica->List->RegisterReplicatedObject(NewMember(Replica->List, TEXT("client's")))) << "a client has no authority";
	EXPECT_TRUE(Actor->List->GetReplicatedObjects().IsEmpty());
	EXPECT_TRUE(Replica->List->GetReplicatedObjects().IsEmpty());
}

// Both clients hold a copy of the member, but only client 0's connection owns the actor. Two calls
// are made: one runs on the server, giving Nudges 1, and the other is refused with one warning.
TEST(ReplicatedObjects, ServerCallsOnAReplicatedObjectNeedItsOwner)
{
	FNetTestSession Session(2);
	ATestListActor* Actor = Session.Server()->SpawnActor<ATestListActor>();
	UTestMemberObject* Member = NewMember(Actor->List, TEXT("m"));
	Actor->List->RegisterReplicatedObject(Member);
	// The connection is given the actor, not the member: the member's calls go by the ownership of
	// the actor that holds it.
	Session.Connection(0)->SetOwningActor(Actor);
	Session.Tick();

	FScopedLogCapture Capture(false);
	Session.ReplicaOf<UTestMemberObject>(Member, 0)->ServerNudge();
	Session.ReplicaOf<UTestMemberObject>(Member, 1)->ServerNudge();
	Session.Tick();
	EXPECT_EQ(Member->Nudges, 1);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Warning, TEXT("No owning connection")), 1);
}

TEST(ReplicatedObjects, SubsystemActorIsSpawnedByTheServerAndFoundOnClients)
{
	// Worlds create the subsystem classes that are built.
	UTestBackedSubsystem::StaticClass();
	UTestBackedSubsystem::bCreate = true;
	UTestBackedSubsystem::bDeferred = false;
	UWorld* ServerWorld = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, NM_ListenServer);
	UWorld* ClientWorld = UWorld::CreateWorld(EWorldType::Game, false, NAME_None, nullptr, NM_Client);
	// Turned off only once both worlds exist, since each of them asks ShouldCreateSubsystem for
	// itself.
	UTestBackedSubsystem::bCreate = false;
	for (UWorld* World : {ServerWorld, ClientWorld})
	{
		World->InitializeActorsForPlay();
		World->BeginPlay();
	}
	{
		UTestBackedSubsystem* ServerSubsystem = ServerWorld->GetSubsystem<UTestBackedSubsystem>();
		UTestBackedSubsystem* ClientSubsystem = ClientWorld->GetSubsystem<UTestBackedSubsystem>();
		ASSERT_TRUE(ServerSubsystem && ClientSubsystem);
		ATestSubsystemActor* ServerActor = ServerSubsystem->GetActor<ATestSubsystemActor>();
		ASSERT_NE(ServerActor, nullptr) << "spawned once the subsystems are initialised";
		EXPECT_EQ(ServerSubsystem->ReadyCount, 1);
		EXPECT_EQ(ServerSubsystem->SpawnSubsystemActor(), ServerActor) << "only one";
		EXPECT_EQ(ClientSubsystem->GetActor(), nullptr) << "clients do not spawn their own";
		EXPECT_EQ(ClientSubsystem->SpawnSubsystemActor(), nullptr);

		// Lives in this block so that it is destroyed before the worlds it was given are.
		FLoopbackNetwork Network(ServerWorld);
		Network.AddClient(ClientWorld);
		// Set before the first network tick, so the value has to come with the actor. 6.5 is exact
		// in a float, which allows the plain comparison below.
		ServerActor->Clock = 6.5f;
		Network.Tick(0.05f);
		ATestSubsystemActor* ClientActor = ClientSubsystem->GetActor<ATestSubsystemActor>();
		ASSERT_NE(ClientActor, nullptr);
		EXPECT_FALSE(ClientActor->HasAuthority());
		EXPECT_EQ(ClientActor->Clock, 6.5f);
		EXPECT_EQ(ClientSubsystem->ReadyCount, 1);
	}
	ClientWorld->DestroyWorld(false);
	ServerWorld->DestroyWorld(false);
}

// With deferral on, making the world leaves the subsystem without an actor until
// SpawnSubsystemActor is called. The switches are cleared before that call, which spawns the actor
// all the same.
TEST(ReplicatedObjects, DeferredSubsystemActorWaitsForSpawnSubsystemActor)
{
	UTestBackedSubsystem::StaticClass();
	UTestBackedSubsystem::bCreate = true;
	UTestBackedSubsystem::bDeferred = true;
	FTestWorld World;
	UTestBackedSubsystem::bCreate = false;
	UTestBackedSubsystem::bDeferred = false;
	UTestBackedSubsystem* Subsystem = World->GetSubsystem<UTestBackedSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	EXPECT_EQ(Subsystem->GetActor(), nullptr);
	EXPECT_EQ(FNetTestSession::CountActors<ATestSubsystemActor>(World), 0);
	AGX_SubsystemActor* Actor = Subsystem->SpawnSubsystemActor();
	ASSERT_NE(Actor, nullptr);
	EXPECT_TRUE(Actor->IsA<ATestSubsystemActor>());
	EXPECT_TRUE(Actor->bAlwaysRelevant);
	EXPECT_TRUE(Actor->bReplicates);
	EXPECT_EQ(Subsystem->GetActor(), Actor);
	EXPECT_EQ(FNetTestSession::CountActors<ATestSubsystemActor>(World), 1);
}

TEST(ReplicatedObjects, AWorldThatJoinsAServerLaterTakesTheServersSubsystemActor)
{
	// A world that starts on its own spawns its actor, then joins a server as a client: the server's
	// actor replaces it as it arrives, and stays when it is offered again.
	UTestBackedSubsystem::StaticClass();
	UTestBackedSubsystem::bCreate = true;
	UTestBackedSubsystem::bDeferred = false;
	FNetTestSession Session(0);
	// Makes the joining world, so bCreate has to stay on until after this call.
	const int32 Late = Session.AddClient();
	UTestBackedSubsystem::bCreate = false;
	UTestBackedSubsystem* ServerSubsystem = Session.Server()->GetSubsystem<UTestBackedSubsystem>();
	UTestBackedSubsystem* ClientSubsystem = Session.Client(Late)->GetSubsystem<UTestBackedSubsystem>();
	ASSERT_TRUE(ServerSubsystem && ClientSubsystem);
	ATestSubsystemActor* Own = ClientSubsystem->GetActor<ATestSubsystemActor>();
	ASSERT_NE(Own, nullptr) << "spawned while the world was on its own";
	EXPECT_TRUE(Own->HasAuthority());

	ServerSubsystem->GetActor<ATestSubsystemActor>()->Clock = 2.5f;
	Session.Tick(2);
	ATestSubsystemActor* Taken = ClientSubsystem->GetActor<ATestSubsystemActor>();
	ASSERT_NE(Taken, nullptr);
	EXPECT_EQ(Taken, Session.ReplicaOf<ATestSubsystemActor>(ServerSubsystem->GetActor(), Late));
	EXPECT_FALSE(Taken->HasAuthority());
	EXPECT_EQ(Taken->Clock, 2.5f);
	// Either state counts as gone: already invalid, or still valid and being destroyed.
	EXPECT_TRUE(!IsValid(Own) || Own->IsActorBeingDestroyed()) << "its own actor is gone";
	// One for the world's own actor and one for the server's that replaced it.
	EXPECT_EQ(ClientSubsystem->ReadyCount, 2);
	ClientSubsystem->OfferSubsystemActor(Taken);
	EXPECT_EQ(ClientSubsystem->ReadyCount, 2) << "taken once";
}

TEST(ReplicatedObjects, AnOwnersNotificationSeesItsSubobjectsValues)
{
	// A client that is there as members join, and one that joins later and gets them all at once: both
	// notifications see the members' labels, which arrive after the list's array in the packet.
	FNetTestSession Session(1);
	ATestNotifyingListActor* Actor = Session.Server()->SpawnActor<ATestNotifyingListActor>();
	// The first client gets the actor while its list is still empty, so the members reach it later
	// as an update.
	Session.Tick();
	for (const TCHAR* Label : {TEXT("a"), TEXT("b")})
	{
		UTestMemberObject* Member = NewMember(Actor->List, Label);
		ASSERT_TRUE(Actor->List->RegisterReplicatedObject(Member));
		Actor->List->Members.Add(Member);
	}
	Session.Tick();
	const int32 Late = Session.AddClient();
	Session.Tick();

	for (const int32 Client : {0, Late})
	{
		const ATestNotifyingListActor* Replica = Session.ReplicaOf<ATestNotifyingListActor>(Actor, Client);
		ASSERT_NE(Replica, nullptr) << Client;
		// The exact match asks for three things at once: the labels had arrived, their order was
		// kept, and the notification did not add them twice.
		EXPECT_EQ(Replica->List->SeenLabels, TArray<FString>({TEXT("a"), TEXT("b")})) << "client " << Client;
	}
}
