// Cost of one world frame of tick scheduling with many ticking actors and components, against the
// same number of direct virtual calls (the floor any scheduler must pay), in one run.
#include "Engine/Components/ActorComponent.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

class ABenchTickActor : public AActor
{
	KCLASS(ABenchTickActor, AActor)

public:
	ABenchTickActor()
	{
		PrimaryActorTick.bCanEverTick = true;
		First = CreateDefaultSubobject<UActorComponent>(TEXT("First"));
	}
	void Tick(float DeltaSeconds) override { Accumulated += DeltaSeconds; }

	UActorComponent* First = nullptr;
	double Accumulated = 0.0;
};

class UBenchTickComponent : public UActorComponent
{
	KCLASS(UBenchTickComponent, UActorComponent)

public:
	UBenchTickComponent() { PrimaryComponentTick.bCanEverTick = true; }
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override
	{
		Accumulated += DeltaTime;
	}
	double Accumulated = 0.0;
};

namespace
{
	// Each actor ticks with two ticking components; every tenth actor waits for the previous one.
	void BM_WorldFrame(benchmark::State& State)
	{
		const int32 NumActors = static_cast<int32>(State.range(0));
		UWorld* World = UWorld::CreateWorld(EWorldType::Game, false);
		World->BeginPlay();
		ABenchTickActor* Previous = nullptr;
		for (int32 Index = 0; Index < NumActors; ++Index)
		{
			ABenchTickActor* Actor = World->SpawnActor<ABenchTickActor>();
			for (int32 Component = 0; Component < 2; ++Component)
			{
				NewObject<UBenchTickComponent>(Actor)->RegisterComponent();
			}
			if (Previous && Index % 10 == 0)
			{
				Actor->AddTickPrerequisiteActor(Previous);
			}
			Previous = Actor;
		}
		for (auto _ : State)
		{
			++GFrameCounter;
			World->Tick(LEVELTICK_All, 1.f / 30.f);
		}
		State.SetItemsProcessed(State.iterations() * NumActors * 3);
		World->DestroyWorld(false);
		CollectGarbage();
	}
	BENCHMARK(BM_WorldFrame)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

	struct FDirectTicker
	{
		virtual ~FDirectTicker() = default;
		virtual void Tick(float DeltaSeconds) { Accumulated += DeltaSeconds; }
		double Accumulated = 0.0;
	};

	// The reference: the same number of virtual Tick calls on heap objects, no scheduling at all.
	void BM_DirectVirtualCalls(benchmark::State& State)
	{
		const int32 Count = static_cast<int32>(State.range(0)) * 3;
		std::vector<std::unique_ptr<FDirectTicker>> Tickers;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Tickers.push_back(std::make_unique<FDirectTicker>());
		}
		for (auto _ : State)
		{
			for (const std::unique_ptr<FDirectTicker>& Ticker : Tickers)
			{
				Ticker->Tick(1.f / 30.f);
			}
			benchmark::ClobberMemory();
		}
		State.SetItemsProcessed(State.iterations() * Count);
	}
	BENCHMARK(BM_DirectVirtualCalls)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);
}

BENCHMARK_MAIN();
