// UKestruneNavGrid: one grid partition, a cube of GridSize^3 tiles of one navigation asset,
// identified by its grid tile. Its world grid controller creates it and asks it to generate; a surface
// analyser worker analyses it on the analyser pool; the navigation world subsystem hands the finished
// worker back on the game thread, where the partition takes the results over and tells the controller.
//
// Thread rules: Initialize, GenerateGrid, the merge, completion and Deinitialize on the game thread.
// The timers are reached from pool threads and take GridLock (then the controller's lock). The world
// grid task worker calls GetAllGridTileParts and GetGridTile from its pool thread. The shared tile
// maps are replaced on the game thread by assigning pointers; readers keep their pinned copies.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"
#include "KestruneGame/Performance/KestrunePerformanceTimerRecord.h"

class FNavGridSurfaceAnalyzerWorker;
class UGX_WorldGridController;
class UKestruneNavGrid;
class UNavDebugData;
struct FKestruneGridTilePart;

DECLARE_DELEGATE_OneParam(FOnGenerateGridCompleted, UKestruneNavGrid*);

class UKestruneNavGrid : public UObject
{
	KCLASS(UKestruneNavGrid, UObject)

public:
	using FPathTileMap = TMap<FKestruneTile, FKestrunePathTileData>;
	using FAirTileMap = TMap<FKestruneOctreeTile, FKestruneAirTileData>;
	using FBorderTileMap = TMap<FKestruneTile, FKestruneBorderTile>;

	UKestruneNavGrid();
	~UKestruneNavGrid() override;

	// Told when a generation request ends (with results or, when nothing could be queued, without).
	FOnGenerateGridCompleted OnGenerateGridCompleted;

	// Lifecycle. Game thread.
	void Initialize(UGX_WorldGridController* InController, const FIntVector& InOrigin, const FNavGenerationData& InNavGenerationData,
		const FString& InNavForCharacter);
	void GenerateGrid(const FNavGenerationData& InNavGenerationData);
	// The navigation world subsystem hands the finished worker of this partition back.
	void SurfaceAnalyzeWorkerIsFinished(const TSharedPtr<FNavGridSurfaceAnalyzerWorker>& InSurfaceAnalyzerWorker);
	void Deinitialize();

	// Used by the world grid task worker on its pool thread.
	void GetAllGridTileParts(TArray<TSharedPtr<FKestruneGridTilePart>>& OutGridTileParts) const;
	FKestruneTile GetGridTile() const;
	// Drops the worker-side connections of this partition's parts toward the parts of OtherGrid, which
	// is being linked again; appends every part of this partition to OutChangedParts.
	void ResetConnectionsToGridTile(const UKestruneNavGrid* OtherGrid, TArray<TSharedPtr<FKestruneGridTilePart>>& OutChangedParts) const;
	// Game thread: the parts that merges replaced since the last call. They stay connected (and
	// plannable) until the world grid task that takes them has linked their replacement.
	TArray<TWeakPtr<FKestruneGridTilePart>> TakeReplacedGridTileParts();

	// Queries.
	const FVector& GetOrigin() const { return Origin; }
	const FString& GetNavNameForCharacter() const { return NavForCharacter; }
	void SetNavForCharacter(const FString& InNavForCharacter) { NavForCharacter = InNavForCharacter; }
	const FNavGenerationData& GetNavGenerationData() const { return NavGenerationData; }
	TWeakPtr<FPathTileMap> GetPathTiles() const { return SharedWeak(PathTiles); }
	TWeakPtr<FAirTileMap> GetArTiles() const { return SharedWeak(AirTiles); }
	TWeakPtr<FBorderTileMap> GetBorderTiles() const { return SharedWeak(BorderTiles); }
	const TMap<FKestruneTile, TArray<int32>>& GetOutsideGridConnections() const { return OutsideGridConnections; }
	const TArray<FKestruneOctreeTile>& GetNavigatableOctreeTiles() const { return NavigatableOctreeTiles; }
	bool HasGeneratedGrid() const { return bHasGeneratedGrid; }
	bool IsGenerating() const { return bIsGenerating; }
	// Whether the last generation request ended in a merge of analysis results (false when nothing
	// could be queued, so the controller neither links the partition nor counts it as analysed).
	bool WasLastGenerationAnalysed() const { return bLastGenerationAnalysed; }
	bool HasPathTiles() const;
	bool IsTileValid(const FKestruneTile& Tile) const;
	TOptional<FKestruneTile> GetPathingTile(const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidTile(const FVector& Location) const;
	TOptional<FKestruneTile> GetClosestValidTile(const FKestruneTile& Tile) const;
	void GetNonNavigatableTiles(TSet<FKestruneTile>& OutTiles) const;
	// The first part, in list order, that holds the location as a path tile or in one of its air cells;
	// with an island id other than -1 only parts of that island count. Takes GridLock.
	TSharedPtr<FKestruneGridTilePart> GetGridTilePartAtLocation(const FVector& Location, int32 IslandId) const;
	// Adds the border tiles of the last analysis that lie on the partition's face in Direction.
	void IdentifyBorderTiles(TSet<FKestruneTile>& OutTiles, ETileDirection Direction) const;
	UGX_WorldGridController* GetWorldGridController() const;

	// Timers, callable from pool threads: nothing happens for a null or dead partition.
	static void TryStartTimer(FName TimerName, UKestruneNavGrid* Grid);
	static void TryStopTimer(FName TimerName, UKestruneNavGrid* Grid);
	// The newest duration of a finished timer, once, as milliseconds with at least two decimals.
	TOptional<FString> GetPerformance(FName TimerName);

	// Debug capture switch of the merge: while it is set the next merge keeps the analysis's per-pass
	// records below. Debug_ShowDebugData is its only writer.
	bool GetUseDebugValues() const { return bUseDebugValues; }

	// ---- Debug drawing (game thread) --------------------------------------------------------------------
	// Takes the asset's UseDebugValues as the debug capture switch, then draws this partition through
	// the asset (UNavDebugData::ShowDebug).
	void Debug_ShowDebugData(UNavDebugData& NavDebugData);
	// Estimated memory of the partition in kilobytes: a fixed amount per partition, amounts per entry
	// of its maps and, while it records debug data, of the per-pass records.
	float Debug_GetSize() const;
	// Logs "%s took %s ms." for each enabled runtime timer of Controller this partition has a duration
	// for, then "-----" when any was logged (LogTemp). The second form uses the partition's own controller.
	void Debug_LogAlgorithmPerformance(const UGX_WorldGridController& Controller);
	void Debug_ShowAlgorithmPerformance();
	// A white box (half size tile size x 0.49, thickness 3) at each tile of the partition's side Direction.
	void Debug_ShowAllBorderTiles(ETileDirection Direction) const;
	// The partition's grid tile as "X=%d Y=%d Z=%d" in yellow at its origin (HUD text of the debug world).
	void Debug_DrawGridTileNumber() const;

	// Debug capture: the per-pass views of the last analysis merged while bUseDebugValues was set (they
	// keep what an earlier capture left otherwise). Game thread only.
	using FDebugTileDataMap = TMap<FKestruneTile, FKestruneTileData>;
	int32 DebugDeepestOctreeDepth = -1;
	TMap<int32, TSet<FKestruneOctreeGrid>> DebugOctreeLevels;
	FDebugTileDataMap DebugConnectivityTiles;
	FDebugTileDataMap DebugNeighborTraceTiles;
	FDebugTileDataMap DebugSurfaceTraceTiles;
	TSet<FKestruneTile> DebugOverlappingFromTiles;
	TArray<FKestruneTile> DebugNoImpactPointTiles;
	TArray<FKestruneTile> DebugOppositeNormalTiles;
	FDebugTileDataMap DebugStandingByOverlapTiles;
	FDebugTileDataMap DebugStandingByTraceTiles;
	FDebugTileDataMap DebugCombinedSurfaceTiles;
	FDebugTileDataMap DebugSecondNeighborTraceTiles;
	FDebugTileDataMap DebugSecondSurfaceTraceTiles;
	FDebugTileDataMap DebugSecondFilteredSurfaceTiles;
	FDebugTileDataMap DebugSecondCombinedSurfaceTiles;
	FDebugTileDataMap DebugSecondStandingByOverlapTiles;
	FDebugTileDataMap DebugSecondStandingByTraceTiles;

private:
	template <typename MapType>
	static TWeakPtr<MapType> SharedWeak(const TSharedPtr<MapType>& Shared)
	{
		return Shared.IsValid() ? TWeakPtr<MapType>(Shared) : TWeakPtr<MapType>();
	}

	void FilterBorderTiles(TSet<FKestruneTile>& OutTiles, const TSet<FKestruneTile>& InTiles, ETileDirection Direction) const;
	void OnGenerateGridComplete();
	void ResetGridTileParts();
	void StartTimer(FName TimerName);
	void StopTimer(FName TimerName);

	bool bUseDebugValues = false;
	mutable FCriticalSection GridLock{4000};
	TWeakObjectPtr<UGX_WorldGridController> WorldGridController;
	FVector Origin = FVector::ZeroVector;
	// The grid tile of Origin, fixed by Initialize: pool threads read it while the game thread may copy
	// new settings into NavGenerationData.
	FKestruneTile GridTile;
	FNavGenerationData NavGenerationData;
	FString NavForCharacter;
	TSharedPtr<FPathTileMap> PathTiles;
	TSharedPtr<FAirTileMap> AirTiles;
	TSharedPtr<FBorderTileMap> BorderTiles;
	TMap<FKestruneTile, TArray<int32>> OutsideGridConnections;
	TArray<TSharedPtr<FKestruneGridTilePart>> GridTileParts;
	// Parts replaced by merges whose connections no world grid task has dropped yet. Game thread.
	TArray<TWeakPtr<FKestruneGridTilePart>> ReplacedGridTileParts;
	TArray<FKestruneOctreeTile> NavigatableOctreeTiles;
	TMap<FName, FKestrunePerformanceTimerRecord> TimerRecords;
	TMap<FName, bool> RunningTimers;
	TMap<FName, bool> FinishedTimers;
	bool bIsGenerating = false;
	bool bHasGeneratedGrid = false;
	bool bLastGenerationAnalysed = false;
};
