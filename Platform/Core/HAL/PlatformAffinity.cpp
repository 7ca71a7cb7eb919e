/*
 * Turns a priority into a nice value, clamped to the range Linux accepts, and applies it to the
 * calling kernel thread alone.
 */
#include "Core/HAL/PlatformAffinity.h"

#include <cerrno>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace
{
constexpr int32 MinNice = -20;
constexpr int32 MaxNice = 19;

id_t CurrentKernelThreadId()
{
	return static_cast<id_t>(syscall(SYS_gettid));
}
}

int32 FPlatformAffinity::GetNiceOffset(EThreadPriority Priority)
{
	// A lower nice value means more CPU time, so raised priorities have negative offsets.
	switch (Priority)
	{
	case TPri_TimeCritical: return -10;
	case TPri_Highest: return -5;
	case TPri_AboveNormal: return -2;
	case TPri_SlightlyBelowNormal: return 1;
	case TPri_BelowNormal: return 5;
	case TPri_Lowest: return 10;
	case TPri_Normal:
	case TPri_Num:
	default: return 0;
	}
}

bool FPlatformAffinity::SetCurrentThreadPriority(EThreadPriority Priority, int32 BaseNice)
{
	int32 Nice = BaseNice + GetNiceOffset(Priority);
	// A base of 15 with TPri_Lowest gives 25, which is clamped to 19.
	Nice = Nice < MinNice ? MinNice : (Nice > MaxNice ? MaxNice : Nice);
	if (Nice == GetCurrentThreadNice())
	{
		return true;
	}
	// On Linux PRIO_PROCESS with a thread id sets the nice value of that one thread.
	return setpriority(PRIO_PROCESS, CurrentKernelThreadId(), Nice) == 0;
}

int32 FPlatformAffinity::GetCurrentThreadNice()
{
	// getpriority can validly return -1, so only errno, cleared beforehand, reveals a failure,
	// which is reported as 0.
	errno = 0;
	const int Nice = getpriority(PRIO_PROCESS, CurrentKernelThreadId());
	return (Nice == -1 && errno != 0) ? 0 : Nice;
}
