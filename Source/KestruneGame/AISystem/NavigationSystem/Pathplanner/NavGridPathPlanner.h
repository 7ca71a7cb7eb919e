// NavGridPathPlanner: the two searches of a path plan. The grid search (FindGridPath) chains grid tile
// parts from the start's part to the goal's part with an A* over the parts' centre tiles; the tile search
// (RequestTilePath / FindPath) walks path tiles and their connections through the parts of that chain,
// bounded to MaxAStarLoops expansions, so that long paths are built piecewise as the character moves.
//
// Game thread only. Parts are read through shared pointers held for the duration of a search; no lock
// is taken (the world grid controller copies its maps under its own lock before calling in).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/FKestruneMoveRequest.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneSearchNodes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Physics/CollisionTypes.h"

#include <utility>

struct FKestruneGridTilePart;
struct FKestrunePathTileData;
class UWorld;

using FGridTilePartAndTile = TPair<TSharedPtr<FKestruneGridTilePart>, FKestruneTile>;

namespace NavGridPathPlanner
{
	using FGridTilesToGridTileParts = FWorldGridTaskData::FGridTilesToGridTilePartsMap;

	// The part of Parts holding Tile, else the part with the valid tile closest to Tile's centre.
	TOptional<FGridTilePartAndTile> FindClosestTileInGridTilePart(
		const FKestruneTile& Tile, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts, int32 TileSize);

	// Grid search: the shortest chain of parts from Start's part to Target's part over the island's parts.
	// Leaves OutResult unchanged when IslandGridTileParts or GridMap is empty. Runs the search of
	// FindShortestGridTilePartPath and RetracePath on the calling thread's own flat storage (the same
	// parts visited in the same order, the same path).
	void FindGridPath(FGX_GridTilePathResult& OutResult, const TSet<TSharedPtr<FKestruneGridTilePart>>& IslandGridTileParts,
		const TSharedPtr<const FGridTilesToGridTileParts>& GridMap, int32 TileSize, float Greediness,
		const TOptional<FGridTilePartAndTile>& Start, const TOptional<FGridTilePartAndTile>& Target);

	// The form the world grid controller calls: runs the search above and writes its path into OutPath;
	// an empty path when the search never met the target's part.
	void FindGridPath(FGX_GridTilePartPath& OutPath, TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneTile>& PartTiles,
		const FVector& StartLocation, const FVector& GoalLocation, const TSet<TSharedPtr<FKestruneGridTilePart>>& IslandGridTileParts,
		const TSharedPtr<const FGridTilesToGridTileParts>& GridMap, int32 GridSize, int32 TileSize, float Greediness,
		const TOptional<FGridTilePartAndTile>& Start, const TOptional<FGridTilePartAndTile>& Target);

	bool FindShortestGridTilePartPath(FGX_GridTilePathResult& OutResult, int32 TileSize, const FKestruneTile& TargetTile,
		TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneGridNode>& AllNodes, TSet<TSharedPtr<FKestruneGridTilePart>>& OpenSet,
		TSet<TSharedPtr<FKestruneGridTilePart>>& ClosedSet, TSharedPtr<FKestruneGridTilePart>& InOutEndGridTilePart,
		FKestruneTile& OutReachedTile, float Greediness);

	void RetracePath(FGX_GridTilePartPath& OutGridTilePartPath, const TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneGridNode>& AllNodes,
		const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, const TSharedPtr<FKestruneGridTilePart>& EndGridTilePart);

	// Tile search of one part of the plan's grid-tile-part path, stored into the plan.
	EPathPlanRequestResult RequestTilePath(const TSharedPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& MoveRequest,
		const FKestruneTile& StartTile, const TSharedPtr<FKestruneGridTilePart>& GridTilePart, int32 GridSize, int32 TileSize,
		bool bResetTilePath);

	void FindPath(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult, const FKestruneTile& StartTile,
		const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
		const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest);

	// Tile-search settings, read from the navigation developer settings by FindPath.
	struct FTileSearchSettings
	{
		int32 MaxAStarLoops = 36;
		bool PopulateClosedSet = false;
		bool Use2DHeuristics = false;
		bool PreallocateEstimations = false;
		float PathDirectionDegreeSensitivity = -1.f;
		float MinVerticalFactor = 0.3f;
		float MinZDistanceToAcknowledge = 50.f;

		static FTileSearchSettings FromDeveloperSettings();
	};
	// FindPath with explicit settings; returns the number of open-list pops and, through OutExpansions,
	// the number of nodes it expanded (closed).
	int32 FindPathWithSettings(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult, const FKestruneTile& StartTile,
		const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
		const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest,
		const FTileSearchSettings& Settings, int32* OutExpansions = nullptr);

	int32 CalculateHeuristic(const FVector& From, const FVector& To, float TotalHeightDifference, float MinVerticalFactor,
		float MinZDistanceToAcknowledge, bool bUse2DHeuristics = false);

	// Moves a border tile's part and data to the part of the path that holds it as an inner tile.
	void ReEvaluatePathTileMapPointer(TSharedPtr<FKestruneGridTilePart>& InOutGridTilePart, const FKestrunePathTileData*& InOutPathTileData,
		const FGX_GridTilePartPath& GridTilePartPath, const FKestruneTile& Tile);

	void ReconstructTilePath(FGX_TilePath& OutTilePath, const TMap<FTilePartRef, FKestruneNode>& AllNodes, const FTilePartRef& StartKey,
		const FTilePartRef& EndKey, float PathDirectionDegreeSensitivity = -1.f);

	void ApplyFunnelSmoothing(FGX_TilePath& InOutTilePath, float Radius, ECollisionChannel CollisionChannel);
	// True when a sphere of Radius passes from From to To in World (no world: nothing blocks).
	bool FunnelTrace(UWorld* World, const FVector& From, const FVector& To, float Radius, ECollisionChannel CollisionChannel);
}
