/*
 * Checks that ParallelFor runs each index once, whatever the loop size, batch size and flags, and
 * returns only when the whole loop is done. The calling thread works on the loop together with
 * helpers queued on GThreadPool, so a loop must also finish when no helper ever gets a thread.
 * Bodies may run at the same time, so they write to a slot of their own, to atomics or under a
 * mutex; plain shared variables appear only where the loop must stay on the caller. Results are
 * checked after the loop returns.
 */
#include "Core/Async/ParallelFor.h"
#include "Core/Async/ThreadPool.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformTLS.h"
#include "Core/Async/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

using namespace ThreadTestSupport;

namespace
{
uint64 Mix(uint64 Value)
{
	// splitmix64: a per-index result that depends on nothing but the index.
	Value += 0x9E3779B97F4A7C15ull;
	// The shift folds high bits into the low ones before the multiplication, which carries changes
	// only upwards. Unsigned arithmetic wraps, so each thread gets the same bits.
	Value = (Value ^ (Value >> 30)) * 0xBF58476D1CE4E5B9ull;
	Value = (Value ^ (Value >> 27)) * 0x94D049BB133111EBull;
	return Value ^ (Value >> 31);
}
}

TEST(ParallelForTest, EveryIndexRunsExactlyOnce)
{
	struct FCase
	{
		int32 Num;
		int32 MinBatchSize;
		EParallelForFlags Flags;
	};
	// Sizes 0 and -3 must not call the body at all, and 5 with a minimum batch of 10 is smaller
	// than one batch. Others do not divide evenly: 1000 is 15 batches of 64 and 40 over, 100003 is
	// 100 batches of 1000 and 3 over.
	const FCase Cases[] = {
		{0, 1, EParallelForFlags::None},
		{1, 1, EParallelForFlags::None},
		{2, 1, EParallelForFlags::None},
		{7, 1, EParallelForFlags::Unbalanced},
		{1000, 1, EParallelForFlags::None},
		{1000, 64, EParallelForFlags::None},
		{100003, 1, EParallelForFlags::None},
		{100003, 1000, EParallelForFlags::BackgroundPriority},
		{513, 1, EParallelForFlags::Unbalanced},
		{1000, 1, EParallelForFlags::ForceSingleThread},
		{5, 10, EParallelForFlags::None},
		{-3, 1, EParallelForFlags::None},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(::testing::Message() << "Num " << Case.Num << " MinBatch " << Case.MinBatchSize << " Flags "
										  << static_cast<int>(Case.Flags));
		// A negative Num would turn into a huge unsigned size, so it is clamped to 0. Atomics
		// cannot be moved, so the vector gets its full size at once.
		std::vector<std::atomic<int32>> Runs(Case.Num > 0 ? Case.Num : 0);
		std::atomic<int32> OutOfRange{0};
		ParallelFor(TEXT("Coverage"), Case.Num, Case.MinBatchSize, [&](int32 Index) {
			// Tested first, so a stray index is counted instead of writing outside Runs.
			if (Index < 0 || Index >= Case.Num)
			{
				++OutOfRange;
				return;
			}
			++Runs[Index];
		}, Case.Flags);
		EXPECT_EQ(OutOfRange.load(), 0);
		for (size_t Index = 0; Index < Runs.size(); ++Index)
		{
			ASSERT_EQ(Runs[Index].load(), 1) << "index " << Index;
		}
	}
}

TEST(ParallelForTest, PerIndexResultsDoNotDependOnTheNumberOfThreads)
{
	constexpr int32 Num = 50000;
	auto Compute = [](EParallelForFlags Flags) {
		std::vector<uint64> Results(Num);
		// Each index writes only its own element and the vector never grows during the loop, so no
		// lock is needed.
		ParallelFor(Num, [&Results](int32 Index) { Results[Index] = Mix(static_cast<uint64>(Index)); }, Flags);
		return Results;
	};
	const std::vector<uint64> SingleThread = Compute(EParallelForFlags::ForceSingleThread);
	// With no pool threads the comparisons below would only set single-threaded runs against each
	// other.
	ASSERT_GT(GThreadPool->GetNumThreads(), 0);
	EXPECT_EQ(Compute(EParallelForFlags::None), SingleThread);
	EXPECT_EQ(Compute(EParallelForFlags::Unbalanced), SingleThread);
	{
		FScopedThreadingInlineMode Inline;
		EXPECT_EQ(Compute(EParallelForFlags::None), SingleThread);
	}
}

TEST(ParallelForTest, SingleThreadRunsOnTheCallerInAscendingOrder)
{
	const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
	// Order and bAllOnCaller are plain variables, which is sound only while the loop stays on this
	// thread. A failed ASSERT leaves just this lambda, so the remaining modes are still checked.
	auto Check = [Caller](auto&& Loop) {
		std::vector<int32> Order;
		bool bAllOnCaller = true;
		Loop([&](int32 Index) {
			Order.push_back(Index);
			bAllOnCaller = bAllOnCaller && FPlatformTLS::GetCurrentThreadId() == Caller;
		});
		EXPECT_TRUE(bAllOnCaller);
		ASSERT_EQ(Order.size(), 300u);
		for (int32 Index = 0; Index < 300; ++Index)
		{
			ASSERT_EQ(Order[Index], Index);
		}
	};
	Check([](auto&& Body) { ParallelFor(300, Body, EParallelForFlags::ForceSingleThread); });
	// In this overload true stands for ForceSingleThread.
	Check([](auto&& Body) { ParallelFor(300, Body, true); });
	Check([](auto&& Body) {
		FScopedThreadingInlineMode Inline;
		ParallelFor(300, Body);
	});
}

TEST(ParallelForTest, PoolThreadsTakePart)
{
	ASSERT_GT(GThreadPool->GetNumThreads(), 0);
	// Each of the two indices waits for the other to start, so they must run on two threads.
	std::atomic<int32> Started{0};
	std::mutex Mutex;
	std::set<uint32> Threads;
	bool bBothStarted = true;
	ParallelFor(TEXT("TwoThreads"), 2, 1, [&](int32) {
		{
			// Released before the wait below; held any longer, it would keep the other thread from
			// reaching ++Started.
			std::lock_guard<std::mutex> Guard(Mutex);
			Threads.insert(FPlatformTLS::GetCurrentThreadId());
		}
		++Started;
		// The wait gives up after a time, so a loop that used one thread fails the test instead of
		// hanging it.
		const bool bOther = WaitUntil([&] { return Started.load() == 2; });
		std::lock_guard<std::mutex> Guard(Mutex);
		bBothStarted = bBothStarted && bOther;
	}, EParallelForFlags::Unbalanced);
	EXPECT_TRUE(bBothStarted);
	EXPECT_EQ(Threads.size(), 2u);
}

TEST(ParallelForTest, CompletesOnTheCallerWhenEveryPoolThreadIsBusy)
{
	const int32 PoolThreads = GThreadPool->GetNumThreads();
	ASSERT_GT(PoolThreads, 0);
	std::vector<std::unique_ptr<FGateWork>> Gates;
	for (int32 Index = 0; Index < PoolThreads; ++Index)
	{
		// The pool keeps raw pointers to the gates, so each is allocated separately and stays put
		// when the vector grows.
		Gates.push_back(std::make_unique<FGateWork>());
		GThreadPool->AddQueuedWork(Gates.back().get(), EQueuedWorkPriority::Blocking);
	}
	for (const std::unique_ptr<FGateWork>& Gate : Gates)
	{
		// One started gate per pool thread means that no thread is left to help with the loop.
		ASSERT_TRUE(Gate->WaitStarted());
	}

	const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
	std::atomic<int32> OnCaller{0};
	// The gates open only after this call, so a loop that waited for its queued helpers would
	// never return.
	ParallelFor(1000, [&](int32) {
		if (FPlatformTLS::GetCurrentThreadId() == Caller)
		{
			++OnCaller;
		}
	});
	EXPECT_EQ(OnCaller.load(), 1000);

	for (const std::unique_ptr<FGateWork>& Gate : Gates)
	{
		Gate->Open();
	}
	// The helpers queued for that loop find nothing left and must not touch the finished body.
	ASSERT_TRUE(WaitUntil([&] {
		// The gates belong to this test, so it may not end before the pool has finished with each
		// of them.
		for (const std::unique_ptr<FGateWork>& Gate : Gates)
		{
			if (!Gate->bFinished)
			{
				return false;
			}
		}
		return GThreadPool->GetNumQueuedJobs() == 0;
	}));
}

TEST(ParallelForTest, NestedLoopsFinish)
{
	constexpr int32 Outer = 64;
	constexpr int32 Inner = 257;
	std::vector<std::atomic<int32>> Runs(Outer * Inner);
	ParallelFor(Outer, [&](int32 OuterIndex) {
		// Inner loops start on pool threads as well, so threads waiting in them must not starve
		// each other. The slots do not overlap: the last is 63 * 257 + 256 = 16447, out of 16448.
		ParallelFor(Inner, [&](int32 InnerIndex) { ++Runs[OuterIndex * Inner + InnerIndex]; });
	}, EParallelForFlags::Unbalanced);
	for (size_t Index = 0; Index < Runs.size(); ++Index)
	{
		ASSERT_EQ(Runs[Index].load(), 1) << "index " << Index;
	}
}
