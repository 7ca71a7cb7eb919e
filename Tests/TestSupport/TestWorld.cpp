/*
 * Drives a world by hand: each tick drains the game-thread queue before the world advances, so
 * tasks posted by other threads take effect ahead of that frame.
 */
#include "TestSupport/TestWorld.h"

#include "Core/Async/GameThreadQueue.h"
#include "Core/HAL/PlatformProcess.h"
#include "Engine/World/World.h"

FTestWorld::FTestWorld(EWorldType::Type WorldType, bool bBeginPlay)
{
	World = UWorld::CreateWorld(WorldType, false);
	World->InitializeActorsForPlay();
	if (bBeginPlay)
	{
		World->BeginPlay();
	}
}

FTestWorld::~FTestWorld()
{
	// Tasks posted for this world's objects must not run against the next test's world.
	FGameThreadTaskQueue::Get().ProcessTasks();
	World->DestroyWorld(false);
}

void FTestWorld::Tick(float DeltaSeconds)
{
	FGameThreadTaskQueue::Get().ProcessTasks();
	World->Tick(LEVELTICK_All, DeltaSeconds);
}

bool FTestWorld::TickUntil(const TFunction<bool()>& Done, int32 MaxFrames)
{
	for (int32 Frame = 0; Frame < MaxFrames; ++Frame)
	{
		if (Done())
		{
			return true;
		}
		Tick();
		FPlatformProcess::Sleep(0.001f);
	}
	// The last frame may have met the condition; with MaxFrames 0 this is the sole check.
	return Done();
}
