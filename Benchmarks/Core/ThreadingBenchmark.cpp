// Costs of the threading layer and the profiling scopes, each beside a reference in the same run:
// - a profiling scope while profiling is off, against the same loop with no scope (the target: the
//   difference is a load and a branch, well under a nanosecond);
// - a profiling scope while profiling is on;
// - ParallelFor over a million cheap items, against the plain serial loop;
// - one round trip through a queued thread pool, against std::thread start and join.
#include "Core/Async/ParallelFor.h"
#include "Core/Async/ThreadPool.h"
#include "Core/HAL/Event.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/Profiling/CpuProfilerCollector.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <thread>
#include <vector>

namespace
{
void BM_LoopWithoutScope(benchmark::State& State)
{
	int64 Sum = 0;
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(++Sum);
	}
}
BENCHMARK(BM_LoopWithoutScope);

void BM_ProfilerScopeOff(benchmark::State& State)
{
	FCpuProfiler::SetEnabled(false);
	int64 Sum = 0;
	for (auto _ : State)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("Benchmark Scope");
		benchmark::DoNotOptimize(++Sum);
	}
}
BENCHMARK(BM_ProfilerScopeOff);

void BM_ProfilerScopeOn(benchmark::State& State)
{
	FCpuProfilerCollector::Reset();
	FCpuProfiler::SetEnabled(true);
	int64 Sum = 0;
	int64 Iteration = 0;
	for (auto _ : State)
	{
		{
			TRACE_CPUPROFILER_EVENT_SCOPE_STR("Benchmark Scope");
			benchmark::DoNotOptimize(++Sum);
		}
		if ((++Iteration & 0xFFFFF) == 0)
		{
			State.PauseTiming();
			FCpuProfilerCollector::Reset();
			State.ResumeTiming();
		}
	}
	FCpuProfiler::SetEnabled(false);
	FCpuProfilerCollector::Reset();
}
BENCHMARK(BM_ProfilerScopeOn);

constexpr int32 NumItems = 1 << 20;

void BM_SerialLoop(benchmark::State& State)
{
	std::vector<double> Values(NumItems);
	for (auto _ : State)
	{
		for (int32 Index = 0; Index < NumItems; ++Index)
		{
			Values[Index] = std::sqrt(static_cast<double>(Index)) * 1.5;
		}
		benchmark::ClobberMemory();
	}
}
BENCHMARK(BM_SerialLoop)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ParallelFor(benchmark::State& State)
{
	std::vector<double> Values(NumItems);
	GThreadPool->GetNumThreads(); // start the pool outside the timing
	for (auto _ : State)
	{
		ParallelFor(NumItems, [&Values](int32 Index) { Values[Index] = std::sqrt(static_cast<double>(Index)) * 1.5; });
		benchmark::ClobberMemory();
	}
	State.counters["PoolThreads"] = GThreadPool->GetNumThreads();
}
BENCHMARK(BM_ParallelFor)->Unit(benchmark::kMicrosecond)->UseRealTime();

class FSignalWork final : public IQueuedWork
{
public:
	void DoThreadedWork() override { Done.Trigger(); }
	void Abandon() override { Done.Trigger(); }
	FEvent Done;
};

void BM_PoolRoundTrip(benchmark::State& State)
{
	FQueuedThreadPool* Pool = FQueuedThreadPool::Allocate();
	Pool->Create(1, 64 * 1024, TPri_Normal, TEXT("BenchmarkPool"));
	FSignalWork Work;
	for (auto _ : State)
	{
		Pool->AddQueuedWork(&Work);
		Work.Done.Wait();
	}
	delete Pool;
}
BENCHMARK(BM_PoolRoundTrip)->UseRealTime();

void BM_ThreadStartJoin(benchmark::State& State)
{
	for (auto _ : State)
	{
		std::thread Thread([] {});
		Thread.join();
	}
}
BENCHMARK(BM_ThreadStartJoin)->UseRealTime();
}

