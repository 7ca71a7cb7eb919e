// A game world for tests: created and begun on construction, ticked on demand together with the
// game-thread task queue (the engine loop's job in a real run), cleaned up and destroyed on destruction.
//
// Game thread only (the thread that runs the test).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Templates/Function.h"
#include "Engine/Engine/EngineTypes.h"

class UWorld;

class FTestWorld
{
public:
	explicit FTestWorld(EWorldType::Type WorldType = EWorldType::Game, bool bBeginPlay = true);
	~FTestWorld();
	FTestWorld(const FTestWorld&) = delete;
	FTestWorld& operator=(const FTestWorld&) = delete;

	UWorld* Get() const { return World; }
	UWorld* operator->() const { return World; }
	operator UWorld*() const { return World; }

	// One frame: runs the tasks posted to the game thread, then ticks the world by DeltaSeconds.
	void Tick(float DeltaSeconds = 1.0f / 60.0f);

	// Ticks frame after frame until Done answers true (checked before every frame); false when it still
	// does not after MaxFrames frames. Between frames it yields a millisecond so that worker threads the
	// test waits for get to run.
	bool TickUntil(const TFunction<bool()>& Done, int32 MaxFrames = 20000);

private:
	UWorld* World = nullptr;
};
