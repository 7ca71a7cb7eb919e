// The grid-tile-part search and the path plan types it fills.
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "Navigation/Planning/PlanningTestGraphs.h"

#include <gtest/gtest.h>

using namespace PlanningTest;

namespace
{
	using FPart = TSharedPtr<FKestruneGridTilePart>;

	// A row of parts, one per partition of 4 tiles, each linked to the next.
	struct FRow
	{
		// The same part objects are held three ways: in order for the tests to index, by partition
		// in Map, and as the Island set that the planner takes.
		TArray<FPart> Parts;
		TSharedPtr<NavGridPathPlanner::FGridTilesToGridTileParts> Map = MakeShared<NavGridPathPlanner::FGridTilesToGridTileParts>();
		TSet<FPart> Island;

		// Part Index covers x from Index * 4 to Index * 4 + 3 and y from 0 to 3, so part 1 holds x
		// 4 to 7. The link between two neighbours is made at the first tile of the later one. With
		// bLinked false the same parts exist but cannot be reached from each other.
		explicit FRow(int32 Num, bool bLinked = true)
		{
			for (int32 Index = 0; Index < Num; ++Index)
			{
				Parts.Add(MakePart(FKestruneTile(Index, 0, 0), Rect(Index * 4, 0, Index * 4 + 3, 3)));
				Map->Add(FKestruneTile(Index, 0, 0), {Parts.Last()});
				Island.Add(Parts.Last());
				if (bLinked && Index > 0)
				{
					Link(Parts[Index - 1], Parts[Index], FKestruneTile(Index * 4, 0, 0));
				}
			}
		}

		// From and To index Parts, while the tiles are passed on unchecked, so a test has to pick
		// tiles that lie in those parts. A greediness of 0 leaves the step costs at full.
		FGX_GridTilePathResult Plan(int32 From, const FKestruneTile& StartTile, int32 To, const FKestruneTile& GoalTile, float Greediness = 0.f) const
		{
			FGX_GridTilePathResult Result;
			NavGridPathPlanner::FindGridPath(Result, Island, Map, TileSize, Greediness, FGridTilePartAndTile(Parts[From], StartTile),
				FGridTilePartAndTile(Parts[To], GoalTile));
			return Result;
		}
	};
}

TEST(GridPlanner, StartAndGoalInOnePartVisitNothing)
{
	const FRow Row(3);
	const FGX_GridTilePathResult Result = Row.Plan(1, FKestruneTile(4, 0, 0), 1, FKestruneTile(7, 3, 0));
	ASSERT_EQ(Result.TilePath.GetPathLength(), 1);
	EXPECT_EQ(Result.TilePath.GridTileParts[0], Row.Parts[1]);
	EXPECT_EQ(Result.TilePath.TargetTile, FKestruneTile(7, 3, 0));
	EXPECT_TRUE(Result.IsCompletePath);
	EXPECT_TRUE(Result.VisitedGridTileParts.IsEmpty());
}

TEST(GridPlanner, ChainsThePartsInWalkingOrder)
{
	const FRow Row(5);
	const FGX_GridTilePathResult Result = Row.Plan(0, FKestruneTile(0, 0, 0), 4, FKestruneTile(19, 3, 0));
	ASSERT_EQ(Result.TilePath.GetPathLength(), 5);
	for (int32 Index = 0; Index < 5; ++Index)
	{
		EXPECT_EQ(Result.TilePath.GridTileParts[Index], Row.Parts[Index]) << Index;
	}
	EXPECT_TRUE(Result.IsCompletePath);
	EXPECT_EQ(Result.TilePath.StartTile, FKestruneTile(0, 0, 0));
	EXPECT_EQ(Result.TilePath.TargetTile, FKestruneTile(19, 3, 0));
	EXPECT_TRUE(Result.VisitedGridTileParts.Contains(TWeakPtr<FKestruneGridTilePart>(Row.Parts[4])));
}

TEST(GridPlanner, TakesTheShorterOfTwoWays)
{
	// A square of four parts: 0-1-3 directly, or 0-2 with a long detour part in between.
	FRow Row(4, false);
	Link(Row.Parts[0], Row.Parts[1], FKestruneTile(4, 0, 0));
	Link(Row.Parts[1], Row.Parts[3], FKestruneTile(12, 0, 0));
	// The detour part lies 36 tiles off in y. Both ways have three parts, so the step costs decide
	// and the number of parts cannot.
	const FPart Far = MakePart(FKestruneTile(0, 9, 0), Rect(0, 36, 3, 39));
	Row.Island.Add(Far);
	Link(Row.Parts[0], Far, FKestruneTile(0, 4, 0));
	Link(Far, Row.Parts[3], FKestruneTile(12, 4, 0));
	const FGX_GridTilePathResult Result = Row.Plan(0, FKestruneTile(0, 0, 0), 3, FKestruneTile(13, 1, 0));
	ASSERT_EQ(Result.TilePath.GetPathLength(), 3);
	EXPECT_EQ(Result.TilePath.GridTileParts[1], Row.Parts[1]);
}

TEST(GridPlanner, UnreachableGoalLeavesTheStartPartAlone)
{
	const FRow Row(3, false);
	// The counter is static and may hold ensures from earlier tests, so it is cleared before the
	// call whose ensures are counted.
	FDebug::ResetEnsures();
	const FGX_GridTilePathResult Result = Row.Plan(0, FKestruneTile(0, 0, 0), 2, FKestruneTile(9, 1, 0));
	// The walk back reports that the target part was never reached.
	EXPECT_GT(FDebug::GetNumEnsuresFired(), 0);
	ASSERT_EQ(Result.TilePath.GetPathLength(), 1);
	EXPECT_EQ(Result.TilePath.GridTileParts[0], Row.Parts[0]);
	// (0, 0, 0) is the value for a target tile that was not reached; here it also equals the start
	// tile.
	EXPECT_EQ(Result.TilePath.TargetTile, FKestruneTile(0, 0, 0));
	EXPECT_FALSE(Result.IsCompletePath);
}

TEST(GridPlanner, ThePlanFormGivesNoPathWhenTheTargetPartIsNeverMet)
{
	// Unlinked parts: the search ends in the start part without a target tile. The plan's form must not
	// hand that on as a one-part path toward tile (0, 0, 0); linked, the same request gives the chain.
	for (const bool bLinked : {false, true})
	{
		SCOPED_TRACE(bLinked ? "linked" : "unlinked");
		const FRow Row(3, bLinked);
		FGX_GridTilePartPath Path;
		// Path and PartTiles start with an entry for part 1, so the empty results below show that
		// a failed search clears what was there.
		Path.GridTileParts.Add(Row.Parts[1]);
		TMap<FPart, FKestruneTile> PartTiles;
		PartTiles.Add(Row.Parts[1], FKestruneTile(5, 0, 0));
		NavGridPathPlanner::FindGridPath(Path, PartTiles, FVector::ZeroVector, FVector::ZeroVector, Row.Island, Row.Map, 4, TileSize, 0.f,
			FGridTilePartAndTile(Row.Parts[0], FKestruneTile(1, 1, 0)), FGridTilePartAndTile(Row.Parts[2], FKestruneTile(9, 1, 0)));
		if (!bLinked)
		{
			EXPECT_EQ(Path.GetPathLength(), 0);
			EXPECT_TRUE(PartTiles.IsEmpty());
			continue;
		}
		ASSERT_EQ(Path.GetPathLength(), 3);
		EXPECT_EQ(Path.TargetTile, FKestruneTile(9, 1, 0));
		EXPECT_EQ(PartTiles.FindRef(Row.Parts[2]), FKestruneTile(9, 1, 0));
		EXPECT_EQ(PartTiles.FindRef(Row.Parts[0]), FKestruneTile(1, 1, 0));
	}
}

TEST(GridPlanner, EmptyIslandOrMapLeavesTheResultUnchanged)
{
	const FRow Row(2);
	FGX_GridTilePathResult Result;
	// The tile (5, 5, 5) is a marker that neither request contains, so it survives only if both
	// calls return without writing a start tile.
	Result.StartTile = FKestruneTile(5, 5, 5);
	NavGridPathPlanner::FindGridPath(Result, {}, Row.Map, TileSize, 0.f, FGridTilePartAndTile(Row.Parts[0], FKestruneTile(0, 0, 0)),
		FGridTilePartAndTile(Row.Parts[1], FKestruneTile(5, 0, 0)));
	NavGridPathPlanner::FindGridPath(Result, Row.Island, nullptr, TileSize, 0.f, FGridTilePartAndTile(Row.Parts[0], FKestruneTile(0, 0, 0)),
		FGridTilePartAndTile(Row.Parts[1], FKestruneTile(5, 0, 0)));
	EXPECT_EQ(Result.StartTile, FKestruneTile(5, 5, 5));
	EXPECT_EQ(Result.TilePath.GetPathLength(), 0);
}

TEST(GridPlanner, GreedinessTruncatesTheStepCost)
{
	// Parts whose centre tiles are 3 tiles apart on X: a step of 300 with greediness 0.5 costs 150.
	const FPart A = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(0, 0, 0)});
	const FPart B = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(3, 0, 0)});
	const FPart C = MakePart(FKestruneTile(2, 0, 0), {FKestruneTile(6, 0, 0)});
	Link(A, B, FKestruneTile(3, 0, 0));
	Link(B, C, FKestruneTile(6, 0, 0));
	// The part search expects its caller to seed it: the start part goes into Open and needs a
	// node in Nodes with a G cost of 0, from which the further costs add up.
	TMap<FPart, FKestruneGridNode> Nodes;
	FKestruneGridNode Start;
	Start.Tile.GridTilePart = A;
	Start.GCost = 0.f;
	Nodes.Add(A, Start);
	TSet<FPart> Open{A};
	TSet<FPart> Closed;
	FPart End = C;
	FKestruneTile Reached;
	FGX_GridTilePathResult Result;
	ASSERT_TRUE(NavGridPathPlanner::FindShortestGridTilePartPath(Result, TileSize, FKestruneTile(6, 0, 0), Nodes, Open, Closed, End, Reached, 0.5f));
	// The discount covers the whole sum so far, not just the new step: B gets (300 + 0) * 0.5 =
	// 150, and C gets 225, where halving each step alone would give 300.
	EXPECT_FLOAT_EQ(Nodes.FindChecked(B).GCost, 150.f);
	// From B: t = 300 + 150 = 450, less half of it.
	EXPECT_FLOAT_EQ(Nodes.FindChecked(C).GCost, 225.f);
	EXPECT_EQ(End, C);
}

TEST(PathPlanTypes, TilePathLookups)
{
	FGX_TilePath Path(TileSize);
	// Only the tiles at z 14 and z 0 are inserted. Insert puts a tile at the front, so going
	// downward leaves the path in walking order, 0 and then 14.
	for (int32 Z = 20; Z >= 0; --Z)
	{
		if (Z != 0 && Z != 14)
		{
			continue;
		}
		Path.Insert(FKestruneTile(0, 0, Z), FVector(50.0, 50.0, Z * 100.0 + 10.0));
	}
	EXPECT_EQ(Path.GetPathLength(), 2);
	EXPECT_FALSE(Path.GetNextTile(FKestruneTile(0, 0, 14)).IsSet());
	EXPECT_EQ(Path.GetNextTile(FKestruneTile(0, 0, 0)).GetValue(), FKestruneTile(0, 0, 14));
	// The column search reaches Range - 1: 14 above is found, 15 is not.
	EXPECT_EQ(Path.GetClosestValidTileByColumn(FKestruneTile(0, 0, 28), 15).GetValue(), FKestruneTile(0, 0, 14));
	// From -15 to 0 is a distance of 15, one beyond the reach of 14. In the next check a range of
	// 1 reaches only the tile's own height, so z 0 just below z 1 is not found.
	EXPECT_FALSE(Path.GetClosestValidTileByColumn(FKestruneTile(0, 0, -15), 15).IsSet());
	EXPECT_FALSE(Path.GetClosestValidTileByColumn(FKestruneTile(0, 0, 1), 1).IsSet());
	EXPECT_EQ(Path.GetLocationByTile(FKestruneTile(3, 3, 3)), PathPlan::InvalidLocation);
	EXPECT_EQ(Path.GetLocationByIndex(7), PathPlan::InvalidLocation);
	// The tile found lies 40 tiles away, so the argument 3 is no upper bound on the distance.
	EXPECT_EQ(Path.GetClosestValidTile(FKestruneTile(40, 0, 0), 3).GetValue(), FKestruneTile(0, 0, 0));

	FGX_TilePath One(TileSize);
	One.Insert(FKestruneTile(1, 1, 1), FVector(150.0, 150.0, 110.0));
	// In a path of one tile that tile is its own successor, unlike the last tile of a longer path,
	// which has none.
	EXPECT_EQ(One.GetNextTile(FKestruneTile(1, 1, 1)).GetValue(), FKestruneTile(1, 1, 1));
	// Inserting a tile again replaces its point and adds a second entry at the front.
	One.Insert(FKestruneTile(1, 1, 1), FVector(160.0, 150.0, 110.0));
	EXPECT_EQ(One.GetPathLength(), 2);
	EXPECT_EQ(One.GetLastLocation(), FVector(160.0, 150.0, 110.0));
}

TEST(PathPlanTypes, InsertAllPutsTilesInFrontAsInsertingThemOneByOne)
{
	// A path that already holds tiles, and new tiles with a repeat among them and a repeat of a tile
	// already in the path.
	const TArray<FKestruneTile> Tiles = {FKestruneTile(4, 0, 0), FKestruneTile(3, 0, 0), FKestruneTile(4, 0, 0), FKestruneTile(9, 0, 0),
		FKestruneTile(2, 0, 0)};
	// Entries pair up with Tiles by index. Tile (4, 0, 0) comes with x 450 and then 460, and (9,
	// 0, 0) brings y 60 where the path already holds y 50; in both cases the later point must win.
	const TArray<FVector> Locations = {FVector(450.0, 50.0, 10.0), FVector(350.0, 50.0, 10.0), FVector(460.0, 50.0, 10.0),
		FVector(950.0, 60.0, 10.0), FVector(250.0, 50.0, 10.0)};
	FGX_TilePath OneByOne(TileSize);
	OneByOne.Insert(FKestruneTile(9, 0, 0), FVector(950.0, 50.0, 10.0));
	FGX_TilePath AllAtOnce = OneByOne;
	for (int32 Index = 0; Index < Tiles.Num(); ++Index)
	{
		OneByOne.Insert(Tiles[Index], Locations[Index]);
	}
	AllAtOnce.InsertAll(Tiles, Locations);

	// Each insert goes in front, so the five new tiles appear in reverse, followed by the tile the
	// path held before.
	const TArray<FKestruneTile> Expected = {FKestruneTile(2, 0, 0), FKestruneTile(9, 0, 0), FKestruneTile(4, 0, 0), FKestruneTile(3, 0, 0),
		FKestruneTile(4, 0, 0), FKestruneTile(9, 0, 0)};
	EXPECT_EQ(AllAtOnce.TileOrder, Expected);
	EXPECT_EQ(AllAtOnce.TileOrder, OneByOne.TileOrder);
	// The same points, with the map filled in the same order.
	TArray<FKestruneTile> AllKeys, OneKeys;
	AllAtOnce.TilesToVectorMap.GenerateKeyArray(AllKeys);
	OneByOne.TilesToVectorMap.GenerateKeyArray(OneKeys);
	EXPECT_EQ(AllKeys, OneKeys);
	for (const FKestruneTile& Tile : Expected)
	{
		EXPECT_EQ(AllAtOnce.GetLocationByTile(Tile), OneByOne.GetLocationByTile(Tile)) << *Tile.ToString();
	}
	EXPECT_EQ(AllAtOnce.GetLocationByTile(FKestruneTile(4, 0, 0)), FVector(460.0, 50.0, 10.0));
	EXPECT_EQ(AllAtOnce.GetLocationByTile(FKestruneTile(9, 0, 0)), FVector(950.0, 60.0, 10.0));
}

TEST(PathPlanTypes, GridTilePartPathComparesObjectsAndPlansCopyWithoutTheirLink)
{
	const FRow Row(3);
	FGX_GridTilePartPath Path;
	// Inserts go to the front and the empty weak pointer is ignored, so the path is part 0, then
	// part 1.
	Path.Insert(Row.Parts[1]);
	Path.Insert(TWeakPtr<FKestruneGridTilePart>());
	Path.Insert(Row.Parts[0]);
	EXPECT_EQ(Path.GetPathLength(), 2);
	EXPECT_EQ(Path.GetGridTilePartIndex(TWeakPtr<FKestruneGridTilePart>(Row.Parts[1])), 1);
	EXPECT_EQ(Path.GetGridTilePartIndex(TWeakPtr<FKestruneGridTilePart>(Row.Parts[2])), INDEX_NONE);
	EXPECT_EQ(Path.GetNextGridTilePart(Row.Parts[0]).Pin(), Row.Parts[1]);
	EXPECT_FALSE(Path.GetNextGridTilePart(Row.Parts[1]).IsValid());

	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	EXPECT_TRUE(Plan->IsDirty);
	Plan->GridTilePartPath = Path;
	Plan->TilePath.Insert(FKestruneTile(0, 0, 0), FVector(50.0, 50.0, 10.0));
	EXPECT_TRUE(Plan->HasValidPath());
	// Plan is held by a shared pointer, but Copy is a plain object that no shared pointer owns.
	// Copying takes over the paths and not the link to the shared instance.
	const FGX_PathPlan Copy = *Plan;
	EXPECT_TRUE(Copy.HasValidPath());
	EXPECT_FALSE(Copy.DoesSharedInstanceExist());
	Plan->ResetPath();
	EXPECT_FALSE(Plan->HasValidPath());
	EXPECT_TRUE(Plan->IsDirty);
	EXPECT_TRUE(Copy.HasValidPath());
}
