// UGX_WorldGridController: the grid of one navigation generation asset in one world. It creates the
// grid partitions around the characters registered with it, queues their analysis by priority, keeps
// at most N analyses running (N = the analyser pool's thread count), and queues one world grid task at
// a time for every analysed partition, taking over the task's published part and island maps.
//
// Thread rules: game thread only, except the runtime performance flags and the map snapshots, which
// ControllerLock guards (partition timers reach the flags from pool threads).
//
// A registered character's feet are the bottom of its capsule.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Core/Math/Color.h"
#include "Core/String/Name.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include <deque>

class ACharacter;
class FWorldGridTaskWorker;
class UKestruneNavGrid;
class UNavDebugData;

class UGX_WorldGridController : public UObject
{
	KCLASS(UGX_WorldGridController, UObject)

public:
	// Priority of the partition a registered character stands in, and of settings changes.
	static constexpr int32 CharacterGridPriority = 0;
	static constexpr int32 NewSettingsPriority = 10;

	UGX_WorldGridController();
	~UGX_WorldGridController() override;

	// Lifecycle.
	void Initialize(const FNavGenerationData& InNavGenerationData);
	void Tick(float DeltaTime);
	void Reset();
	void Deinitialize();
	void SetNewNavGenerationData(const FNavGenerationData& InNavGenerationData);
	const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }

	// Characters.
	void RegisterCharacter(ACharacter* Character);
	void UnregisterCharacter(const ACharacter* Character);
	void GetRegisteredCharacters(TSet<ACharacter*>& OutCharacters) const;
	bool IsCharacterRegistered(const ACharacter* Character) const;

	// Partitions.
	UKestruneNavGrid* GetOrCreateNavGridByTile(const FKestruneTile& GridTile, int32 Priority);
	UKestruneNavGrid* GetOrCreateNavGridByWorld(const FVector& Location, int32 Priority);
	void AnalyzeGrid(const FKestruneTile& GridTile, int32 Priority);
	// The partition of a grid tile, null when there is none or it is being destroyed.
	UKestruneNavGrid* FindNavGrid(const FKestruneTile& GridTile) const;

	// Called by the navigation world subsystem's hand-off.
	void WorldGridTaskWorkerIsFinished(const TSharedPtr<FWorldGridTaskWorker>& Worker);

	int32 GetNumActiveGrids() const { return Grids.Num(); }
	// The partitions by grid tile. Game thread only.
	const TMap<FKestruneTile, UKestruneNavGrid*>& GetGrids() const { return Grids; }
	int32 GetNumQueuedGridsToAnalyze() const { return QueuedTilesPriority.Num(); }
	int32 GetNumGridsInAnalysis() const { return GridsInAnalysis.Num(); }
	int32 GetNumQueuedWorldGridTasks() const { return int32(WorldGridTaskQueue.size()); }
	bool IsWorldGridTaskWorkerWorking() const { return HasWorldGridTaskWorkerWorking; }
	// Partitions whose analysis results have been merged at least once.
	int32 GetNumGeneratedGrids() const;
	// World grid tasks handed back to this controller since it was created.
	int32 GetNumFinishedWorldGridTasks() const { return NumFinishedWorldGridTasks; }
	// The recorded priority of a queued grid tile; unset when it is not queued.
	TOptional<int32> GetQueuedPriority(const FKestruneTile& GridTile) const;
	// The queued grid tiles in analysis order (lowest priority first, request order within one).
	TArray<FKestruneTile> GetQueuedGridTilesInOrder() const;
	// The number of analyses that may run at once.
	static int32 GetMaxGridsInAnalysis();

	const TSet<FKestruneTile>& GetMarkedTilesAsNonNavigatable() const { return MarkedTilesAsNonNavigatable; }

	// Snapshots of the published part and island maps (copied pointers, under ControllerLock).
	TSharedPtr<FWorldGridTaskData::FGridTilePartToIslandIdMap> GetGridTilePartToIslandId() const;
	TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> GetIslandIdToGridTileParts() const;
	TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> GetGridTilesToGridTileParts() const;

	// Runtime performance flags. Any thread.
	void AddPerformanceTimer(const FName& TimerName);
	bool HasPerformanceTimer(const FName& TimerName) const;
	void SetRuntimePerformance(const FName& TimerName, bool bValue);
	void GetRuntimePerformance(TMap<FName, bool>& OutRuntimePerformance) const;

	// ---- Debug drawing (game thread) --------------------------------------------------------------------
	// The asset-driven view: the shared draw duration from the asset, every partition through the asset,
	// then the controller's own views in this order: the focus partition's border tiles with the facing
	// tiles of its neighbours, the connections between grid tile parts, the islands of parts (their colours
	// kept in the asset), and the partitions around the focus that do not exist yet.
	void Debug_ShowDebugData(UNavDebugData& NavDebugData);
	// Estimated memory of all partitions in kilobytes.
	float Debug_GetSize() const;
	// The runtime overlay (the navigation debug page's switches): each registered character's feet tile
	// and the grid tile part it stands on, then the partitions' grid-tile numbers.
	void Debug_DrawDebugRuntime();
	void Debug_DrawTilesRuntime() const;
	void Debug_DrawGridTileNumbers() const;
	// The grid-tile numbers of Debug_DrawGridTileNumbers; off, and nothing in the game turns it on.
	static inline bool bDebugDrawGridTileNumbers = false;
	// The random source of new island colours (the C runtime's rand by default); a null function restores
	// the default.
	static void Debug_SetIslandColorRandom(TFunction<int32()> InRandom);
	// A new island colour from three draws of the random source (B, then G, then R; A 255).
	static FColor Debug_MakeIslandColor();

	// Queries (game thread). A partition is usable when it exists, is valid, has generated and has path
	// tiles.
	int32 GetGridSize() const { return NavGenerationData.GridSize; }
	int32 GetTileSize() const { return NavGenerationData.TileSize; }
	UKestruneNavGrid* GetNavGridByWorld(const FVector& Location) const;
	UKestruneNavGrid* GetNavGridByGridTile(const FKestruneTile& GridTile) const;
	FVector GetLocalByWorld(const FVector& Location) const;
	bool HasGeneratedGrid(const FVector& Location) const;
	bool IsNavGridValid(const FKestruneTile& GridTile) const;
	void GetMarkedTilesAsNonNavigatable(TSet<FKestruneTile>& OutTiles) const { OutTiles = MarkedTilesAsNonNavigatable; }
	TOptional<FKestruneTile> GetPathingTile(const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidGridTile(const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidGridTile(const FKestruneTile& Tile) const;
	TOptional<FKestruneTile> GetClosestValidPathingTile(const FVector& Location) const;
	TOptional<FVector> GetClosestValidPathingLocation(const FVector& Location) const;
	TSharedPtr<FKestruneGridTilePart> GetGridTilePartByTile(const FKestruneTile& Tile) const;
	// The same in a snapshot of the part map taken once for many look-ups; null when no part holds the tile.
	const TSharedPtr<FKestruneGridTilePart>* FindGridTilePartByTile(const FKestruneTile& Tile,
		const FWorldGridTaskData::FGridTilesToGridTilePartsMap& Snapshot) const;
	static TOptional<FGridTilePartAndTile> FindClosestGridTilePartAndTile(const FKestruneTile& Tile,
		const TSharedPtr<const FWorldGridTaskData::FGridTilesToGridTilePartsMap>& Snapshot, const FNavGenerationData& Data);
	// Grid tile -> the tile nearest to Location within it, over Location's tile and its 26 neighbours.
	static TMap<FKestruneTile, FKestruneTile> FindNearbyGrids(const FVector& Location, int32 GridSize, int32 TileSize);
	void GetBorderTilesForGrid(TSet<FKestruneTile>& OutOuterTiles, TSet<FKestruneTile>& OutInnerTiles, const UKestruneNavGrid* Grid) const;
	// Path following reports a blocked tile: it leaves its part, stays out of the partition's later
	// analyses, and the partition is analysed again.
	void MarkTileAsNonNavigatable(const FKestruneTile& Tile);

	// Path requests: they write only into the plan handed in.
	EPathPlanRequestResult TryFindGridTilePath(const TWeakPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& Request, const FVector& StartLocation) const;
	EPathPlanRequestResult TryFindTilePath(const TWeakPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& Request, const FVector& StartLocation) const;
	EPathPlanRequestResult TryFindNextTilePath(const TWeakPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& Request,
		const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile) const;

	// A random walkable tile between the two horizontal ranges of Location, on parts reachable from its own.
	TOptional<FKestruneTile> GetPathingTileWithinRange(const FVector& Location, float RangeA, float RangeB, bool bOpenAreaTilesOnly,
		bool bDrawDebug) const;

	// The grid tile of a world location for the current settings: (0, 0, 0) when the extent is 0.
	FKestruneTile GetGridTileOfLocation(const FVector& Location) const;
	// The centre of a grid tile, in single precision.
	FVector GetGridTileCenter(const FKestruneTile& GridTile) const;

private:
	bool TryFindGridTilePartPath_Internal(FGX_GridTilePartPath& OutPath, TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneTile>& PartTiles,
		TOptional<FGridTilePartAndTile>& OutGoal, const FKestruneMoveRequest& Request, const FVector& StartLocation) const;
	EPathPlanRequestResult TryFindTilePath_Internal(const TSharedPtr<FGX_PathPlan>& Plan, const TSharedPtr<FKestruneGridTilePart>& Part,
		const FKestruneTile& StartTile, const FKestruneMoveRequest& Request, bool bReset) const;
	bool IsGridUsable(const UKestruneNavGrid* Grid) const;
	// Takes the marked tiles of a freshly analysed partition out of its new parts.
	void RemoveMarkedTilesFromGrid(UKestruneNavGrid* InGrid);

	UKestruneNavGrid* CreateGridPartition(const FVector& Location, int32 Priority);
	UKestruneNavGrid* CreateGridPartition(const FIntVector& Location, int32 Priority);
	void TryAnalyzeGrid_Internal(const FKestruneTile& GridTile, int32 Priority);
	// Starts at most one analysis; true when one is running now.
	bool AnalyzeNextGrid();
	void QueueTile(const FKestruneTile& GridTile, int32 Priority);
	void OnGridGenerationCompleted(UKestruneNavGrid* InGrid);
	void QueueWorldGridTaskWorker(UKestruneNavGrid* InGrid);
	void FireNextWorldGridTask();
	void ClearGrids();
	int32 FindPriorityBucket(int32 Priority) const;
	void Debug_DrawBorders(const UNavDebugData& NavDebugData, const UKestruneNavGrid* Grid) const;
	void Debug_TilePartConnections(const UNavDebugData& NavDebugData) const;
	void Debug_ShowGridTilePartIslands(UNavDebugData& NavDebugData) const;
	void Debug_DrawGridExtents(const UNavDebugData& NavDebugData) const;

	FNavGenerationData NavGenerationData;
	TMap<ACharacter*, FKestruneTile> RegisteredCharacters;
	TMap<FKestruneTile, UKestruneNavGrid*> Grids;
	bool HasWorldGridTaskWorkerWorking = false;
	int32 NumFinishedWorldGridTasks = 0;
	TSharedPtr<FWorldGridTaskData> TaskData;
	TSharedPtr<FWorldGridTaskData::FGridTilePartToIslandIdMap> GridTilePartToIslandId;
	TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> IslandIdToGridTileParts;
	TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> GridTilesToGridTileParts;
	std::deque<TWeakObjectPtr<UKestruneNavGrid>> WorldGridTaskQueue;
	TSet<FKestruneTile> MarkedTilesAsNonNavigatable;
	// The analysis queue: one bucket per priority, sorted by priority ascending; empty buckets stay.
	TArray<TPair<int32, TArray<FKestruneTile>>> QueuedTilesByPriority;
	TMap<FKestruneTile, int32> QueuedTilesPriority;
	// The bucket each queued grid tile sits in. A later request may record another priority without
	// moving the tile, so the recorded priority does not always name its bucket.
	TMap<FKestruneTile, int32> QueuedTilesBucket;
	TArray<TWeakObjectPtr<UKestruneNavGrid>> GridsInAnalysis;
	// The priority each running analysis was started with, to queue it again when nothing analysed it.
	TMap<FKestruneTile, int32> AnalysisPriorities;
	TMap<FName, bool> RuntimePerformance;
	mutable FCriticalSection ControllerLock{4000};
};
