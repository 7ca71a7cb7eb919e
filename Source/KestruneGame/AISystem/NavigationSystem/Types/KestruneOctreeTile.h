// FKestruneOctreeTile: a cubic octree cell of Size tiles per edge. Its Tile counts in cells of its own edge
// (TileSize x Size world units), like a grid tile, so the cell's minimum corner is Tile x edge.
// FKestruneOctreeGrid: one cell of a partition's octree with the result of its overlap test.
//
// Pure value types: callable from any thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/TypeHash.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"
#include "Physics/OverlapResult.h"

struct FKestruneOctreeTile
{
	KSTRUCT(FKestruneOctreeTile, KPROPERTY(Tile), KPROPERTY(TileSize), KPROPERTY(Size))

	FKestruneTile Tile;
	int32 TileSize = 0;
	int32 Size = 0;

	constexpr FKestruneOctreeTile() = default;
	constexpr FKestruneOctreeTile(const FKestruneTile& InTile, int32 InTileSize, int32 InSize)
		: Tile(InTile), TileSize(InTileSize), Size(InSize)
	{
	}

	constexpr bool operator==(const FKestruneOctreeTile& Other) const
	{
		return Tile == Other.Tile && TileSize == Other.TileSize && Size == Other.Size;
	}
	constexpr bool operator!=(const FKestruneOctreeTile& Other) const { return !(*this == Other); }

	// Edge in world units: TileSize x Size.
	[[nodiscard]] constexpr int32 GetOctreeSize() const { return TileSize * Size; }
	// Centre of the cell (single precision per axis, widened).
	[[nodiscard]] FVector GetLocation() const;
	[[nodiscard]] constexpr bool IsValid() const { return TileSize >= 1 && Size >= 1; }
	// The unit tile (edge TileSize) holding the cell's centre.
	[[nodiscard]] FKestruneTile GetCenterTile() const;
	// Within half the cell edge of the centre on all three axes, bounds inclusive.
	[[nodiscard]] bool IsLocationInside(const FVector& Location) const;
	// The centres of the unit tiles (edge TileSize) in the cell's corners, without repeats: the centre alone for
	// a cell of size 1, else up to eight.
	[[nodiscard]] TArray<FVector> GetCornerLocations() const;
	// The grid tiles (GridSize tiles of TileSize per edge) other than the one of the cell's centre that the
	// corner locations reach when moved one tile in each of the 26 directions, without repeats. The offsets
	// are scaled by this cell's TileSize on every call.
	[[nodiscard]] TArray<FKestruneTile> GetAdjacentTiles(int32 GridSize) const;

	// The cell of the same size one cell edge away.
	[[nodiscard]] constexpr FKestruneOctreeTile ForwardNeighbor() const { return FKestruneOctreeTile(Tile.ForwardNeighbor(), TileSize, Size); }
	[[nodiscard]] constexpr FKestruneOctreeTile BackwardNeighbor() const { return FKestruneOctreeTile(Tile.BackwardNeighbor(), TileSize, Size); }
	[[nodiscard]] constexpr FKestruneOctreeTile LeftNeighbor() const { return FKestruneOctreeTile(Tile.LeftNeighbor(), TileSize, Size); }
	[[nodiscard]] constexpr FKestruneOctreeTile RightNeighbor() const { return FKestruneOctreeTile(Tile.RightNeighbor(), TileSize, Size); }
	[[nodiscard]] constexpr FKestruneOctreeTile UpNeighbor() const { return FKestruneOctreeTile(Tile.UpNeighbor(), TileSize, Size); }
	[[nodiscard]] constexpr FKestruneOctreeTile DownNeighbor() const { return FKestruneOctreeTile(Tile.DownNeighbor(), TileSize, Size); }
};

// HashCombine(HashCombine(HashCombine(0, H(L)), Size), H(Tile)), L the tile made from the cell's centre by
// truncation: TileSize enters only through the centre.
[[nodiscard]] uint32 GetTypeHash(const FKestruneOctreeTile& OctreeTile);

struct FKestruneOctreeGrid
{
	KSTRUCT(FKestruneOctreeGrid, KPROPERTY(OctreeTile), KPROPERTY(Depth))

	FKestruneOctreeTile OctreeTile;
	// Octree level; -1 for the root.
	int32 Depth = 0;
	// What the cell's overlap test found.
	TArray<FOverlapResult> Overlaps;

	[[nodiscard]] bool IsFree() const { return Overlaps.IsEmpty(); }

	// Identity of a cell in the octree sets: its tile, tile size, size and depth; Overlaps take no part.
	bool operator==(const FKestruneOctreeGrid& Other) const { return OctreeTile == Other.OctreeTile && Depth == Other.Depth; }
	bool operator!=(const FKestruneOctreeGrid& Other) const { return !(*this == Other); }
};

[[nodiscard]] inline uint32 GetTypeHash(const FKestruneOctreeGrid& OctreeGrid)
{
	return HashCombine(HashCombine(0u, GetTypeHash(OctreeGrid.OctreeTile)), static_cast<uint32>(OctreeGrid.Depth));
}
