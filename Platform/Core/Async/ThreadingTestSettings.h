// The threading inline mode: one switch under which the threading layer runs work synchronously, so
// tests are deterministic. While it is on:
// - FQueuedThreadPool::AddQueuedWork runs the item at once on the calling thread;
// - Async runs the callable on the calling thread and returns a ready future (except
//   EAsyncExecution::TaskGraphMainThread, which still goes through the game-thread queue);
// - AsyncTask to a worker thread runs the task at once; game-thread tasks still go through the
//   game-thread queue and run when it is drained;
// - ParallelFor runs every index on the calling thread, in ascending order.
// The environment variable KESTRUNE_THREADING_INLINE=1 turns it on at start-up.
#pragma once

#include "Core/CoreTypes.h"

struct FThreadingTestSettings
{
	static void SetInlineMode(bool bInline);
	static bool IsInlineMode();
};

// Turns the inline mode on (or off) for a scope and restores the previous setting afterwards.
class FScopedThreadingInlineMode
{
public:
	explicit FScopedThreadingInlineMode(bool bInline = true) : bPrevious(FThreadingTestSettings::IsInlineMode())
	{
		FThreadingTestSettings::SetInlineMode(bInline);
	}
	~FScopedThreadingInlineMode() { FThreadingTestSettings::SetInlineMode(bPrevious); }

	FScopedThreadingInlineMode(const FScopedThreadingInlineMode&) = delete;
	FScopedThreadingInlineMode& operator=(const FScopedThreadingInlineMode&) = delete;

private:
	bool bPrevious;
};
