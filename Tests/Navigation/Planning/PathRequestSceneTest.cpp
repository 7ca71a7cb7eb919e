// The world grid controller's path requests, queries, blocked tiles and random destinations on
// partitions analysed and linked by the real workers: a floor across two partitions, two floors with
// a gap between them, and a character boxed in by walls.
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneServerPathPlanning.h"
#include "Navigation/Linking/LinkingTestSupport.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	constexpr double FloorZ = 10.0;
	constexpr double FloorHalfY = 560.0;
	const FVector West(400.0, 400.0, 400.0);
	const FVector Middle(1200.0, 400.0, 400.0);
	// Standing points on the floors (feet just above the surface).
	const FVector WestFeet(150.0, 350.0, FloorZ + 5.0);
	const FVector MiddleFeet(1450.0, 450.0, FloorZ + 5.0);

	FKestruneMoveRequest RequestTo(const FVector& Goal, float Radius = 5.f)
	{
		FKestruneMoveRequest Request;
		Request.GoalLocation = Goal;
		Request.AcceptanceRadius = Radius;
		Request.UseFunnelSmoothing = false;
		return Request;
	}

	FVector TileCenterOf(const UGX_WorldGridController& Controller, const FKestruneTile& Tile)
	{
		return PathPlan::TileCenter(Tile, Controller.GetTileSize());
	}

	class JoinedFloorTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			Scene = new FLinkingScene();
			Scene->Scene().Floor(FVector(800.0, 400.0, FloorZ), FVector2D(950.0, FloorHalfY));
			bGenerated = Scene->Generate({West, Middle});
		}
		static void TearDownTestSuite()
		{
			delete Scene;
			Scene = nullptr;
		}
		void SetUp() override { ASSERT_TRUE(bGenerated); }

		UGX_WorldGridController& Controller() const { return *Scene->Controller(); }

		static inline FLinkingScene* Scene = nullptr;
		static inline bool bGenerated = false;
	};
}

TEST_F(JoinedFloorTest, GridThenTilePathAcrossTheBorder)
{
	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	ASSERT_EQ(Controller().TryFindGridTilePath(Plan, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Success_PathFound);
	ASSERT_EQ(Plan->GridTilePartPath.GetPathLength(), 2);
	EXPECT_EQ(Plan->GridTilePartPath.GridTileParts[0]->GetGridTile(), FKestruneTile(0, 0, 0));
	EXPECT_EQ(Plan->GridTilePartPath.GridTileParts[1]->GetGridTile(), FKestruneTile(1, 0, 0));
	EXPECT_TRUE(Plan->GridTilePartPath.GridTileParts[1]->IsPathTile(Plan->GridTilePartPath.TargetTile));

	ASSERT_EQ(Controller().TryFindTilePath(Plan, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Success_PathFound);
	const FGX_TilePath& Path = Plan->TilePath;
	ASSERT_GT(Path.GetPathLength(), 1);
	EXPECT_FALSE(Plan->IsDirty);
	// The bounded search makes progress toward the goal from the start's tile.
	const FKestruneTile StartTile = UTileFunctionLibrary::GetTileByWorld(WestFeet, Controller().GetTileSize());
	EXPECT_EQ(Path.GetFirstTile().GetValue().X, StartTile.X);
	EXPECT_EQ(Path.GetFirstTile().GetValue().Y, StartTile.Y);
	EXPECT_GT(Path.GetLastTile().GetValue().X, StartTile.X);

	// The next part's tile path from where this one ends, without a reset of the plan's path.
	const TSharedPtr<FKestruneGridTilePart> Next = Plan->GridTilePartPath.GridTileParts[1];
	const FKestruneTile From = Next->GetClosestValidTile(Path.GetLastLocation()).GetValue();
	EXPECT_EQ(Controller().TryFindNextTilePath(Plan, RequestTo(MiddleFeet), Next, From), EPathPlanRequestResult::Success_PathFound);
	EXPECT_EQ(Plan->TilePath.GetFirstTile().GetValue(), From);
}

TEST_F(JoinedFloorTest, AlreadyAtGoalIsStrictlyInsideTheRadiusOfTheGoalTileCentre)
{
	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	const FKestruneTile GoalTile = UTileFunctionLibrary::GetTileByWorld(MiddleFeet, Controller().GetTileSize());
	const TSharedPtr<FKestruneGridTilePart> GoalPart = Controller().GetGridTilePartByTile(GoalTile);
	ASSERT_TRUE(GoalPart.IsValid());
	const FVector Centre = TileCenterOf(Controller(), GoalTile);
	EXPECT_EQ(Controller().TryFindGridTilePath(Plan, RequestTo(MiddleFeet), Centre + FVector(4.0, 0.0, 0.0)),
		EPathPlanRequestResult::Success_AlreadyAtGoal);
	EXPECT_EQ(Plan->GridTilePartPath.GetPathLength(), 1);
	EXPECT_EQ(Controller().TryFindGridTilePath(Plan, RequestTo(MiddleFeet), Centre + FVector(5.0, 0.0, 0.0)),
		EPathPlanRequestResult::Success_PathFound);
	EXPECT_EQ(Plan->GridTilePartPath.GetPathLength(), 1);
}

TEST_F(JoinedFloorTest, RefusalsLeaveThePlanAsItWas)
{
	FDebug::ResetEnsures();
	// A plan whose last owner has gone.
	TWeakPtr<FGX_PathPlan> Expired;
	{
		const TSharedPtr<FGX_PathPlan> Gone = MakeShared<FGX_PathPlan>();
		Expired = Gone;
	}
	EXPECT_EQ(Controller().TryFindGridTilePath(Expired, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Failed_Invalid);
	EXPECT_EQ(Controller().TryFindTilePath(Expired, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Failed_Invalid);
	EXPECT_EQ(Controller().TryFindNextTilePath(Expired, RequestTo(MiddleFeet), nullptr, FKestruneTile()), EPathPlanRequestResult::Failed_Invalid);

	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	ASSERT_EQ(Controller().TryFindGridTilePath(Plan, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Success_PathFound);
	const FGX_GridTilePartPath Before = Plan->GridTilePartPath;
	FKestruneMoveRequest NoGoal = RequestTo(MiddleFeet);
	NoGoal.GoalLocation.Reset();
	EXPECT_EQ(Controller().TryFindGridTilePath(Plan, NoGoal, WestFeet), EPathPlanRequestResult::Failed_InvalidGridTilePart);
	EXPECT_EQ(Plan->GridTilePartPath.GridTileParts, Before.GridTileParts);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);

	// A null part, a part off the plan's path, an empty plan, a start no part holds.
	EXPECT_EQ(Controller().TryFindNextTilePath(Plan, RequestTo(MiddleFeet), nullptr, FKestruneTile()), EPathPlanRequestResult::Failed_InvalidGridTilePart);
	const TSharedPtr<FKestruneGridTilePart> Stranger = MakeShared<FKestruneGridTilePart>(FKestruneTile(5, 5, 0), 100, 0);
	EXPECT_EQ(Controller().TryFindNextTilePath(Plan, RequestTo(MiddleFeet), Stranger, FKestruneTile()), EPathPlanRequestResult::Failed_InvalidGridTilePart);
	EXPECT_EQ(Controller().TryFindNextTilePath(MakeShared<FGX_PathPlan>(), RequestTo(MiddleFeet), Plan->GridTilePartPath.GridTileParts[0],
				  FKestruneTile()), EPathPlanRequestResult::Failed_NoPathTiles);
	EXPECT_EQ(Controller().TryFindNextTilePath(Plan, RequestTo(MiddleFeet), Plan->GridTilePartPath.GridTileParts[0], FKestruneTile(40, 40, 40)),
		EPathPlanRequestResult::Failed_NoValidPath);
}

TEST_F(JoinedFloorTest, QueriesResolveLocationsToTilesPartsAndPartitions)
{
	const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(WestFeet, Controller().GetTileSize());
	EXPECT_TRUE(Controller().HasGeneratedGrid(WestFeet));
	EXPECT_TRUE(Controller().IsNavGridValid(FKestruneTile(0, 0, 0)));
	EXPECT_EQ(Controller().GetNavGridByWorld(WestFeet), Scene->Partition(West));
	const TSharedPtr<FKestruneGridTilePart> Part = Controller().GetGridTilePartByTile(Tile);
	ASSERT_TRUE(Part.IsValid());
	EXPECT_EQ(Part->GetGridTile(), FKestruneTile(0, 0, 0));

	// From mid-air the closest part and tile are on the floor below.
	const TOptional<FGridTilePartAndTile> FromAir = UGX_WorldGridController::FindClosestGridTilePartAndTile(Tile + FKestruneTile(0, 0, 2),
		Controller().GetGridTilesToGridTileParts(), Controller().GetNavGenerationData());
	ASSERT_TRUE(FromAir.IsSet());
	EXPECT_EQ(FromAir->Value, Tile);

	// The closest walkable point is an impact point on the floor, not a tile centre.
	const TOptional<FVector> Point = Controller().GetClosestValidPathingLocation(WestFeet + FVector(0.0, 0.0, 30.0));
	ASSERT_TRUE(Point.IsSet());
	EXPECT_NEAR(Point->Z, FloorZ, 1.0);

	// A partition that does not exist: the closest usable one.
	EXPECT_EQ(Controller().GetClosestValidGridTile(FVector(-3000.0, 400.0, 400.0)).GetValue(), FKestruneTile(0, 0, 0));
}

TEST(GridControllerQueries, NearbyGridsOfACornerAndOfAMiddle)
{
	EXPECT_EQ(UGX_WorldGridController::FindNearbyGrids(FVector(400.0, 400.0, 400.0), 8, 100).Num(), 1);
	EXPECT_EQ(UGX_WorldGridController::FindNearbyGrids(FVector(800.0, 800.0, 800.0), 8, 100).Num(), 8);
}

TEST(GridControllerQueries, NothingIsFoundBeforeTheFirstGridTask)
{
	FLinkingScene Scene;
	FDebug::ResetEnsures();
	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	EXPECT_EQ(Scene.Controller()->TryFindGridTilePath(Plan, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Failed_InvalidGridTilePart);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	EXPECT_EQ(Scene.Controller()->TryFindTilePath(Plan, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Failed_InvalidGridTilePart);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_FALSE(Scene.Controller()->GetGridTilePartByTile(FKestruneTile(1, 3, 0)).IsValid());
	EXPECT_FALSE(Scene.Controller()->GetPathingTileWithinRange(WestFeet, 0.f, 500.f, false, false).IsSet());
}

TEST(PathRequestScenes, PartitionsSeparatedByAGapHaveNoPath)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(250.0, 400.0, FloorZ), FVector2D(400.0, FloorHalfY)).Floor(FVector(1350.0, 400.0, FloorZ), FVector2D(400.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle}));
	FDebug::ResetEnsures();
	const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	EXPECT_EQ(Scene.Controller()->TryFindGridTilePath(Plan, RequestTo(MiddleFeet), WestFeet), EPathPlanRequestResult::Failed_InvalidGridTilePart);
	EXPECT_EQ(Plan->GridTilePartPath.GetPathLength(), 0);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);

	// Random destinations never leave the start's island.
	for (int32 Try = 0; Try < 20; ++Try)
	{
		const TOptional<FKestruneTile> Tile = Scene.Controller()->GetPathingTileWithinRange(WestFeet, 0.f, 3000.f, false, false);
		ASSERT_TRUE(Tile.IsSet());
		EXPECT_LT(Tile->X, 7) << "a tile of the other floor";
	}
}

TEST(PathRequestScenes, MarkedTilesStayOutOfThePartitionAfterItsNewAnalysis)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(400.0, 400.0, FloorZ), FVector2D(550.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West}));
	UGX_WorldGridController& Controller = *Scene.Controller();
	const FKestruneTile Blocked = UTileFunctionLibrary::GetTileByWorld(FVector(350.0, 350.0, FloorZ + 5.0), 100);
	ASSERT_TRUE(Controller.GetGridTilePartByTile(Blocked).IsValid());

	const int32 FinishedBefore = Controller.GetNumFinishedWorldGridTasks();
	Controller.MarkTileAsNonNavigatable(Blocked);
	EXPECT_FALSE(Controller.GetGridTilePartByTile(Blocked).IsValid());
	TSet<FKestruneTile> Marked;
	Controller.GetMarkedTilesAsNonNavigatable(Marked);
	EXPECT_TRUE(Marked.Contains(Blocked));
	const UKestruneNavGrid* Grid = Scene.Partition(West);
	ASSERT_NE(Grid, nullptr);
	EXPECT_TRUE(Grid->IsGenerating() || Controller.GetQueuedPriority(FKestruneTile(0, 0, 0)) == TOptional<int32>(0));

	ASSERT_TRUE(Scene.RunFramesUntil([&]()
	{
		return Controller.GetNumFinishedWorldGridTasks() > FinishedBefore && !Controller.IsWorldGridTaskWorkerWorking()
			&& Controller.GetNumQueuedWorldGridTasks() == 0 && !Grid->IsGenerating();
	}));
	// The new parts came from a new analysis, and none of them holds the blocked tile.
	const TArray<TSharedPtr<FKestruneGridTilePart>> Parts = Scene.GroundParts(West);
	ASSERT_FALSE(Parts.IsEmpty());
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
	{
		EXPECT_FALSE(Part->IsPathTile(Blocked));
		for (const auto& Tile : Part->GetPathTiles())
		{
			EXPECT_FALSE(Tile.Value.Connections.Contains(Blocked));
		}
	}
	EXPECT_FALSE(Controller.GetGridTilePartByTile(Blocked).IsValid());
	// Its neighbours are still walkable.
	EXPECT_TRUE(Controller.GetGridTilePartByTile(Blocked + FKestruneTile(1, 0, 0)).IsValid());

	// A tile no part holds is ignored altogether.
	Controller.MarkTileAsNonNavigatable(FKestruneTile(50, 50, 50));
	Controller.GetMarkedTilesAsNonNavigatable(Marked);
	EXPECT_FALSE(Marked.Contains(FKestruneTile(50, 50, 50)));
}

TEST(PathRequestScenes, PlansGoOnThroughReplacedPartsUntilTheirReplacementIsLinked)
{
	// A floor across three partitions along X. The middle one is analysed again after a tile of it is
	// marked blocked; its new parts are merged while its world grid task has to wait (the navigation is
	// switched off for a while), so the published maps still name the old parts.
	const FVector East(2000.0, 400.0, 400.0);
	const FVector EastFeet(2150.0, 450.0, FloorZ + 5.0);
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(1200.0, 400.0, FloorZ), FVector2D(1350.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle, East}));
	UGX_WorldGridController& Controller = *Scene.Controller();
	TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
	ASSERT_EQ(Controller.TryFindGridTilePath(Plan, RequestTo(EastFeet), WestFeet), EPathPlanRequestResult::Success_PathFound);
	ASSERT_EQ(Plan->GridTilePartPath.GetPathLength(), 3);
	const FKestruneTile Goal = Plan->GridTilePartPath.TargetTile;
	const FKestruneTile StartTile = UTileFunctionLibrary::GetTileByWorld(WestFeet, Controller.GetTileSize());

	TArray<TWeakPtr<FKestruneGridTilePart>> OldMiddle;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene.Parts(Middle))
	{
		OldMiddle.Add(Part);
	}
	ASSERT_FALSE(OldMiddle.IsEmpty());
	UKestruneNavigationDeveloperSettings* Settings = GetMutableDefault<UKestruneNavigationDeveloperSettings>();
	const bool bWasEnabled = Settings->EnableSkarnNav;
	Controller.MarkTileAsNonNavigatable(UTileFunctionLibrary::GetTileByWorld(FVector(1200.0, 700.0, FloorZ + 5.0), Controller.GetTileSize()));
	ASSERT_TRUE(Scene.Partition(Middle)->IsGenerating());
	const int32 FinishedBefore = Controller.GetNumFinishedWorldGridTasks();
	Settings->EnableSkarnNav = false;
	const bool bMerged = Scene.RunFramesUntil([&]()
	{
		const TSharedPtr<FKestruneGridTilePart> Old = OldMiddle[0].Pin();
		return Old.IsValid() && Old->IsDirty();
	});
	if (!bMerged)
	{
		Settings->EnableSkarnNav = bWasEnabled;
		FAIL() << "the new analysis was not merged";
	}
	EXPECT_EQ(Controller.GetNumFinishedWorldGridTasks(), FinishedBefore) << "no world grid task ran";
	EXPECT_EQ(Controller.GetNumQueuedWorldGridTasks(), 1);

	// The old parts are dirty but still connected: the plan crosses them to the goal as before.
	FDebug::ResetEnsures();
	const EPathPlanRequestResult InBetween = Controller.TryFindGridTilePath(Plan, RequestTo(EastFeet), WestFeet);
	EXPECT_EQ(InBetween, EPathPlanRequestResult::Success_PathFound);
	EXPECT_EQ(Plan->GridTilePartPath.GetPathLength(), 3);
	EXPECT_EQ(Plan->GridTilePartPath.TargetTile, Goal);
	if (Plan->GridTilePartPath.GetPathLength() == 3)
	{
		EXPECT_TRUE(Plan->GridTilePartPath.GridTileParts[1]->IsDirty());
		EXPECT_EQ(Controller.TryFindTilePath(Plan, RequestTo(EastFeet), WestFeet), EPathPlanRequestResult::Success_PathFound);
		ASSERT_TRUE(Plan->TilePath.GetLastTile().IsSet());
		EXPECT_GT(Plan->TilePath.GetLastTile().GetValue().X, StartTile.X) << "the tile search heads for the goal";
	}
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);

	// Once linked, the new parts carry the plan and the old ones, let go by their neighbours and
	// letting go of them, are released.
	Settings->EnableSkarnNav = bWasEnabled;
	ASSERT_TRUE(Scene.RunFramesUntil([&]()
	{
		return Controller.GetNumFinishedWorldGridTasks() > FinishedBefore && !Controller.IsWorldGridTaskWorkerWorking()
			&& Controller.GetNumQueuedWorldGridTasks() == 0;
	}));
	Plan = MakeShared<FGX_PathPlan>();
	ASSERT_EQ(Controller.TryFindGridTilePath(Plan, RequestTo(EastFeet), WestFeet), EPathPlanRequestResult::Success_PathFound);
	ASSERT_EQ(Plan->GridTilePartPath.GetPathLength(), 3);
	EXPECT_FALSE(Plan->GridTilePartPath.GridTileParts[1]->IsDirty());
	EXPECT_TRUE(Scene.RunFramesUntil([&]()
	{
		return !OldMiddle.ContainsByPredicate([](const TWeakPtr<FKestruneGridTilePart>& Old) { return Old.IsValid(); });
	}, 2000));
}

TEST_F(JoinedFloorTest, RandomOpenAreaTilesComeFromTheOpenAreaTilesOfTheParts)
{
	for (int32 Try = 0; Try < 20; ++Try)
	{
		const TOptional<FKestruneTile> Tile = Controller().GetPathingTileWithinRange(WestFeet, 100.f, 500.f, true, false);
		ASSERT_TRUE(Tile.IsSet()) << "the floor's inner tiles open every direction";
		EXPECT_LE(FVector::Dist2D(TileCenterOf(Controller(), Tile.GetValue()), WestFeet), 500.0);
		bool bOpen = false;
		for (const FVector& Partition : {West, Middle})
		{
			for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene->GroundParts(Partition))
			{
				bOpen |= Part->GetOpenAreaPathTiles().Contains(Tile.GetValue());
			}
		}
		EXPECT_TRUE(bOpen) << *Tile->ToString();
	}
}

TEST_F(JoinedFloorTest, RandomPathingTileLiesBetweenTheRangesInEitherOrder)
{
	for (const auto& Ranges : {std::pair<float, float>(100.f, 500.f), std::pair<float, float>(500.f, 100.f)})
	{
		for (int32 Try = 0; Try < 20; ++Try)
		{
			const TOptional<FKestruneTile> Tile = Controller().GetPathingTileWithinRange(WestFeet, Ranges.first, Ranges.second, false, false);
			ASSERT_TRUE(Tile.IsSet());
			const FVector Centre = TileCenterOf(Controller(), Tile.GetValue());
			const double Horizontal = FVector::Dist2D(Centre, WestFeet);
			EXPECT_GE(Horizontal, 100.0);
			EXPECT_LE(Horizontal, 500.0);
			// A tile of the floor's parts (a part also holds its island's tiles just outside its partition).
			bool bOnFloor = false;
			for (const FVector& Partition : {West, Middle})
			{
				for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene->GroundParts(Partition))
				{
					bOnFloor |= Part->IsPathTile(Tile.GetValue());
				}
			}
			EXPECT_TRUE(bOnFloor);
		}
	}
	// Nothing lies that far on this floor.
	EXPECT_FALSE(Controller().GetPathingTileWithinRange(WestFeet, 5000.f, 6000.f, false, false).IsSet());
}

TEST_F(JoinedFloorTest, AHugeRangeLooksOnlyAtThePartitionsThereAre)
{
	// Ranges from script input may be anything: the search covers the linked partitions, not the box of
	// every partition the range could reach (2^31 of them each way at the clamp).
	for (const float Hi : {1.0e9f, 1.0e12f, std::numeric_limits<float>::max()})
	{
		const TOptional<FKestruneTile> Tile = Controller().GetPathingTileWithinRange(WestFeet, 0.f, Hi, false, false);
		ASSERT_TRUE(Tile.IsSet()) << Hi;
		bool bOnFloor = false;
		for (const FVector& Partition : {West, Middle})
		{
			for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene->GroundParts(Partition))
			{
				bOnFloor |= Part->IsPathTile(Tile.GetValue());
			}
		}
		EXPECT_TRUE(bOnFloor) << Hi;
	}
	// Past the last partition there is nothing to find, however far the outer range reaches.
	EXPECT_FALSE(Controller().GetPathingTileWithinRange(WestFeet, 1.0e11f, 1.0e12f, false, false).IsSet());
	EXPECT_FALSE(Controller().GetPathingTileWithinRange(WestFeet, 1.0e30f, std::numeric_limits<float>::max(), true, false).IsSet());
}

TEST(PathRequestScenes, ServerPlansAndLogsPathsOnceTheGridIsLinked)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(800.0, 400.0, FloorZ), FVector2D(950.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle}));
	ACharacter* Character = SpawnCharacterAt(Scene.World(), WestFeet);
	ASSERT_NE(Character, nullptr);
	Scene.Controller()->RegisterCharacter(Character);

	FScopedLogCapture Capture(false);
	// No terrain under the extra characters' columns here except on the floor; those off it are skipped.
	AKestruneServerPathPlanner* Planner = KestruneNavigation::StartServerPathPlanning(Scene.World(), Scene.Controller(), 0, 6, 60.0);
	ASSERT_NE(Planner, nullptr);
	Planner->Tick(1.f / 60.f);
	ASSERT_TRUE(Planner->IsDone());
	EXPECT_EQ(Planner->GetNumPlanned(), 6);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Display, TEXT("grid Success_")), 6);
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Display, TEXT("tiles, ")), 6);

	EXPECT_EQ(KestruneNavigation::StartServerPathPlanning(Scene.World(), nullptr), nullptr);
}

TEST(PathRequestScenes, RandomPathingTilesAreTilesTheirOwnPartitionHoldsOnTerrainAcrossThePartitionsFloor)
{
	// Hills around height 0, where two layers of partitions meet: on a slope that crosses that plane
	// inside one column of tiles, the partition above and the one below can each file the surface under
	// the other's tile, so a part's tile just outside its partition is not always one that the
	// neighbouring partition holds. A random destination must be a tile its own partition holds, or no
	// move to it can be planned.
	FLinkingScene Scene;
	ASSERT_NE(SpawnSeededVoxelTerrain(Scene.World(), 1337, FVector2D(-400.0, -400.0), FVector2D(2000.0, 2000.0), 0.0, 200.0, 900.0), nullptr);
	TArray<FVector> Partitions;
	for (const double Z : {-400.0, 400.0})
	{
		for (const double Y : {400.0, 1200.0})
		{
			for (const double X : {400.0, 1200.0})
			{
				Partitions.Add(FVector(X, Y, Z));
			}
		}
	}
	ASSERT_TRUE(Scene.Generate(Partitions));
	UGX_WorldGridController& Controller = *Scene.Controller();
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = Controller.GetGridTilesToGridTileParts();
	ASSERT_TRUE(Snapshot.IsValid());
	const auto IsHeldByItsPartition = [&](const FKestruneTile& Tile)
	{
		const TArray<TSharedPtr<FKestruneGridTilePart>>* Parts = Snapshot->Find(Controller.GetGridTileOfLocation(TileCenterOf(Controller, Tile)));
		return Parts != nullptr && Parts->ContainsByPredicate([&Tile](const TSharedPtr<FKestruneGridTilePart>& Part)
		{
			const FKestrunePathTileData* Data = Part->GetPathTileData(Tile);
			return Data != nullptr && !Data->IsBorderTile;
		});
	};

	// The scene shows the disagreement: tiles that a part holds just outside its partition and that no
	// part of the partition there holds. Random destinations start from the parts' own tiles.
	int32 NumUnheld = 0;
	TArray<FVector> Starts;
	for (const FVector& Location : Partitions)
	{
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene.GroundParts(Location))
		{
			for (const TPair<FKestruneTile, FKestrunePathTileData>& Pair : Part->GetPathTiles())
			{
				if (Pair.Value.IsBorderTile && Snapshot->Contains(Controller.GetGridTileOfLocation(TileCenterOf(Controller, Pair.Key)))
					&& !IsHeldByItsPartition(Pair.Key))
				{
					++NumUnheld;
				}
				else if (!Pair.Value.IsBorderTile && !Pair.Value.GetImpactPointLocations().IsEmpty() && Starts.Num() < 12 && Pair.Key.X % 5 == 0
					&& Pair.Key.Y % 5 == 0)
				{
					Starts.Add(Pair.Value.GetImpactPointLocations()[0] + FVector(0.0, 0.0, 5.0));
				}
			}
		}
	}
	ASSERT_GT(NumUnheld, 0) << "the terrain crosses the partitions' floor within tile columns";
	ASSERT_FALSE(Starts.IsEmpty());

	int32 NumPicked = 0;
	for (const FVector& Start : Starts)
	{
		for (int32 Try = 0; Try < 40; ++Try)
		{
			const TOptional<FKestruneTile> Tile = Controller.GetPathingTileWithinRange(Start, 0.f, 1500.f, false, false);
			if (!Tile.IsSet())
			{
				continue;
			}
			++NumPicked;
			EXPECT_TRUE(IsHeldByItsPartition(Tile.GetValue())) << *Tile->ToString() << " picked from " << *Start.ToString();
		}
	}
	EXPECT_GT(NumPicked, 0);
}
