// FPlatformMisc: machine facts the threading layer sizes itself by.
// Leaves out: everything else of the engine's platform misc (clipboard, crash reporting, environment, ...).
#pragma once

#include "Core/CoreTypes.h"

struct FPlatformMisc
{
	// Logical processors this process may run on (its CPU affinity mask), at least 1.
	static int32 NumberOfCores();

	// Threads for the global worker pool: one per core, less the game thread; at least 1.
	static int32 NumberOfWorkerThreadsToSpawn();
};
