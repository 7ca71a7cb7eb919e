// FPlatformTLS: the identity of the calling thread.
// Leaves out: raw TLS slots (use thread_local).
#pragma once

#include "Core/CoreTypes.h"

struct FPlatformTLS
{
	// The kernel id of the calling thread (what tools such as top and gdb show); never 0.
	static uint32 GetCurrentThreadId();
};
