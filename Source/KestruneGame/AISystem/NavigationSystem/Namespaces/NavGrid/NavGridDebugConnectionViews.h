// The ground views of the navigation debug drawing: the connections of one connection type, connections
// without a partner in the other direction, border tiles and the outer tiles they reach, the flood-fill
// islands, a partition's extent, the connections between partitions, and the tiles and cells of each grid
// tile part.
//
// A tile's centre is its coordinates x tile size + tile size / 2 on each axis (single precision); its tile
// box a box there with half size tile size / 2 x the size multiplier of the values used.
//
// Game thread only; the partition's and parts' containers are read without a lock.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneBorderTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/NavTileTypes.h"

struct FKestruneGridTilePart;

namespace NavGridDebug
{
	// A box at the tile's centre with half size TileSize / 2 x Values' size multiplier.
	void DrawTileBox(const FKestruneTile& Tile, int32 TileSize, const FColor& Color, float Thickness, float SizeMultiplier);

	// For every connection of type ConnectionType, raised by HeightOffset: with ConnectionValues shown an arrow
	// along it of its length divided by the size multiplier (none at a multiplier of 0), head 20; with
	// PointValues shown a point of size multiplier x 8 at its start.
	void ShowTileConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FNavDebugDataSimple_Values& ConnectionValues,
		const FNavDebugDataSimple_Values& PointValues, float HeightOffset, EPathConnectionType ConnectionType);
	// One connection type's views, as the separate call above takes them.
	struct FTileConnectionView
	{
		const FNavDebugDataSimple_Values& ConnectionValues;
		const FNavDebugDataSimple_Values& PointValues;
		EPathConnectionType ConnectionType;
	};
	// The same drawing as the call above for First, then for Second, in one walk of the path tiles.
	void ShowTileConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FTileConnectionView& First,
		const FTileConnectionView& Second, float HeightOffset);
	// With ShowImpactPointArrows: for each connection toward a path tile that has no connection back, an
	// arrow from its connecting point back toward its start, to the size-multiplier fraction of the way.
	void ShowOneWayConnections(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const FNavDebugData_TileData& Values);
	// Each border tile's box, an arrow to every outer tile it connects to and a white box at that tile.
	void ShowBorderTileConnections(const TMap<FKestruneTile, FKestruneBorderTile>& BorderTiles, const FNavDebugDataSimple_Values& Values, int32 TileSize);
	// With ShowTiles: each path tile's box in its island's colour: IslandColors' entry, else the colour
	// seeded with the island id (the same on every call).
	void ShowFloodFill(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles, const TMap<int32, FColor>& IslandColors,
		const FNavDebugData_TileData& Values, int32 TileSize);
	// A box at Location with half size Size x the size multiplier.
	void DrawValuesBox(const FVector& Location, int32 Size, const FNavDebugDataSimple_Values& Values);
	// From the partition origin, a line half a partition long toward each of the connected partitions Tiles,
	// thickness 2.
	void ShowGridConnections(const FVector& GridOrigin, int32 GridLength, const TArray<FKestruneTile>& Tiles, const FColor& Color);
	// For each part: its ground-air cells in cyan, its path tiles' boxes, and its other air cells in dark blue.
	void ShowGridTilePart(const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts, const FNavDebugDataSimple_Values& Values, int32 TileSize);
}
