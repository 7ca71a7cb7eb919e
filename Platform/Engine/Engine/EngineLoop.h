// FEngineLoop: start-up, the frame loop and shutdown of the headless engine.
//
// Each Tick runs one engine frame. With a fixed frame rate every frame advances the game by
// 1 / FixedFrameRate seconds; otherwise by the wall time since the previous frame. When paced,
// frames are spread over the wall clock (a fixed-rate frame waits for its slot; a real-time frame
// waits so that the loop runs no faster than FixedFrameRate); unpaced, frames run back to back.
// Game thread only (Init makes the calling thread the game thread).
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Engine/Engine/EngineTypes.h"

class UClass;
class UEngine;

struct FEngineLoopInitParams
{
	ENetMode NetMode = NM_Standalone;
	// Spread frames over the wall clock like a server; false runs them back to back.
	bool bPaceToWallClock = true;
	// Override the configured bUseFixedFrameRate / FixedFrameRate.
	TOptional<bool> bUseFixedFrameRate;
	TOptional<float> FixedFrameRate;
	// Override the configured game instance class.
	UClass* GameInstanceClass = nullptr;
	// Start the game instance (create and start the game world) as part of Init.
	bool bStartGameInstance = true;
};

class FEngineLoop
{
public:
	FEngineLoop() = default;
	FEngineLoop(const FEngineLoop&) = delete;
	FEngineLoop& operator=(const FEngineLoop&) = delete;
	~FEngineLoop();

	// Creates GEngine and initialises it. False (logged) when an engine already runs or the
	// settings are unusable (a frame rate that is not positive).
	bool Init(const FEngineLoopInitParams& Params = FEngineLoopInitParams());
	// Runs one frame; answers the game seconds it advanced.
	float Tick();
	// Shuts the engine down and clears GEngine. Safe to call twice.
	void Exit();

	bool IsInitialized() const { return Engine != nullptr; }
	UEngine* GetEngine() const { return Engine; }
	bool UsesFixedFrameRate() const { return bFixed; }
	float GetFixedDeltaSeconds() const { return FixedDeltaSeconds; }
	// Game seconds advanced since Init.
	double GetGameSeconds() const { return GameSeconds; }
	uint64 GetFrameCount() const { return FrameCount; }

private:
	UEngine* Engine = nullptr;
	bool bFixed = false;
	bool bPace = true;
	float FixedDeltaSeconds = 1.f / 30.f;
	double StartWallSeconds = 0.0;
	double LastWallSeconds = 0.0;
	double GameSeconds = 0.0;
	uint64 FrameCount = 0;
};
