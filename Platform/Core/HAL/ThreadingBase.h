// Which thread is the game thread.
// The game thread is the thread that started the engine: the engine start-up calls
// SetCurrentThreadAsGameThread(). Until then it is the thread that loaded the program.
// Leaves out: the engine's other named threads (render, RHI, audio): this program has none.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>

// Kernel thread id of the game thread (FPlatformTLS::GetCurrentThreadId() of that thread).
extern std::atomic<uint32> GGameThreadId;

// True on the game thread.
bool IsInGameThread();

// Makes the calling thread the game thread.
void SetCurrentThreadAsGameThread();
