// IQueuedWork: one item of work for a FQueuedThreadPool, and the queue priorities.
// Leaves out: the engine's memory-estimate based scheduling (the values are reported, not used).
#pragma once

#include "Core/CoreTypes.h"

// Queue priorities, highest first. A pool thread always takes the oldest item of the highest
// priority that has work.
enum class EQueuedWorkPriority : uint8
{
	Blocking,
	Highest,
	High,
	Normal,
	Low,
	Lowest,
	Count
};

enum class EQueuedWorkFlags : uint8
{
	None = 0,
};

class IQueuedWork
{
public:
	// Runs on a pool thread. After the pool has called this it never touches the item again, so the
	// item may delete itself here.
	virtual void DoThreadedWork() = 0;

	// Called instead of DoThreadedWork when the pool is destroyed (or already was) while the item is
	// still queued; the item is not run. As with DoThreadedWork the pool forgets the item afterwards.
	virtual void Abandon() = 0;

	virtual EQueuedWorkFlags GetQueuedWorkFlags() const { return EQueuedWorkFlags::None; }

	// Estimated memory the work needs in bytes, or -1 for no estimate.
	virtual int64 GetRequiredMemory() const { return -1; }

	virtual const TCHAR* GetDebugName() const { return nullptr; }

	virtual ~IQueuedWork() = default;
};
