/*
 * Runs surface analysis and grid tasks on two thread pools and hands the finished workers back to
 * their requesters. A queue call prepares a worker, stores it in a map beside a weak pointer to
 * its requester, and gives the pool a raw pointer, so the map entry keeps the worker alive. Tick
 * polls the maps, tells the requesters and collects finished workers, which a later Tick releases
 * in one batch on a background thread. Deinitialize stops the workers before it destroys the pools
 * they run on.
 */
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"

#include "Core/Async/Async.h"
#include "Core/Async/ThreadPool.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"

#include <utility>

// The batch array is created once and shared, so that the background release can hold it weakly;
// the other methods use it without a null check.
UKestruneSkarnNavigationSubsystem::UKestruneSkarnNavigationSubsystem()
	: Async_WorkerToDestroy(MakeShared<FWorkerArray>())
{
}

UKestruneSkarnNavigationSubsystem::~UKestruneSkarnNavigationSubsystem() = default;

UKestruneSkarnNavigationSubsystem* UKestruneSkarnNavigationSubsystem::CreateForWorld(UWorld* World)
{
	// IsValid has to come first because the other tests dereference World.
	if (!IsValid(World) || World->bIsTearingDown || !World->IsGameWorld() || World->IsNetMode(NM_Client))
	{
		return nullptr;
	}
	// A repeated call for the same world returns the subsystem it already has, so its pools are
	// not created twice.
	if (UKestruneSkarnNavigationSubsystem* Existing = World->GetSubsystem<UKestruneSkarnNavigationSubsystem>())
	{
		return Existing;
	}
	return World->AddSubsystem<UKestruneSkarnNavigationSubsystem>();
}

bool UKestruneSkarnNavigationSubsystem::ReadSkarnNavEnabled()
{
	return UKestruneNavigationDeveloperSettings::Get()->EnableSkarnNav;
}

void UKestruneSkarnNavigationSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::Initialize");
	Super::Initialize(Collection);

	UWorld* World = GetWorld();
	if (World == nullptr || World->IsNetMode(NM_Client))
	{
		// Clients analyse nothing: no pools, no workers.
		return;
	}

	const UKestruneNavigationDeveloperSettings* Settings = UKestruneNavigationDeveloperSettings::Get();
	CreateSurfaceAnalyzeWorkerPool(Settings->SurfaceAnalyzeWorkerStartPoolCount);
	CreateGridTaskThreadWorkerPool(Settings->WorldGridTaskWorkerStartPoolCount);

	if (World->IsGameWorld())
	{
		// Read here so that tasks queued before the first Tick already follow the setting; Tick
		// refreshes it afterwards.
		bSkarnNavEnabled = ReadSkarnNavEnabled();
	}
}

void UKestruneSkarnNavigationSubsystem::CreateSurfaceAnalyzeWorkerPool(int32 NumThreads)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::CreateSurfaceAnalyzeWorkerPool");
	SurfaceAnalyzeWorkerPool = TSharedPtr<FQueuedThreadPool>(FQueuedThreadPool::Allocate());
	// The clamp matters because of the unsigned cast: a setting of -1 would otherwise become
	// 4294967295 threads, while now it becomes 0.
	SurfaceAnalyzeWorkerPool->Create(uint32(FMath::Max(NumThreads, 0)), SurfaceAnalyzerStackSize, TPri_BelowNormal,
		TEXT("SkarnSurfaceAnalyzerWorker Pool"));
}

void UKestruneSkarnNavigationSubsystem::CreateGridTaskThreadWorkerPool(int32 NumThreads)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::CreateGridTaskThreadWorkerPool");
	GridTaskThreadWorkerPool = TSharedPtr<FQueuedThreadPool>(FQueuedThreadPool::Allocate());
	GridTaskThreadWorkerPool->Create(uint32(FMath::Max(NumThreads, 0)), GridTaskStackSize, TPri_BelowNormal,
		TEXT("SkarnGridTaskThread Pool"));
}

void UKestruneSkarnNavigationSubsystem::Deinitialize()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::Deinitialize");
	UWorld* World = GetWorld();
	if (World != nullptr && World->IsGameWorld())
	{
		if (NavigationWaitTimerHandle.IsValid() && World->GetTimerManager().TimerExists(NavigationWaitTimerHandle))
		{
			World->GetTimerManager().ClearTimer(NavigationWaitTimerHandle);
		}
		NavigationWaitTimerHandle.Invalidate();
	}
	DestroySurfaceAnalyzeWorkerPool();
	Super::Deinitialize();
}

void UKestruneSkarnNavigationSubsystem::DestroySurfaceAnalyzeWorkerPool()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::DestroySurfaceAnalyzeWorkerPool");
	// Stopping comes before the pools are destroyed because they hold only raw pointers to the
	// workers.
	ForceStopWorkers();
	// Finished workers still waiting for a batch go now, so that the counters reset below stay true for
	// the worlds that come after this one.
	WorkersToDestroy.Empty();
	if (SurfaceAnalyzeWorkerPool.IsValid())
	{
		SurfaceAnalyzeWorkerPool->Destroy();
		// With the pointer reset, a second call skips this block and later queue calls return
		// false.
		SurfaceAnalyzeWorkerPool.Reset();
		FNavGridSurfaceAnalyzerWorker::ResetCounters();
	}
	if (GridTaskThreadWorkerPool.IsValid())
	{
		GridTaskThreadWorkerPool->Destroy();
		GridTaskThreadWorkerPool.Reset();
		FWorldGridTaskWorker::ResetCounters();
	}
}

void UKestruneSkarnNavigationSubsystem::ForceStopWorkers()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::ForceStopWorkers");
	// The order inside the last bracket matters: while a batch is being released, a background
	// thread may be emptying that array, so the flag is tested first and the array is not read.
	if (SurfaceAnalyzerWorkers.IsEmpty() && WorldGridTaskWorkers.IsEmpty() && WorkersToDestroy.IsEmpty()
		&& (bIsDestroyingWorkers || Async_WorkerToDestroy->IsEmpty()))
	{
		return;
	}

	// These copies keep the workers alive after the maps are emptied, since a pool thread may
	// still be running them.
	TArray<TSharedPtr<FNavGridSurfaceAnalyzerWorker>> StoppedAnalyzers;
	for (const auto& Pair : SurfaceAnalyzerWorkers)
	{
		if (Pair.Key.IsValid() && Pair.Key->IsWorking())
		{
			Pair.Key->Stop();
		}
		StoppedAnalyzers.Add(Pair.Key);
	}
	SurfaceAnalyzerWorkers.Empty();

	TArray<TSharedPtr<FWorldGridTaskWorker>> StoppedTaskWorkers;
	for (const auto& Pair : WorldGridTaskWorkers)
	{
		if (Pair.Key.IsValid() && Pair.Key->IsWorking())
		{
			Pair.Key->Stop();
		}
		StoppedTaskWorkers.Add(Pair.Key);
	}
	WorldGridTaskWorkers.Empty();

	// Every stopped worker leaves its loop at its next step boundary; a worker still waiting in its
	// pool's queue runs when a thread takes it, finds its run flag clear and ends at once.
	while (!StoppedAnalyzers.IsEmpty() || !StoppedTaskWorkers.IsEmpty())
	{
		// Blocks the caller until no worker reports that it is working. Removing an entry drops
		// this array's pointer, so a worker that nothing else holds is destroyed here.
		StoppedAnalyzers.RemoveAll([](const TSharedPtr<FNavGridSurfaceAnalyzerWorker>& Worker) { return !Worker.IsValid() || !Worker->IsWorking(); });
		StoppedTaskWorkers.RemoveAll([](const TSharedPtr<FWorldGridTaskWorker>& Worker) { return !Worker.IsValid() || !Worker->IsWorking(); });
	}
}

bool UKestruneSkarnNavigationSubsystem::CanQueueSurfaceAnalyzerTask() const
{
	return SurfaceAnalyzeWorkerPool.IsValid() && bSkarnNavEnabled;
}

TSharedPtr<FNavGridSurfaceAnalyzerWorker> UKestruneSkarnNavigationSubsystem::CreateSurfaceAnalyzerWorker()
{
	return MakeShared<FNavGridSurfaceAnalyzerWorker>();
}

TSharedPtr<FWorldGridTaskWorker> UKestruneSkarnNavigationSubsystem::CreateWorldGridTaskWorker()
{
	return MakeShared<FWorldGridTaskWorker>();
}

bool UKestruneSkarnNavigationSubsystem::QueueSurfaceAnalyzerTask(UKestruneNavGrid* Grid, const FNavGenerationData& NavGenerationData)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::QueueSurfaceAnalyzerTask");
	if (!CanQueueSurfaceAnalyzerTask())
	{
		return false;
	}
	TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = CreateSurfaceAnalyzerWorker();
	// The worker gets its input before it is queued, because a pool thread may start it at once.
	Worker->Analyze(Grid, NavGenerationData);
	// The map holds the worker before the pool can run it, so that an inline run still finds its entry.
	SurfaceAnalyzerWorkers.Add(Worker, TWeakObjectPtr<UKestruneNavGrid>(Grid));
	SurfaceAnalyzeWorkerPool->AddQueuedWork(Worker.Get(), EQueuedWorkPriority::Lowest);
	return true;
}

bool UKestruneSkarnNavigationSubsystem::QueueWorldGridTask(UGX_WorldGridController* Controller, UKestruneNavGrid* Grid,
	TSharedPtr<FWorldGridTaskData>& SharedTaskData)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::QueueWorldGridTask");
	if (!GridTaskThreadWorkerPool.IsValid() || !bSkarnNavEnabled)
	{
		return false;
	}
	TSharedPtr<FWorldGridTaskWorker> Worker = CreateWorldGridTaskWorker();
	Worker->Initialize(Controller, SharedTaskData, Grid);
	// The controller is held weakly, so a running task does not keep it alive; if it is gone by
	// the hand-back, only the notification is skipped.
	WorldGridTaskWorkers.Add(Worker, TWeakObjectPtr<UGX_WorldGridController>(Controller));
	GridTaskThreadWorkerPool->AddQueuedWork(Worker.Get(), EQueuedWorkPriority::Normal);
	return true;
}

void UKestruneSkarnNavigationSubsystem::Tick(float DeltaTime)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::Tick");
	// Switching the setting off blocks new tasks only; workers already queued still run and are
	// handed back.
	bSkarnNavEnabled = ReadSkarnNavEnabled();

	// One batch is released at a time. If three workers are collected in tick 10, tick 11 starts
	// their release; two more collected in tick 11 wait in WorkersToDestroy until the flag clears.
	if (!WorkersToDestroy.IsEmpty() && !bIsDestroyingWorkers)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::Tick - Destroy Workers");
		bIsDestroyingWorkers = true;
		Async_WorkerToDestroy->Empty();
		*Async_WorkerToDestroy = std::exchange(WorkersToDestroy, {});
		BeginDestroyWorkers();
	}

	if (SurfaceAnalyzeWorkerPool.IsValid() && GridTaskThreadWorkerPool.IsValid())
	{
		HandleCompletedWorkers();
	}
}

void UKestruneSkarnNavigationSubsystem::BeginDestroyWorkers()
{
	// Neither capture keeps the subsystem or its array alive. If the array is gone before the task
	// runs, Pin fails and its own destruction has already let go of the workers.
	TWeakPtr<FWorkerArray> WeakBatch = Async_WorkerToDestroy;
	TWeakObjectPtr<UKestruneSkarnNavigationSubsystem> WeakThis(this);
	Async(EAsyncExecution::ThreadPool, [WeakBatch, WeakThis]()
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::BeginDestroyWorkers - Async");
		if (TSharedPtr<FWorkerArray> Batch = WeakBatch.Pin())
		{
			// The last pointers to the workers go here, so their destructors run on this thread.
			Batch->Empty();
		}
		// The flag has no lock, so it is cleared on the game thread, where Tick reads it; the weak
		// subsystem pointer is resolved there too.
		AsyncTask(ENamedThreads::GameThread, [WeakThis]()
		{
			if (UKestruneSkarnNavigationSubsystem* Subsystem = WeakThis.Get())
			{
				Subsystem->OnDestroyWorkersFinished();
			}
		});
	});
}

void UKestruneSkarnNavigationSubsystem::OnDestroyWorkersFinished()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::OnDestroyWorkersFinished");
	ensureMsgf(Async_WorkerToDestroy->IsEmpty(), TEXT("%s, after destroying all workers, the WorkerArray was still populated."),
		TEXT("UKestruneSkarnNavigationSubsystem::OnDestroyWorkersFinished"));
	// Until this runs, Tick starts no further batch and finished workers pile up in
	// WorkersToDestroy.
	bIsDestroyingWorkers = false;
}

void UKestruneSkarnNavigationSubsystem::HandleCompletedWorkers()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::HandleCompletedWorkers");
	// While the switch is off, finished workers stay in their maps, and the first tick after it is
	// turned on again delivers them.
	if (!SkarnNavigationDebug::bGenerate)
	{
		return;
	}

	// Finished entries are taken out of the map before their requesters hear of them: a merge may queue
	// new workers, which then wait for a later tick.
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::HandleCompletedWorkers_DestroySurfaceAnalyzeWorker");
		TArray<TPair<TSharedPtr<FNavGridSurfaceAnalyzerWorker>, TWeakObjectPtr<UKestruneNavGrid>>> Finished;
		for (auto It = SurfaceAnalyzerWorkers.CreateIterator(); It; ++It)
		{
			if (It->Key.IsValid() && !It->Key->IsWorking())
			{
				// The copy must precede RemoveCurrent, which destroys the map's own key and value.
				Finished.Emplace(It->Key, It->Value);
				It.RemoveCurrent();
			}
		}
		for (const auto& Entry : Finished)
		{
			// A grid that no longer exists gets no call, but its worker is still collected for
			// release below.
			if (UKestruneNavGrid* Grid = Entry.Value.Get())
			{
				Grid->SurfaceAnalyzeWorkerIsFinished(Entry.Key);
			}
			WorkersToDestroy.Add(Entry.Key);
		}
	}
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::HandleCompletedWorkers_DestroyWorldGridTaskWorker");
		TArray<TPair<TSharedPtr<FWorldGridTaskWorker>, TWeakObjectPtr<UGX_WorldGridController>>> Finished;
		for (auto It = WorldGridTaskWorkers.CreateIterator(); It; ++It)
		{
			if (It->Key.IsValid() && !It->Key->IsWorking())
			{
				Finished.Emplace(It->Key, It->Value);
				It.RemoveCurrent();
			}
		}
		for (const auto& Entry : Finished)
		{
			if (UGX_WorldGridController* Controller = Entry.Value.Get())
			{
				Controller->WorldGridTaskWorkerIsFinished(Entry.Key);
			}
			// Runs after the controller has had its callback, and also when the controller is
			// gone, so each finished task worker gets this call.
			Entry.Key->MarkDone();
			WorkersToDestroy.Add(Entry.Key);
		}
	}
}
