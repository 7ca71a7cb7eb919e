// FWorldGridTaskWorker: links one freshly analysed grid partition with its neighbours on the grid task
// pool. The navigation world subsystem creates it, calls Initialize on the game thread, queues it, and
// hands it back to its world grid controller once IsWorking() turns false.
//
// The tasks: find the neighbouring partitions, make them drop their connections toward this one, take
// the partition's previous parts out of the island maps, collect its current parts, connect them with
// the neighbours' parts on the ground and in the air (both ways), number the world islands, compute the
// air flow fields and publish copies of the shared maps.
//
// Thread rules: construction, Initialize, MarkDone and NotifyMerge on the game thread; DoThreadedWork
// and the tasks on one pool thread; Stop, IsWorking and the counter getters from any thread. The
// controller's partition map and settings belong to the game thread, so Initialize takes what the
// tasks need of them (the neighbouring partitions, the grid size); the pool thread only checks that
// those partitions are still alive.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Set.h"
#include "Core/Async/QueuedWork.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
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
	// Game thread, after the hand-back: releases the partition and drops the connections of the parts
	// its last merges replaced.
	void MarkDone();
	// Game thread, after the controller took over the published maps: merges the worker-side connections
	// of every touched part into the parts' main maps.
	void NotifyMerge();

	UKestruneNavGrid* GetNavGrid() const { return NavGrid.Get(); }
	const TArray<TSharedPtr<FKestruneGridTilePart>>& GetGridTileParts() const { return GridTileParts; }
	const TArray<TSharedPtr<FKestruneGridTilePart>>& GetGridTilePartsToMerge() const { return GridTilePartsToMerge; }
	const TArray<TWeakObjectPtr<UKestruneNavGrid>>& GetNeighborNavGrids() const { return NeighborNavGrids; }

	// The existing partitions around Grid (26 grid tiles), without Grid itself. Game thread.
	TArray<TWeakObjectPtr<UKestruneNavGrid>> GetNeighbors(const UKestruneNavGrid* Grid) const;

	// Connections between parts; a connection is written into the maps of Part. A part is added to
	// MergeList once when its worker-side maps changed.
	static bool ShouldConnectGround(TArray<FKestruneTile>& OutTiles, const TSharedPtr<FKestruneGridTilePart>& Part,
		const TSharedPtr<FKestruneGridTilePart>& Candidate);
	static bool ShouldConnectAir(TArray<FKestruneOctreeTile>& OutOwnTiles, TArray<FKestruneOctreeTile>& OutOtherTiles,
		const TSharedPtr<FKestruneGridTilePart>& Part, const TSharedPtr<FKestruneGridTilePart>& Candidate);
	static void TryConnect(TArray<TSharedPtr<FKestruneGridTilePart>>& MergeList, const TArray<TSharedPtr<FKestruneGridTilePart>>& Candidates,
		const TSharedPtr<FKestruneGridTilePart>& Part);
	static void TryConnectAir(TArray<TSharedPtr<FKestruneGridTilePart>>& MergeList, const TArray<TSharedPtr<FKestruneGridTilePart>>& Candidates,
		const TSharedPtr<FKestruneGridTilePart>& Part);
	// Whether two octree cubes touch or overlap (faces, edges and corners count).
	static bool AreAirTilesTouching(const FKestruneOctreeTile& A, const FKestruneOctreeTile& B);

	// World islands, numbered by ground connections.
	static void FloodFillConnections(const TSharedPtr<FWorldGridTaskData>& InTaskData, const TWeakPtr<FKestruneGridTilePart>& StartGridTilePart);
	static void FindConnectedIslands(TArray<int32>& OutIslandIds, const TSharedPtr<FKestruneGridTilePart>& Part,
		const TMap<TWeakPtr<FKestruneGridTilePart>, int32>& GridTilePartToIslandId);
	static void CreateNewIsland(FWorldGridTaskData& InTaskData, const TSharedPtr<FKestruneGridTilePart>& Part);
	static void MergeIslands(FWorldGridTaskData& InTaskData, const TArray<int32>& IslandIds, const TSharedPtr<FKestruneGridTilePart>& Part);

	// Flow fields: every air cell of each part gets its next step toward the ground.
	static void ComputeFlowFieldForIsland(const TSet<TSharedPtr<FKestruneGridTilePart>>& Parts, int32 GridSize);
	static void SeedFlowField(std::deque<FKestruneOctreeTile>& Queue, TSet<FKestruneOctreeTile>& Visited,
		const TSharedPtr<FKestruneGridTilePart>& Part, int32 GridSize);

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
	// Task 4 for one own part.
	void EstablishConnectionsForGridTilePart(const TSharedPtr<FKestruneGridTilePart>& Part);
	// The current parts of every neighbouring partition still alive, in order.
	TArray<TArray<TSharedPtr<FKestruneGridTilePart>>> GetLiveNeighborParts() const;
	// Task 3: the partition's current parts, stored for its grid tile in the task data.
	void CollectGridTileParts();
	// Task 7: publishes copies of the three maps of the task data.
	void MakeShareablePointers();

	TWeakObjectPtr<UGX_WorldGridController> WorldGridController;
	TStrongObjectPtr<UKestruneNavGrid> NavGrid;
	TSharedPtr<FWorldGridTaskData> TaskData;
	TArray<TWeakObjectPtr<UKestruneNavGrid>> NeighborNavGrids;
	// Taken in Initialize: the neighbouring partitions and the controller's grid size at that time.
	TArray<TWeakObjectPtr<UKestruneNavGrid>> InitialNeighborNavGrids;
	int32 GridSize = 0;
	TArray<TSharedPtr<FKestruneGridTilePart>> GridTileParts;
	TArray<TSharedPtr<FKestruneGridTilePart>> GridTilePartsToMerge;
	// Taken from the partition in Initialize: the parts its merges replaced before this run.
	TArray<TWeakPtr<FKestruneGridTilePart>> ReplacedGridTileParts;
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
