// The tile search written plainly over hash maps keyed by tile and part (nodes in a TMap, a TSet of
// closed keys, open-list entries holding the keys), as the planner searched before its flat node
// storage. Kept as the oracle that the planner's search must match step for step: same pops, same
// path, same closed tiles in the same order. No timers and no smoothing.
#pragma once

#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"

namespace PlanningTest
{
	int32 MapTileSearch(const FGX_GridTilePartPath& GridTilePartPath, FGX_TilePathResult& OutResult, const FKestruneTile& StartTile,
		const FKestruneTile& TargetTile, const FVector& StartLocation, const FVector& TargetLocation,
		const TSharedPtr<FKestruneGridTilePart>& StartGridTilePart, int32 TileSize, const FKestruneMoveRequest& MoveRequest,
		const NavGridPathPlanner::FTileSearchSettings& Settings);
}
