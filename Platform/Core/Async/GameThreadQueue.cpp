#include "Core/Async/GameThreadQueue.h"

#include "Core/HAL/ThreadingBase.h"
#include "Core/Misc/AssertionMacros.h"

FGameThreadTaskQueue& FGameThreadTaskQueue::Get()
{
	// Never destroyed: worker threads may still post while the program exits.
	static FGameThreadTaskQueue* Queue = new FGameThreadTaskQueue();
	return *Queue;
}

void FGameThreadTaskQueue::Enqueue(TUniqueFunction<void()> Task)
{
	if (!Task.IsSet())
	{
		return;
	}
	std::lock_guard<std::mutex> Guard(Mutex);
	Tasks.push_back(std::move(Task));
}

int32 FGameThreadTaskQueue::ProcessTasks()
{
	if (!ensureMsgf(IsInGameThread(), TEXT("Game-thread tasks can only be run on the game thread")))
	{
		return 0;
	}

	std::deque<TUniqueFunction<void()>> Batch;
	{
		std::lock_guard<std::mutex> Guard(Mutex);
		Batch.swap(Tasks);
	}
	int32 NumRun = 0;
	for (TUniqueFunction<void()>& Task : Batch)
	{
		Task();
		Task.Reset(); // what the task captured goes now, before the next task runs
		++NumRun;
	}
	return NumRun;
}

int32 FGameThreadTaskQueue::GetNumQueuedTasks() const
{
	std::lock_guard<std::mutex> Guard(Mutex);
	return static_cast<int32>(Tasks.size());
}
