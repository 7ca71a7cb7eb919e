#include "Core/HAL/PlatformTLS.h"

#include <sys/syscall.h>
#include <unistd.h>

uint32 FPlatformTLS::GetCurrentThreadId()
{
	// The system call is cheap but not free; the id never changes for a thread.
	thread_local const uint32 Id = static_cast<uint32>(syscall(SYS_gettid));
	return Id;
}
