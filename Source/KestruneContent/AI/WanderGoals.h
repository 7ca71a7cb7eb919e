// Where a wandering creature goes next (what the shipped game writes in script): a random goal some
// distance away, either on the engine's navigation mesh (reachable from the creature's projection) or
// on the game's grid (a walkable tile on the parts reachable from the creature's own tile).
// Game thread only.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/Math/Vector.h"

class AAIController;

namespace WanderGoals
{
	// A goal for Controller's pawn at most MaxDistance away on the navigation mesh; unset without one.
	TOptional<FVector> OnNavigationMesh(const AAIController& Controller, float MaxDistance);
	// A goal between MinDistance and MaxDistance away on the grid; unset while the grid around the pawn
	// is not analysed, or for a pawn without a navigation component.
	TOptional<FVector> OnGrid(const AAIController& Controller, float MinDistance, float MaxDistance);
}
