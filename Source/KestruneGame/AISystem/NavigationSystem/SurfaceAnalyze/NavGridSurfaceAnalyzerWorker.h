// FNavGridSurfaceAnalyzerWorker: the analysis of one grid partition on a thread of the surface
// analyser pool. The navigation world subsystem creates it, calls Analyze on the game thread, queues
// it and hands it back to its partition once IsWorking() turns false.
//
// This file holds the worker itself: the pass queue, the threaded loop and the meaning of each step
// result, the stop flag, the process-wide counters and the hand-back accessors. The passes are
// virtual so that each pass lives with its own algorithm; here they only notice a vanished partition.
//
// Thread rules: construction, Analyze and the hand-back accessors run on the game thread (the
// accessors only after IsWorking() is false); DoThreadedWork and the passes run on one pool thread;
// Stop and the counter getters may be called from any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Async/QueuedWork.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/StrongObjectPtr.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPassData.h"

#include <atomic>
#include <deque>
#include <utility>

class UKestruneNavGrid;
struct FKestruneGridTilePart;

// What one pass step asks of the pipeline.
enum class ESurfaceAnalyzerStepResult : int32
{
	NextTask = 0,
	Done = 1,
	RepeatTask = 2,
	GridInvalid = 3,
};

class FNavGridSurfaceAnalyzerWorker : public IQueuedWork
{
public:
	using FPathTileMap = TMap<FKestruneTile, FKestrunePathTileData>;
	using FAirTileMap = TMap<FKestruneOctreeTile, FKestruneAirTileData>;
	using FBorderTileMap = TMap<FKestruneTile, FKestruneBorderTile>;

	// Pass ids; NoTask ends the pipeline.
	static constexpr int32 TaskOctreeOverlap = 0;
	static constexpr int32 TaskNeighborTiles = 1;
	static constexpr int32 TaskSurfaces = 2;
	static constexpr int32 TaskConnections = 3;
	static constexpr int32 TaskIslandsAndParts = 4;
	static constexpr int32 NoTask = 5;

	FNavGridSurfaceAnalyzerWorker();
	~FNavGridSurfaceAnalyzerWorker() override;

	FNavGridSurfaceAnalyzerWorker(const FNavGridSurfaceAnalyzerWorker&) = delete;
	FNavGridSurfaceAnalyzerWorker& operator=(const FNavGridSurfaceAnalyzerWorker&) = delete;

	// Game thread, once, before the worker is queued: remembers the partition and copies its settings.
	// The worker runs only when the partition is valid.
	void Analyze(UKestruneNavGrid* InGrid, const FNavGenerationData& InNavGenerationData);

	// IQueuedWork. Pool thread.
	void DoThreadedWork() override;
	void Abandon() override {}

	// Any thread: the loop ends at its next step boundary.
	void Stop();

	// Cleared by the worker thread as its very last write (release); a false answer (acquire) means
	// every result written before is visible to the caller.
	bool IsWorking() const { return bWorking.load(std::memory_order_acquire); }
	bool IsRunning() const { return bRunning.load(std::memory_order_acquire); }
	int32 GetCurrentTask() const { return CurrentTask; }
	const TWeakObjectPtr<UKestruneNavGrid>& GetGrid() const { return Grid; }
	const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }

	// Hand-back to the partition's game-thread merge (only once IsWorking() is false).
	TSharedPtr<FPathTileMap> GetSharedPathTiles() const { return SharedPathTiles; }
	TSharedPtr<FAirTileMap> GetSharedAirTiles();
	TSharedPtr<FBorderTileMap> GetSharedBorderTiles() const { return SharedBorderTiles; }
	// Moved out: the worker's array is left empty.
	TArray<TSharedPtr<FKestruneGridTilePart>> MoveSharedGridTileParts();
	TMap<FKestruneTile, TArray<int32>> MoveOutsideGridConnections();
	TArray<FKestruneOctreeTile> MoveAirOctreeTiles();
	// The per-pass containers, for debug views (only once IsWorking() is false).
	const FSurfaceAnalysisPassData& GetPassData() const { return PassData; }
	// Moved out for the partition's debug capture; the worker's pass data is left empty.
	FSurfaceAnalysisPassData MovePassData() { return std::exchange(PassData, {}); }

	// Process-wide counters: workers alive, and workers inside DoThreadedWork.
	static uint32 GetWorkerAliveCount() { return WorkerAliveCount.load(std::memory_order_relaxed); }
	static uint32 GetWorkersWorkingCount() { return WorkersWorkingCount.load(std::memory_order_relaxed); }
	static void SetWorkerAliveCount(uint32 Count);
	static void SetWorkersWorkingCount(uint32 Count);
	static void ResetCounters();

protected:
	// The passes, one step each. Pool thread. InGrid is null when the partition is gone.
	virtual int32 AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	virtual int32 AnalyzeNeighboringTiles(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	virtual int32 TraceToSurfaces(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	virtual int32 FindAndConnectNeighbors(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	virtual int32 FloodFillNavigableIslands(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	virtual int32 DetermineOutsideGridConnections(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	virtual int32 CreateGridTileParts(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);
	// Publishes the tile maps as the shared objects the partition keeps.
	virtual int32 ConvertToShareableObjects(UKestruneNavGrid* InGrid, const FNavGenerationData& InData);

	// The pipeline.
	void BeginAnalyze();
	void ExecuteCurrentTask();
	void SelectNextTask();

	TWeakObjectPtr<UKestruneNavGrid> Grid;
	FNavGenerationData NavGenerationData;
	// This analysis's own copy of the trace profiles, which NavGenerationData names (see Analyze).
	TStrongObjectPtr<UNavGenerationDataTraceProfiles> OwnTraceProfiles;

	FPathTileMap PathTiles;
	FAirTileMap AirTiles;
	FBorderTileMap BorderTiles;
	TSharedPtr<FPathTileMap> SharedPathTiles;
	TSharedPtr<FAirTileMap> SharedAirTiles;
	TSharedPtr<FBorderTileMap> SharedBorderTiles;
	TMap<FKestruneTile, TArray<int32>> OutsideGridConnections;
	TArray<TSharedPtr<FKestruneGridTilePart>> SharedGridTileParts;
	TArray<FKestruneOctreeTile> AirOctreeTiles;

	FCriticalSection Lock{4000};
	int32 TileIterationsPerGameFrame = 10;
	TOptional<FKestruneTile> NextStandingTile;
	TOptional<FKestruneTile> NextNeighborGridStandingTile;
	int32 CurrentTask = NoTask;
	std::deque<int32> TaskQueue;
	// The per-pass working data (octree, traces, surfaces, islands, parts under construction).
	FSurfaceAnalysisPassData PassData;

	// The passes' view of this worker's containers.
	FSurfaceAnalysisContext MakeContext();

private:
	std::atomic<bool> bRunning{false};
	std::atomic<bool> bWorking{false};

	static std::atomic<uint32> WorkerAliveCount;
	static std::atomic<uint32> WorkersWorkingCount;
	// Created on first use and never destroyed: workers may outlive static destruction.
	static FCriticalSection& GetCounterLock();
	static void AddToCounter(std::atomic<uint32>& Counter, int32 Delta);
};
