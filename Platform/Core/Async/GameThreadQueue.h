// FGameThreadTaskQueue: tasks that must run on the game thread, posted from any thread and run in
// the order they were posted when the engine tick drains the queue.
// Leaves out: priorities and named threads other than the game thread.
#pragma once

#include "Core/CoreTypes.h"

#include "Core/Templates/Function.h"

#include <deque>
#include <mutex>

class FGameThreadTaskQueue
{
public:
	static FGameThreadTaskQueue& Get();

	// Posts a task. Any thread.
	void Enqueue(TUniqueFunction<void()> Task);

	// Runs the tasks that were queued when the call began, oldest first, and answers how many ran.
	// Tasks posted while it runs (also by the tasks themselves) wait for the next call, so one drain
	// always ends. Game thread only: on another thread it raises an ensure and runs nothing.
	int32 ProcessTasks();

	// Tasks waiting. Any thread.
	int32 GetNumQueuedTasks() const;

private:
	mutable std::mutex Mutex;
	std::deque<TUniqueFunction<void()>> Tasks;
};
