// Replicated actors, components, subobjects and a fast array for the net tests, and a small
// server-and-clients harness.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Net/UnrealNetwork.h"
#include "TestSupport/TestWorld.h"

#include <memory>
#include <vector>

enum class ENetTestMode : uint8
{
	Idle,
	Run,
	Fly,
};
// Lists the values that count as valid. A number outside the list, such as 99, is refused when it
// arrives as a call argument.
KENUM(ENetTestMode, ENetTestMode::Idle, ENetTestMode::Run, ENetTestMode::Fly)

struct FNetTestPoint
{
	KSTRUCT(FNetTestPoint, KPROPERTY(X), KPROPERTY(Label), KPROPERTY(Skipped, CPF_RepSkip))
	int32 X = 0;
	FString Label;
	// CPF_RepSkip keeps this member behind: a source value of 99 leaves the client's copy at 0.
	int32 Skipped = 0;
	// Compares Skipped too, so a client's copy can differ from its source even after everything
	// that replicates has arrived.
	bool operator==(const FNetTestPoint& Other) const = default;
};

struct FNetTestItem : public FFastArraySerializerItem
{
	KSTRUCT_DERIVED(FNetTestItem, FFastArraySerializerItem, KPROPERTY(Value), KPROPERTY(Name))
	int32 Value = 0;
	FString Name;
	// Being defaulted, it compares the base class part as well as Value and Name.
	bool operator==(const FNetTestItem& Other) const = default;
};

struct FNetTestList : public FFastArraySerializer
{
	// Only Items is registered. Events is not, so each side keeps its own record of callbacks.
	KSTRUCT_DERIVED(FNetTestList, FFastArraySerializer, KPROPERTY(Items))
	TArray<FNetTestItem> Items;
	// What the client callbacks saw, in order: "remove 1 (b)", "add 2 (c)", "change 0 (a)".
	TArray<FString> Events;

	bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
	{
		// Passing *this makes the list itself the receiver of the three callbacks below.
		return FFastArraySerializer::FastArrayDeltaSerialize<FNetTestItem, FNetTestList>(Items, DeltaParms, *this);
	}
	void PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize);
	void PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize);
	void PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize);
};

class UNetTestSubObject : public UObject
{
	KCLASS(UNetTestSubObject, UObject, KPROPERTY(Value, CPF_Net), KPROPERTY(Peer, CPF_Net))
public:
	bool IsSupportedForNetworking() const override { return true; }
	int32 Value = 0;
	// Another replicated object, to check references resolve on the client.
	UObject* Peer = nullptr;
};

class UNetTestComponent : public UActorComponent
{
	KCLASS(UNetTestComponent, UActorComponent, KPROPERTY(Level, CPF_Net), KPROPERTY_REPNOTIFY(List, OnRep_List))
public:
	// Set in the constructor, so components created at run time replicate as well as the actor's
	// default one.
	UNetTestComponent() { SetIsReplicated(true); }
	int32 Level = 0;
	FNetTestList List;
	// Counts whole-list notifications, apart from the per-item entries in List.Events.
	int32 ListNotifies = 0;
	void OnRep_List() { ++ListNotifies; }

	void ServerSetLevel(int32 NewLevel);
	void ServerSetLevel_Implementation(int32 NewLevel) { Level = NewLevel; }
};

class ANetTestActor : public AActor
{
	// Score notifies on a change and Always on each received value. The four properties without
	// flags from InitialValue to AutonomousOnlyValue get their conditions in
	// GetLifetimeReplicatedProps. NotReplicated gets neither and serves as the control.
	KCLASS(ANetTestActor, AActor,
		KPROPERTY(Health, CPF_Net),
		KPROPERTY_REPNOTIFY(Score, OnRep_Score),
		KPROPERTY_REPNOTIFY(Always, OnRep_Always).RepNotifyAlways(),
		KPROPERTY(InitialValue),
		KPROPERTY(Secret),
		KPROPERTY(PublicNote),
		KPROPERTY(AutonomousOnlyValue),
		KPROPERTY(Names, CPF_Net),
		KPROPERTY(Target, CPF_Net),
		KPROPERTY(Point, CPF_Net),
		KPROPERTY(Tally, CPF_Net),
		KPROPERTY(Mode, CPF_Net),
		KPROPERTY(NotReplicated))

public:
	ANetTestActor();
	void GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const override;

	int32 Health = 0;
	int32 Score = 0;
	int32 Always = 0;
	int32 InitialValue = 0;
	FString Secret;
	FString PublicNote;
	int32 AutonomousOnlyValue = 0;
	TArray<FString> Names;
	AActor* Target = nullptr;
	FNetTestPoint Point;
	TMap<FString, int32> Tally;
	ENetTestMode Mode = ENetTestMode::Idle;
	int32 NotReplicated = 0;

	// Not registered as a property: each copy of the actor points to the component that its own
	// constructor made.
	UNetTestComponent* Component = nullptr;

	// (old, new) of every OnRep_Score, and every OnRep_Always.
	TArray<std::pair<int32, int32>> ScoreNotifies;
	TArray<int32> AlwaysNotifies;
	// Score already holds the new value when this runs, so a change from 5 to 7 is stored as (5,
	// 7).
	void OnRep_Score(const int32& OldScore) { ScoreNotifies.Add({OldScore, Score}); }
	void OnRep_Always() { AlwaysNotifies.Add(Always); }

	// Remote calls.
	TArray<int32> Slots;
	// This array and the others that record calls are not registered, so a test sees only what ran
	// on the side it looks at.
	TArray<int32> PickedSlots;
	TArray<FString> ClientMessages;
	TArray<int32> Pings;
	TArray<FString> ServerNotes;

	void ServerPickSlot(int32 SlotIndex);
	void ServerPickSlot_Implementation(int32 SlotIndex) { PickedSlots.Add(SlotIndex); }
	// Slots starts empty, so every index is refused until a test fills it on the server.
	bool ServerPickSlot_Validate(int32 SlotIndex) { return Slots.IsValidIndex(SlotIndex); }

	void ServerNote(const FString& Note, AActor* About);
	void ServerNote_Implementation(const FString& Note, AActor* About);

	void ServerSetMode(ENetTestMode NewMode);
	void ServerSetMode_Implementation(ENetTestMode NewMode) { Mode = NewMode; }

	void ClientMessage(const FString& Message);
	void ClientMessage_Implementation(const FString& Message) { ClientMessages.Add(Message); }

	void MulticastPing(int32 Value);
	void MulticastPing_Implementation(int32 Value) { Pings.Add(Value); }

	void MulticastPingUnreliable(int32 Value);
	// Shares Pings with the reliable version; an entry does not tell which of the two calls
	// brought it.
	void MulticastPingUnreliable_Implementation(int32 Value) { Pings.Add(Value); }
};

// A server world and client worlds joined by a loopback network.
class FNetTestSession
{
public:
	explicit FNetTestSession(int32 NumClients = 1, ENetMode ServerMode = NM_ListenServer);

	UWorld* Server() const { return ServerWorld->Get(); }
	// The index is not checked. A client removed from the network keeps its world here, so later
	// indices do not shift.
	UWorld* Client(int32 Index) const { return ClientWorlds[size_t(Index)]->Get(); }
	// The server's end of the link to that client, not the client's connection to the server.
	UNetConnection* Connection(int32 Index) const { return Network->GetServerConnectionFor(Client(Index)); }
	FLoopbackNetwork& Net() { return *Network; }
	// Adds one more client (a late joiner); returns its index.
	int32 AddClient();

	void Tick(int32 Frames = 1, float DeltaSeconds = 1.f / 30.f);

	// The client copy of a server object, through the net ids.
	template <typename T>
	T* ReplicaOf(const UObject* ServerObject, int32 ClientIndex) const
	{
		// An id of 0 means the server has none for this object. Together with a missing client
		// driver, an unknown id or a wrong class, the result is null.
		const uint32 NetId = Network->GetServerDriver()->GetNetIdForObject(ServerObject);
		UNetDriver* ClientDriver = Network->GetClientDriver(Client(ClientIndex));
		return NetId != 0 && ClientDriver ? Cast<T>(ClientDriver->GetObjectForNetId(NetId)) : nullptr;
	}
	// How many live actors of class T a world has.
	template <typename T>
	static int32 CountActors(UWorld* World)
	{
		int32 Count = 0;
		for (AActor* Actor : World->GetActorList())
		{
			// Destroyed actors may still be in the world's list, so they are filtered out before
			// the class is tested.
			Count += (IsValid(Actor) && !Actor->IsActorBeingDestroyed() && Actor->IsA<T>()) ? 1 : 0;
		}
		return Count;
	}

private:
	// Members are destroyed in reverse order, so the network goes first, while the worlds it was
	// given still exist.
	std::unique_ptr<FTestWorld> ServerWorld;
	std::vector<std::unique_ptr<FTestWorld>> ClientWorlds;
	std::unique_ptr<FLoopbackNetwork> Network;
};
