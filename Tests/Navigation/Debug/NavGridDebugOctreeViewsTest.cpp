// The octree views on hand-built octree records and on cells subdivided on the spot: which depth is drawn,
// cell sizes and places, the occupied-only mode winning over the full octree, the free cells with the face
// neighbours of occupied ones (tested as cells of their own edge), and that missing records draw nothing.
#include "Core/Math/Box.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugOctreeViews.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using namespace NavDebugViewTest;

	// World units per tile edge. A cell of Size tiles has an edge of Size x 100, so a cell of two
	// tiles measures 200.
	constexpr int32 TileSize = 100;

	// X, Y and Z count in edges of the cell itself, not in tiles: (1, 0, 0) with Size 2 covers 200
	// to 400 on X and has its centre at 300.
	FKestruneOctreeGrid MakeCell(int32 X, int32 Y, int32 Z, int32 Size, int32 Depth, bool bOccupied)
	{
		FKestruneOctreeGrid Cell;
		Cell.OctreeTile = FKestruneOctreeTile(FKestruneTile(X, Y, Z), TileSize, Size);
		Cell.Depth = Depth;
		if (bOccupied)
		{
			// One default entry marks the cell as occupied. The entry's content is left unset,
			// since these tests only tell cells with overlaps from cells without.
			Cell.Overlaps.AddDefaulted();
		}
		return Cell;
	}

	// GridSize is the partition's edge in tiles: 16 gives 1600 units, 4 gives 400.
	FNavGenerationData GenerationData(int32 GridSize)
	{
		FNavGenerationData Data;
		Data.GridSize = GridSize;
		Data.TileSize = TileSize;
		return Data;
	}

	// Counts the boxes at a centre instead of only finding one, so that a cell drawn twice shows
	// up as 2.
	int32 CountBoxesAt(const TArray<FDebugDrawEntry>& Entries, const FVector& Center)
	{
		return Entries.FilterByPredicate([&](const FDebugDrawEntry& E) { return E.Shape == EDebugDrawShape::Box && E.Start.Equals(Center, 1e-3); }).Num();
	}

	class OctreeViews : public FViewTest
	{
	};

	TEST_F(OctreeViews, TheOctreeSubdividedOnTheSpotStopsBelowOneTile)
	{
		const FNavGenerationData Data = GenerationData(16);
		const FKestruneTile GridTile(1, 0, 0);
		const FNavDebugDataSimple_Values Octree = Shown(FColor::Green, 1.f, 0.5f);
		const NavGridDebug::FOctreeLevels NoRecord;
		struct FCase
		{
			int32 Depth;
			int32 Cells;
			double Edge;
		};
		// Each depth halves the edge and multiplies the cells by eight: the edge is 1600 /
		// 2^(Depth + 1), the count 8^(Depth + 1). Depth 3 gives 1600 / 16 = 100, exactly one tile,
		// with 8^4 = 4096 cells. Depth 4 would need half a tile, so it and everything deeper
		// expects nothing, as does -2, which lies above the whole partition at -1.
		const FCase Cases[] = {{-1, 1, 1600.0}, {0, 8, 800.0}, {1, 64, 400.0}, {2, 512, 200.0}, {3, 4096, 100.0}, {4, 0, 0.0}, {40, 0, 0.0}, {-2, 0, 0.0}};
		for (const FCase& Case : Cases)
		{
			const TArray<FDebugDrawEntry> Drawn =
				Record([&] { NavGridDebug::ShowNeighborGridOctree(GridTile, NoRecord, OctreeSettings(Octree, Hidden(), Case.Depth), Data); });
			ASSERT_EQ(Drawn.Num(), Case.Cells) << "depth " << Case.Depth;
			// Starts as an empty box, so the first point added sets both corners and the world
			// origin does not count as part of the bounds.
			FBox Bounds(ForceInit);
			for (const FDebugDrawEntry& Box : Drawn)
			{
				EXPECT_EQ(Box.Shape, EDebugDrawShape::Box);
				// End holds the half extent of a box, not a corner. At depth 0 that is 800 / 2 x
				// 0.5 = 200.
				EXPECT_EQ(Box.End, FVector(Case.Edge / 4.0, Case.Edge / 4.0, Case.Edge / 4.0)) << "half the edge x 0.5, depth " << Case.Depth;
				EXPECT_EQ(Box.Color, FColor::Green);
				// The drawn boxes are shrunk by the size multiplier, so the bounds are rebuilt
				// from each centre with half the full edge. From the drawn extents they would fall
				// short of the partition.
				Bounds += Box.Start - FVector(Case.Edge / 2.0, Case.Edge / 2.0, Case.Edge / 2.0);
				Bounds += Box.Start + FVector(Case.Edge / 2.0, Case.Edge / 2.0, Case.Edge / 2.0);
			}
			// A case without cells leaves the bounds empty, with no corners to compare.
			if (Case.Cells > 0)
			{
				EXPECT_EQ(Bounds.Min, FVector(1600.0, 0.0, 0.0)) << "the cells fill partition (1, 0, 0), depth " << Case.Depth;
				EXPECT_EQ(Bounds.Max, FVector(3200.0, 1600.0, 1600.0)) << "depth " << Case.Depth;
			}
		}
	}

	TEST_F(OctreeViews, TheOccupiedOnlyModeDrawsTheRecordedOccupiedCellsInItsOwnValues)
	{
		const FNavGenerationData Data = GenerationData(4);
		NavGridDebug::FOctreeLevels Recorded;
		Recorded.Add(-1).Add(MakeCell(0, 0, 0, 4, -1, true));
		// The reference points into the map and is used until the last cell is in. Adding another
		// depth to Recorded in between could move the sets and leave it dangling.
		TSet<FKestruneOctreeGrid>& Level = Recorded.Add(0);
		Level.Add(MakeCell(0, 0, 0, 2, 0, true));
		// The free cell lies between the two occupied ones, and its box would raise the count
		// below to three.
		Level.Add(MakeCell(1, 0, 0, 2, 0, false));
		Level.Add(MakeCell(1, 1, 1, 2, 0, true));

		const TArray<FDebugDrawEntry> Drawn = Record([&] {
			// Both modes are shown here. The full octree at depth 0 would give eight green boxes;
			// two red ones of thickness 2 mean that the occupied-only view won and used its own
			// values.
			NavGridDebug::ShowNeighborGridOctree(FKestruneTile(0, 0, 0), Recorded, OctreeSettings(Shown(FColor::Green), Shown(FColor::Red, 2.f, 0.5f), 0), Data);
		});
		ASSERT_EQ(Drawn.Num(), 2);
		// The edge is 2 x 100 = 200, so cell (0, 0, 0) has its centre at 100 and a half extent of
		// 200 / 2 x 0.5 = 50.
		EXPECT_TRUE(HasBox(Drawn, FVector(100.0, 100.0, 100.0), 50.0));
		EXPECT_TRUE(HasBox(Drawn, FVector(300.0, 300.0, 300.0), 50.0));
		for (const FDebugDrawEntry& Box : Drawn)
		{
			EXPECT_EQ(Box.Color, FColor::Red);
			EXPECT_FLOAT_EQ(Box.Thickness, 2.f);
		}

		// The full octree is shown as well, yet it does not step in for the missing depth: the
		// occupied-only mode wins even when it has nothing to draw.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowNeighborGridOctree(FKestruneTile(0, 0, 0), Recorded, OctreeSettings(Shown(FColor::Green), Shown(FColor::Red), 1), Data); }).Num(), 0)
			<< "no recorded depth 1";
		EXPECT_EQ(Record([&] { NavGridDebug::ShowNeighborGridOctree(FKestruneTile(0, 0, 0), Recorded, OctreeSettings(Hidden(), Hidden(), 0), Data); }).Num(), 0)
			<< "both hidden";

		const TArray<FDebugDrawEntry> Overlapping = Record([&] { NavGridDebug::ShowOverlappingOctreeTiles(0, Recorded, Shown(FColor::Red, 1.f, 0.5f), TileSize); });
		ASSERT_EQ(Overlapping.Num(), 2) << "the first-pass view of the occupied cells";
		EXPECT_TRUE(HasBox(Overlapping, FVector(100.0, 100.0, 100.0), 50.0));
		EXPECT_EQ(Record([&] { NavGridDebug::ShowOverlappingOctreeTiles(2, Recorded, Shown(FColor::Red), TileSize); }).Num(), 0) << "no such depth";
		EXPECT_EQ(Record([&] { NavGridDebug::ShowOverlappingOctreeTiles(0, Recorded, Hidden(), TileSize); }).Num(), 0) << "hidden";
		EXPECT_EQ(Record([&] { NavGridDebug::ShowOverlappingOctreeTiles(0, NavGridDebug::FOctreeLevels(), Shown(FColor::Red), TileSize); }).Num(), 0)
			<< "nothing recorded";
	}

	TEST_F(OctreeViews, FreeCellsAndTheFreeFaceNeighboursOfOccupiedCellsInsideThePartition)
	{
		const FNavDebugDataSimple_Values Values = Shown(FColor::Blue, 1.f, 0.5f);
		// Partition (0, 0, 0) of 4 tiles: depth 0 holds cells of two tiles, coordinates 0..1 in cell edges.
		// The occupied cell (1, 0, 0) has three face neighbours inside: (0, 0, 0), which is a free recorded
		// cell and so drawn once, as a cell, and (1, 1, 0) and (1, 0, 1). Its neighbour (2, 0, 0) lies
		// outside (its centre at X = 500), though as a tile of one it would lie inside.
		NavGridDebug::FOctreeLevels Recorded;
		TSet<FKestruneOctreeGrid>& Level = Recorded.Add(0);
		Level.Add(MakeCell(1, 0, 0, 2, 0, true));
		Level.Add(MakeCell(0, 0, 0, 2, 0, false));
		TArray<FDebugDrawEntry> Drawn =
			Record([&] { NavGridDebug::ShowNonOverlappingOctreeTiles(0, Recorded, Values, TileSize, 4, FVector(0.0, 0.0, 0.0)); });
		// Two free neighbours and one free recorded cell; the occupied cell itself is not drawn.
		EXPECT_EQ(Drawn.Num(), 3);
		EXPECT_EQ(CountBoxesAt(Drawn, FVector(100.0, 100.0, 100.0)), 1) << "the free cell, not again as a neighbour";
		EXPECT_TRUE(HasBox(Drawn, FVector(300.0, 300.0, 100.0), 50.0));
		EXPECT_TRUE(HasBox(Drawn, FVector(300.0, 100.0, 300.0), 50.0));
		// Cell (2, 0, 0) of two tiles covers 400 to 600 on X, past the partition's end at 400.
		// Read as a single tile it would cover 200 to 300 and be let in wrongly.
		EXPECT_EQ(CountBoxesAt(Drawn, FVector(500.0, 100.0, 100.0)), 0) << "outside the partition";

		// Cells of one tile are unchanged: (3, 0, 0) at the +X face of the partition keeps (2, 0, 0), (3, 1, 0)
		// and (3, 0, 1); partition (1, 0, 0) holds the other side.
		NavGridDebug::FOctreeLevels Unit;
		// The key 3 only has to match the depth asked for. The expected size follows the cell's
		// own edge of one tile: 100 / 2 x 0.5 = 25.
		Unit.Add(3).Add(MakeCell(3, 0, 0, 1, 3, true));
		Drawn = Record([&] { NavGridDebug::ShowNonOverlappingOctreeTiles(3, Unit, Values, TileSize, 4, FVector(0.0, 0.0, 0.0)); });
		EXPECT_EQ(Drawn.Num(), 3);
		EXPECT_TRUE(HasBox(Drawn, FVector(250.0, 50.0, 50.0), 25.0));
		EXPECT_TRUE(HasBox(Drawn, FVector(350.0, 150.0, 50.0), 25.0));
		EXPECT_TRUE(HasBox(Drawn, FVector(350.0, 50.0, 150.0), 25.0));
		// The same record with the partition's corner moved to X = 400: of the occupied cell's
		// neighbours only (4, 0, 0), with its centre at 450, now lies inside.
		Drawn = Record([&] { NavGridDebug::ShowNonOverlappingOctreeTiles(3, Unit, Values, TileSize, 4, FVector(400.0, 0.0, 0.0)); });
		ASSERT_EQ(Drawn.Num(), 1) << "seen from partition (1, 0, 0)";
		EXPECT_TRUE(HasBox(Drawn, FVector(450.0, 50.0, 50.0), 25.0));

		EXPECT_EQ(Record([&] { NavGridDebug::ShowNonOverlappingOctreeTiles(1, Recorded, Values, TileSize, 4, FVector(0.0, 0.0, 0.0)); }).Num(), 0)
			<< "no such depth";
		EXPECT_EQ(Record([&] { NavGridDebug::ShowNonOverlappingOctreeTiles(0, Recorded, Hidden(), TileSize, 4, FVector(0.0, 0.0, 0.0)); }).Num(), 0)
			<< "hidden";
	}
}
