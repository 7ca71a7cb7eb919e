// The tile-level search: its request checks and result codes, the expansion bound, partial paths,
// optimal costs against Dijkstra, the heuristic, greediness, waypoint merging and funnel smoothing.
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "Navigation/Planning/PlanningTestGraphs.h"
#include "Object/UObject/Class.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

using namespace PlanningTest;

namespace
{
	// Smoothing is off so that TileOrder keeps each single step, which PathCost needs to price a
	// path.
	FKestruneMoveRequest NoSmoothing()
	{
		FKestruneMoveRequest Request;
		Request.UseFunnelSmoothing = false;
		return Request;
	}

	// The largest floor searched with these settings has 382 tiles, so the loop limit is far too
	// high to end a search early.
	NavGridPathPlanner::FTileSearchSettings Unbounded()
	{
		NavGridPathPlanner::FTileSearchSettings Settings;
		Settings.MaxAStarLoops = 1000000;
		return Settings;
	}

	struct FSearch
	{
		FGX_TilePathResult Result;
		int32 Pops = 0;
	};

	// Calls the search directly on a path of one part, without a plan or the request checks. The
	// loop limit comes from Settings here, while the fixture tests, which go through
	// RequestTilePath, set it on the developer settings object.
	FSearch Search(const TSharedPtr<FKestruneGridTilePart>& Part, const FKestruneTile& Start, const FKestruneTile& Goal,
		const NavGridPathPlanner::FTileSearchSettings& Settings, const FKestruneMoveRequest& Request = NoSmoothing())
	{
		FGX_GridTilePartPath Path;
		Path.GridTileParts.Add(Part);
		Path.TargetTile = Goal;
		FSearch Out;
		Out.Pops = NavGridPathPlanner::FindPathWithSettings(Path, Out.Result, Start, Goal, PathPlan::TileCenter(Start, TileSize),
			PathPlan::TileCenter(Goal, TileSize), Part, TileSize, Request, Settings);
		return Out;
	}

	// A plan whose grid-tile-part path holds Part, aiming at Goal.
	TSharedPtr<FGX_PathPlan> PlanThrough(const TSharedPtr<FKestruneGridTilePart>& Part, const FKestruneTile& Goal)
	{
		TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
		Plan->GridTilePartPath.GridTileParts.Add(Part);
		Plan->GridTilePartPath.TargetTile = Goal;
		return Plan;
	}

	// RequestTilePath takes no search settings, so these tests change the loop limit on the class
	// default object. That object outlives a test, hence the value is saved before each test and
	// put back after it, even when an assertion has failed.
	class TileSearchTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Settings = GetMutableDefault<UKestruneNavigationDeveloperSettings>();
			Saved = Settings->MaxAStarLoops;
		}
		void TearDown() override { Settings->MaxAStarLoops = Saved; }

		UKestruneNavigationDeveloperSettings* Settings = nullptr;
		int32 Saved = 36;
	};
}

// Each call breaks one condition and keeps the others valid, so the result code can be traced to
// that condition.
TEST_F(TileSearchTest, RequestAnswersEachRefusalBeforeSearching)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 3, 0));
	// Its tiles are X = 5 and 6, so the last request starts on a tile this part does hold, and
	// only the part's absence from the plan's path is left as a reason to refuse.
	const TSharedPtr<FKestruneGridTilePart> Other = MakePart(FKestruneTile(1, 0, 0), Rect(5, 0, 6, 0));
	const FKestruneMoveRequest Request = NoSmoothing();

	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(nullptr, Request, FKestruneTile(0, 0, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Failed_Invalid);
	const TSharedPtr<FGX_PathPlan> Plan = PlanThrough(Part, FKestruneTile(3, 0, 0));
	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(Plan, Request, FKestruneTile(0, 0, 0), nullptr, 4, TileSize, true),
		EPathPlanRequestResult::Failed_InvalidGridTilePart);

	const TSharedPtr<FGX_PathPlan> Empty = MakeShared<FGX_PathPlan>();
	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(Empty, Request, FKestruneTile(0, 0, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Failed_NoPathTiles);

	// A part off the plan's path: refused, after the reset the request asked for.
	Plan->TilePath.Insert(FKestruneTile(9, 9, 0), FVector(950.0, 950.0, 0.0));
	// Cleared first, so that the dirty flag checked below must have been set by the request
	// itself.
	Plan->IsDirty = false;
	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(Plan, Request, FKestruneTile(5, 0, 0), Other, 4, TileSize, true),
		EPathPlanRequestResult::Failed_InvalidGridTilePart);
	EXPECT_EQ(Plan->TilePath.GetPathLength(), 0);
	EXPECT_TRUE(Plan->IsDirty);
}

TEST_F(TileSearchTest, RequestStoresThePathAndCleansThePlan)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 3, 0));
	const TSharedPtr<FGX_PathPlan> Plan = PlanThrough(Part, FKestruneTile(3, 0, 0));
	ASSERT_EQ(NavGridPathPlanner::RequestTilePath(Plan, NoSmoothing(), FKestruneTile(0, 0, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Success_PathFound);
	EXPECT_FALSE(Plan->IsDirty);
	const TArray<FKestruneTile> Expected = {FKestruneTile(0, 0, 0), FKestruneTile(1, 0, 0), FKestruneTile(2, 0, 0), FKestruneTile(3, 0, 0)};
	// With smoothing off and no merging of directions, the straight run keeps its middle tiles
	// too.
	EXPECT_EQ(Plan->TilePath.TileOrder, Expected);
	EXPECT_EQ(Plan->TilePath.GetTileSize(), TileSize);
	// The start point is the start tile's impact point, the others the connections' points.
	EXPECT_EQ(Plan->TilePath.GetFirstLocation(), FloorPoint(FKestruneTile(0, 0, 0)));
	EXPECT_EQ(Plan->TilePath.GetLastLocation(), FloorPoint(FKestruneTile(3, 0, 0)));
}

TEST_F(TileSearchTest, NoExpansionsOrAStartWithoutDataGiveNoValidPath)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 3, 0));
	const TSharedPtr<FGX_PathPlan> Plan = PlanThrough(Part, FKestruneTile(3, 0, 0));
	// With a limit of 0 not even the start tile is expanded, so there is no closest tile to fall
	// back on and no partial path.
	Settings->MaxAStarLoops = 0;
	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(Plan, NoSmoothing(), FKestruneTile(0, 0, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Failed_NoValidPath);
	EXPECT_EQ(Plan->TilePath.GetPathLength(), 0);

	// 36 expansions are plenty for four tiles, so this second failure comes from the start (7, 7,
	// 0), which the part does not hold.
	Settings->MaxAStarLoops = 36;
	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(Plan, NoSmoothing(), FKestruneTile(7, 7, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Failed_NoValidPath);
}

TEST(TileSearch, StartOnTheGoalIsAOnePointCompletePath)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 3, 3));
	const FSearch Found = Search(Part, FKestruneTile(2, 2, 0), FKestruneTile(2, 2, 0), Unbounded());
	// The start counts as one pop: it is taken from the open set and recognised as the goal before
	// anything else is expanded.
	EXPECT_EQ(Found.Pops, 1);
	ASSERT_EQ(Found.Result.TilePath.GetPathLength(), 1);
	EXPECT_TRUE(Found.Result.IsCompletePath);
	// The point is the floor point stored in the tile's data, (250, 250, 0).
	EXPECT_EQ(Found.Result.TilePath.GetFirstLocation(), FloorPoint(FKestruneTile(2, 2, 0)));
}

TEST(TileSearch, BoundedSearchEndsAtTheClosestTileItReached)
{
	// A corridor of 60 tiles: 36 pops cannot reach its far end.
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 59, 0));
	// Left at the defaults on purpose: the 36 pops expected below are the default loop limit.
	NavGridPathPlanner::FTileSearchSettings Settings;
	const FSearch Found = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(59, 0, 0), Settings);
	EXPECT_EQ(Found.Pops, 36);
	EXPECT_FALSE(Found.Result.IsCompletePath);
	ASSERT_TRUE(Found.Result.ReachedTile.IsSet());
	// The first pop takes tile 0, so the 36th takes tile 35. Tile 36 may be known by then, but it
	// has not been popped and does not count as reached.
	EXPECT_EQ(Found.Result.ReachedTile.GetValue(), FKestruneTile(35, 0, 0));
	EXPECT_EQ(Found.Result.TilePath.GetLastTile().GetValue(), FKestruneTile(35, 0, 0));
	EXPECT_EQ(Found.Result.TilePath.GetFirstTile().GetValue(), FKestruneTile(0, 0, 0));
}

TEST(TileSearch, CostsAreOptimalAroundWallsAndExpensiveTiles)
{
	// A 12 x 12 floor with a wall across it (one gap) and a band of costly tiles. Every step costs at
	// least one tile edge, so the distance heuristic never overestimates and the search must be optimal.
	const TArray<FKestruneTile> Tiles = Rect(0, 0, 11, 11, 0, [](const FKestruneTile& Tile) { return Tile.X == 6 && Tile.Y != 10; });
	// With the distance of one edge added, a step costs 99 + 1 = 100, or 600 into the band. The
	// default cost would make a step only 2 against an estimate of about 100 per tile, and the
	// optimum would no longer be guaranteed.
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Tiles,
		[](const FKestruneTile& To) { return To.Y >= 3 && To.Y <= 5 ? 599.f : 99.f; });
	// The gap at Y = 10 forces long detours. The first pair needs 11 steps along X and 20 along Y;
	// 6 of these 31 enter the band, so the optimum is 25 * 100 + 6 * 600 = 6100. The last pair is
	// only two tiles apart in a straight line, yet needs 22 steps, so its estimate is far too low.
	const struct
	{
		FKestruneTile Start;
		FKestruneTile Goal;
	} Cases[] = {
		{FKestruneTile(0, 0, 0), FKestruneTile(11, 0, 0)},
		{FKestruneTile(0, 4, 0), FKestruneTile(11, 4, 0)},
		{FKestruneTile(3, 11, 0), FKestruneTile(9, 1, 0)},
		{FKestruneTile(5, 0, 0), FKestruneTile(7, 0, 0)},
	};
	for (const auto& Case : Cases)
	{
		const FSearch Found = Search(Part, Case.Start, Case.Goal, Unbounded());
		ASSERT_TRUE(Found.Result.IsCompletePath) << *Case.Start.ToString();
		// Costs are compared rather than tile orders, because several different paths can share
		// the lowest cost.
		EXPECT_FLOAT_EQ(PathCost(Found.Result.TilePath.TileOrder, {Part}), OptimalCost(Case.Start, Case.Goal, {Part}))
			<< *Case.Start.ToString() << " -> " << *Case.Goal.ToString();
	}
}

TEST(TileSearch, HeuristicWeighsHeightOnlyAcrossLevels)
{
	// The worked example: 300, 400, 200 with a height difference of 200.
	EXPECT_EQ(NavGridPathPlanner::CalculateHeuristic(FVector::ZeroVector, FVector(300.0, 400.0, 200.0), 200.f, 0.3f, 50.f), 561);
	// A height difference of 0 removes only the extra weight; Z still counts in the distance. The
	// root of 300² + 400² + 200² is about 538.5, returned as the integer 539.
	EXPECT_EQ(NavGridPathPlanner::CalculateHeuristic(FVector::ZeroVector, FVector(300.0, 400.0, 200.0), 0.f, 0.3f, 50.f), 539);
	// The last argument leaves Z out of the distance, which gives the 3-4-5 triangle's 500.
	EXPECT_EQ(NavGridPathPlanner::CalculateHeuristic(FVector::ZeroVector, FVector(300.0, 400.0, 200.0), 0.f, 0.3f, 50.f, true), 500);
}

TEST(TileSearch, CheaperOfTwoConnectionsSetsThePosition)
{
	TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 1, 0));
	// A copy of the part's tiles: edits to it reach a search only once a part has been given the
	// changed map.
	FKestruneGridTilePart::FPathTileMap Map = Part->GetPathTiles();
	FKestrunePathConnection Expensive;
	Expensive.ConnectingPoint = FVector(150.0, 60.0, 0.0);
	Expensive.ConnectionDistance = 100.f;
	Expensive.ConnectionCost = 9.f;
	FKestrunePathConnection Cheap = Expensive;
	Cheap.ConnectingPoint = FVector(150.0, 40.0, 0.0);
	Cheap.ConnectionCost = 0.5f;
	// Copied after the cost was lowered, so it ties with Cheap and differs only in its point.
	FKestrunePathConnection Equal = Cheap;
	Equal.ConnectingPoint = FVector(150.0, 20.0, 0.0);
	FKestrunePathTileData& From = Map.FindChecked(FKestruneTile(0, 0, 0));
	// Removes the connection made by MakePart, so that only the three below compete for this step.
	From.RemoveConnection(FKestruneTile(1, 0, 0));
	From.AddConnection(FKestruneTile(1, 0, 0), Expensive);
	From.AddConnection(FKestruneTile(1, 0, 0), Cheap);
	// The totals are 10, 1.5 and 1.5. Cheap stands in the middle, so neither taking the first or
	// last connection nor letting a tie replace the earlier one would pass.
	From.AddConnection(FKestruneTile(1, 0, 0), Equal);
	Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
	Part->SetPathTiles(Map);

	const FSearch Found = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(1, 0, 0), Unbounded());
	EXPECT_EQ(Found.Result.TilePath.GetLastLocation(), Cheap.ConnectingPoint);
}

TEST(TileSearch, DirectionMergingKeepsOnlyTurns)
{
	// An L: eight tiles along X, then eight along Y.
	TArray<FKestruneTile> Tiles = Rect(0, 0, 7, 0);
	// Starts at Y = 1 because the corner (7, 0, 0) is already in the first row: 8 + 7 gives the 15
	// tiles expected below.
	Tiles.Append(Rect(7, 1, 7, 7));
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Tiles);
	NavGridPathPlanner::FTileSearchSettings Settings = Unbounded();
	EXPECT_EQ(Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(7, 7, 0), Settings).Result.TilePath.GetPathLength(), 15);
	// Steps along a leg turn by 0 degrees and the corner by 90, so a limit of 10 keeps the corner
	// and the two ends.
	Settings.PathDirectionDegreeSensitivity = 10.f;
	const FGX_TilePath Merged = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(7, 7, 0), Settings).Result.TilePath;
	const TArray<FKestruneTile> Expected = {FKestruneTile(0, 0, 0), FKestruneTile(7, 0, 0), FKestruneTile(7, 7, 0)};
	EXPECT_EQ(Merged.TileOrder, Expected);
}

TEST(TileSearch, GreedinessTradesCostForExpansions)
{
	// The wall at X = 10 leaves only rows 18 and 19 open, while start and goal both lie on row 0.
	// A search drawn straight at the goal runs into the wall and has to spread out along it.
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 19, 19, 0,
		[](const FKestruneTile& Tile) { return Tile.X == 10 && Tile.Y < 18; }));
	FKestruneMoveRequest Greedy = NoSmoothing();
	Greedy.TilePathfindingGreediness = 0.9f;
	const FSearch Exact = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(19, 0, 0), Unbounded());
	const FSearch Fast = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(19, 0, 0), Unbounded(), Greedy);
	ASSERT_TRUE(Exact.Result.IsCompletePath);
	ASSERT_TRUE(Fast.Result.IsCompletePath);
	EXPECT_LT(Fast.Pops, Exact.Pops);
	// Equal costs are allowed: greediness may happen to find an equally cheap path, but it must
	// save pops.
	EXPECT_GE(PathCost(Fast.Result.TilePath.TileOrder, {Part}), PathCost(Exact.Result.TilePath.TileOrder, {Part}));
}

TEST(TileSearch, SearchCrossesIntoTheNextPartOfThePath)
{
	// Two parts sharing the border column X = 4: the first marks it a border tile, the second owns it.
	TSharedPtr<FKestruneGridTilePart> Left = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 4, 0));
	FKestruneGridTilePart::FPathTileMap LeftMap = Left->GetPathTiles();
	// Only the left part's copy of the tile is marked. That copy has no connection to X = 5, so
	// the search can go on only by reading the tile from the right part.
	LeftMap.FindChecked(FKestruneTile(4, 0, 0)).IsBorderTile = true;
	Left = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
	Left->SetPathTiles(LeftMap);
	const TSharedPtr<FKestruneGridTilePart> Right = MakePart(FKestruneTile(1, 0, 0), Rect(4, 0, 8, 0));

	FGX_GridTilePartPath Path;
	// The parts are never linked to each other; being listed together in the path is what lets the
	// search pass from one to the other.
	Path.GridTileParts = {Left, Right};
	Path.TargetTile = FKestruneTile(8, 0, 0);
	FGX_TilePathResult Result;
	NavGridPathPlanner::FindPathWithSettings(Path, Result, FKestruneTile(0, 0, 0), Path.TargetTile, PathPlan::TileCenter(FKestruneTile(0, 0, 0), TileSize),
		PathPlan::TileCenter(Path.TargetTile, TileSize), Left, TileSize, NoSmoothing(), Unbounded());
	EXPECT_TRUE(Result.IsCompletePath);
	// Tiles 0 to 8, with the shared border tile counted once: 5 + 5 - 1 = 9.
	EXPECT_EQ(Result.TilePath.GetPathLength(), 9);
}

TEST(TileSearch, FunnelSmoothingSkipsFreeCornersOnly)
{
	FTestWorld World;
	// Gives the line checks of the smoothing a world to run in. It is set outside the test's own
	// scope, so it is reset at the end, before World is destroyed.
	NavGridDebug::DebugWorld = World.Get();
	TArray<FKestruneTile> Tiles = Rect(0, 0, 7, 0);
	Tiles.Append(Rect(7, 1, 7, 7));
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), Tiles);
	FKestruneMoveRequest Request;
	Request.UseFunnelSmoothing = true;
	Request.LOSCheckRadius = 20.f;

	const FGX_TilePath Open = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(7, 7, 0), Unbounded(), Request).Result.TilePath;
	// The straight line from start to goal leaves the L and crosses ground where the part has no
	// tiles. It is still accepted, so what counts here is free space in the world, not tiles under
	// the line.
	ASSERT_EQ(Open.GetPathLength(), 2);
	EXPECT_EQ(Open.TileOrder[0], FKestruneTile(0, 0, 0));
	EXPECT_EQ(Open.TileOrder[1], FKestruneTile(7, 7, 0));

	// A block on the inside of the corner keeps the corner.
	FTestSceneBuilder(World.Get()).Step(FVector(350.0, 450.0, -50.0), FVector2D(300.0, 300.0), 200.0);
	const FGX_TilePath Blocked = Search(Part, FKestruneTile(0, 0, 0), FKestruneTile(7, 7, 0), Unbounded(), Request).Result.TilePath;
	EXPECT_GT(Blocked.GetPathLength(), 2);
	NavGridDebug::DebugWorld.Reset();
}

TEST_F(TileSearchTest, BoxedInCharacterGetsNoPathOrOnlyThePartOfItsPen)
{
	// A floor with a walled pen: the pen's tiles connect only among themselves.
	const auto InPen = [](const FKestruneTile& Tile) { return Tile.X >= 2 && Tile.X <= 3 && Tile.Y >= 2 && Tile.Y <= 3; };
	// Map is a copy, so the cuts below do not touch the part it came from; a new part is built
	// from the result.
	FKestruneGridTilePart::FPathTileMap Map = MakePart(FKestruneTile(0, 0, 0), Rect(0, 0, 9, 9))->GetPathTiles();
	for (auto& Pair : Map)
	{
		// Collected first and removed afterwards, because removing a connection while looping over
		// Connections would break the loop.
		TArray<FKestruneTile> Cut;
		for (const auto& Connection : Pair.Value.Connections)
		{
			// True when exactly one end lies in the pen. Both tiles of such a pair are visited, so
			// the link is cut in both directions.
			if (InPen(Pair.Key) != InPen(Connection.Key))
			{
				Cut.Add(Connection.Key);
			}
		}
		for (const FKestruneTile& To : Cut)
		{
			Pair.Value.RemoveConnection(To);
		}
	}
	// A one-tile cell with no way out at all.
	for (const FKestruneTile& Offset : {FKestruneTile(1, 0, 0), FKestruneTile(-1, 0, 0), FKestruneTile(0, 1, 0), FKestruneTile(0, -1, 0)})
	{
		Map.FindChecked(FKestruneTile(7, 7, 0)).RemoveConnection(FKestruneTile(7, 7, 0) + Offset);
		Map.FindChecked(FKestruneTile(7, 7, 0) + Offset).RemoveConnection(FKestruneTile(7, 7, 0));
	}
	const TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
	Part->SetPathTiles(Map);
	// More than the 100 tiles of the floor, so the results below come from the walls and not from
	// running out of expansions.
	Settings->MaxAStarLoops = 1000;

	const TSharedPtr<FGX_PathPlan> Cell = PlanThrough(Part, FKestruneTile(0, 9, 0));
	// The start has tile data but no connections, so the search gets no further than the start
	// itself, and that is reported as a failure rather than as a one-tile path.
	EXPECT_EQ(NavGridPathPlanner::RequestTilePath(Cell, NoSmoothing(), FKestruneTile(7, 7, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Failed_NoValidPath);

	// From the pen the search ends at the pen's tile closest to the goal, never outside the pen.
	const TSharedPtr<FGX_PathPlan> Pen = PlanThrough(Part, FKestruneTile(0, 9, 0));
	// A partial path still counts as success here, although the goal (0, 9, 0) cannot be reached.
	ASSERT_EQ(NavGridPathPlanner::RequestTilePath(Pen, NoSmoothing(), FKestruneTile(3, 2, 0), Part, 4, TileSize, true),
		EPathPlanRequestResult::Success_PathFound);
	// Measured in tiles from (0, 9), the pen's tiles lie about 6.3 away for (2, 3), 6.7 for (3,
	// 3), 7.3 for (2, 2) and 7.6 for the start (3, 2).
	EXPECT_EQ(Pen->TilePath.GetLastTile().GetValue(), FKestruneTile(2, 3, 0));
	for (const FKestruneTile& Tile : Pen->TilePath.TileOrder)
	{
		EXPECT_TRUE(InPen(Tile)) << *Tile.ToString();
	}
}
