// Hand-built grid tile parts for the planner tests: flat parts of walkable tiles joined to their four
// horizontal neighbours, and links between parts as the world grid task would make them.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include <functional>

namespace PlanningTest
{
	inline constexpr int32 TileSize = 100;

	// The tile's centre lifted to its floor: the tile's lower face.
	FVector FloorPoint(const FKestruneTile& Tile);

	// A part of GridTile holding Tiles; each tile connects to the tiles of Tiles next to it on X or Y at
	// cost CostOf(to) (distance one tile edge).
	TSharedPtr<FKestruneGridTilePart> MakePart(const FKestruneTile& GridTile, const TArray<FKestruneTile>& Tiles,
		const std::function<float(const FKestruneTile&)>& CostOf = nullptr);

	// A rectangle of tiles from (X0, Y0) to (X1, Y1) inclusive at height Z, without the tiles Skip refuses.
	TArray<FKestruneTile> Rect(int32 X0, int32 Y0, int32 X1, int32 Y1, int32 Z = 0,
		const std::function<bool(const FKestruneTile&)>& Skip = nullptr);

	// Links A and B both ways (game-thread copies), through Tile.
	void Link(const TSharedPtr<FKestruneGridTilePart>& A, const TSharedPtr<FKestruneGridTilePart>& B, const FKestruneTile& Tile);

	// The cost of a tile path as the tile search counts it (connection cost plus distance / tile size).
	float PathCost(const TArray<FKestruneTile>& Order, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts);
	// Dijkstra over the same tiles: the optimal cost from Start to Goal, negative when unreachable.
	float OptimalCost(const FKestruneTile& Start, const FKestruneTile& Goal, const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts);
}
