// The tile-cost rule of path tiles: base cost of the dominant surface type, border and climbable
// surcharges, and a cost by the number of open horizontal directions.
//
// Pure functions: callable from any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

struct FKestrunePathTileData;
struct FNavCostConfig;

namespace SkarnNavGrid
{
	// Added when the direction costs hold no entry for a tile's count of open directions.
	inline constexpr float MissingDirectionCost = 30.f;

	// The most frequent type; a tie goes to the type that occurs first; Walkable when there are none.
	[[nodiscard]] ETileSurfaceType GetDominantSurfaceType(const TArray<ETileSurfaceType>& SurfaceTypes);
	// The distinct horizontal classes (eight: the four faces and the four horizontal diagonals) that the
	// directions fall in; Up and Down count in none.
	[[nodiscard]] int32 CountHorizontalDirections(const TArray<ETileDirection>& Directions);
	// The open directions of a path tile: the distinct directions toward the tiles it has connections to,
	// counted by CountHorizontalDirections (0-8).
	[[nodiscard]] int32 GetNumberOfDirections(const FKestrunePathTileData& PathTileData);
	[[nodiscard]] float ComputeTileCost(const FKestrunePathTileData& PathTileData, const FNavCostConfig& CostConfig);
}
