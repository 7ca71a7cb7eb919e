/*
 * Backs Async with detached threads that nothing joins, and AsyncTask with a queue priority for
 * each pool-bound thread kind.
 */
#include "Core/Async/Async.h"

#include "Core/Async/ThreadNaming.h"

#include <thread>

namespace Kestrune::Threading
{
void StartDetachedThread(TUniqueFunction<void()> Body)
{
	// Mutable because Reset modifies the captured Owned.
	std::thread Thread([Owned = std::move(Body)]() mutable {
		SetCurrentThreadName("AsyncThread");
		Owned();
		Owned.Reset();
	});
	Thread.detach();
}

EQueuedWorkPriority QueuePriorityOf(ENamedThreads::Type Thread)
{
	switch (Thread)
	{
	case ENamedThreads::AnyHiPriThreadHiPriTask:
	case ENamedThreads::AnyNormalThreadHiPriTask:
		return EQueuedWorkPriority::High;
	// Both background kinds queue Low, so even AnyBackgroundHiPriTask waits behind Normal work.
	case ENamedThreads::AnyBackgroundThreadNormalTask:
	case ENamedThreads::AnyBackgroundHiPriTask:
		return EQueuedWorkPriority::Low;
	default:
		return EQueuedWorkPriority::Normal;
	}
}
}
