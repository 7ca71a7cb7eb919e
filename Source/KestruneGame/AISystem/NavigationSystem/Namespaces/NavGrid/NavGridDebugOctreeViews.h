// The octree views of the navigation debug drawing: the cells of one depth of a partition's octree,
// either as the partition recorded them during its first analysis pass or subdivided on the spot, and the
// occupied and free cells of the deepest recorded depth.
//
// A cell box is a box at the cell's centre (its Tile x e + e / 2, e = the generation data's tile size x
// the cell's Size) with half size e / 2 x the view's size multiplier. Missing records or depths draw
// nothing.
//
// Game thread only; the recorded cells belong to the partition and are only read.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugDataValues.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

class UNavDebugData;

namespace NavGridDebug
{
	using FOctreeLevels = TMap<int32, TSet<FKestruneOctreeGrid>>;

	// The cells of the asset's ShowOctreeDepth of the partition at GridTile. With its ShowOnlyOverlappingOctree
	// shown: the recorded cells that overlap something, in that view's values. Otherwise, with its ShowOctree
	// shown: every cell of that depth, subdivided from the partition's root on the spot, in that view's
	// values; depths whose cells would be smaller than one tile are not built, so they draw nothing.
	void ShowNeighborGridOctree(const FKestruneTile& GridTile, const FOctreeLevels& RecordedCells, const UNavDebugData& NavDebugData,
		const FNavGenerationData& NavGenerationData);
	// The recorded cells of Depth that overlap something.
	void ShowOverlappingOctreeTiles(int32 Depth, const FOctreeLevels& RecordedCells, const FNavDebugDataSimple_Values& Values, int32 TileSize);
	// The recorded free cells of Depth, and the face neighbours of its occupied cells that lie in the
	// partition at GridOrigin and are no cell of that depth.
	void ShowNonOverlappingOctreeTiles(int32 Depth, const FOctreeLevels& RecordedCells, const FNavDebugDataSimple_Values& Values, int32 TileSize,
		int32 GridSize, const FVector& GridOrigin);
}
