// The ground tile a point floating in the air leads down to: the walkable tile under it when there is one,
// else the first ground the air cells straight below it reach, else the end of the air tiles' flow field
// toward the ground. Bounded by the grid size (grid steps and vertical steps) and by a visited set on the
// flow-field walk; the steps are timed as "Directly Under Location" and "Traverse the flow field".
//
// Game thread: reads the controller's partitions and their parts.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

class UGX_WorldGridController;
class UKestruneNavGrid;

namespace SkarnNavGrid
{
	// IslandId -1 accepts every island.
	TOptional<FKestruneTile> FindClosestGroundTile(const FVector& Location, const UGX_WorldGridController& WorldGridController, int32 IslandId);
	// The straight-down search; OutLastAirCell is the air cell it ended on (unset when none).
	TOptional<FKestruneTile> FindGroundTileDirectlyUnder(TOptional<FKestruneOctreeTile>& OutLastAirCell, const FVector& Location,
		const UGX_WorldGridController& WorldGridController, int32 IslandId);
	// The live partition at Location, else the nearest one around it (the one below first).
	UKestruneNavGrid* FindNavGridAtOrNear(FKestruneTile& OutGridTile, const UGX_WorldGridController& WorldGridController, const FVector& Location);
}
