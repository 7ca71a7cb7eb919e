/*
 * Both readings come from CLOCK_MONOTONIC, so changing the system date doesn't move them; 2 s plus
 * 5 ns gives 2000000005.
 */
#include "Core/HAL/PlatformTime.h"

#include <time.h>

namespace
{
uint64 MonotonicNanoseconds()
{
	timespec Now;
	clock_gettime(CLOCK_MONOTONIC, &Now);
	return static_cast<uint64>(Now.tv_sec) * 1000000000ull + static_cast<uint64>(Now.tv_nsec);
}
}

double FPlatformTime::Seconds()
{
	return static_cast<double>(MonotonicNanoseconds()) * 1.0e-9;
}

uint64 FPlatformTime::Cycles64()
{
	return MonotonicNanoseconds();
}
