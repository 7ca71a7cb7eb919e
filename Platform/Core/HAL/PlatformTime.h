// FPlatformTime: monotonic wall-clock time for timers, profiling and pacing.
// Provides seconds as double and a 64-bit cycle counter (nanoseconds of the monotonic clock).
// Leaves out: calendar time (see FDateTime), CPU time per thread, the 32-bit cycle counter.
#pragma once

#include "Core/CoreTypes.h"

struct FPlatformTime
{
	// Seconds since an arbitrary fixed point (the monotonic clock); only differences mean anything.
	static double Seconds();

	// Monotonic counter; one cycle is GetSecondsPerCycle64() seconds.
	static uint64 Cycles64();

	static double GetSecondsPerCycle64() { return 1.0e-9; }

	static double ToSeconds64(uint64 Cycles) { return static_cast<double>(Cycles) * GetSecondsPerCycle64(); }
	static double ToMilliseconds64(uint64 Cycles) { return ToSeconds64(Cycles) * 1000.0; }
};
