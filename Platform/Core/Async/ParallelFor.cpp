#include "Core/Async/ParallelFor.h"

#include "Core/Async/QueuedWork.h"
#include "Core/Async/ThreadPool.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/Profiling/CpuProfiler.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace Kestrune::Threading
{
namespace
{
// Shared by the caller and its helpers. Helpers that start after every batch was taken find nothing
// to do and never touch the body, which may be gone by then.
struct FParallelForState
{
	FParallelForBody Body;
	int32 Num = 0;
	int32 BatchSize = 1;
	std::atomic<int32> NextIndex{0};
	std::atomic<int32> NumDone{0};
	std::mutex Mutex;
	std::condition_variable AllDone;
	bool bAllDone = false;

	// Takes and runs batches until none is left.
	void RunBatches()
	{
		for (;;)
		{
			const int32 Begin = NextIndex.fetch_add(BatchSize, std::memory_order_relaxed);
			if (Begin >= Num)
			{
				return;
			}
			const int32 End = std::min(Num, Begin + BatchSize);
			for (int32 Index = Begin; Index < End; ++Index)
			{
				Body.Invoke(Body.Context, Index);
			}
			// acq_rel: the caller that sees the last batch done also sees every write of the bodies.
			if (NumDone.fetch_add(End - Begin, std::memory_order_acq_rel) + (End - Begin) == Num)
			{
				std::lock_guard<std::mutex> Guard(Mutex);
				bAllDone = true;
				AllDone.notify_all();
			}
		}
	}
};

class FParallelForHelper final : public IQueuedWork
{
public:
	explicit FParallelForHelper(std::shared_ptr<FParallelForState> InState) : State(std::move(InState)) {}

	void DoThreadedWork() override
	{
		State->RunBatches();
		delete this;
	}

	// The pool is going away: the caller finishes the batches itself.
	void Abandon() override { delete this; }

	const TCHAR* GetDebugName() const override { return TEXT("ParallelFor"); }

private:
	std::shared_ptr<FParallelForState> State;
};
}

void ParallelForImpl(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, FParallelForBody Body, EParallelForFlags Flags)
{
	if (Num <= 0)
	{
		return;
	}
	TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(DebugName);
	const int32 MinBatch = std::max(1, MinBatchSize);

	const bool bSingleThread = EnumHasAnyFlags(Flags, EParallelForFlags::ForceSingleThread) || FThreadingTestSettings::IsInlineMode() ||
							   Num <= MinBatch;
	const int32 PoolThreads = bSingleThread ? 0 : GThreadPool->GetNumThreads();
	if (bSingleThread || PoolThreads == 0)
	{
		for (int32 Index = 0; Index < Num; ++Index)
		{
			Body.Invoke(Body.Context, Index);
		}
		return;
	}

	const int32 MaxBatches = (Num + MinBatch - 1) / MinBatch;
	const int32 NumWorkers = std::min(PoolThreads + 1, MaxBatches);
	int32 BatchSize = MinBatch;
	if (!EnumHasAnyFlags(Flags, EParallelForFlags::Unbalanced))
	{
		// A few batches per worker keeps the load even without handing out single indices.
		const int32 Batches = NumWorkers * 4;
		BatchSize = std::max(MinBatch, (Num + Batches - 1) / Batches);
	}

	auto State = std::make_shared<FParallelForState>();
	State->Body = Body;
	State->Num = Num;
	State->BatchSize = BatchSize;

	const int32 NumBatches = (Num + BatchSize - 1) / BatchSize;
	const int32 NumHelpers = std::min(NumWorkers, NumBatches) - 1;
	const EQueuedWorkPriority Priority =
		EnumHasAnyFlags(Flags, EParallelForFlags::BackgroundPriority) ? EQueuedWorkPriority::Low : EQueuedWorkPriority::High;
	for (int32 Helper = 0; Helper < NumHelpers; ++Helper)
	{
		GThreadPool->AddQueuedWork(new FParallelForHelper(State), Priority);
	}

	State->RunBatches();

	std::unique_lock<std::mutex> Guard(State->Mutex);
	State->AllDone.wait(Guard, [&State] { return State->bAllDone; });
}
}
