// The air views of the navigation debug drawing: the air cells of a partition, their connections, the
// ground below them, their flow field toward the ground, and the cells on the borders of its grid tile
// parts toward neighbouring parts and partitions.
//
// An octree box is a box at a cell's centre with half size edge / 2 x the view's size multiplier. Where a
// view takes a focused location, a set location draws only the cells that hold it (bounds included, so a
// location on a face shared by two cells passes both). Parts arrays may hold null entries: they are
// skipped but still counted by index.
//
// Game thread only. The only lock taken is a part's own, when its valid border cells are copied; the
// flow-field records, which the world grid tasks write under the same lock, are copied under it cell by
// cell. Everything else is read as it stands.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Color.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

struct FKestruneGridTilePart;

namespace NavGridDebug
{
	using FGridTileParts = TArray<TSharedPtr<FKestruneGridTilePart>>;
	using FAirTileMap = TMap<FKestruneOctreeTile, FKestruneAirTileData>;
	using FPathTileMap = TMap<FKestruneTile, FKestrunePathTileData>;

	// The octree box of a cell: at its centre, half size edge / 2 x SizeMultiplier.
	void DrawOctreeBox(const FKestruneOctreeTile& Cell, const FColor& Color, float Thickness, float SizeMultiplier);

	// Each part's valid border cells as octree boxes.
	void ShowAirBorderTiles(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, const TOptional<FVector>& FocusedLocation);
	// From each valid border cell, an arrow toward every neighbouring part's cell it touches, to the
	// size-multiplier fraction of the way, head 20.
	void ShowAirGridTileAirConnections(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, const TOptional<FVector>& FocusedLocation);
	// A magenta box (half size one tile, thickness 4) at the centre of every neighbouring partition a part
	// has air border cells toward, whatever the focus; from each of those cells an arrow toward that
	// centre, to the size-multiplier fraction of the way, head 20.
	void ShowAirGridTileConnections(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, int32 GridSize, int32 TileSize,
		const TOptional<FVector>& FocusedLocation);
	// From each air cell of part n, started 2 x n units along +X from its centre, an arrow toward its
	// flow-field location (size-multiplier fraction, head the thickness x 20): in the view's colour once the
	// flow field reached the ground, else in the colour of the part's island when IslandColors has one.
	void ShowAirTileToGroundFlowField(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, const TMap<int32, FColor>& IslandColors,
		const TOptional<FVector>& FocusedLocation);
	// From each air cell an arrow to the centre of every ground tile below it (head size multiplier x 20).
	void ShowAirToGroundTileConnections(const FAirTileMap& AirTiles, const FNavDebugDataSimple_Values& Values);
	// From each air cell an arrow toward every connecting point of its air connections (size-multiplier
	// fraction, head 10). Nothing when AirTiles is not set.
	void ShowNavigatableOctreeTileConnections(const TSharedPtr<FAirTileMap>& AirTiles, const FNavDebugDataSimple_Values& Values, int32 TileSize,
		const TOptional<FVector>& FocusedLocation);
	// For each navigable cell: with CornerValues shown, a box at each corner location and a box around every
	// neighbouring partition the corners reach; with CellValues shown, its octree box.
	void ShowNavigatableOctreeTiles(const TArray<FKestruneOctreeTile>& Cells, const FNavDebugDataSimple_Values& CellValues,
		const FNavDebugDataSimple_Values& CornerValues, const TOptional<FVector>& FocusedLocation, int32 GridSize);
	// From the first impact point of each path tile, an arrow toward every air cell touching it
	// (size-multiplier fraction, head 10).
	void ShowGroundToAirTileConnections(const FPathTileMap& PathTiles, const FNavDebugDataSimple_Values& Values);
	// For each part Q, the cells that its neighbouring parts present toward it, as octree boxes; with a
	// focused location only those touching Q's cell at that location (parts without one are skipped).
	void ShowNeighborBorderAirTiles(const FGridTileParts& Parts, const FNavDebugDataSimple_Values& Values, int32 GridSize,
		const TOptional<FVector>& FocusedLocation);
}
