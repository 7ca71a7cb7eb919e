/*
 * Sizes the worker pool from the CPUs the affinity mask allows, or the hardware count when the
 * mask can't be read.
 */
#include "Core/HAL/PlatformMisc.h"

#include <sched.h>
#include <thread>

int32 FPlatformMisc::NumberOfCores()
{
	cpu_set_t Set;
	CPU_ZERO(&Set);
	if (sched_getaffinity(0, sizeof(Set), &Set) == 0)
	{
		const int Count = CPU_COUNT(&Set);
		if (Count > 0)
		{
			return Count;
		}
	}
	const unsigned int Hardware = std::thread::hardware_concurrency();
	return Hardware > 0 ? static_cast<int32>(Hardware) : 1;
}

int32 FPlatformMisc::NumberOfWorkerThreadsToSpawn()
{
	const int32 Cores = NumberOfCores();
	// 8 cores give 7.
	return Cores > 1 ? Cores - 1 : 1;
}
