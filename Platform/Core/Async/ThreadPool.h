// FQueuedThreadPool: named pools of worker threads that run IQueuedWork items by queue priority,
// and GThreadPool, the process-wide pool.
//
// Each pool thread carries the pool's name (cut to the 15 bytes Linux keeps), the requested stack
// size and the requested priority (as a nice offset, where the system permits it).
// Under the threading inline mode (ThreadingTestSettings.h) AddQueuedWork runs the item at once on
// the calling thread.
// Leaves out: growing or shrinking a pool after Create, pausing, memory-based scheduling.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Async/QueuedWork.h"
#include "Core/HAL/PlatformAffinity.h"

class FQueuedThreadPool
{
public:
	// A new pool with no threads yet; Create starts them. The caller owns it (delete it, or hold it in
	// a shared or unique pointer); destroying a pool runs Destroy.
	static FQueuedThreadPool* Allocate();

	virtual ~FQueuedThreadPool() = default;

	// Starts the threads. False when the pool was created before, NumThreads is 0, or the system could
	// not start a thread (the threads started so far are stopped again). Any thread.
	virtual bool Create(uint32 NumThreads, uint32 StackSize = 32 * 1024, EThreadPriority ThreadPriority = TPri_Normal,
		const TCHAR* Name = TEXT("UnknownThreadPool")) = 0;

	// Stops the pool: every item still queued gets Abandon() (highest priority first, FIFO within a
	// priority), then it waits for the running items to finish and joins the threads. Any thread except
	// the pool's own; calling it again does nothing.
	virtual void Destroy() = 0;

	// Queues an item; a destroyed pool abandons it at once. The pool does not own the item. Any thread.
	virtual void AddQueuedWork(IQueuedWork* InQueuedWork, EQueuedWorkPriority InPriority = EQueuedWorkPriority::Normal) = 0;

	// Takes an item back that no thread has started yet: true when it was still queued (it is then
	// neither run nor abandoned), false when it is running, finished or unknown. Any thread.
	virtual bool RetractQueuedWork(IQueuedWork* InQueuedWork) = 0;

	// Items waiting in the queue (not those running).
	virtual int32 GetNumQueuedJobs() const = 0;

	virtual int32 GetNumThreads() const = 0;
};

// Lazily started process-wide pool ("GlobalThreadPool", FPlatformMisc::NumberOfWorkerThreadsToSpawn()
// threads). Use it as a pointer: GThreadPool->AddQueuedWork(...). Destroyed when the program ends, or
// earlier by ShutdownGlobalThreadPool(); after that it abandons whatever is queued on it.
class FGlobalThreadPool
{
public:
	FQueuedThreadPool* Get() const;
	FQueuedThreadPool* operator->() const { return Get(); }
	FQueuedThreadPool& operator*() const { return *Get(); }
	operator FQueuedThreadPool*() const { return Get(); }
};

extern FGlobalThreadPool GThreadPool;

// Abandons the global pool's queue and joins its threads (engine shut-down). Game thread.
void ShutdownGlobalThreadPool();
