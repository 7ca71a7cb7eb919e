// FPlatformProcess: the process-level services the module uses: sleeping and yielding.
// Leaves out: launching processes, pipes, DLLs, synchronisation event pools (FEvent is constructed directly).
#pragma once

#include "Core/CoreTypes.h"

struct FPlatformProcess
{
	// Blocks the calling thread for the given time. Sleep(0) gives up the rest of the time slice;
	// negative or non-finite values count as 0.
	static void Sleep(float Seconds);

	// Gives up the rest of the time slice.
	static void YieldThread();
};
