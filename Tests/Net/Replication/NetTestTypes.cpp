/*
 * Implements the replicated test types and the session harness. The list callbacks and the call
 * implementations write what they receive into plain arrays, which tests read after ticking a
 * session. FNetTestSession owns the worlds and drives them through one loopback network.
 */
#include "Net/Replication/NetTestTypes.h"

#include "Engine/Components/SceneComponent.h"
#include "Net/RemoteCall.h"

namespace
{
	FString DescribeItem(const char* What, int32 Index, const FNetTestItem& Item)
	{
		return FString::Printf(TEXT("%s %d (%s)"), What, Index, *Item.Name);
	}
}

void FNetTestList::PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize)
{
	// Runs before the items go, so Items[Index] still holds the one being removed and its name can
	// be recorded.
	for (int32 Index : RemovedIndices)
	{
		Events.Add(DescribeItem("remove", Index, Items[Index]));
	}
}

void FNetTestList::PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize)
{
	for (int32 Index : AddedIndices)
	{
		Events.Add(DescribeItem("add", Index, Items[Index]));
	}
}

void FNetTestList::PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize)
{
	for (int32 Index : ChangedIndices)
	{
		Events.Add(DescribeItem("change", Index, Items[Index]));
	}
}

ANetTestActor::ANetTestActor()
{
	// Replication is switched on here, so tests can spawn the actor without further setup.
	SetReplicates(true);
	SetRootComponent(CreateDefaultSubobject<USceneComponent>(FName(TEXT("Root"))));
	// Made in the constructor under a fixed name, so the server's actor and its replica each build
	// one and the two can be matched.
	Component = CreateDefaultSubobject<UNetTestComponent>(FName(TEXT("TestComponent")));
}

void ANetTestActor::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	// The conditional properties carry no CPF_Net flag in KCLASS; this is where they become
	// replicated. The base call comes first to add the properties of AActor.
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME_CONDITION(ANetTestActor, InitialValue, COND_InitialOnly);
	DOREPLIFETIME_CONDITION(ANetTestActor, Secret, COND_OwnerOnly);
	DOREPLIFETIME_CONDITION(ANetTestActor, PublicNote, COND_SkipOwner);
	DOREPLIFETIME_CONDITION(ANetTestActor, AutonomousOnlyValue, COND_AutonomousOnly);
}

void ANetTestActor::ServerNote_Implementation(const FString& Note, AActor* About)
{
	ServerNotes.Add(FString::Printf(TEXT("%s:%s"), *Note, About ? *About->GetName() : TEXT("null")));
}

// Each line supplies the body of the method without a suffix, which sends the call; the
// _Implementation method is what runs on the receiving side. Types and names must match the
// declaration in the class.
KNET_RPC(ANetTestActor, ServerPickSlot, Server, Reliable, (int32 SlotIndex), (SlotIndex))
KNET_RPC(ANetTestActor, ServerNote, Server, Reliable, (const FString& Note, AActor* About), (Note, About))
KNET_RPC(ANetTestActor, ServerSetMode, Server, Reliable, (ENetTestMode NewMode), (NewMode))
KNET_RPC(ANetTestActor, ClientMessage, Client, Reliable, (const FString& Message), (Message))
KNET_RPC(ANetTestActor, MulticastPing, NetMulticast, Reliable, (int32 Value), (Value))
KNET_RPC(ANetTestActor, MulticastPingUnreliable, NetMulticast, Unreliable, (int32 Value), (Value))
KNET_RPC(UNetTestComponent, ServerSetLevel, Server, Reliable, (int32 NewLevel), (NewLevel))

FNetTestSession::FNetTestSession(int32 NumClients, ENetMode ServerMode)
{
	// The network takes the server world in its constructor, and clients join an existing network,
	// so this order is fixed.
	ServerWorld = std::make_unique<FTestWorld>();
	Network = std::make_unique<FLoopbackNetwork>(ServerWorld->Get(), ServerMode);
	for (int32 Index = 0; Index < NumClients; ++Index)
	{
		AddClient();
	}
}

int32 FNetTestSession::AddClient()
{
	ClientWorlds.push_back(std::make_unique<FTestWorld>());
	Network->AddClient(ClientWorlds.back()->Get());
	// The world was appended first, so its index is the size less one: 0 for the first client.
	return int32(ClientWorlds.size()) - 1;
}

void FNetTestSession::Tick(int32 Frames, float DeltaSeconds)
{
	for (int32 Frame = 0; Frame < Frames; ++Frame)
	{
		Network->Tick(DeltaSeconds);
	}
}
