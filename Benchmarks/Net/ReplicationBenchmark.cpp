// Cost of one server flush to 8 clients over the loopback driver, with many replicated actors, when
// nothing changed and when every actor changed one property; against the floor of writing every
// replicated value once per client (what any full comparison must at least do), in one run.
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/Driver/RepLayout.h"
#include "Net/LoopbackNetwork.h"
#include "Net/Serialization/NetPropertySerialization.h"
#include "Object/Reflection/Property.h"

#include <benchmark/benchmark.h>

#include <memory>

// Its five replicated properties mix plain numbers with a string and an array, so comparing and
// writing them covers both fixed-size values and values of variable length. KCLASS lists the
// replicated set; a member left out of it is not part of what these benchmarks mean to measure.
class ABenchNetActor : public AActor
{
	KCLASS(ABenchNetActor, AActor, KPROPERTY(A, CPF_Net), KPROPERTY(B, CPF_Net), KPROPERTY(C, CPF_Net), KPROPERTY(Name, CPF_Net),
		KPROPERTY(Values, CPF_Net))
public:
	ABenchNetActor()
	{
		SetReplicates(true);
		// Every flush compares every actor.
		NetUpdateFrequency = 0.f;
	}
	int32 A = 0;
	float B = 0.f;
	double C = 0.0;
	FString Name = TEXT("bench actor");
	TArray<int32> Values = {1, 2, 3, 4, 5, 6, 7, 8};
};

namespace
{
	constexpr int32 NumClients = 8;

	struct FBenchSession
	{
		// The worlds are held by raw pointers, and the destructor ends each of them with
		// DestroyWorld. Only the network is owned by a smart pointer.
		UWorld* Server = nullptr;
		TArray<UWorld*> Clients;
		std::unique_ptr<FLoopbackNetwork> Network;
		TArray<ABenchNetActor*> Actors;

		explicit FBenchSession(int32 NumActors)
		{
			Server = UWorld::CreateWorld(EWorldType::Game, false);
			Server->InitializeActorsForPlay();
			Server->BeginPlay();
			Network = std::make_unique<FLoopbackNetwork>(Server);
			for (int32 Index = 0; Index < NumClients; ++Index)
			{
				UWorld* Client = UWorld::CreateWorld(EWorldType::Game, false);
				Client->InitializeActorsForPlay();
				Client->BeginPlay();
				Network->AddClient(Client);
				Clients.Add(Client);
			}
			for (int32 Index = 0; Index < NumActors; ++Index)
			{
				Actors.Add(Server->SpawnActor<ABenchNetActor>());
			}
			// Flushes once before any timing, so the work of first sending the new actors stays
			// out of the measured loops.
			Network->Pump();
		}
		~FBenchSession()
		{
			// The network was built over the server world and was given each client, so it goes
			// before the worlds it refers to.
			Network.reset();
			for (UWorld* Client : Clients)
			{
				Client->DestroyWorld(false);
			}
			Server->DestroyWorld(false);
		}
	};

	// Stands in where WriteValue asks for an object map. None of the actor's replicated properties
	// is an object reference, so answering 0 and nullptr loses nothing.
	class FNoObjects final : public FNetObjectMap
	{
	public:
		uint32 GetNetIdForObject(const UObject*) const override { return 0; }
		UObject* GetObjectForNetId(uint32) const override { return nullptr; }
	};
}

static void BM_FlushNothingChanged(benchmark::State& State)
{
	FBenchSession Session(int32(State.range(0)));
	for (auto _ : State)
	{
		Session.Network->Pump();
	}
	// An item is one actor for one client: 100 actors and 8 clients make 800 items per flush.
	State.SetItemsProcessed(State.iterations() * State.range(0) * NumClients);
}
BENCHMARK(BM_FlushNothingChanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

static void BM_FlushEveryActorChanged(benchmark::State& State)
{
	FBenchSession Session(int32(State.range(0)));
	int32 Counter = 0;
	for (auto _ : State)
	{
		// Raised before it is written, so the first pass sets A to 1, which differs from the 0
		// flushed during setup, and each later pass differs from the one before.
		++Counter;
		for (ABenchNetActor* Actor : Session.Actors)
		{
			Actor->A = Counter;
		}
		Session.Network->Pump();
	}
	State.SetItemsProcessed(State.iterations() * State.range(0) * NumClients);
}
BENCHMARK(BM_FlushEveryActorChanged)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Reference: write each actor's replicated values once per client, nothing else.
static void BM_ReferenceWriteAllValues(benchmark::State& State)
{
	FBenchSession Session(int32(State.range(0)));
	const FRepLayout& Layout = FRepLayout::Get(ABenchNetActor::StaticClass());
	const FNoObjects Objects;
	for (auto _ : State)
	{
		for (int32 Client = 0; Client < NumClients; ++Client)
		{
			// A new writer for each client makes every pass start from an empty buffer, and the
			// cost of growing that buffer is part of the reference.
			FNetWriter Writer;
			for (ABenchNetActor* Actor : Session.Actors)
			{
				for (const FRepLayoutProperty& Rep : Layout.GetProperties())
				{
					Kestrune::Net::WriteValue(*Rep.Property, Rep.Property->ContainerPtrToValuePtr(static_cast<const void*>(Actor)), Writer, Objects);
				}
			}
			// Using the length gives the writes a visible result, so the optimizer cannot drop
			// them.
			benchmark::DoNotOptimize(Writer.Num());
		}
	}
	State.SetItemsProcessed(State.iterations() * State.range(0) * NumClients);
}
BENCHMARK(BM_ReferenceWriteAllValues)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
