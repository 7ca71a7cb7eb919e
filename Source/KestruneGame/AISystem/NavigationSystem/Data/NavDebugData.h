// UNavDebugData: the settings asset of the navigation grid's debug views: a show flag and a style for
// everything that can be drawn of a grid and of each analysis pass, the tile or grid tile the drawing
// concentrates on, and the named performance timers to report. The asset draws nothing itself: the grid
// drawing reads it.
//
// Authored as JSON under Content/ (the default one is "/Game/AISystem/Navigation/DA_NavDebugData"). The
// reading keeps whatever it can: an unknown field is reported once and skipped; a field of the wrong type or
// out of range (a negative size multiplier, an octree depth below -1) keeps its default with a warning naming
// it; ShowGridTileRange components below 0 count as 0. SaveAsset writes the asset back atomically, so the
// island and flood-fill colours chosen while drawing stay in it.
//
// The fields after the reflected ones are not saved: the editor navigation tool writes them before each
// drawing.
//
// Game thread only; the performance-timer calls lock the controller's own lock.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Core/Containers/Optional.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

#include <nlohmann/json_fwd.hpp>

class AActor;
class UGX_WorldGridController;
class UKestruneNavGrid;
struct FNavGenerationData;

// Where one partition stands to the asset's focus, for the steps of its drawing.
struct FContextNavGridDebugData
{
	// The partition's grid tile is FocusGridTile.
	bool IsFocusGrid = false;
	// It is one of FocusGridTile's 26 neighbours.
	bool IsNeighborGrid = false;
};

class UNavDebugData : public UObject
{
	KCLASS_DECLARE(UNavDebugData, UObject)

public:
	UNavDebugData();

	using FImpactPointViews = TMap<EImpactPointType, FNavDebugData_TileData>;
	using FSurfaceTypeViews = TMap<ETileSurfaceType, FNavDebugData_TileData>;

	// ---- Reflected (saved) ----------------------------------------------------------------------------
	bool UseDebugValues = true;

	// Simple menu.
	bool ShowGridTiles = false;
	FIntVector ShowGridTileRange = FIntVector(1, 1, 1);
	bool ShowTiles = false;
	bool ShowConnections = false;

	// Grid.
	FNavDebugData_TileData ShowMainGridExtent;
	FNavDebugDataSimple_Values ShowLoadedGrids;
	bool ShowGridConnections = false;
	bool ShowTileBorderDirection = false;
	ETileDirection TileBorderDirection = ETileDirection::Left;
	FNavDebugData_TileData ShowValidBorderTiles;
	FNavDebugData_TileData ShowGridTilePartConnections;
	FNavDebugData_TileData ShowGridTilePartIslands;
	// Island id -> colour; filled while drawing.
	TMap<int32, FColor> GridTilePartIslandColors;

	// Octree.
	bool IncludeNeighborGrid = false;
	FNavDebugDataSimple_Values ShowOctree;
	FNavDebugDataSimple_Values ShowOnlyOverlappingOctree;
	int32 ShowOctreeDepth = 0;

	// Air tiles.
	FNavDebugDataSimple_Values AirTiles_ShowNavigatableOctreeTiles;
	FNavDebugDataSimple_Values AirTiles_ShowCornerTiles;
	FNavDebugDataSimple_Values AirTiles_ShowNavigatableOctreeTileConnections;
	FNavDebugDataSimple_Values AirTiles_ShowGroundToAirTileConnections;
	FNavDebugDataSimple_Values AirTiles_ShowAirToGroundTileConnections;
	FNavDebugDataSimple_Values AirTiles_ShowAirBorderTiles;
	FNavDebugDataSimple_Values AirTiles_ShowAirGridTileConnections;
	FNavDebugDataSimple_Values AirTiles_ShowAirGridTileAirConnections;
	FNavDebugDataSimple_Values AirTiles_ShowNeighborBorderAirTiles;
	FNavDebugDataSimple_Values AirTiles_ShowAirTileToGroundFlowField;

	// First pass: overlapping octree cells.
	FNavDebugDataSimple_Values FirstPass_ShowOverlappingOctreeTiles;
	FNavDebugDataSimple_Values FirstPass_ShowNonOverlappingOctreeTiles;

	// Second pass: surface traces.
	FNavDebugData_TileData SecondPass_FoundImpactPoint;
	FNavDebugData_TileData SecondPass_FoundImpactPointOppositeNormal;
	FNavDebugData_TileData SecondPass_FoundImpactPointWrongTile;
	FNavDebugData_TileData SecondPass_NoImpactPoint;
	FNavDebugData_TileData SecondPass_IsOverlapping;

	// Third pass: the second pass again, with the tiles that found no surface as empty neighbours.
	FName ThirdPass;
	FNavDebugData_TileData ThirdPass_ShowImpactPoints;
	FNavDebugData_TileData ThirdPass_FoundImpactPointOppositeNormal;
	FNavDebugData_TileData ThirdPass_FoundImpactPointWrongTile;
	FNavDebugData_TileData ThirdPass_NoImpactPoint;
	FNavDebugData_TileData ThirdPass_IsOverlappingNeighborGrid;
	FNavDebugData_TileData ThirdPass_NeighborGrid_ImpactPoints;
	FNavDebugData_TileData ThirdPass_NeighborGrid_ImpactPointsOppositeNormal;
	FNavDebugData_TileData ThirdPass_NeighborGrid_ImpactPointsWrongTile;
	FNavDebugData_TileData ThirdPass_NeighborGrid_NoImpactPoints;

	// Fourth pass: surface trace analysis.
	FNavDebugData_TileData FourthPass_ShowImpactPoints;
	FNavDebugData_TileData FourthPass_NeighborGrid_ShowImpactPoints;
	FNavDebugData_TileData FourthPass_NeighborGrid_ShowSortedImpactPoints;

	// Fifth pass: surface kinds.
	bool ShowMainGridNeighborTiles = false;
	FNavDebugData_TileData FifthPass_ShowImpactPoints;
	FNavDebugData_TileData FifthPass_ShowWalkableTiles;
	FNavDebugData_TileData FifthPass_ShowClimbableTiles;
	FNavDebugData_TileData FifthPass_ShowHangingTiles;
	FNavDebugData_TileData FifthPass_NeighborGrid_ShowImpactPoints;
	FNavDebugData_TileData FifthPass_NeighborGrid_ShowWalkableTiles;
	FNavDebugData_TileData FifthPass_NeighborGrid_ShowClimbableTiles;
	FNavDebugData_TileData FifthPass_NeighborGrid_ShowHangingTiles;

	// Sixth pass: ground evaluation.
	FNavDebugData_TileData SixthPass_ShowAllWalkableTiles;
	FNavDebugData_TileData SixthPass_ShowWalkableTiles;
	FNavDebugData_TileData SixthPass_ShowUnwalkableTiles;
	FNavDebugData_TileData SixthPas_NeighborGrids_ShowAllWalkableTiles;
	FNavDebugData_TileData SixthPass_NeighborGrid_ShowWalkableTiles;
	FNavDebugData_TileData SixthPass_NeighborGrid_ShowUnwalkableTiles;

	// Seventh pass: the standing test, replayed for one impact point of the focus tile.
	int32 UseImpactPointIndex = 0;
	// A trace makes several tries; this selects the try to show.
	int32 ShowTraceTestTry = 0;
	FNavDebugData_TileData SeventhPass_TraceTest;
	FNavDebugData_TileData SeventhPass_TraceOverlapTest;
	FNavDebugData_TileData SeventhPass_ShowResult;
	// Seventh pass: ground evaluation.
	FNavDebugData_TileData SeventhPass_ShowAllProcessedTiles;
	FNavDebugData_TileData SeventhPass_TileTraceComplexity;
	FNavDebugData_TileData SeventhPass_ShowWalkableTiles;
	FNavDebugData_TileData SeventhPass_ShowClimbableTiles;
	FNavDebugData_TileData SeventhPass_NeighborGrid_ShowClimbableTiles;
	FNavDebugData_TileData SeventhPass_ShowStillOverlappingTiles;
	FNavDebugData_TileData SeventhPass_ShowFoundImpactPointWrongTile;
	FNavDebugData_TileData SeventhPass_NeighborGrid_ShowAllProcessedTiles;
	FNavDebugData_TileData SeventhPass_NeighborGrid_ShowWalkableTiles;
	FNavDebugData_TileData SeventhPass_NeighborGrid_ShowStillOverlappingTiles;
	FNavDebugData_TileData SeventhPass_NeighborGrid_ShowFoundImpactPointWrongTile;

	// Eighth pass: the climb and walk tests between two chosen tiles.
	int32 ShowTraceStep = 0;
	FNavDebugData_TileData ShowWalkToAlgorithm;
	FNavDebugData_TileData ShowSelectedTiles;
	// The actors marking the start and end tiles; held weakly, as the level owns them.
	TWeakObjectPtr<AActor> StartTile;
	int32 UseImpactPointIndexStartTile = 0;
	TWeakObjectPtr<AActor> EndTile;
	int32 UseImpactPointIndexEndTile = -1;
	FNavDebugDataSimple_Values Show_ClimbToAlgorithm;

	// Eighth pass: tile connections.
	FNavDebugDataSimple_Values EighthPass_ShowGroundConnections;
	FNavDebugDataSimple_Values EighthPass_ShowGroundConnectionPoints;
	FNavDebugDataSimple_Values EighthPass_ShowClimbingConnections;
	FNavDebugDataSimple_Values EighthPass_ShowClimbingConnectionPoints;
	FNavDebugDataSimple_Values EighthPass_ShowClimbingTraces;
	FNavDebugDataSimple_Values EighthPass_ShowGroundAndAirConnections;
	FNavDebugData_TileData EighthPass_ShowOneWayConnections;
	float HeightOffsetForConnectionLines = 50.f;

	// Ninth pass: flood fill.
	FNavDebugData_TileData NinthPass_ShowFloodFill;
	// Island id -> colour; filled when first drawn.
	TMap<int32, FColor> FloodFillColors;
	FNavDebugDataSimple_Values NinthPass_ShowBorderTiles;

	// Memory.
	bool ShowNavMemory = false;

	// Performance. Ticking RefreshPerformanceTrackers synchronises the list and unticks it again.
	bool RefreshPerformanceTrackers = false;
	// Timer name -> enabled, kept in step with the controller's runtime performance timers.
	TMap<FName, bool> PerformanceTrackers;

	// ---- Written by the editor navigation tool before each drawing (not saved) ------------------------
	// Life time of every primitive of one drawing pass.
	float DrawDuration = 0.f;
	// The grid tile (partition index) the drawing concentrates on.
	FKestruneTile FocusGridTile = FKestruneTile(0, 0, 0);
	// When set, the focused tile and location are reported as set.
	bool ShowOnlySpecificTile = false;
	FKestruneTile FocusTile = FKestruneTile(0, 0, 0);
	// The controller whose grids are drawn; its runtime performance timers are the tracker list.
	TWeakObjectPtr<UGX_WorldGridController> WorldGridController;
	FVector FocusLocation = FVector(0.0, 0.0, 0.0);
	// The two ends of the walk and climb tests.
	FVector StartLocation = FVector(0.0, 0.0, 0.0);
	FVector EndLocation = FVector(0.0, 0.0, 0.0);

	// ---- Operations -----------------------------------------------------------------------------------
	// The built-in palette: writes the styles of the pass views, never a show flag, a number, a map or a
	// simple view. An editor button; the constructor applies it too.
	void SetDefaultDebugValues();

	[[nodiscard]] bool GetUseDebugValues() const { return UseDebugValues; }
	// FocusTile / FocusLocation while ShowOnlySpecificTile is set, else unset.
	[[nodiscard]] TOptional<FKestruneTile> GetFocusedTile() const;
	[[nodiscard]] TOptional<FVector> GetFocusedLocation() const;
	[[nodiscard]] FVector GetStartLocation() const { return StartLocation; }
	[[nodiscard]] FVector GetEndLocation() const { return EndLocation; }

	// The views of each analysis pass by the record kind they show. Each adds its entries (in a fixed
	// order, replacing keys already present) to OutViews and empties nothing.
	void GetSecondPass(FImpactPointViews& OutViews) const;
	void GetThirdPass(FImpactPointViews& OutViews) const;
	void GetThirdPass_NeighborGrid(FImpactPointViews& OutViews) const;
	void GetFourthPass(FImpactPointViews& OutViews) const;
	void GetFourthPass_NeighborGrid(FImpactPointViews& OutViews) const;
	void GetFourthPass_NeighborGrid_Sorted(FImpactPointViews& OutViews) const;
	void GetFifthPass(FSurfaceTypeViews& OutViews) const;
	void GetFifthPass_NeighborGrid(FSurfaceTypeViews& OutViews) const;
	void GetSixthPass(FImpactPointViews& OutViews) const;
	void GetSixthPass_NeighborGrid(FImpactPointViews& OutViews) const;
	void GetSeventhWalkablePass(FImpactPointViews& OutViews) const;
	void GetSeventhPass_NeighborGrid(FImpactPointViews& OutViews) const;
	void GetSeventhClimbablePass(FImpactPointViews& OutViews) const;
	void GetSeventhClimbablePass_NeighborGrid(FImpactPointViews& OutViews) const;

	// Focus tests on the grid tile of Location (for the given grid and tile size): it is FocusGridTile; it
	// lies within ShowGridTileRange of it on every axis (components below 0 count as 0); it is one of
	// FocusGridTile's 26 neighbours (not FocusGridTile itself).
	[[nodiscard]] bool IsFocusTile(const FVector& Location, int32 GridSize, int32 TileSize) const;
	[[nodiscard]] bool IsGridTileWithinFocusTileRange(const FVector& Location, int32 GridSize, int32 TileSize) const;
	[[nodiscard]] bool IsNeighborTile(const FVector& Location, int32 GridSize, int32 TileSize) const;

	// Pushes the enabled flags of the listed trackers to the controller's timers of the same names, then
	// lists exactly the controller's timers with its flags. Nothing without a live controller.
	void SetPerformanceMap();

	// Draws one partition with these settings: nothing for generation data without trace profiles; else
	// the drawing steps in their fixed order (the heavy views on the focus partition only), the flood fill
	// (which fills FloodFillColors the first time it draws) and the timer log.
	void ShowDebug(UKestruneNavGrid& Grid, const FNavGenerationData& NavGenerationData);

	// "PerformanceTrackers" synchronises; "RefreshPerformanceTrackers" synchronises and unticks itself.
	void PostEditChangeProperty(FPropertyChangedEvent& PropertyChangedEvent) override;

	// Writes the asset to its content file (the one it was loaded from), or to ObjectPath when given.
	bool SaveAsset(FString* OutError = nullptr, const FString& ObjectPath = FString()) const;

	// Reads the fields of an asset document into Asset, keeping every field it can (see the top of this
	// file). False only for a document that is not an object. The content loader's reader of this class.
	static bool ReadAssetJson(const nlohmann::json& Json, UObject* Asset, FString* OutError);
	// Registers ReadAssetJson with the content loader. Module start-up.
	static void RegisterAssetReader();

private:
	// The steps of one partition's drawing that change nothing of the asset, in their order.
	void ShowDebugConst(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_DrawNavGrid(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowGridConnections(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowTilesAndImpactPoints(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowPasses(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowOctreeSubdivisions(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowTileComplexity(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowTraces(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowBorderTiles(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_DrawTileConnections(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowGridTilePart(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
	void Debug_ShowFloodFill(const UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context);
	// The timer log reads each duration once, so it takes the partition as it is.
	void Debug_ShowAlgorithmPerformance(UKestruneNavGrid& Grid, const FNavGenerationData& Data, const FContextNavGridDebugData& Context) const;
};
