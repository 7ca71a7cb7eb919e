/*
 * Runs the analysis of one grid partition as a queue of passes on a pool thread. The game thread
 * calls Analyze first, which copies the settings and raises both flags; DoThreadedWork then
 * refills the queue and runs one pass step per loop turn, and the result of each step selects the
 * next pass, repeats the current one or ends the run. The passes live elsewhere and write into
 * this worker's members through the context from MakeContext. Once the working flag drops, the
 * accessors at the end hand the results over. Two process-wide counters track workers alive and at
 * work.
 */
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"

#include "Core/HAL/PlatformProcess.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPasses.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"

#include <utility>

std::atomic<uint32> FNavGridSurfaceAnalyzerWorker::WorkerAliveCount{0};
std::atomic<uint32> FNavGridSurfaceAnalyzerWorker::WorkersWorkingCount{0};

// C++ makes the first initialisation of a function-local static thread-safe, so several threads
// may ask for the lock at once.
FCriticalSection& FNavGridSurfaceAnalyzerWorker::GetCounterLock()
{
	static FCriticalSection* const CounterLock = new FCriticalSection(4000);
	return *CounterLock;
}

FNavGridSurfaceAnalyzerWorker::FNavGridSurfaceAnalyzerWorker()
{
	AddToCounter(WorkerAliveCount, 1);
}

FNavGridSurfaceAnalyzerWorker::~FNavGridSurfaceAnalyzerWorker()
{
	AddToCounter(WorkerAliveCount, -1);
}

// Load and store are two separate steps, so the lock is what keeps two concurrent changes from
// losing one; the atomic type only lets the getters read without it. The sum is done in int64 so
// that a negative Delta is not turned into a huge unsigned value: 3 with -1 gives 2, while 0 with
// -1 stays 0.
void FNavGridSurfaceAnalyzerWorker::AddToCounter(std::atomic<uint32>& Counter, int32 Delta)
{
	FScopeLock ScopeLock(&GetCounterLock());
	const uint32 Current = Counter.load(std::memory_order_relaxed);
	// A reset while workers live (the pool was destroyed) must not make the count wrap around.
	Counter.store(Delta < 0 && Current == 0 ? 0u : uint32(int64(Current) + Delta), std::memory_order_relaxed);
}

void FNavGridSurfaceAnalyzerWorker::SetWorkerAliveCount(uint32 Count)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::SetWorkerAliveCount");
	// Without the lock this store could fall between the load and the store of AddToCounter and be
	// overwritten at once.
	FScopeLock ScopeLock(&GetCounterLock());
	WorkerAliveCount.store(Count, std::memory_order_relaxed);
}

void FNavGridSurfaceAnalyzerWorker::SetWorkersWorkingCount(uint32 Count)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::SetWorkersWorkingCount");
	FScopeLock ScopeLock(&GetCounterLock());
	WorkersWorkingCount.store(Count, std::memory_order_relaxed);
}

void FNavGridSurfaceAnalyzerWorker::ResetCounters()
{
	// One hold of the lock covers both stores, so no AddToCounter call can change one counter
	// between them.
	FScopeLock ScopeLock(&GetCounterLock());
	WorkerAliveCount.store(0, std::memory_order_relaxed);
	WorkersWorkingCount.store(0, std::memory_order_relaxed);
}

void FNavGridSurfaceAnalyzerWorker::Analyze(UKestruneNavGrid* InGrid, const FNavGenerationData& InNavGenerationData)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::Analyze");
	Grid = InGrid;
	const bool bValid = Grid.IsValid();
	if (bValid)
	{
		NavGenerationData = InNavGenerationData;
		TileIterationsPerGameFrame = InNavGenerationData.TileIterationsPerGameFrame;
		// The trace-profile asset is shared by every navigation set that names it, and each set writes
		// its collision profile into it when it starts a partition: the pool thread reads a copy with
		// this analysis's own profile instead. The copy is marked as garbage at once, so that it is
		// freed once this worker lets go of it.
		OwnTraceProfiles.Reset();
		if (InNavGenerationData.TraceProfiles != nullptr)
		{
			// NewObject belongs on the game thread, which is why the copy is made here and not
			// when the pool thread starts.
			UNavGenerationDataTraceProfiles* Copy = NewObject<UNavGenerationDataTraceProfiles>(GetTransientPackage());
			Copy->CopyProfilesFrom(*InNavGenerationData.TraceProfiles);
			OwnTraceProfiles.Reset(Copy);
			Copy->MarkAsGarbage();
			NavGenerationData.TraceProfiles = Copy;
			// Has to follow the pointer change above, so that the call finds the private copy in
			// TraceProfiles and not the shared asset.
			NavGenerationData.ApplyCollisionProfile();
		}
	}
	// The flags are stored last, after the settings are complete. Raising bWorking here and not in
	// DoThreadedWork makes a worker that is still waiting in the pool count as working. With an
	// invalid partition both stay false, so IsWorking() answers false straight away.
	bRunning.store(bValid, std::memory_order_release);
	bWorking.store(bValid, std::memory_order_release);
}

// Only asks for the end: a step in progress still finishes, and bWorking stays true until
// DoThreadedWork clears it, so results and worker must be left alone until IsWorking() is false. A
// worker stopped while queued still has to pass through DoThreadedWork, which then runs no pass.
void FNavGridSurfaceAnalyzerWorker::Stop()
{
	FScopeLock ScopeLock(&Lock);
	bRunning.store(false, std::memory_order_release);
}

void FNavGridSurfaceAnalyzerWorker::DoThreadedWork()
{
	UKestruneNavGrid* GridObject = Grid.Get();
	// The partition may vanish between Analyze and this point. This exit comes before the working
	// counter is raised, so it must not lower it either.
	if (GridObject == nullptr)
	{
		bRunning.store(false, std::memory_order_release);
		bWorking.store(false, std::memory_order_release);
		return;
	}

	{
		// Analyses run side by side: each files its own duration.
		const FKestruneScopedTimerSample EverythingTimer(FName(TEXT("Everything")));
		const FString& NavName = GridObject->GetNavNameForCharacter();
		const FString ScopeName = NavName.IsEmpty()
			? FString(TEXT("SkarnSurfaceAnalyzerWorker::DoThreadedWork"))
			: FString(TEXT("SkarnSurfaceAnalyzerWorker::DoThreadedWork::")) + NavName;
		TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(*ScopeName);

		AddToCounter(WorkersWorkingCount, 1);
		BeginAnalyze();
		// Ends in two ways: Stop clears bRunning, or the queue reaches NoTask. The second way
		// leaves bRunning set, so completion is read from bWorking.
		while (bRunning.load(std::memory_order_acquire))
		{
			if (CurrentTask == NoTask)
			{
				break;
			}
			ExecuteCurrentTask();
			// Gives up the processor between steps. The pause is 0.1 ms per step, so a pass that
			// repeats 1000 times spends at least about 0.1 s here.
			FPlatformProcess::Sleep(0.0001f);
		}
	}
	// Lowered before bWorking is cleared, so a worker seen as finished is no longer counted as
	// working.
	AddToCounter(WorkersWorkingCount, -1);

	// Last write of this thread: the game thread may take the results over from here on.
	bWorking.store(false, std::memory_order_release);
}

void FNavGridSurfaceAnalyzerWorker::BeginAnalyze()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::BeginAnalyze");
	// After an early Stop a new worker's queue stays empty, and SelectNextTask below settles on
	// NoTask.
	if (bRunning.load(std::memory_order_acquire))
	{
		TaskQueue.clear();
		// NoTask is queued too, as the end mark: the queue holds 0 to 5, the first selection takes
		// 0, and after five NextTask results CurrentTask is 5 and the loop ends.
		for (int32 Task = TaskOctreeOverlap; Task <= NoTask; ++Task)
		{
			TaskQueue.push_back(Task);
		}
	}

	PathTiles.Empty();
	AirTiles.Empty();
	BorderTiles.Empty();
	AirOctreeTiles.Empty();
	SharedGridTileParts.Empty();
	OutsideGridConnections.Empty();
	// Resetting a shared pointer drops only this worker's reference; a map that someone else still
	// holds lives on.
	SharedPathTiles.Reset();
	SharedBorderTiles.Reset();
	NextStandingTile.Reset();
	NextNeighborGridStandingTile.Reset();
	PassData.Reset();

	SelectNextTask();
}

void FNavGridSurfaceAnalyzerWorker::SelectNextTask()
{
	if (TaskQueue.empty())
	{
		CurrentTask = NoTask;
		return;
	}
	CurrentTask = TaskQueue.front();
	TaskQueue.pop_front();
}

void FNavGridSurfaceAnalyzerWorker::ExecuteCurrentTask()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnSurfaceAnalyzerWorker::ExecuteCurrentTask");
	UKestruneNavGrid* GridObject = Grid.Get();
	// Starting from GridInvalid means that every path that leaves the switch without a pass
	// result, such as an unknown task id or a vanished partition, ends the pipeline.
	int32 Result = int32(ESurfaceAnalyzerStepResult::GridInvalid);
	switch (CurrentTask)
	{
	case TaskOctreeOverlap:
		Result = AnalyzeOverlappingOctreeGrid(GridObject, NavGenerationData);
		break;
	case TaskNeighborTiles:
		Result = AnalyzeNeighboringTiles(GridObject, NavGenerationData);
		break;
	case TaskSurfaces:
		Result = TraceToSurfaces(GridObject, NavGenerationData);
		break;
	case TaskConnections:
		Result = FindAndConnectNeighbors(GridObject, NavGenerationData);
		break;
	case TaskIslandsAndParts:
	{
		if (GridObject == nullptr)
		{
			break;
		}
		UKestruneNavGrid::TryStartTimer(TEXT("FloodFillPerformance"), GridObject);
		// The results of this pass and of DetermineOutsideGridConnections are not looked at. Only
		// CreateGridTileParts, by returning GridInvalid, and ConvertToShareableObjects decide how
		// this task ends; a RepeatTask from the latter would run all four again.
		FloodFillNavigableIslands(GridObject, NavGenerationData);
		UKestruneNavGrid::TryStopTimer(TEXT("FloodFillPerformance"), GridObject);

		// Fetched anew, because the partition may have gone away during the flood fill.
		GridObject = Grid.Get();
		if (GridObject == nullptr)
		{
			break;
		}
		UKestruneNavGrid::TryStartTimer(TEXT("DetermineOutsideGridConnections"), GridObject);
		DetermineOutsideGridConnections(GridObject, NavGenerationData);
		UKestruneNavGrid::TryStopTimer(TEXT("DetermineOutsideGridConnections"), GridObject);

		if (CreateGridTileParts(Grid.Get(), NavGenerationData) == int32(ESurfaceAnalyzerStepResult::GridInvalid))
		{
			break;
		}
		Result = ConvertToShareableObjects(Grid.Get(), NavGenerationData);
		break;
	}
	default:
		break;
	}

	switch (ESurfaceAnalyzerStepResult(Result))
	{
	case ESurfaceAnalyzerStepResult::NextTask:
		SelectNextTask();
		break;
	case ESurfaceAnalyzerStepResult::Done:
	case ESurfaceAnalyzerStepResult::GridInvalid:
		// Emptying the queue first makes SelectNextTask choose NoTask, so the remaining passes are
		// skipped and the loop stops at its next check.
		TaskQueue.clear();
		SelectNextTask();
		break;
	default:
		// RepeatTask, and any value a pass should not return: the same pass runs again.
		break;
	}
}

FSurfaceAnalysisContext FNavGridSurfaceAnalyzerWorker::MakeContext()
{
	// The values are matched by position, so their order must follow the members of
	// FSurfaceAnalysisContext. Lock goes along so that passes and accessors can guard the same
	// data.
	return FSurfaceAnalysisContext{NavGenerationData, PassData, PathTiles, AirTiles, BorderTiles, AirOctreeTiles, OutsideGridConnections,
		SharedGridTileParts, SharedPathTiles, SharedAirTiles, SharedBorderTiles, Lock, NextStandingTile, NextNeighborGridStandingTile,
		TileIterationsPerGameFrame};
}

// The passes run on a view of this worker's containers; the settings argument is the worker's own copy.
int32 FNavGridSurfaceAnalyzerWorker::AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::AnalyzeOverlappingOctreeGrid(InGrid, Context);
}

int32 FNavGridSurfaceAnalyzerWorker::AnalyzeNeighboringTiles(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::AnalyzeNeighboringTiles(InGrid, Context);
}

int32 FNavGridSurfaceAnalyzerWorker::TraceToSurfaces(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::TraceToSurfaces(InGrid, Context);
}

int32 FNavGridSurfaceAnalyzerWorker::FindAndConnectNeighbors(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::FindAndConnectNeighbors(InGrid, Context);
}

int32 FNavGridSurfaceAnalyzerWorker::FloodFillNavigableIslands(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::FloodFillNavigableIslands(InGrid, Context);
}

int32 FNavGridSurfaceAnalyzerWorker::DetermineOutsideGridConnections(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::DetermineOutsideGridConnections(InGrid, Context);
}

int32 FNavGridSurfaceAnalyzerWorker::CreateGridTileParts(UKestruneNavGrid* InGrid, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::CreateGridTileParts(InGrid, Context);
}

// The pass takes no partition, so one that vanishes after CreateGridTileParts does not by itself
// end this step.
int32 FNavGridSurfaceAnalyzerWorker::ConvertToShareableObjects(UKestruneNavGrid*, const FNavGenerationData&)
{
	FSurfaceAnalysisContext Context = MakeContext();
	return SkarnSurfaceAnalysis::ConvertToShareableObjects(Context);
}

TSharedPtr<FNavGridSurfaceAnalyzerWorker::FAirTileMap> FNavGridSurfaceAnalyzerWorker::GetSharedAirTiles()
{
	// The pointer is copied while the lock is held, so it cannot be read halfway through a change
	// made under the same lock.
	FScopeLock ScopeLock(&Lock);
	return SharedAirTiles;
}

TArray<TSharedPtr<FKestruneGridTilePart>> FNavGridSurfaceAnalyzerWorker::MoveSharedGridTileParts()
{
	// The exchange leaves a valid empty array behind, so a second call returns no parts instead of
	// the same ones again.
	return std::exchange(SharedGridTileParts, {});
}

TMap<FKestruneTile, TArray<int32>> FNavGridSurfaceAnalyzerWorker::MoveOutsideGridConnections()
{
	return std::exchange(OutsideGridConnections, {});
}

TArray<FKestruneOctreeTile> FNavGridSurfaceAnalyzerWorker::MoveAirOctreeTiles()
{
	FScopeLock ScopeLock(&Lock);
	// The return value is built before ScopeLock is destroyed, so the whole exchange happens under
	// the lock.
	return std::exchange(AirOctreeTiles, {});
}
