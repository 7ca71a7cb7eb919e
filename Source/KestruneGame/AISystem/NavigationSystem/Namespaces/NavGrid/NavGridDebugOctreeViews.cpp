/*
 * Draws octree cells as boxes, taking them from the partition's recorded levels or from a tree
 * built for the call and then discarded. Each view looks up one depth, filters its cells by IsFree
 * where occupancy matters, and passes the rest to DrawCellBox. Occupancy comes from the recorded
 * cells alone, so the tree from SubdivideOctree serves only the view that draws a whole depth.
 * Cell coordinates count in edges of their own depth, so a tile means nothing without its cell's
 * Size.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugOctreeViews.h"

#include "Core/Containers/Array.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <cmath>

namespace NavGridDebug
{
	namespace
	{
		// A box around the cell of Size tiles of TileSize at Tile (counted in cell edges).
		void DrawCellBox(const FKestruneTile& Tile, int32 Size, int32 TileSize, const FNavDebugData_Values& Values)
		{
			// With a TileSize of 50 and a Size of 4 the edge is 200, so tile (1,0,0) is centred at
			// (300,100,100) with half size 100 at a multiplier of 1.
			const int32 Edge = TileSize * Size;
			DrawBox(SkarnNavGrid::GetTileCenter(Tile, Edge), Values.Color, float(Edge) / 2.f * Values.SizeMultiplier, Values.Thickness);
		}

		void DrawCellBox(const FKestruneOctreeGrid& Cell, int32 TileSize, const FNavDebugData_Values& Values)
		{
			DrawCellBox(Cell.OctreeTile.Tile, Cell.OctreeTile.Size, TileSize, Values);
		}

		// The octree of the partition at GridTile subdivided whole from its root down to MaxDepth, or to the
		// last depth whose cells are at least one tile.
		FOctreeLevels SubdivideOctree(const FKestruneTile& GridTile, int32 MaxDepth, const FNavGenerationData& Data)
		{
			FOctreeLevels Levels;
			FKestruneOctreeGrid Root;
			Root.OctreeTile = FKestruneOctreeTile(GridTile, Data.TileSize, Data.GridSize);
			// The root sits at depth -1, so depth 0 is the first split and the loop can find the
			// parents of each level at Depth - 1.
			Root.Depth = -1;
			Levels.Add(-1).Add(Root);
			for (int32 Depth = 0; Depth <= MaxDepth; ++Depth)
			{
				// The product is the cell size in tiles at this depth. A GridSize of 8 gives 4, 2
				// and 1 for depths 0 to 2, then 0.5 at depth 3, which ends the loop.
				if (float(Data.GridSize) * std::ldexp(1.f, -1 - Depth) < 1.f)
				{
					break;
				}
				TSet<FKestruneOctreeGrid> Level;
				for (const FKestruneOctreeGrid& Parent : Levels.FindChecked(Depth - 1))
				{
					SkarnNavGrid::GetSubdividedOctreeTiles(Level, Depth, Parent, Data);
				}
				// Added only after the parents have been walked: adding to the map can move its
				// elements, which would invalidate the set being iterated.
				Levels.Add(Depth, MoveTemp(Level));
			}
			return Levels;
		}
	}

	void ShowNeighborGridOctree(const FKestruneTile& GridTile, const FOctreeLevels& RecordedCells, const UNavDebugData& NavDebugData,
		const FNavGenerationData& NavGenerationData)
	{
		const FNavDebugDataSimple_Values& ShowOctree = NavDebugData.ShowOctree;
		const FNavDebugDataSimple_Values& ShowOnlyOverlappingOctree = NavDebugData.ShowOnlyOverlappingOctree;
		const int32 ShowOctreeDepth = NavDebugData.ShowOctreeDepth;
		const int32 TileSize = NavGenerationData.TileSize;
		// This view takes precedence: when it is shown the function returns here even if nothing
		// was recorded at that depth, and ShowOctree is not consulted.
		if (ShowOnlyOverlappingOctree.Show)
		{
			if (const TSet<FKestruneOctreeGrid>* Level = RecordedCells.Find(ShowOctreeDepth))
			{
				for (const FKestruneOctreeGrid& Cell : *Level)
				{
					if (!Cell.IsFree())
					{
						DrawCellBox(Cell, TileSize, ShowOnlyOverlappingOctree.DebugData);
					}
				}
			}
			return;
		}
		if (!ShowOctree.Show)
		{
			return;
		}
		const FOctreeLevels Levels = SubdivideOctree(GridTile, ShowOctreeDepth, NavGenerationData);
		// The lookup may fail, because subdivision can stop before the requested depth.
		if (const TSet<FKestruneOctreeGrid>* Level = Levels.Find(ShowOctreeDepth))
		{
			for (const FKestruneOctreeGrid& Cell : *Level)
			{
				DrawCellBox(Cell, TileSize, ShowOctree.DebugData);
			}
		}
	}

	void ShowOverlappingOctreeTiles(int32 Depth, const FOctreeLevels& RecordedCells, const FNavDebugDataSimple_Values& Values, int32 TileSize)
	{
		// A hidden view is treated like a missing depth, so one null test covers both.
		const TSet<FKestruneOctreeGrid>* Level = Values.Show ? RecordedCells.Find(Depth) : nullptr;
		if (Level == nullptr)
		{
			return;
		}
		for (const FKestruneOctreeGrid& Cell : *Level)
		{
			if (!Cell.IsFree())
			{
				DrawCellBox(Cell, TileSize, Values.DebugData);
			}
		}
	}

	void ShowNonOverlappingOctreeTiles(int32 Depth, const FOctreeLevels& RecordedCells, const FNavDebugDataSimple_Values& Values, int32 TileSize,
		int32 GridSize, const FVector& GridOrigin)
	{
		const TSet<FKestruneOctreeGrid>* Level = Values.Show ? RecordedCells.Find(Depth) : nullptr;
		if (Level == nullptr)
		{
			return;
		}
		// Neighbours are bare tiles without a cell's other data, so the level's tiles are
		// collected here for a direct membership test.
		TSet<FKestruneTile> LevelTiles;
		LevelTiles.Reserve(Level->Num());
		for (const FKestruneOctreeGrid& Cell : *Level)
		{
			LevelTiles.Add(Cell.OctreeTile.Tile);
		}
		const FKestruneTile OwnGridTile = UTileFunctionLibrary::GetGridTileByWorld(GridOrigin, GridSize, TileSize);
		TArray<FKestruneTile> Neighbors;
		for (const FKestruneOctreeGrid& Cell : *Level)
		{
			if (Cell.IsFree())
			{
				// A free cell is drawn as recorded and its neighbours are not examined; only
				// occupied cells lead to unrecorded space around them.
				DrawCellBox(Cell, TileSize, Values.DebugData);
				continue;
			}
			const int32 Edge = TileSize * Cell.OctreeTile.Size;
			Cell.OctreeTile.Tile.GetSimpleNeighbours(Neighbors);
			for (const FKestruneTile& Neighbor : Neighbors)
			{
				// The neighbour counts in cell edges: its own centre decides which partition it lies in. Most
				// neighbours are cells of the level, so that cheaper test goes first.
				if (!LevelTiles.Contains(Neighbor)
					&& UTileFunctionLibrary::GetGridTileByWorld(SkarnNavGrid::GetTileCenter(Neighbor, Edge), GridSize, TileSize) == OwnGridTile)
				{
					DrawCellBox(Neighbor, Cell.OctreeTile.Size, TileSize, Values.DebugData);
				}
			}
		}
	}
}
