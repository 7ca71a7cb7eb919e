// Named performance timers: one start and stop of a named timer through the module's store, against
// the same work done by hand (a mutex, a hash map of names to start times and durations, one clock
// read each), on one thread and on several threads that share the store.
#include "Core/HAL/PlatformTime.h"
#include "Core/String/Name.h"
#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include <benchmark/benchmark.h>

#include <deque>
#include <mutex>
#include <string>
#include <unordered_map>

namespace
{
	const FName TimerNames[] = {FName(TEXT("SkarnWorldGridController::Tick")), FName(TEXT("SkarnNavGrid::GenerateGrid")),
		FName(TEXT("SkarnPathPlanner::FindPath")), FName(TEXT("SkarnGridTaskWorker::Run"))};
	const FName Category(TEXT("Navigation"));

	void BM_NamedTimerStartStop(benchmark::State& State)
	{
		if (State.thread_index() == 0)
		{
			UKestrunePerformanceDebugMenu::ResetPerformanceStore();
		}
		const FName Name = TimerNames[State.thread_index() % 4];
		double Sum = 0.0;
		for (auto _ : State)
		{
			UKestrunePerformanceFunctionLibrary::StartTimer(Name, Category);
			Sum += UKestrunePerformanceFunctionLibrary::StopTimer(Name, Category);
		}
		benchmark::DoNotOptimize(Sum);
		State.SetItemsProcessed(State.iterations());
	}
	BENCHMARK(BM_NamedTimerStartStop)->ThreadRange(1, 8)->UseRealTime();

	// The reference: the least a locked store of named timers does.
	struct FReferenceTimers
	{
		struct FRecord
		{
			std::deque<double> Durations;
			double StartTime = 0.0;
			bool bRunning = false;
		};
		std::mutex Mutex;
		std::unordered_map<std::string, std::unordered_map<std::string, FRecord>> Categories;

		void Start(const std::string& CategoryName, const std::string& Name)
		{
			std::lock_guard Lock(Mutex);
			FRecord& Record = Categories[CategoryName][Name];
			Record.StartTime = FPlatformTime::Seconds();
			Record.bRunning = true;
		}
		double Stop(const std::string& CategoryName, const std::string& Name)
		{
			std::lock_guard Lock(Mutex);
			FRecord& Record = Categories[CategoryName][Name];
			Record.bRunning = false;
			Record.Durations.push_back((FPlatformTime::Seconds() - Record.StartTime) * 1000.0);
			if (Record.Durations.size() > 30)
			{
				Record.Durations.pop_front();
			}
			return Record.Durations.back();
		}
	};
	FReferenceTimers GReference;

	void BM_ReferenceLockedMapStartStop(benchmark::State& State)
	{
		const std::string Name(*TimerNames[State.thread_index() % 4].ToString());
		const std::string CategoryName("Navigation");
		double Sum = 0.0;
		for (auto _ : State)
		{
			GReference.Start(CategoryName, Name);
			Sum += GReference.Stop(CategoryName, Name);
		}
		benchmark::DoNotOptimize(Sum);
		State.SetItemsProcessed(State.iterations());
	}
	BENCHMARK(BM_ReferenceLockedMapStartStop)->ThreadRange(1, 8)->UseRealTime();
}

BENCHMARK_MAIN();
