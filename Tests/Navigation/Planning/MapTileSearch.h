// The planner's two searches written plainly over hash maps, as the planner searched before its node
// storage was flattened: the tile search with nodes in a TMap keyed by tile and part, a TSet of closed
// keys and open-list entries holding the keys (no timers, no smoothing); the part search looking every
// open part's node up on each scan for the lowest F. Kept as the oracles that the planner's searches
// must match step for step.
#pragma once

#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"

namespace PlanningTest
{
	int32 MapTileSearch(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult, const FKestruneTile& StartTile,
		const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
		const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest,
		const NavGridPathPlanner::FTileSearchSettings& Settings);

	// Same arguments and effects as NavGridPathPlanner::FindShortestGridTilePartPath.
	bool MapPartSearch(FGX_GridTilePathResult& OutResult, int32 TileSize, const FKestruneTile& TargetTile,
		TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneGridNode>& AllNodes, TSet<TSharedPtr<FKestruneGridTilePart>>& OpenSet,
		TSet<TSharedPtr<FKestruneGridTilePart>>& ClosedSet, TSharedPtr<FKestruneGridTilePart>& InOutEndGridTilePart,
		FKestruneTile& OutReachedTile, float Greediness);

	// Same arguments and effects as NavGridPathPlanner::FindGridPath (the result form): the part search
	// above over its maps and sets, then RetracePath.
	void MapGridPath(FGX_GridTilePathResult& OutResult, const TSet<TSharedPtr<FKestruneGridTilePart>>& IslandGridTileParts,
		const TSharedPtr<const NavGridPathPlanner::FGridTilesToGridTileParts>& GridMap, int32 TileSize, float Greediness,
		const TOptional<FGridTilePartAndTile>& Start, const TOptional<FGridTilePartAndTile>& Target);
}
