/*
 * Takes one engine from start-up to shutdown. Init creates the UEngine, publishes it as GEngine,
 * applies the caller's overrides and starts the clocks; Tick picks the frame's delta, sleeping
 * first when paced, and hands it to the engine; Exit takes the engine down again. Without an
 * engine, Tick answers 0 and Exit does nothing.
 */
#include "Engine/Engine/EngineLoop.h"

#include "Core/HAL/PlatformProcess.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/HAL/ThreadingBase.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineLog.h"

FEngineLoop::~FEngineLoop()
{
	Exit();
}

bool FEngineLoop::Init(const FEngineLoopInitParams& Params)
{
	if (Engine || GEngine)
	{
		UE_LOG(LogEngine, Error, TEXT("FEngineLoop::Init: an engine is already running."));
		return false;
	}
	// Checked before anything is created, so a refused rate leaves no engine behind to undo.
	if (Params.FixedFrameRate.IsSet() && !UEngine::IsUsableFixedFrameRate(Params.FixedFrameRate.GetValue()))
	{
		UE_LOG(LogEngine, Error, TEXT("FEngineLoop::Init: the frame rate must be positive, from %g to %g frames per second (got %g)."),
			UEngine::MinFixedFrameRate, UEngine::MaxFixedFrameRate, Params.FixedFrameRate.GetValue());
		return false;
	}
	SetCurrentThreadAsGameThread();

	Engine = NewObject<UEngine>(nullptr, UEngine::StaticClass(), FName(TEXT("GameEngine")));
	if (!Engine)
	{
		return false;
	}
	Engine->AddToRoot();
	// Set before Start, because UGameInstance::StartGameInstance reads StartNetMode when it
	// creates the world.
	Engine->StartNetMode = Params.NetMode;
	Engine->GameInstanceClassOverride = Params.GameInstanceClass;
	GEngine = Engine;
	Engine->Init();
	// Applied after Engine->Init so that the overrides replace whatever values Init left.
	if (Params.bUseFixedFrameRate.IsSet())
	{
		Engine->bUseFixedFrameRate = Params.bUseFixedFrameRate.GetValue();
	}
	if (Params.FixedFrameRate.IsSet())
	{
		Engine->FixedFrameRate = Params.FixedFrameRate.GetValue();
	}
	bFixed = Engine->bUseFixedFrameRate;
	bPace = Params.bPaceToWallClock;
	FixedDeltaSeconds = 1.f / Engine->FixedFrameRate;
	GameSeconds = 0.0;
	FrameCount = 0;

	if (Params.bStartGameInstance)
	{
		Engine->Start();
	}
	// The clocks start after the game instance has started, so its start-up time neither counts as
	// game time nor makes the first slots late.
	StartWallSeconds = FPlatformTime::Seconds();
	LastWallSeconds = StartWallSeconds;
	return true;
}

float FEngineLoop::Tick()
{
	if (!Engine)
	{
		return 0.f;
	}
	float DeltaSeconds = FixedDeltaSeconds;
	if (bFixed)
	{
		if (bPace)
		{
			// Wait for this frame's slot on the wall clock; a late frame runs at once (no catch-up
			// burst beyond the frames that are due).
			const double Slot = StartWallSeconds + static_cast<double>(FrameCount + 1) * FixedDeltaSeconds;
			// Slots count from the start, not from the previous frame, so sleep errors do not add
			// up: at 30 frames per second, frame 3 is due 0.1 s after the start.
			const double Wait = Slot - FPlatformTime::Seconds();
			if (Wait > 0.0)
			{
				FPlatformProcess::Sleep(static_cast<float>(Wait));
			}
		}
	}
	else
	{
		if (bPace)
		{
			const double Earliest = LastWallSeconds + FixedDeltaSeconds;
			const double Wait = Earliest - FPlatformTime::Seconds();
			if (Wait > 0.0)
			{
				FPlatformProcess::Sleep(static_cast<float>(Wait));
			}
		}
		const double Now = FPlatformTime::Seconds();
		DeltaSeconds = static_cast<float>(Now - LastWallSeconds);
	}
	LastWallSeconds = FPlatformTime::Seconds();

	Engine->Tick(DeltaSeconds);
	GameSeconds += DeltaSeconds;
	++FrameCount;
	return DeltaSeconds;
}

void FEngineLoop::Exit()
{
	if (!Engine)
	{
		return;
	}
	// PreExit runs while the engine is still rooted and GEngine still points to it.
	Engine->PreExit();
	Engine->RemoveFromRoot();
	Engine->MarkAsGarbage();
	if (GEngine == Engine)
	{
		GEngine = nullptr;
	}
	Engine = nullptr;
}
