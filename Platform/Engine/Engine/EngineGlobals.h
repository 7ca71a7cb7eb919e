// Process-wide engine state.
#pragma once

#include "Core/CoreTypes.h"

class UEngine;

// Frames the engine has ticked since start-up. Game thread only.
extern uint64 GFrameCounter;

// Running averages of the engine's frame rate and frame time (over roughly the last ten frames);
// 0 before the first frame. Game thread.
extern float GAverageFPS;
extern float GAverageMS;

// The running engine, or null before FEngineLoop::Init and after shutdown.
extern UEngine* GEngine;

// Asks the engine loop to stop after the current frame. Any thread; safe from a signal handler
// (it only sets a flag).
void RequestEngineExit(const TCHAR* ReasonString = nullptr);
bool IsEngineExitRequested();
// Clears the request (tests that run several engine loops in one process).
void ResetEngineExitRequest();

// True when the running engine was started as a dedicated server (its game world runs in
// NM_DedicatedServer). False without an engine. Game thread.
bool IsRunningDedicatedServer();
