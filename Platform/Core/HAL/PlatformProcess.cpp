#include "Core/HAL/PlatformProcess.h"

#include <cerrno>
#include <cmath>
#include <sched.h>
#include <time.h>

void FPlatformProcess::Sleep(float Seconds)
{
	if (!std::isfinite(Seconds) || Seconds <= 0.0f)
	{
		YieldThread();
		return;
	}

	const double Whole = std::floor(static_cast<double>(Seconds));
	timespec Remaining;
	Remaining.tv_sec = static_cast<time_t>(Whole);
	Remaining.tv_nsec = static_cast<long>((static_cast<double>(Seconds) - Whole) * 1.0e9);
	if (Remaining.tv_nsec >= 1000000000L)
	{
		Remaining.tv_nsec = 999999999L;
	}
	// A signal cuts nanosleep short; sleep the rest so callers get the time they asked for.
	while (nanosleep(&Remaining, &Remaining) != 0 && errno == EINTR)
	{
	}
}

void FPlatformProcess::YieldThread()
{
	sched_yield();
}
