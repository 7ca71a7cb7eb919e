// FPlatformMisc: machine facts the threading layer sizes itself by.
// Prefetch: asks the cache for a line ahead of its use.
// Leaves out: everything else of the engine's platform misc (clipboard, crash reporting, environment, ...).
#pragma once

#include "Core/CoreTypes.h"

struct FPlatformMisc
{
	// Logical processors this process may run on (its CPU affinity mask), at least 1.
	static int32 NumberOfCores();

	// Threads for the global worker pool: one per core, less the game thread; at least 1.
	static int32 NumberOfWorkerThreadsToSpawn();

	// Starts loading the cache line at Ptr + Offset. A hint only: it never faults, so the address may
	// be stale or null.
	static void Prefetch(const void* Ptr, int32 Offset = 0)
	{
		__builtin_prefetch(static_cast<const char*>(Ptr) + Offset);
	}

	// Prefetch for every cache line of Size bytes from Ptr (nothing for null).
	static void PrefetchBlock(const void* Ptr, int32 Size)
	{
		if (Ptr == nullptr)
		{
			return;
		}
		const uintptr_t First = reinterpret_cast<uintptr_t>(Ptr) & ~uintptr_t(CacheLineSize - 1);
		const uintptr_t End = reinterpret_cast<uintptr_t>(Ptr) + uintptr_t(Size);
		for (uintptr_t Line = First; Line < End; Line += CacheLineSize)
		{
			__builtin_prefetch(reinterpret_cast<const void*>(Line));
		}
	}

	static constexpr int32 CacheLineSize = 64;
};
