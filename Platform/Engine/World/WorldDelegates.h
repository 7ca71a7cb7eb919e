// Notifications about the life of every world.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Engine/Engine/EngineTypes.h"

class UWorld;

struct FActorsInitializedParams
{
	UWorld* World = nullptr;
	bool ResetTime = false;
};

struct FWorldDelegates
{
	DECLARE_MULTICAST_DELEGATE_OneParam(FWorldEvent, UWorld* /*World*/);
	DECLARE_MULTICAST_DELEGATE_OneParam(FOnWorldInitializedActors, const FActorsInitializedParams& /*Params*/);
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldCleanupEvent, UWorld* /*World*/, bool /*bSessionEnded*/, bool /*bCleanupResources*/);
	DECLARE_MULTICAST_DELEGATE_ThreeParams(FWorldTickEvent, UWorld* /*World*/, ELevelTick /*TickType*/, float /*DeltaSeconds*/);

	// The world object exists; nothing is initialised yet.
	static FWorldEvent OnPostWorldCreation;
	// Before the world creates its subsystems.
	static FWorldEvent OnPreWorldInitialization;
	// The world and its subsystems are initialised.
	static FWorldEvent OnPostWorldInitialization;
	// The actors are initialised for play (before BeginPlay).
	static FOnWorldInitializedActors OnWorldInitializedActors;
	// Every actor and subsystem of the world has begun play.
	static FWorldEvent OnWorldBeginPlay;
	// Teardown starts: actors are about to end play.
	static FWorldEvent OnWorldBeginTearDown;
	// Actors have ended play; subsystems are about to be deinitialised.
	static FWorldCleanupEvent OnWorldCleanup;
	// The world is about to be destroyed.
	static FWorldEvent OnPreWorldFinishDestroy;
	// Start of a world tick, before any tick group.
	static FWorldTickEvent OnWorldTickStart;
	// After the tick groups, timers and tickables of a world tick.
	static FWorldTickEvent OnWorldPostActorTick;
};
