/*
 * Checks the order in which FQueuedThreadPool runs work, who owns a work item at each stage, and
 * what its threads look like. Most tests hold the pool's threads with FGateWork, build up a known
 * queue behind them, open the gates and compare what the FRecordingWork items wrote to the
 * FRunLog. Recording items are allocated with new and handed over: they are gone once run or
 * abandoned, while a retracted one is the caller's to delete. Gates live on the test's stack, so
 * they must be opened and finished before the test returns.
 */
#include "Core/Async/ThreadNaming.h"
#include "Core/Async/ThreadPool.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformAffinity.h"
#include "Core/HAL/PlatformMisc.h"
#include "Core/HAL/PlatformTLS.h"
#include "Core/Async/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <pthread.h>
#include <thread>

using namespace ThreadTestSupport;

namespace
{
struct FPoolDeleter
{
	void operator()(FQueuedThreadPool* Pool) const { delete Pool; }
};
using FPoolPtr = std::unique_ptr<FQueuedThreadPool, FPoolDeleter>;

// The default stack is 128 KiB. Creation is checked with EXPECT because ASSERT returns without a
// value and cannot be used in a function that returns one.
FPoolPtr MakePool(uint32 NumThreads, const TCHAR* Name = TEXT("TestPool"), uint32 StackSize = 128 * 1024,
	EThreadPriority Priority = TPri_Normal)
{
	FPoolPtr Pool(FQueuedThreadPool::Allocate());
	EXPECT_TRUE(Pool->Create(NumThreads, StackSize, Priority, Name));
	return Pool;
}

// NumAlive is shared by all tests, so SetUp clears it to keep one test's leak from being charged
// to the next. TearDown runs after the test body has returned and its local pool is gone, so
// whatever is still counted has leaked. Log is a member because it must outlive that pool, whose
// items may still write to it.
class ThreadPoolTest : public ::testing::Test
{
protected:
	void SetUp() override { FRecordingWork::NumAlive = 0; }
	void TearDown() override { EXPECT_EQ(FRecordingWork::NumAlive.load(), 0) << "a work item was leaked"; }
	FRunLog Log;
};
}

TEST_F(ThreadPoolTest, RunsHigherPrioritiesFirstAndFifoWithinAPriority)
{
	// With a single thread, the order in the log is exactly the order in which items left the
	// queue.
	FPoolPtr Pool = MakePool(1);
	FGateWork Gate;
	Pool->AddQueuedWork(&Gate, EQueuedWorkPriority::Normal);
	// Without this wait the gate could still be queued: it would count as an eleventh job, and
	// blocking-1 would overtake it.
	ASSERT_TRUE(Gate.WaitStarted());

	struct FCase
	{
		const char* Label;
		EQueuedWorkPriority Priority;
	};
	// Queued in this order while the only thread is held.
	const FCase Cases[] = {
		{"low-1", EQueuedWorkPriority::Low},
		{"normal-1", EQueuedWorkPriority::Normal},
		{"lowest-1", EQueuedWorkPriority::Lowest},
		{"high-1", EQueuedWorkPriority::High},
		{"normal-2", EQueuedWorkPriority::Normal},
		{"blocking-1", EQueuedWorkPriority::Blocking},
		{"highest-1", EQueuedWorkPriority::Highest},
		{"low-2", EQueuedWorkPriority::Low},
		{"high-2", EQueuedWorkPriority::High},
		{"lowest-2", EQueuedWorkPriority::Lowest},
	};
	for (const FCase& Case : Cases)
	{
		Pool->AddQueuedWork(new FRecordingWork(Log, Case.Label), Case.Priority);
	}
	EXPECT_EQ(Pool->GetNumQueuedJobs(), 10);

	Gate.Open();
	ASSERT_TRUE(WaitUntil([&] { return Log.Get().size() == 10; }));
	const std::vector<std::string> Expected = {"blocking-1", "highest-1", "high-1", "high-2", "normal-1", "normal-2", "low-1",
		"low-2", "lowest-1", "lowest-2"};
	EXPECT_EQ(Log.Get(), Expected);
	EXPECT_EQ(Pool->GetNumQueuedJobs(), 0);
}

TEST_F(ThreadPoolTest, RetractTakesBackOnlyWorkThatHasNotStarted)
{
	FPoolPtr Pool = MakePool(1);
	FGateWork Gate;
	Pool->AddQueuedWork(&Gate);
	ASSERT_TRUE(Gate.WaitStarted());

	FRecordingWork* Kept = new FRecordingWork(Log, "kept");
	FRecordingWork* Retracted = new FRecordingWork(Log, "retracted");
	Pool->AddQueuedWork(Kept, EQueuedWorkPriority::Low);
	// The higher priority puts this item ahead of Kept, so if the retract failed, the log would
	// show it first.
	Pool->AddQueuedWork(Retracted, EQueuedWorkPriority::High);

	EXPECT_FALSE(Pool->RetractQueuedWork(&Gate)) << "running work cannot be retracted";
	EXPECT_TRUE(Pool->RetractQueuedWork(Retracted));
	EXPECT_FALSE(Pool->RetractQueuedWork(Retracted)) << "a second retract finds nothing";
	EXPECT_EQ(Pool->GetNumQueuedJobs(), 1);

	Gate.Open();
	ASSERT_TRUE(WaitUntil([&] { return Log.Get().size() == 1; }));
	// Destroy waits for running work, so nothing can be added to the log after this.
	Pool->Destroy();
	EXPECT_EQ(Log.Get(), std::vector<std::string>{"kept"});
	// Retracted work is the caller's again: neither run nor abandoned.
	delete Retracted;
}

TEST_F(ThreadPoolTest, DestroyAbandonsQueuedWorkAndWaitsForRunningWork)
{
	FPoolPtr Pool = MakePool(2);
	FGateWork GateA;
	FGateWork GateB;
	Pool->AddQueuedWork(&GateA);
	Pool->AddQueuedWork(&GateB);
	ASSERT_TRUE(GateA.WaitStarted());
	ASSERT_TRUE(GateB.WaitStarted());
	for (int32 Index = 0; Index < 5; ++Index)
	{
		// Items 0, 2 and 4 get Lowest, 1 and 3 get High. Abandoned by priority and then in queue
		// order, they must come out as 1, 3, 0, 2, 4.
		Pool->AddQueuedWork(new FRecordingWork(Log, "queued-" + std::to_string(Index)),
			Index % 2 == 0 ? EQueuedWorkPriority::Lowest : EQueuedWorkPriority::High);
	}

	std::atomic<bool> bDestroyReturned{false};
	// Destroy blocks until both gates are open and this thread is the one that opens them, so it
	// runs on a thread of its own.
	std::thread Destroyer([&] {
		Pool->Destroy();
		bDestroyReturned = true;
	});
	// The queue is abandoned at once, highest priority first; Destroy then waits for the gates.
	ASSERT_TRUE(WaitUntil([&] { return Log.Get().size() == 5; }));
	EXPECT_EQ(Log.Get(), (std::vector<std::string>{"abandon:queued-1", "abandon:queued-3", "abandon:queued-0",
							 "abandon:queued-2", "abandon:queued-4"}));
	// Gives a Destroy that does not wait time to return and set the flag.
	FPlatformProcess::Sleep(0.02f);
	EXPECT_FALSE(bDestroyReturned) << "Destroy must wait for running work";

	GateA.Open();
	GateB.Open();
	Destroyer.join();
	EXPECT_TRUE(GateA.bFinished);
	EXPECT_TRUE(GateB.bFinished);
	EXPECT_FALSE(GateA.bAbandoned);
	EXPECT_EQ(Pool->GetNumThreads(), 0);

	// A destroyed pool abandons new work at once; a second Destroy does nothing.
	Pool->AddQueuedWork(new FRecordingWork(Log, "late"));
	EXPECT_EQ(Log.Get().back(), "abandon:late");
	Pool->Destroy();
	EXPECT_FALSE(Pool->Create(1, 0, TPri_Normal, TEXT("Again"))) << "a destroyed pool cannot be created again";
}

TEST_F(ThreadPoolTest, CreateRefusesZeroThreadsAndASecondCreate)
{
	FPoolPtr Pool(FQueuedThreadPool::Allocate());
	EXPECT_EQ(Pool->GetNumThreads(), 0);
	// A refused Create leaves the pool unchanged: after zero threads it can still be created, and
	// after the second attempt below it keeps its three threads.
	EXPECT_FALSE(Pool->Create(0, 0, TPri_Normal, TEXT("Empty")));
	EXPECT_TRUE(Pool->Create(3, 64 * 1024, TPri_Normal, TEXT("Three")));
	EXPECT_EQ(Pool->GetNumThreads(), 3);
	EXPECT_FALSE(Pool->Create(2, 64 * 1024, TPri_Normal, TEXT("Twice")));
	EXPECT_EQ(Pool->GetNumThreads(), 3);
}

TEST_F(ThreadPoolTest, WorkQueuedBeforeCreateRunsOnceThreadsStart)
{
	FPoolPtr Pool(FQueuedThreadPool::Allocate());
	Pool->AddQueuedWork(new FRecordingWork(Log, "early"));
	// A pool that has no threads yet keeps its work, unlike a destroyed one, which abandons it.
	EXPECT_EQ(Pool->GetNumQueuedJobs(), 1);
	ASSERT_TRUE(Pool->Create(1, 0, TPri_Normal, TEXT("Late")));
	ASSERT_TRUE(WaitUntil([&] { return Log.Get().size() == 1; }));
	EXPECT_EQ(Log.Get().front(), "early");
}

TEST_F(ThreadPoolTest, EveryItemFromManyProducersRunsExactlyOnce)
{
	FPoolPtr Pool = MakePool(4);
	constexpr int32 NumProducers = 4;
	constexpr int32 ItemsPerProducer = 500;
	std::vector<std::atomic<int32>> Runs(NumProducers * ItemsPerProducer);
	std::vector<std::thread> Producers;
	for (int32 Producer = 0; Producer < NumProducers; ++Producer)
	{
		Producers.emplace_back([&, Producer] {
			for (int32 Item = 0; Item < ItemsPerProducer; ++Item)
			{
				// Gives each item a slot of its own: producer 3, item 499 writes slot 1999, the
				// last of 2000.
				const int32 Slot = Producer * ItemsPerProducer + Item;
				// Each producer cycles through the priorities, so items arrive at all of them from
				// several threads at once.
				Pool->AddQueuedWork(new FRecordingWork(Log, "x", [&Runs, Slot] { ++Runs[Slot]; }),
					static_cast<EQueuedWorkPriority>(Item % static_cast<int32>(EQueuedWorkPriority::Count)));
			}
		});
	}
	for (std::thread& Producer : Producers)
	{
		Producer.join();
	}
	// Has to come before Destroy, which would abandon items still in the queue and leave their
	// slots at 0.
	ASSERT_TRUE(WaitUntil([&] { return Log.Get().size() == Runs.size(); }));
	Pool->Destroy();
	for (size_t Slot = 0; Slot < Runs.size(); ++Slot)
	{
		ASSERT_EQ(Runs[Slot].load(), 1) << "slot " << Slot;
	}
}

TEST_F(ThreadPoolTest, ThreadsCarryThePoolNameStackSizeAndPriority)
{
	struct FObserved
	{
		char Name[32] = {};
		size_t StackSize = 0;
		int32 Nice = 0;
		uint32 ThreadId = 0;
		FEvent Done{true};
	};
	auto Observe = [this](FQueuedThreadPool& Pool) {
		// The work item shares ownership, so if the wait below times out, the worker still writes
		// to live memory.
		auto Result = std::make_shared<FObserved>();
		Pool.AddQueuedWork(new FRecordingWork(Log, "observe", [Result] {
			// Name, stack and nice value are read on the pool thread itself, since these calls
			// report on the thread they are given or run on.
			pthread_getname_np(pthread_self(), Result->Name, sizeof(Result->Name));
			pthread_attr_t Attributes;
			if (pthread_getattr_np(pthread_self(), &Attributes) == 0)
			{
				pthread_attr_getstacksize(&Attributes, &Result->StackSize);
				pthread_attr_destroy(&Attributes);
			}
			Result->Nice = FPlatformAffinity::GetCurrentThreadNice();
			Result->ThreadId = FPlatformTLS::GetCurrentThreadId();
			// Comes last: once the event is seen, the fields above are complete and may be read
			// without a lock.
			Result->Done.Trigger();
		}));
		EXPECT_TRUE(Result->Done.Wait(20000));
		return Result;
	};

	// New threads on Linux start with their creator's nice value, so this is the base for the
	// comparisons below, not 0.
	const int32 CreatorNice = FPlatformAffinity::GetCurrentThreadNice();
	FPoolPtr Analyzer = MakePool(1, TEXT("SkarnSurfaceAnalyzerWorker Pool"), 0x42000, TPri_BelowNormal);
	FPoolPtr Tasks = MakePool(1, TEXT("SkarnGridTaskThread Pool"), 0x5800, TPri_Normal);

	const auto AnalyzerThread = Observe(*Analyzer);
	const auto TaskThread = Observe(*Tasks);
	EXPECT_STREQ(AnalyzerThread->Name, "SkarnSurfaceAna");
	EXPECT_STREQ(TaskThread->Name, "SkarnGridTaskTh");
	// These are lower bounds because the system may round a stack up: 0x5800 is 22528 bytes, five
	// and a half pages of 4096.
	EXPECT_GE(AnalyzerThread->StackSize, size_t{0x42000});
	EXPECT_GE(TaskThread->StackSize, size_t{0x5800});
	EXPECT_NE(AnalyzerThread->ThreadId, FPlatformTLS::GetCurrentThreadId());
	// 19 is the highest nice value, so a creator already there leaves no room for a higher one.
	if (CreatorNice < 19)
	{
		EXPECT_GT(AnalyzerThread->Nice, CreatorNice) << "below-normal threads run at a higher nice value";
	}
	EXPECT_EQ(TaskThread->Nice, CreatorNice);
	Analyzer->Destroy();
	Tasks->Destroy();
}

TEST(ThreadNamingTest, CutsToFifteenBytesWithoutSplittingACharacter)
{
	struct FCase
	{
		std::string Name;
		std::string Expected;
	};
	// Linux refuses a thread name of more than 15 bytes instead of cutting it, so the cut has to
	// happen beforehand. ExactlyFifteen! is the longest name that passes unchanged.
	const FCase Cases[] = {
		{"Short", "Short"},
		{"ExactlyFifteen!", "ExactlyFifteen!"},
		{"SkarnGridTaskThread Pool", "SkarnGridTaskTh"},
		// The two-byte ö fits in the first 15 bytes here ...
		{"GnomeWorkerPoöl", "GnomeWorkerPoö"},
		// ... and here it would need bytes 15 and 16, so it goes whole.
		{"GnomeWorkerPooöl", "GnomeWorkerPoo"},
		{"", ""},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Kestrune::Threading::MakeSystemThreadName(Case.Name), Case.Expected) << Case.Name;
	}
}

TEST_F(ThreadPoolTest, InlineModeRunsWorkInsideAddQueuedWork)
{
	FPoolPtr Pool = MakePool(2);
	// Declared after the pool, so normal threading is back before the pool is destroyed.
	FScopedThreadingInlineMode Inline;
	const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
	uint32 RanOn = 0;
	Pool->AddQueuedWork(new FRecordingWork(Log, "inline", [&RanOn] { RanOn = FPlatformTLS::GetCurrentThreadId(); }),
		EQueuedWorkPriority::Lowest);
	// No waiting: the item has already run, on this thread.
	EXPECT_EQ(Log.Get(), std::vector<std::string>{"inline"});
	EXPECT_EQ(RanOn, Caller);
	EXPECT_EQ(Pool->GetNumQueuedJobs(), 0);
}

TEST_F(ThreadPoolTest, GlobalPoolHasOneThreadPerCoreLessTheGameThread)
{
	EXPECT_EQ(GThreadPool->GetNumThreads(), FPlatformMisc::NumberOfWorkerThreadsToSpawn());
	EXPECT_EQ(static_cast<FQueuedThreadPool*>(GThreadPool), GThreadPool.Get()) << "one pool for the whole process";
	// The global pool outlives this test, so the wait below is also what keeps Log alive until the
	// item has written to it.
	GThreadPool->AddQueuedWork(new FRecordingWork(Log, "global"));
	ASSERT_TRUE(WaitUntil([&] { return Log.Get().size() == 1; }));
}
