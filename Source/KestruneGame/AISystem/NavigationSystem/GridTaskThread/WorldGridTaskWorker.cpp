#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"

#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"

std::atomic<int32> FWorldGridTaskWorker::NumWorkers{0};
std::atomic<int32> FWorldGridTaskWorker::NumWorkingWorkers{0};

FCriticalSection& FWorldGridTaskWorker::GetWorkerCountLock()
{
	static FCriticalSection* const WorkerCountLock = new FCriticalSection(4000);
	return *WorkerCountLock;
}

void FWorldGridTaskWorker::AddToCounter(std::atomic<int32>& Counter, int32 Delta)
{
	FScopeLock ScopeLock(&GetWorkerCountLock());
	const int32 Current = Counter.load(std::memory_order_relaxed);
	// A reset while workers live (the pool was destroyed) must not drive the count below zero.
	Counter.store(Current + Delta < 0 ? 0 : Current + Delta, std::memory_order_relaxed);
}

void FWorldGridTaskWorker::SetNumWorkers(int32 Count)
{
	FScopeLock ScopeLock(&GetWorkerCountLock());
	NumWorkers.store(Count, std::memory_order_relaxed);
}

void FWorldGridTaskWorker::SetNumWorkingWorkers(int32 Count)
{
	FScopeLock ScopeLock(&GetWorkerCountLock());
	NumWorkingWorkers.store(Count, std::memory_order_relaxed);
}

void FWorldGridTaskWorker::ResetCounters()
{
	FScopeLock ScopeLock(&GetWorkerCountLock());
	NumWorkers.store(0, std::memory_order_relaxed);
	NumWorkingWorkers.store(0, std::memory_order_relaxed);
}

FWorldGridTaskWorker::FWorldGridTaskWorker()
{
	AddToCounter(NumWorkers, 1);
}

FWorldGridTaskWorker::~FWorldGridTaskWorker()
{
	AddToCounter(NumWorkers, -1);
}

void FWorldGridTaskWorker::Initialize(UGX_WorldGridController* InController, const TSharedPtr<FWorldGridTaskData>& InTaskData, UKestruneNavGrid* InGrid)
{
	if (!InTaskData.IsValid())
	{
		return;
	}
	TaskData = InTaskData;
	WorldGridController = InController;
	NavGrid.Reset(InGrid);
	const bool bValid = InGrid != nullptr && WorldGridController.IsValid();
	bIsValid.store(bValid, std::memory_order_release);
	bIsWorking.store(bValid, std::memory_order_release);
}

void FWorldGridTaskWorker::Stop()
{
	FScopeLock ScopeLock(&WorkerLock);
	bIsValid.store(false, std::memory_order_release);
}

void FWorldGridTaskWorker::MarkDone()
{
	bIsDone = true;
	NavGrid.Reset();
}

void FWorldGridTaskWorker::DoThreadedWork()
{
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::DoThreadedWork");
		AddToCounter(NumWorkingWorkers, 1);
		if (bIsValid.load(std::memory_order_acquire))
		{
			for (int32 Task = TaskGetNeighbors; Task <= NoTask; ++Task)
			{
				TaskQueue.push_back(Task);
			}
		}
		CurrentTask = NoTask;
		if (!TaskQueue.empty())
		{
			CurrentTask = TaskQueue.front();
			TaskQueue.pop_front();
		}
		while (bIsValid.load(std::memory_order_acquire) && CurrentTask != NoTask)
		{
			ExecuteCurrentTask();
		}
		AddToCounter(NumWorkingWorkers, -1);
	}
	// Last write of this thread.
	bIsWorking.store(false, std::memory_order_release);
}

void FWorldGridTaskWorker::ExecuteCurrentTask()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::ExecuteCurrentTask");
	switch (CurrentTask)
	{
	case TaskGetNeighbors:
		GetNeighbors();
		break;
	case TaskResetNeighborConnections:
		ResetNeighborConnections();
		break;
	case TaskRemoveOldGridTileParts:
	{
		FScopeLock ScopeLock(&WorkerLock);
		RemoveOldGridTileParts();
		break;
	}
	case TaskCollectGridTileParts:
		CollectGridTileParts();
		break;
	case TaskEstablishConnections:
		EstablishConnections();
		break;
	case TaskUpdateNeighboringConnections:
		UpdateNeighboringGridTileConnections();
		break;
	case TaskFloodFillConnections:
		FloodFillConnections();
		break;
	case TaskMakeShareablePointers:
		MakeShareablePointers();
		break;
	default:
		break;
	}

	CurrentTask = NoTask;
	if (!TaskQueue.empty())
	{
		CurrentTask = TaskQueue.front();
		TaskQueue.pop_front();
	}
}

void FWorldGridTaskWorker::GetNeighbors()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::GetNeighbors");
}

void FWorldGridTaskWorker::ResetNeighborConnections()
{
}

void FWorldGridTaskWorker::RemoveOldGridTileParts()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::RemoveOldGridTileParts");
}

void FWorldGridTaskWorker::EstablishConnections()
{
}

void FWorldGridTaskWorker::UpdateNeighboringGridTileConnections()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::UpdateNeighboringGridTileConnections");
}

void FWorldGridTaskWorker::FloodFillConnections()
{
}

void FWorldGridTaskWorker::CollectGridTileParts()
{
	UKestruneNavGrid* Grid = NavGrid.Get();
	if (Grid == nullptr || !TaskData.IsValid())
	{
		return;
	}
	Grid->GetAllGridTileParts(GridTileParts);
	TaskData->GridTilesToGridTileParts.Add(Grid->GetGridTile(), GridTileParts);
}

void FWorldGridTaskWorker::MakeShareablePointers()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::MakeShareablePointers");
	if (!TaskData.IsValid())
	{
		return;
	}
	TaskData->SharedGridTilePartToIslandId = MakeShared<FWorldGridTaskData::FGridTilePartToIslandIdMap>(TaskData->GridTilePartToIslandId);
	TaskData->SharedIslandIdToGridTileParts = MakeShared<FWorldGridTaskData::FIslandIdToGridTilePartsMap>(TaskData->IslandIdToGridTileParts);
	TaskData->SharedGridTilesToGridTileParts = MakeShared<FWorldGridTaskData::FGridTilesToGridTilePartsMap>(TaskData->GridTilesToGridTileParts);
}

void FWorldGridTaskWorker::NotifyMerge()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::NotifyMerge");
}
