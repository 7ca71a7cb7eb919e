/*
 * Converts between world positions and tile or grid tile indices, and derives box corners, anchors
 * and extents from them. A plain tile is handled as a grid tile with a GridSize of 1, so both
 * kinds share the same arithmetic on an edge of GridSize x TileSize. World-to-index conversions
 * round each component to an integer first and then floor-divide it by that edge.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include "Core/Math/MathUtility.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"

namespace
{
	int32 WorldComponentToIndex(double Component, int32 Edge)
	{
		// With an edge of 100, -0.6 rounds to -1 and gives index -1, while 99.6 rounds to 100 and
		// already gives index 1.
		return SkarnNavGrid::FloorDivide(FMath::RoundToInt(Component), Edge);
	}
}

FKestruneTile UTileFunctionLibrary::GetTileByWorld(const FVector& WorldPosition, int32 TileSize)
{
	return GetGridTileByWorld(WorldPosition, 1, TileSize);
}

FKestruneTile UTileFunctionLibrary::GetGridTileByWorld(const FVector& WorldPosition, int32 GridSize, int32 TileSize)
{
	const int32 Edge = GridSize * TileSize;
	// Either size being zero ends here with tile (0, 0, 0) instead of a division by zero.
	if (Edge == 0)
	{
		return FKestruneTile();
	}
	return FKestruneTile(WorldComponentToIndex(WorldPosition.X, Edge), WorldComponentToIndex(WorldPosition.Y, Edge),
		WorldComponentToIndex(WorldPosition.Z, Edge));
}

void UTileFunctionLibrary::GetTileAndGridTileByWorld(const FVector& WorldPosition, int32 GridSize, int32 TileSize, FKestruneTile& OutTile,
	FKestruneTile& OutGridTile)
{
	const int32 Edge = GridSize * TileSize;
	// The single conversions handle zero edges themselves. With only GridSize zero, the tile is
	// still computed and just the grid tile falls back to (0, 0, 0).
	if (TileSize == 0 || Edge == 0)
	{
		OutTile = GetTileByWorld(WorldPosition, TileSize);
		OutGridTile = GetGridTileByWorld(WorldPosition, GridSize, TileSize);
		return;
	}
	// WorldComponentToIndex, with each rounding shared by both edges.
	const int32 X = FMath::RoundToInt(WorldPosition.X);
	const int32 Y = FMath::RoundToInt(WorldPosition.Y);
	const int32 Z = FMath::RoundToInt(WorldPosition.Z);
	// For X = 730, TileSize 50 and GridSize 10, the tile index is 14 and the grid index, with edge
	// 500, is 1.
	OutTile = FKestruneTile(SkarnNavGrid::FloorDivide(X, TileSize), SkarnNavGrid::FloorDivide(Y, TileSize), SkarnNavGrid::FloorDivide(Z, TileSize));
	OutGridTile = FKestruneTile(SkarnNavGrid::FloorDivide(X, Edge), SkarnNavGrid::FloorDivide(Y, Edge), SkarnNavGrid::FloorDivide(Z, Edge));
}

FKestruneTile UTileFunctionLibrary::GetGridTileByTile(const FKestruneTile& Tile, int32 GridSize, int32 TileSize)
{
	return GetGridTileByWorld(SkarnNavGrid::GetTileCenter(Tile, TileSize), GridSize, TileSize);
}

FVector UTileFunctionLibrary::GetWorldByTile(const FKestruneTile& InTile, int32 TileSize, bool FromCenterPivot)
{
	return GetWorldByGridTile(InTile, 1, TileSize, FromCenterPivot);
}

FVector UTileFunctionLibrary::GetWorldByGridTile(const FKestruneTile& InTile, int32 GridSize, int32 TileSize, bool FromCenterPivot)
{
	const int32 Edge = GridSize * TileSize;
	if (FromCenterPivot)
	{
		return SkarnNavGrid::GetTileCenter(InTile, Edge);
	}
	// The tile's own minimum corner: index x edge lies inside the tile and converts back to it.
	return FVector(static_cast<float>(Edge * InTile.X), static_cast<float>(Edge * InTile.Y), static_cast<float>(Edge * InTile.Z));
}

// TileSize comes before GridSize here, the reverse of the other functions; both are int32, so
// swapped arguments still compile.
FVector UTileFunctionLibrary::GetWorldByTileAnchor(const FVector& WorldPosition, ETileAnchor TileAnchor, int32 TileSize, int32 GridSize)
{
	// Only the grid tile containing the position matters, so every point that converts to it
	// yields the same anchor location.
	const FKestruneTile GridTile = GetGridTileByWorld(WorldPosition, GridSize, TileSize);
	return SkarnNavGrid::GetTileAnchorLocation(GridTile, GridSize * TileSize, TileAnchor);
}

FVector UTileFunctionLibrary::GetGridTileExtent(int32 GridSize, int32 TileSize)
{
	// Halved as a double so that an odd edge keeps its fraction: 25 gives 12.5.
	const double HalfEdge = static_cast<double>(GridSize * TileSize) * 0.5;
	return FVector(HalfEdge, HalfEdge, HalfEdge);
}

FVector UTileFunctionLibrary::GetTileExtent(int32 TileSize)
{
	return GetGridTileExtent(1, TileSize);
}

// Applies the same rounding as the tile conversions, so a rounded position still converts to the
// same tile.
FVector UTileFunctionLibrary::GetRoundedVector(const FVector& WorldPosition)
{
	return FVector(FMath::RoundToInt(WorldPosition.X), FMath::RoundToInt(WorldPosition.Y), FMath::RoundToInt(WorldPosition.Z));
}

bool UTileFunctionLibrary::IsTileInsideGridTile(const FKestruneTile& InTile, const FVector& GridWorldPosition, int32 GridSize, int32 TileSize)
{
	// GridWorldPosition may be any point that converts to the grid tile, not just its corner or
	// centre.
	return GetGridTileByTile(InTile, GridSize, TileSize) == GetGridTileByWorld(GridWorldPosition, GridSize, TileSize);
}
