// Thread priorities that pools and threads are created with.
// On Linux a priority becomes a nice offset from the creating thread's nice value; raising
// priority needs privileges and is skipped silently where the process has none.
// Leaves out: CPU affinity masks (threads run on any core).
#pragma once

#include "Core/CoreTypes.h"

enum EThreadPriority : int32
{
	TPri_Normal,
	TPri_AboveNormal,
	TPri_BelowNormal,
	TPri_Highest,
	TPri_Lowest,
	TPri_SlightlyBelowNormal,
	TPri_TimeCritical,
	TPri_Num,
};

struct FPlatformAffinity
{
	// Nice offset of a priority, relative to the nice value of the thread that creates the thread.
	static int32 GetNiceOffset(EThreadPriority Priority);

	// Applies a priority to the calling thread. Returns false when the system refused it (for example a
	// raise without privileges); the thread then keeps the priority it inherited.
	static bool SetCurrentThreadPriority(EThreadPriority Priority, int32 BaseNice);

	// Nice value of the calling thread.
	static int32 GetCurrentThreadNice();
};
