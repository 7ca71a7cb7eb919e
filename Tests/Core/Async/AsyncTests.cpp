/*
 * Checks how Async and AsyncTask hand work to pool threads, to a thread of its own and to the game
 * thread, and how results come back through TFuture. Worker kinds finish by themselves, while
 * game-thread work stays in FGameThreadTaskQueue until ProcessTasks is called on the game thread,
 * so the tests drain it by hand and check how many tasks ran. That queue belongs to the whole
 * process, which is why the fixture empties it around its tests. Many lambdas capture locals by
 * reference, so a test has to wait or drain before those locals go away.
 */
#include "Core/Async/Async.h"
#include "Core/Async/GameThreadQueue.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformTLS.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Async/ThreadTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <pthread.h>
#include <string>
#include <thread>
#include <vector>

using namespace ThreadTestSupport;

namespace
{
// Drains whatever an earlier test left in the game-thread queue.
class AsyncTest : public ::testing::Test
{
protected:
	// One drain takes only the tasks queued when it starts, so a leftover task that posts another
	// would leave that one behind.
	void SetUp() override { FGameThreadTaskQueue::Get().ProcessTasks(); }
	void TearDown() override { FGameThreadTaskQueue::Get().ProcessTasks(); }
};

// Linux thread names hold at most 15 bytes and a terminator, so 32 bytes are enough. The buffer
// starts zeroed and reads as an empty name if the call fails.
std::string CurrentThreadName()
{
	char Name[32] = {};
	pthread_getname_np(pthread_self(), Name, sizeof(Name));
	return Name;
}
}

TEST_F(AsyncTest, WorkerKindsRunOffTheCallingThreadAndFulfilTheirFuture)
{
	struct FCase
	{
		const char* Label;
		EAsyncExecution Execution;
		const char* ThreadName;
	};
	// GlobalThreadPoo is a longer name cut to 15 bytes. The first three kinds expect the same
	// name, as they share the global pool; only Thread gets a thread named AsyncThread.
	const FCase Cases[] = {
		{"ThreadPool", EAsyncExecution::ThreadPool, "GlobalThreadPoo"},
		{"LargeThreadPool", EAsyncExecution::LargeThreadPool, "GlobalThreadPoo"},
		{"TaskGraph", EAsyncExecution::TaskGraph, "GlobalThreadPoo"},
		{"Thread", EAsyncExecution::Thread, "AsyncThread"},
	};
	const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// The id and the name can only be read on the thread that runs the work, so the lambda
		// returns both for comparison here.
		TFuture<std::pair<uint32, std::string>> Future =
			Async(Case.Execution, [] { return std::make_pair(FPlatformTLS::GetCurrentThreadId(), CurrentThreadName()); });
		ASSERT_TRUE(Future.IsValid());
		const std::pair<uint32, std::string>& Result = Future.Get();
		EXPECT_NE(Result.first, Caller);
		EXPECT_EQ(Result.second, Case.ThreadName);
		EXPECT_TRUE(Future.IsReady());
		EXPECT_EQ(Future.Get().first, Result.first) << "Get may be called again";
	}
}

TEST_F(AsyncTest, MoveOnlyResultsAndCapturesAndVoidResults)
{
	auto Owned = std::make_unique<int32>(41);
	// A unique_ptr cannot be copied, so a copy of the callable or of its result anywhere inside
	// Async would not compile. The lambda is mutable because it changes and gives away its
	// capture: 41 becomes 42.
	TFuture<std::unique_ptr<int32>> Future = Async(EAsyncExecution::ThreadPool, [Owned = std::move(Owned)]() mutable {
		++*Owned;
		// Owned is a capture, not a local variable, so without the move the return would try to
		// copy it.
		return std::move(Owned);
	});
	EXPECT_EQ(*Future.Get(), 42);

	std::atomic<bool> bRan{false};
	TFuture<void> VoidFuture = Async(EAsyncExecution::Thread, [&bRan] { bRan = true; });
	VoidFuture.Wait();
	EXPECT_TRUE(bRan);

	TFuture<int32> Empty;
	EXPECT_FALSE(Empty.IsValid());
	EXPECT_FALSE(Empty.IsReady());
}

TEST_F(AsyncTest, MainThreadExecutionWaitsForTheGameThreadDrain)
{
	// Calling Get before the drain would block for ever: this thread would be waiting for a task
	// that only its own ProcessTasks can run.
	TFuture<uint32> Future = Async(EAsyncExecution::TaskGraphMainThread, [] { return FPlatformTLS::GetCurrentThreadId(); });
	EXPECT_FALSE(Future.IsReady());
	EXPECT_EQ(FGameThreadTaskQueue::Get().ProcessTasks(), 1);
	ASSERT_TRUE(Future.IsReady());
	EXPECT_EQ(Future.Get(), FPlatformTLS::GetCurrentThreadId());
}

TEST_F(AsyncTest, GameThreadTasksRunInPostingOrderOnlyWhenTheGameThreadDrains)
{
	// Needs no lock, since the tasks that write it run inside the drain on this thread.
	std::vector<int32> Order;
	// Posted from this thread and from workers; each worker posts after the previous one finished, so
	// the posting order is known.
	AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back(0); });
	for (int32 Index = 1; Index <= 3; ++Index)
	{
		Async(EAsyncExecution::ThreadPool, [&Order, Index] {
			// Index is captured by value because the worker's lambda may be gone by the time the
			// drain runs this one.
			AsyncTask(ENamedThreads::GameThread, [&Order, Index] {
				EXPECT_TRUE(IsInGameThread());
				Order.push_back(Index);
			});
		}).Wait();
	}
	EXPECT_TRUE(Order.empty()) << "nothing runs before the drain";
	EXPECT_EQ(FGameThreadTaskQueue::Get().GetNumQueuedTasks(), 4);

	// A drain on another thread refuses, with an ensure, and leaves the tasks queued.
	FDebug::ResetEnsures();
	// Starts at -1 so that the 0 expected below can only come from ProcessTasks.
	int32 RunElsewhere = -1;
	std::thread Other([&RunElsewhere] { RunElsewhere = FGameThreadTaskQueue::Get().ProcessTasks(); });
	Other.join();
	EXPECT_EQ(RunElsewhere, 0);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_EQ(FGameThreadTaskQueue::Get().GetNumQueuedTasks(), 4);
	EXPECT_TRUE(Order.empty());

	EXPECT_EQ(FGameThreadTaskQueue::Get().ProcessTasks(), 4);
	EXPECT_EQ(Order, (std::vector<int32>{0, 1, 2, 3}));
	// The ensure was provoked on purpose; clearing the count keeps it out of later checks.
	FDebug::ResetEnsures();
}

TEST_F(AsyncTest, TasksPostedDuringADrainWaitForTheNextOne)
{
	int32 Runs = 0;
	// A task that posts itself again must not keep one drain going for ever.
	std::function<void()> SelfPosting = [&] {
		++Runs;
		// Posts again at runs 1 and 2 but not at 3, so three drains run one task each and the
		// queue ends empty.
		if (Runs < 3)
		{
			AsyncTask(ENamedThreads::GameThread, SelfPosting);
		}
	};
	AsyncTask(ENamedThreads::GameThread, SelfPosting);
	EXPECT_EQ(FGameThreadTaskQueue::Get().ProcessTasks(), 1);
	EXPECT_EQ(Runs, 1);
	EXPECT_EQ(FGameThreadTaskQueue::Get().GetNumQueuedTasks(), 1);
	EXPECT_EQ(FGameThreadTaskQueue::Get().ProcessTasks(), 1);
	EXPECT_EQ(Runs, 2);
	EXPECT_EQ(FGameThreadTaskQueue::Get().ProcessTasks(), 1);
	EXPECT_EQ(Runs, 3);
	EXPECT_EQ(FGameThreadTaskQueue::Get().GetNumQueuedTasks(), 0);
}

TEST_F(AsyncTest, BackgroundWorkHandsItsResultBackToTheGameThread)
{
	// The shape the navigation subsystem uses: work on the global pool holding a weak pointer, then a
	// game-thread step that runs only when the owner still exists.
	struct FOwner
	{
		std::vector<std::shared_ptr<int32>> ToDestroy;
		bool bFinished = false;
		uint32 FinishedOn = 0;
	};
	for (const bool bOwnerSurvives : {true, false})
	{
		SCOPED_TRACE(bOwnerSurvives ? "owner survives" : "owner gone");
		auto Owner = std::make_shared<FOwner>();
		auto Item = std::make_shared<int32>(7);
		std::weak_ptr<int32> WeakItem = Item;
		// The move leaves this list as the item's only strong holder, so clearing it on the worker
		// is what expires WeakItem.
		Owner->ToDestroy.push_back(std::move(Item));
		std::weak_ptr<FOwner> WeakOwner = Owner;

		std::atomic<bool> bBackgroundDone{false};
		Async(EAsyncExecution::ThreadPool, [WeakOwner, &bBackgroundDone] {
			if (std::shared_ptr<FOwner> Strong = WeakOwner.lock())
			{
				Strong->ToDestroy.clear();
			}
			// Captures the weak pointer again, not Strong: a strong one in the queue would keep
			// the owner alive until the drain and the owner-gone case could not happen.
			AsyncTask(ENamedThreads::GameThread, [WeakOwner] {
				if (std::shared_ptr<FOwner> Strong = WeakOwner.lock())
				{
					Strong->bFinished = true;
					Strong->FinishedOn = FPlatformTLS::GetCurrentThreadId();
				}
			});
			// Set last, so whoever sees it knows the game-thread step is queued and the worker's
			// strong reference is released.
			bBackgroundDone = true;
		});
		ASSERT_TRUE(WaitUntil([&] { return bBackgroundDone.load(); }));
		std::weak_ptr<FOwner> Observer = Owner;
		if (!bOwnerSurvives)
		{
			// Has to fall between the worker's end and the drain: the queued step must find the
			// owner already gone.
			Owner.reset();
		}
		FGameThreadTaskQueue::Get().ProcessTasks();
		EXPECT_TRUE(WeakItem.expired());
		if (bOwnerSurvives)
		{
			EXPECT_TRUE(Owner->bFinished);
			EXPECT_EQ(Owner->FinishedOn, FPlatformTLS::GetCurrentThreadId());
		}
		else
		{
			EXPECT_TRUE(Observer.expired());
		}
	}
}

TEST_F(AsyncTest, IsInGameThreadFollowsTheThreadThatStartedTheEngine)
{
	EXPECT_TRUE(IsInGameThread()) << "the test runner's main thread loaded the program";
	EXPECT_FALSE(Async(EAsyncExecution::ThreadPool, [] { return IsInGameThread(); }).Get());

	// The id is global to the process. If it were not restored, this thread could no longer drain
	// the queue, and the fixture's own TearDown would be refused.
	const uint32 Previous = GGameThreadId.load();
	bool bOtherIsGameThread = false;
	std::thread Engine([&] {
		SetCurrentThreadAsGameThread();
		bOtherIsGameThread = IsInGameThread();
	});
	Engine.join();
	EXPECT_TRUE(bOtherIsGameThread);
	EXPECT_FALSE(IsInGameThread());
	GGameThreadId = Previous;
	EXPECT_TRUE(IsInGameThread());
}

TEST_F(AsyncTest, InlineModeRunsWorkerKindsOnTheCallerButStillQueuesGameThreadTasks)
{
	FScopedThreadingInlineMode Inline;
	const uint32 Caller = FPlatformTLS::GetCurrentThreadId();
	for (const EAsyncExecution Execution : {EAsyncExecution::ThreadPool, EAsyncExecution::TaskGraph, EAsyncExecution::Thread})
	{
		TFuture<uint32> Future = Async(Execution, [] { return FPlatformTLS::GetCurrentThreadId(); });
		ASSERT_TRUE(Future.IsReady()) << "inline work is finished when Async returns";
		EXPECT_EQ(Future.Get(), Caller);
	}

	std::vector<std::string> Order;
	AsyncTask(ENamedThreads::AnyBackgroundThreadNormalTask, [&Order] { Order.push_back("worker"); });
	AsyncTask(ENamedThreads::GameThread, [&Order] { Order.push_back("game"); });
	TFuture<void> MainThread = Async(EAsyncExecution::TaskGraphMainThread, [&Order] { Order.push_back("main"); });
	// Only the worker task ran inside its call. The other two share one queue, so a single drain
	// runs both in posting order.
	EXPECT_EQ(Order, std::vector<std::string>{"worker"});
	EXPECT_FALSE(MainThread.IsReady());
	EXPECT_EQ(FGameThreadTaskQueue::Get().ProcessTasks(), 2);
	EXPECT_EQ(Order, (std::vector<std::string>{"worker", "game", "main"}));
}

TEST(AsyncShutdownTest, WorkQueuedAfterTheGlobalPoolShutDownStillRuns)
{
	// The threadsafe style starts the test program afresh for the child instead of going on from a
	// fork of a process that has threads. The shutdown happens in that child, so the parent's
	// global pool keeps working for other tests.
	GTEST_FLAG_SET(death_test_style, "threadsafe");
	EXPECT_EXIT(
		{
			ShutdownGlobalThreadPool();
			const int32 Value = Async(EAsyncExecution::ThreadPool, [] { return 5; }).Get();
			std::exit(Value == 5 && GThreadPool->GetNumThreads() == 0 ? 0 : 1);
		},
		::testing::ExitedWithCode(0), "");
}
