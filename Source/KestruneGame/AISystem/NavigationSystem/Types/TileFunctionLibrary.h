// UTileFunctionLibrary: conversions between world locations, tiles and grid tiles, for native code and
// script alike. Every world-to-tile conversion of the navigation grid goes through GetGridTileByWorld
// (or GetTileAndGridTileByWorld, the same rule for both edges of one position).
//
// World to tile: each component is rounded to the nearest integer (halves toward +infinity) and then
// floor-divided by the edge, GridSize x TileSize (a 32-bit product); an edge of 0 gives (0, 0, 0).
// Tile to world: computed in single precision and widened to double, as the grid stores its centres.
//
// Pure functions: callable from any thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

class UTileFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UTileFunctionLibrary, UBlueprintFunctionLibrary)

public:
	UTileFunctionLibrary() = default;

	static FKestruneTile GetTileByWorld(const FVector& WorldPosition, int32 TileSize);
	static FKestruneTile GetGridTileByWorld(const FVector& WorldPosition, int32 GridSize, int32 TileSize);
	// GetTileByWorld and GetGridTileByWorld of one position at once (each coordinate rounded once).
	static void GetTileAndGridTileByWorld(const FVector& WorldPosition, int32 GridSize, int32 TileSize, FKestruneTile& OutTile,
		FKestruneTile& OutGridTile);
	// The grid tile holding the centre of Tile.
	static FKestruneTile GetGridTileByTile(const FKestruneTile& Tile, int32 GridSize, int32 TileSize);

	// The centre of the tile box, or with FromCenterPivot false its minimum corner (index x edge), which
	// converts back to the same tile.
	static FVector GetWorldByTile(const FKestruneTile& InTile, int32 TileSize, bool FromCenterPivot = true);
	static FVector GetWorldByGridTile(const FKestruneTile& InTile, int32 GridSize, int32 TileSize, bool FromCenterPivot = true);
	// The anchor point of the grid tile (edge GridSize x TileSize) that holds WorldPosition.
	static FVector GetWorldByTileAnchor(const FVector& WorldPosition, ETileAnchor TileAnchor, int32 TileSize, int32 GridSize = 1);

	// Half the edge of a grid tile, resp. of a tile, on all three axes.
	static FVector GetGridTileExtent(int32 GridSize, int32 TileSize);
	static FVector GetTileExtent(int32 TileSize);
	// Each component rounded to the nearest integer, halves up.
	static FVector GetRoundedVector(const FVector& WorldPosition);
	// True when the grid tile holding the centre of InTile is the grid tile holding GridWorldPosition.
	static bool IsTileInsideGridTile(const FKestruneTile& InTile, const FVector& GridWorldPosition, int32 GridSize, int32 TileSize);
};
