// Async and AsyncTask: run a callable elsewhere.
//
// Async(Execution, Function) returns a TFuture of the callable's result:
// - ThreadPool, LargeThreadPool, TaskGraph: queued on GThreadPool (normal priority);
// - Thread, ThreadIfForkSafe: a new thread of its own ("AsyncThread");
// - TaskGraphMainThread: the game-thread queue, run at the next drain.
// AsyncTask(Thread, Function) is fire-and-forget: GameThread tasks go to the game-thread queue, the
// Any* kinds to GThreadPool with the matching queue priority.
// Work that the global pool abandons (it was shut down first) runs on the abandoning thread, so a
// future is always fulfilled. Under the inline mode (ThreadingTestSettings.h) everything but the
// game-thread kinds runs at once on the calling thread.
// Leaves out: task graph prerequisites and events, completion callbacks.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Async/Future.h"
#include "Core/Async/GameThreadQueue.h"
#include "Core/Async/QueuedWork.h"
#include "Core/Async/ThreadPool.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/ThreadingBase.h"
#include "Core/Templates/Function.h"

#include <future>
#include <type_traits>
#include <utility>

enum class EAsyncExecution
{
	TaskGraph,
	TaskGraphMainThread,
	Thread,
	ThreadIfForkSafe,
	ThreadPool,
	LargeThreadPool,
};

namespace ENamedThreads
{
enum Type : int32
{
	GameThread,
	AnyThread,
	AnyHiPriThreadNormalTask,
	AnyHiPriThreadHiPriTask,
	AnyNormalThreadNormalTask,
	AnyNormalThreadHiPriTask,
	AnyBackgroundThreadNormalTask,
	AnyBackgroundHiPriTask,
};
}

namespace Kestrune::Threading
{
// A self-deleting pool item around a callable.
template <typename FunctionType>
class TAsyncQueuedWork final : public IQueuedWork
{
public:
	explicit TAsyncQueuedWork(FunctionType&& InFunction) : Function(std::move(InFunction)) {}

	void DoThreadedWork() override
	{
		Function();
		delete this;
	}

	// The pool was shut down: run here instead, so nothing that was asked for is lost.
	void Abandon() override { DoThreadedWork(); }

	const TCHAR* GetDebugName() const override { return TEXT("Async"); }

private:
	FunctionType Function;
};

template <typename FunctionType>
void QueueOnGlobalPool(FunctionType&& Function, EQueuedWorkPriority Priority)
{
	using FDecayed = std::decay_t<FunctionType>;
	GThreadPool->AddQueuedWork(new TAsyncQueuedWork<FDecayed>(FDecayed(std::forward<FunctionType>(Function))), Priority);
}

// Runs a body on a detached thread of its own.
void StartDetachedThread(TUniqueFunction<void()> Body);

EQueuedWorkPriority QueuePriorityOf(ENamedThreads::Type Thread);
}

template <typename FunctionType>
auto Async(EAsyncExecution Execution, FunctionType&& Function) -> TFuture<std::invoke_result_t<std::decay_t<FunctionType>>>
{
	using FResult = std::invoke_result_t<std::decay_t<FunctionType>>;
	std::packaged_task<FResult()> Task(std::forward<FunctionType>(Function));
	TFuture<FResult> Future(Task.get_future().share());

	if (Execution == EAsyncExecution::TaskGraphMainThread)
	{
		FGameThreadTaskQueue::Get().Enqueue(std::move(Task));
		return Future;
	}
	if (FThreadingTestSettings::IsInlineMode())
	{
		Task();
		return Future;
	}

	switch (Execution)
	{
	case EAsyncExecution::Thread:
	case EAsyncExecution::ThreadIfForkSafe:
		Kestrune::Threading::StartDetachedThread(std::move(Task));
		break;
	case EAsyncExecution::TaskGraph:
	case EAsyncExecution::ThreadPool:
	case EAsyncExecution::LargeThreadPool:
	default:
		Kestrune::Threading::QueueOnGlobalPool(std::move(Task), EQueuedWorkPriority::Normal);
		break;
	}
	return Future;
}

template <typename FunctionType>
void AsyncTask(ENamedThreads::Type Thread, FunctionType&& Function)
{
	if (Thread == ENamedThreads::GameThread)
	{
		FGameThreadTaskQueue::Get().Enqueue(std::forward<FunctionType>(Function));
		return;
	}
	if (FThreadingTestSettings::IsInlineMode())
	{
		std::decay_t<FunctionType> Local(std::forward<FunctionType>(Function));
		Local();
		return;
	}
	Kestrune::Threading::QueueOnGlobalPool(std::forward<FunctionType>(Function), Kestrune::Threading::QueuePriorityOf(Thread));
}
