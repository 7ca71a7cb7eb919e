#include "Core/HAL/ThreadingBase.h"

#include "Core/HAL/PlatformTLS.h"

// Dynamic initialisation runs on the thread that loads the program, before main.
std::atomic<uint32> GGameThreadId{FPlatformTLS::GetCurrentThreadId()};

bool IsInGameThread()
{
	return FPlatformTLS::GetCurrentThreadId() == GGameThreadId.load(std::memory_order_relaxed);
}

void SetCurrentThreadAsGameThread()
{
	GGameThreadId.store(FPlatformTLS::GetCurrentThreadId(), std::memory_order_relaxed);
}
