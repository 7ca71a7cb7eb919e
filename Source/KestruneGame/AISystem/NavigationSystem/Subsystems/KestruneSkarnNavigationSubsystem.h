// UKestruneSkarnNavigationSubsystem: the world subsystem that runs the navigation grid's background
// work on two named pools: "SkarnSurfaceAnalyzerWorker Pool" (one surface analysis per grid
// partition) and "SkarnGridTaskThread Pool" (one world grid task per analysed partition). Each tick
// it hands finished workers back to the partition or controller that asked for them and destroys
// finished workers in batches on a background thread.
//
// Creation: the engine never creates this class by itself (ShouldCreateSubsystem answers false).
// A game world on a server or standalone machine gets its instance through CreateForWorld, which
// the navigation game-mode component calls when play begins; a derived class found in the world
// is used instead. Client worlds get none, and an instance added to a client by hand does no work.
//
// Thread rules: everything here runs on the game thread, except the emptying of a destruction batch
// on a thread of the global pool (the game thread leaves that batch alone while it is in flight).
// Pool threads never call the subsystem; they report through their workers' working flags.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/DelegateHandle.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/Timer/TimerHandle.h"
#include "Object/UObject/WeakObjectPtr.h"

class FNavGridSurfaceAnalyzerWorker;
class FQueuedThreadPool;
class FWorldGridTaskWorker;
class IQueuedWork;
class UGX_WorldGridController;
class UKestruneNavGrid;
struct FNavGenerationData;
struct FWorldGridTaskData;

class UKestruneSkarnNavigationSubsystem : public UWorldSubsystem
{
	KCLASS(UKestruneSkarnNavigationSubsystem, UWorldSubsystem)

public:
	static constexpr uint32 SurfaceAnalyzerStackSize = 0x42000;
	static constexpr uint32 GridTaskStackSize = 0x5800;

	UKestruneSkarnNavigationSubsystem();
	~UKestruneSkarnNavigationSubsystem() override;

	// The world's navigation subsystem (an instance of this class or a derived one), created for a game
	// world that is not a network client when it has none yet. Null for clients, non-game worlds and
	// worlds that are tearing down. Game thread.
	static UKestruneSkarnNavigationSubsystem* CreateForWorld(UWorld* World);

	bool ShouldCreateSubsystem(UObject* Outer) const override { return false; }
	void Initialize(FSubsystemCollectionBase& Collection) override;
	void Deinitialize() override;

	// Per-frame step, driven by the navigation game-mode component.
	void Tick(float DeltaTime);

	// Creates and queues the analysis of one partition; false (and nothing created) without a pool or
	// while navigation is switched off.
	bool QueueSurfaceAnalyzerTask(UKestruneNavGrid* Grid, const FNavGenerationData& NavGenerationData);
	// Creates and queues the world grid task of one partition; false without a pool or while
	// navigation is switched off.
	bool QueueWorldGridTask(UGX_WorldGridController* Controller, UKestruneNavGrid* Grid, TSharedPtr<FWorldGridTaskData>& SharedTaskData);

	// Whether QueueSurfaceAnalyzerTask would queue a worker now.
	bool CanQueueSurfaceAnalyzerTask() const;
	bool IsSkarnNavEnabled() const { return bSkarnNavEnabled; }
	bool HasWorkerPools() const { return SurfaceAnalyzeWorkerPool.IsValid() && GridTaskThreadWorkerPool.IsValid(); }
	bool IsDestroyingWorkers() const { return bIsDestroyingWorkers; }
	int32 GetNumSurfaceAnalyzerWorkers() const { return SurfaceAnalyzerWorkers.Num(); }
	int32 GetNumWorldGridTaskWorkers() const { return WorldGridTaskWorkers.Num(); }
	int32 GetNumWorkersToDestroy() const { return WorkersToDestroy.Num(); }

protected:
	// The worker a queue request creates; derived subsystems may hand out derived workers.
	virtual TSharedPtr<FNavGridSurfaceAnalyzerWorker> CreateSurfaceAnalyzerWorker();
	virtual TSharedPtr<FWorldGridTaskWorker> CreateWorldGridTaskWorker();

private:
	void HandleCompletedWorkers();
	void ForceStopWorkers();
	void BeginDestroyWorkers();
	void OnDestroyWorkersFinished();
	void CreateSurfaceAnalyzeWorkerPool(int32 NumThreads);
	void CreateGridTaskThreadWorkerPool(int32 NumThreads);
	void DestroySurfaceAnalyzeWorkerPool();
	static bool ReadSkarnNavEnabled();

	TSharedPtr<FQueuedThreadPool> SurfaceAnalyzeWorkerPool;
	TSharedPtr<FQueuedThreadPool> GridTaskThreadWorkerPool;
	TMap<TSharedPtr<FNavGridSurfaceAnalyzerWorker>, TWeakObjectPtr<UKestruneNavGrid>> SurfaceAnalyzerWorkers;
	TMap<TSharedPtr<FWorldGridTaskWorker>, TWeakObjectPtr<UGX_WorldGridController>> WorldGridTaskWorkers;
	using FWorkerArray = TArray<TSharedPtr<IQueuedWork>>;
	FWorkerArray WorkersToDestroy;
	// The batch being destroyed on a background thread. Held by shared pointer so that the background
	// task can empty it without reaching into this object.
	TSharedPtr<FWorkerArray> Async_WorkerToDestroy;
	FTimerHandle NavigationWaitTimerHandle;
	bool bIsDestroyingWorkers = false;
	bool bSkarnNavEnabled = false;
};
