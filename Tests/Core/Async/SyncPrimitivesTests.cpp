/*
 * Exercises the locks, events, counters, clocks and core counts that the threading code rests on,
 * mostly with real threads. Locks are tested by letting threads race on plain variables, where a
 * lost or half-seen update shows in the totals, and by Try calls from a second thread, which show
 * what a holder keeps out. Plain results are read only after the threads that wrote them are
 * joined. Where one thread waits for another's progress, WaitUntil bounds the wait, so a broken
 * primitive fails the test instead of hanging it.
 */
#include "Core/HAL/CriticalSection.h"
#include "Core/HAL/Event.h"
#include "Core/HAL/PlatformMisc.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/HAL/ThreadSafeBool.h"
#include "Core/HAL/ThreadSafeCounter.h"
#include "Core/Async/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <utility>
#include <vector>

using namespace ThreadTestSupport;

TEST(CriticalSectionTest, ExcludesOtherThreadsAndIsRecursive)
{
	// Runs once without spinning and once with a spin count; exclusion and recursion must be the
	// same in both.
	for (const uint32 SpinCount : {0u, 4000u})
	{
		SCOPED_TRACE(SpinCount);
		FCriticalSection Section(SpinCount);
		int64 Total = 0; // deliberately not atomic: the lock is what keeps it right
		std::vector<std::thread> Threads;
		for (int32 Thread = 0; Thread < 6; ++Thread)
		{
			Threads.emplace_back([&] {
				for (int32 Step = 0; Step < 20000; ++Step)
				{
					FScopeLock Lock(&Section);
					// This is a read, an addition and a write. Two threads overlapping here would
					// lose a step and leave the total below 120000.
					++Total;
				}
			});
		}
		for (std::thread& Thread : Threads)
		{
			Thread.join();
		}
		EXPECT_EQ(Total, 6 * 20000);

		// The holder may take it again; another thread may not take it meanwhile.
		FScopeLock Outer(&Section);
		{
			// A lock that is not recursive would block here for ever, as this thread already holds
			// it through Outer.
			FScopeLock Inner(&Section);
			bool bOtherGotIt = true;
			std::thread Other([&] {
				// Tried from another thread because on this one the attempt would succeed by
				// recursion. If it is granted after all, it is released by the thread that took
				// it.
				bOtherGotIt = Section.TryLock();
				if (bOtherGotIt)
				{
					Section.Unlock();
				}
			});
			Other.join();
			EXPECT_FALSE(bOtherGotIt);
		}
	}
}

TEST(RWLockTest, WritersExcludeEveryoneAndReadersShare)
{
	FRWLock Lock;
	// Two readers inside at once: each waits, holding the read lock, until the other has come in.
	std::atomic<int32> ReadersInside{0};
	std::atomic<int32> ReadersThatSawTheOther{0};
	auto Reader = [&] {
		FReadScopeLock Read(Lock);
		++ReadersInside;
		// ReadersInside is never lowered. If readers excluded each other, the first would wait out
		// its 10 seconds and fail, and the second would then see 2, giving a total of 1.
		if (WaitUntil([&] { return ReadersInside.load() == 2; }, 10.0))
		{
			++ReadersThatSawTheOther;
		}
	};
	std::thread ReaderA(Reader);
	std::thread ReaderB(Reader);
	ReaderA.join();
	ReaderB.join();
	EXPECT_EQ(ReadersThatSawTheOther.load(), 2);

	// What another thread gets while this one holds the lock: {read granted, write granted}.
	auto TryFromOtherThread = [&Lock] {
		std::pair<bool, bool> Granted{false, false};
		std::thread Other([&] {
			Granted.first = Lock.TryReadLock();
			if (Granted.first)
			{
				// Given back before the write attempt, which would otherwise be refused because of
				// this thread's own read lock.
				Lock.ReadUnlock();
			}
			Granted.second = Lock.TryWriteLock();
			if (Granted.second)
			{
				Lock.WriteUnlock();
			}
		});
		Other.join();
		return Granted;
	};
	{
		FWriteScopeLock Write(Lock);
		EXPECT_EQ(TryFromOtherThread(), std::make_pair(false, false)) << "a writer excludes readers and writers";
	}
	{
		FRWScopeLock Read(Lock, SLT_ReadOnly);
		EXPECT_EQ(TryFromOtherThread(), std::make_pair(true, false)) << "a reader admits readers only";
	}
	{
		FRWScopeLock Write(Lock, SLT_Write);
		EXPECT_EQ(TryFromOtherThread(), std::make_pair(false, false));
	}
	EXPECT_EQ(TryFromOtherThread(), std::make_pair(true, true)) << "a free lock admits both";
}

TEST(RWLockTest, ReadersNeverSeeAHalfWrittenValue)
{
	FRWLock Lock;
	// Plain fields guarded by the lock; a writer keeps them equal, readers check they are.
	int64 First = 0;
	int64 Second = 0;
	std::atomic<bool> bStop{false};
	std::atomic<int64> TornReads{0};
	std::vector<std::thread> Threads;
	// The writers take places 0 and 1 in Threads and the readers 2 to 4; the joins below depend on
	// this order.
	for (int32 Writer = 0; Writer < 2; ++Writer)
	{
		Threads.emplace_back([&] {
			for (int32 Step = 0; Step < 20000; ++Step)
			{
				FRWScopeLock Write(Lock, SLT_Write);
				// Between the two increments First is one ahead of Second, so a reader let in at
				// that moment counts a torn read.
				++First;
				++Second;
			}
		});
	}
	for (int32 Reader = 0; Reader < 3; ++Reader)
	{
		Threads.emplace_back([&] {
			while (!bStop)
			{
				FReadScopeLock Read(Lock);
				if (First != Second)
				{
					++TornReads;
				}
			}
		});
	}
	// The writers are joined before bStop is set, so the readers keep checking for as long as
	// anything is written.
	Threads[0].join();
	Threads[1].join();
	bStop = true;
	for (size_t Index = 2; Index < Threads.size(); ++Index)
	{
		Threads[Index].join();
	}
	EXPECT_EQ(TornReads.load(), 0);
	EXPECT_EQ(First, 40000);
	EXPECT_EQ(Second, 40000);
}

TEST(EventTest, AutoResetReleasesOneWaiterPerTriggerAndManualResetReleasesAll)
{
	{
		FEvent Event;
		EXPECT_FALSE(Event.Wait(0)) << "a new event is not triggered";
		EXPECT_FALSE(Event.Wait(5));
		std::atomic<int32> Released{0};
		std::vector<std::thread> Waiters;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Waiters.emplace_back([&] {
				// Bounded to 20 seconds, so a lost trigger leaves Released short instead of
				// blocking the join.
				if (Event.Wait(20000))
				{
					++Released;
				}
			});
		}
		for (int32 Trigger = 1; Trigger <= 3; ++Trigger)
		{
			// The next trigger waits until this one has released a thread: an auto-reset event
			// remembers only one trigger, so two in a row could merge.
			Event.Trigger();
			ASSERT_TRUE(WaitUntil([&] { return Released.load() == Trigger; }));
			// Gives a wrongly released second waiter time to show up in the count.
			FPlatformProcess::Sleep(0.005f);
			EXPECT_EQ(Released.load(), Trigger) << "one trigger released more than one waiter";
		}
		for (std::thread& Waiter : Waiters)
		{
			Waiter.join();
		}
		EXPECT_FALSE(Event.Wait(0)) << "the last waiter reset it";
	}
	{
		// The argument true selects manual reset.
		FEvent Event(true);
		std::atomic<int32> Released{0};
		std::vector<std::thread> Waiters;
		for (int32 Index = 0; Index < 3; ++Index)
		{
			Waiters.emplace_back([&] {
				if (Event.Wait())
				{
					++Released;
				}
			});
		}
		// May come before some threads have reached Wait; they still get through because the event
		// stays triggered until Reset.
		Event.Trigger();
		for (std::thread& Waiter : Waiters)
		{
			Waiter.join();
		}
		EXPECT_EQ(Released.load(), 3);
		EXPECT_TRUE(Event.Wait(0)) << "a manual-reset event stays triggered";
		Event.Reset();
		EXPECT_FALSE(Event.Wait(0));
	}
}

TEST(ThreadSafeCounterTest, ReturnValuesAndConcurrentChanges)
{
	// Increment and Decrement return the new value, the other changes the old one. The value goes
	// 5, 6, 5, 15, 12, 100, 0, so Subtract(3) returns 15 and Set(100) returns 12.
	FThreadSafeCounter Counter(5);
	EXPECT_EQ(Counter.Increment(), 6);
	EXPECT_EQ(Counter.Decrement(), 5);
	EXPECT_EQ(Counter.Add(10), 5) << "Add returns the old value";
	EXPECT_EQ(Counter.Subtract(3), 15);
	EXPECT_EQ(Counter.Set(100), 12);
	EXPECT_EQ(Counter.Reset(), 100);
	EXPECT_EQ(Counter.GetValue(), 0);

	FThreadSafeCounter64 Big;
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < 4; ++Thread)
	{
		Threads.emplace_back([&] {
			for (int32 Step = 0; Step < 10000; ++Step)
			{
				Big.Increment();
				// Adding 2 and taking 1 away nets 1 per step, so Counter, reset to 0 above, ends
				// at 4 * 10000 as Big does.
				Counter.Add(2);
				Counter.Decrement();
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Big.GetValue(), 40000);
	EXPECT_EQ(Counter.GetValue(), 40000);

	FThreadSafeBool Flag;
	EXPECT_FALSE(Flag);
	// AtomicSet returns the previous value: false the first time, true the second.
	EXPECT_FALSE(Flag.AtomicSet(true));
	EXPECT_TRUE(Flag.AtomicSet(true));
	Flag = false;
	EXPECT_FALSE(static_cast<bool>(Flag));
}

TEST(PlatformTimeTest, ClocksAgreeAndSleepWaitsAtLeastTheTimeAsked)
{
	const double StartSeconds = FPlatformTime::Seconds();
	const uint64 StartCycles = FPlatformTime::Cycles64();
	FPlatformProcess::Sleep(0.02f);
	const double ElapsedSeconds = FPlatformTime::Seconds() - StartSeconds;
	const double ElapsedByCycles = FPlatformTime::ToSeconds64(FPlatformTime::Cycles64() - StartCycles);
	EXPECT_GE(ElapsedSeconds, 0.02);
	EXPECT_GE(ElapsedByCycles, 0.02);
	// A million cycles make one millisecond, so one cycle is one nanosecond, as the next check
	// says the other way round.
	EXPECT_NEAR(FPlatformTime::ToMilliseconds64(1000000), 1.0, 1e-9);
	EXPECT_DOUBLE_EQ(FPlatformTime::GetSecondsPerCycle64() * 1e9, 1.0);

	// Zero, negative and non-finite times only yield (a generous bound: they must not block).
	const double Before = FPlatformTime::Seconds();
	FPlatformProcess::Sleep(0.0f);
	FPlatformProcess::Sleep(-1.0f);
	// NaN fails every ordered comparison, so a plain test for zero or less would not catch it.
	FPlatformProcess::Sleep(std::nanf(""));
	FPlatformProcess::Sleep(INFINITY);
	EXPECT_LT(FPlatformTime::Seconds() - Before, 5.0);
}

TEST(PlatformMiscTest, WorkerThreadsLeaveACoreForTheGameThread)
{
	const int32 Cores = FPlatformMisc::NumberOfCores();
	EXPECT_GE(Cores, 1);
	// hardware_concurrency may return 0 when the count is unknown; the bound is then Cores itself
	// and the check passes.
	EXPECT_LE(Cores, static_cast<int32>(std::thread::hardware_concurrency() > 0 ? std::thread::hardware_concurrency() : Cores));
	// With 8 cores this is 7 workers; a single core still gets 1, not 0.
	EXPECT_EQ(FPlatformMisc::NumberOfWorkerThreadsToSpawn(), Cores > 1 ? Cores - 1 : 1);
}
