// The octree of a grid partition and the air cells it yields, and the tile-set helpers of a partition's
// faces that the later passes share: the face layers of a partition, the octree cells that hold a
// location at every depth, the cells that touch a cell, and the partitions that an air cell borders.
//
// Pure functions over their arguments (the overlap tests query the world's collision through SkarnTrace):
// callable from the analyser threads.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"

namespace SkarnNavGrid
{
	using FOctreeLevels = TMap<int32, TSet<FKestruneOctreeGrid>>;
	using FAirTileMap = TMap<FKestruneOctreeTile, FKestruneAirTileData>;

	// Level -1 holds the root; each further level the children of the previous level's cells that are
	// the root or overlap something, down to cells of one tile.
	void BuildOctreeLevels(FOctreeLevels& OutLevels, const FKestruneTile& GridTile, const FNavGenerationData& Data);
	// Appends the eight children of Parent, which lies at depth Depth - 1.
	void GetSubdividedOctreeTiles(TSet<FKestruneOctreeGrid>& OutCells, int32 Depth, const FKestruneOctreeGrid& Parent,
		const FNavGenerationData& Data);
	// Fills each cell's Overlaps; without a trace-profiles asset every cell stays free.
	void TestOctreeOverlaps(TSet<FKestruneOctreeGrid>& Cells, const FNavGenerationData& Data);
	// The free cells of every level below the root, in level order; the root alone when the octree has
	// fewer than three levels.
	void IdentifyFlyingNavigableOctreeNodes(TArray<FKestruneOctreeTile>& OutCells, const FOctreeLevels& Levels);
	// One air entry per free cell, linked both ways with every free cell it touches.
	void BuildAirTiles(FAirTileMap& OutAirTiles, const TArray<FKestruneOctreeTile>& FreeCells);
	// Appends Connection to the list kept for Neighbor.
	void AddAirConnection(FKestruneAirTileData& AirTileData, const FKestruneOctreeTile& Neighbor, const FKestruneAirConnection& Connection);

	// The cells of Candidates that touch Cell (faces, edges and corners), in list order; Cell itself is skipped.
	void GetTouchingOctreeTiles(TArray<FKestruneOctreeTile>& OutTouching, const FKestruneOctreeTile& Cell,
		const TArray<FKestruneOctreeTile>& Candidates);
	[[nodiscard]] bool AreOctreeTilesTouching(const FKestruneOctreeTile& A, const FKestruneOctreeTile& B);


	// Adds the GridSize x GridSize tiles of one face of the partition holding Location; for a direction
	// that is not a face, the tile holding the partition's centre.
	void GetBorderTiles(TSet<FKestruneTile>& OutTiles, ETileDirection Direction, int32 GridSize, int32 TileSize, const FVector& Location);
	// Adds the face tiles of GridTile that are in InTiles.
	void GetBorderTilesInSet(TSet<FKestruneTile>& OutTiles, ETileDirection Direction, const FKestruneTile& GridTile,
		const TSet<FKestruneTile>& InTiles, int32 TileSize, int32 GridSize);
	// The octree cells holding Location at the six depths, largest first.
	[[nodiscard]] TArray<FKestruneOctreeTile> GetAllOctreeTilesByLocation(const FVector& Location, int32 GridSize, int32 TileSize);
	// The tiles of InTiles on the six faces of the partition, faces in the order F, B, L, R, U, D.
	void CollectOwnBorderTiles(TSet<FKestruneTile>& OutTiles, const TSet<FKestruneTile>& InTiles, const FKestruneTile& GridTile,
		const FNavGenerationData& Data);

	// The face directions in the order every per-face list of a partition uses.
	inline constexpr ETileDirection FaceDirections[6] = {ETileDirection::Forward, ETileDirection::Backward, ETileDirection::Left,
		ETileDirection::Right, ETileDirection::Up, ETileDirection::Down};
}
