// FWorldGridTaskWorker: links one freshly analysed grid partition with its neighbours on the grid task
// pool. The navigation world subsystem creates it, calls Initialize on the game thread, queues it, and
// hands it back to its world grid controller once IsWorking() turns false.
//
// This file holds the worker itself: its task sequence and loop, the stop flag, the counters and the
// hand-back. The linking tasks that need the grid tile parts' connection maps are virtual steps that
// live with the part and island algorithms.
//
// Thread rules: construction, Initialize, MarkDone and NotifyMerge on the game thread; DoThreadedWork
// and the tasks on one pool thread; Stop, IsWorking and the counter getters from any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Async/QueuedWork.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/StrongObjectPtr.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <atomic>
#include <deque>

class UGX_WorldGridController;
class UKestruneNavGrid;
struct FKestruneGridTilePart;
struct FWorldGridTaskData;

class FWorldGridTaskWorker : public IQueuedWork
{
public:
	// Task ids; NoTask ends the loop.
	static constexpr int32 TaskGetNeighbors = 0;
	static constexpr int32 TaskResetNeighborConnections = 1;
	static constexpr int32 TaskRemoveOldGridTileParts = 2;
	static constexpr int32 TaskCollectGridTileParts = 3;
	static constexpr int32 TaskEstablishConnections = 4;
	static constexpr int32 TaskUpdateNeighboringConnections = 5;
	static constexpr int32 TaskFloodFillConnections = 6;
	static constexpr int32 TaskMakeShareablePointers = 7;
	static constexpr int32 NoTask = 8;

	FWorldGridTaskWorker();
	~FWorldGridTaskWorker() override;

	FWorldGridTaskWorker(const FWorldGridTaskWorker&) = delete;
	FWorldGridTaskWorker& operator=(const FWorldGridTaskWorker&) = delete;

	// Game thread, before the worker is queued. Without task data nothing is stored; the worker runs only
	// when the partition is set and the controller alive.
	void Initialize(UGX_WorldGridController* InController, const TSharedPtr<FWorldGridTaskData>& InTaskData, UKestruneNavGrid* InGrid);

	// IQueuedWork. Pool thread.
	void DoThreadedWork() override;
	void Abandon() override {}

	// Any thread: the loop ends before its next task; never in the middle of task 2.
	void Stop();
	// Cleared by the worker thread as its last write (release); false (acquire) means the results are
	// visible to the caller.
	bool IsWorking() const { return bIsWorking.load(std::memory_order_acquire); }
	bool IsValidWorker() const { return bIsValid.load(std::memory_order_acquire); }
	bool IsDone() const { return bIsDone; }
	// Game thread, after the hand-back: releases the partition.
	void MarkDone();
	// Game thread, after the controller took over the published maps: merges the worker-side connections
	// of every touched part into the parts' main maps.
	void NotifyMerge();

	UKestruneNavGrid* GetNavGrid() const { return NavGrid.Get(); }
	const TArray<TSharedPtr<FKestruneGridTilePart>>& GetGridTileParts() const { return GridTileParts; }

	static int32 GetNumWorkers() { return NumWorkers.load(std::memory_order_relaxed); }
	static int32 GetNumWorkingWorkers() { return NumWorkingWorkers.load(std::memory_order_relaxed); }
	static void SetNumWorkers(int32 Count);
	static void SetNumWorkingWorkers(int32 Count);
	static void ResetCounters();

protected:
	// One task. Pool thread.
	void ExecuteCurrentTask();

	// The linking steps of the part and island algorithms. Pool thread.
	virtual void GetNeighbors();
	virtual void ResetNeighborConnections();
	virtual void RemoveOldGridTileParts();
	virtual void EstablishConnections();
	virtual void UpdateNeighboringGridTileConnections();
	virtual void FloodFillConnections();
	// Task 3: the partition's current parts, stored for its grid tile in the task data.
	void CollectGridTileParts();
	// Task 7: publishes copies of the three maps of the task data.
	void MakeShareablePointers();

	TWeakObjectPtr<UGX_WorldGridController> WorldGridController;
	TStrongObjectPtr<UKestruneNavGrid> NavGrid;
	TSharedPtr<FWorldGridTaskData> TaskData;
	TArray<TWeakObjectPtr<UKestruneNavGrid>> NeighborNavGrids;
	TArray<TSharedPtr<FKestruneGridTilePart>> GridTileParts;
	TArray<TSharedPtr<FKestruneGridTilePart>> GridTilePartsToMerge;
	FCriticalSection WorkerLock{4000};
	std::deque<int32> TaskQueue;
	int32 CurrentTask = NoTask;

private:
	std::atomic<bool> bIsWorking{false};
	std::atomic<bool> bIsValid{false};
	bool bIsDone = false;

	static std::atomic<int32> NumWorkers;
	static std::atomic<int32> NumWorkingWorkers;
	static FCriticalSection& GetWorkerCountLock();
	static void AddToCounter(std::atomic<int32>& Counter, int32 Delta);
};
