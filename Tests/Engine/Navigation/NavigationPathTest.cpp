// Paths on the navigation mesh: around a wall, through a door, partial toward an unreachable goal,
// waypoint paths from a point list, the script path object and bad input.

#include "Core/Logging/LogCapture.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/World/World.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{
	// The class pointer returned by StaticClass is dropped; the call is made for its effect alone.
	// Because this function supplies the argument of the FTestWorld constructor, it runs before
	// the world exists.
	EWorldType::Type GameWorldWithNavigation()
	{
		UNavigationSystemV1::StaticClass();
		return EWorldType::Game;
	}

	// Floor A: X, Y in [-600, 600] at Z = 0. A wall along X at Y = 0 from X = -600 to 300 (a way round
	// past X = 300), and a second wall along X at Y = 300 across the whole floor but for a door (X in
	// [-100, 100]). Floor B: X in [700, 1300], 100 units of gap away: reachable from nowhere on A.
	class NavigationPathTest : public ::testing::Test
	{
	protected:
		// World must be ready before Scene, which receives World.Get(). The member declaration
		// order guarantees that, not the order written here.
		NavigationPathTest() : World(GameWorldWithNavigation()), Scene(World.Get())
		{
			// Floors take half extents and walls take a full length, both around a centre. The
			// first wall is centred at X = -150 with length 900, so it spans -600 to 300. The two
			// walls at Y = 300 span -600 to -100 and 100 to 600, which leaves the 200-wide door.
			// The second floor is centred at 1000 with half extent 300 and starts at X = 700.
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(600.0, 600.0))
				.Wall(FVector(-150.0, 0.0, 0.0), 900.0, 300.0)
				.Wall(FVector(-350.0, 300.0, 0.0), 500.0, 300.0)
				.Wall(FVector(350.0, 300.0, 0.0), 500.0, 300.0)
				.Floor(FVector(1000.0, 0.0, 0.0), FVector2D(300.0, 600.0));
			// The bounds enclose both floors and the full 300 height of the walls. Geometry and
			// bounds have to be in place before Build, since the mesh is made from them.
			NavSys()->AddNavigationBounds(FBox(FVector(-700.0, -700.0, -100.0), FVector(1400.0, 700.0, 500.0)));
			// A constructor cannot hold a fatal gtest assertion, so a failed build is recorded
			// here and the test body still runs.
			EXPECT_TRUE(NavSys()->Build());
		}

		UNavigationSystemV1* NavSys() const { return FNavigationSystem::GetCurrent<UNavigationSystemV1>(World.Get()); }
		// Relies on the build in the constructor having left a default data instance to
		// dereference.
		ANavigationData& NavData() const { return *NavSys()->GetDefaultNavDataInstance(); }

		// Partial paths are allowed by default, so a successful result may still stop short of
		// End. Callers that care must check IsPartial or pass false.
		FPathFindingResult Find(const FVector& Start, const FVector& End, bool bAllowPartial = true) const
		{
			FPathFindingQuery Query(nullptr, NavData(), Start, End);
			Query.SetAllowPartialPaths(bAllowPartial);
			return NavSys()->FindPathSync(Query);
		}

		// The path never passes through Box (sampled along each segment at wall height).
		static bool Avoids(const FNavigationPath& Path, const FBox& Box)
		{
			const TArray<FNavPathPoint>& Points = Path.GetPathPoints();
			// A path with fewer than two points has no segment, so the loop is skipped and the
			// answer is true.
			for (int32 Index = 1; Index < Points.Num(); ++Index)
			{
				// Both ends are sampled, giving 51 points per segment. The boxes used by the tests
				// are 20 thick, so a segment up to 1000 long, with samples at most 20 apart,
				// cannot cross one squarely between two samples.
				for (int32 Step = 0; Step <= 50; ++Step)
				{
					FVector P = FMath::Lerp(Points[Index - 1].Location, Points[Index].Location, Step / 50.0);
					// Overwriting the height makes this a test in plan: the boxes reach from Z = 0
					// to 300, and the path's own height on the mesh plays no part.
					P.Z = 100.0;
					if (Box.IsInsideOrOn(P))
					{
						return false;
					}
				}
			}
			return true;
		}

		// Must stay declared above Scene: members are built in this order and destroyed in
		// reverse, so the scene builder does not outlive its world.
		FTestWorld World;
		FTestSceneBuilder Scene;
	};

	TEST_F(NavigationPathTest, APathGoesAroundTheWallsEndAndIsReadyFullAndOnTheMesh)
	{
		// Start and goal share X = -300 on opposite sides of the wall at Y = 0, so the straight
		// line between them is blocked.
		const FVector Start(-300.0, -200.0, 20.0);
		const FVector Goal(-300.0, 150.0, 20.0);
		const FPathFindingResult Result = Find(Start, Goal);
		ASSERT_TRUE(Result.IsSuccessful());
		ASSERT_TRUE(Result.Path.IsValid());
		const FNavigationPath& Path = *Result.Path;
		EXPECT_TRUE(Path.IsValid());
		EXPECT_TRUE(Path.IsReady());
		EXPECT_FALSE(Path.IsPartial());
		// The query points float 20 above the floor, so the ends are compared in plan only.
		EXPECT_NEAR(FVector::Dist2D(Path.GetStartLocation(), Start), 0.0, 1.0);
		EXPECT_NEAR(FVector::Dist2D(Path.GetEndLocation(), Goal), 0.0, 1.0);
		EXPECT_TRUE(Avoids(Path, FBox(FVector(-600.0, -10.0, 0.0), FVector(300.0, 10.0, 300.0))));
		// Round the wall's end at X = 300 and back: well over the straight 350.
		EXPECT_GT(Path.GetLength(), 1200.0);
		// Through the bare corner (300, 0) the legs measure about 632 and 618, or 1251 together.
		// The upper limit leaves room for clearance around the wall's end but rejects a much
		// longer detour.
		EXPECT_LT(Path.GetLength(), 1500.0);
		EXPECT_GE(Path.GetNumPoints(), 3) << "a corner at the wall's end";
		bool bPassesTheEnd = false;
		for (const FNavPathPoint& Point : Path.GetPathPoints())
		{
			EXPECT_TRUE(Point.HasNodeRef());
			// One point beyond X = 300 is enough, so the flag is accumulated over the loop and
			// checked afterwards.
			bPassesTheEnd |= Point.Location.X > 300.0;
		}
		EXPECT_TRUE(bPassesTheEnd);
		const FNavMeshPath* MeshPath = Path.CastPath<FNavMeshPath>();
		ASSERT_NE(MeshPath, nullptr);
		EXPECT_TRUE(MeshPath->bStringPulled);
		// The wall separates the ends, so the corridor is expected to hold more than a single
		// polygon.
		EXPECT_GE(MeshPath->PathCorridor.Num(), 2);
		EXPECT_EQ(Path.GetNavigationDataUsed(), &NavData());
		EXPECT_NEAR(Path.GetCost(), Path.GetLength(), 1.0) << "default area cost 1";
	}

	TEST_F(NavigationPathTest, APathThroughADoorPassesBetweenItsPosts)
	{
		// The straight line to the goal would meet Y = 300 at X = -133, inside the left wall, so
		// the path has to bend to get through the door.
		const FVector Start(-400.0, 200.0, 20.0);
		const FVector Goal(400.0, 500.0, 20.0);
		const FPathFindingResult Result = Find(Start, Goal);
		ASSERT_TRUE(Result.IsSuccessful());
		const FNavigationPath& Path = *Result.Path;
		EXPECT_FALSE(Path.IsPartial());
		EXPECT_TRUE(Avoids(Path, FBox(FVector(-600.0, 290.0, 0.0), FVector(-100.0, 310.0, 300.0))));
		EXPECT_TRUE(Avoids(Path, FBox(FVector(100.0, 290.0, 0.0), FVector(600.0, 310.0, 300.0))));
		// Crossing Y = 300 inside the door.
		const TArray<FNavPathPoint>& Points = Path.GetPathPoints();
		bool bCrossed = false;
		for (int32 Index = 1; Index < Points.Num(); ++Index)
		{
			const FVector A = Points[Index - 1].Location;
			const FVector B = Points[Index].Location;
			// The product is zero or negative when the segment's ends lie on opposite sides of Y =
			// 300 or touch it. A segment running along Y = 300 is left out because the division
			// below would be by zero.
			if ((A.Y - 300.0) * (B.Y - 300.0) <= 0.0 && A.Y != B.Y)
			{
				// Linear interpolation to Y = 300. For A = (-400, 200) and B = (400, 500) it gives
				// -400 + 800 * 100 / 300 = -133, which the next check would reject.
				const double X = A.X + (B.X - A.X) * (300.0 - A.Y) / (B.Y - A.Y);
				EXPECT_GT(X, -100.0);
				EXPECT_LT(X, 100.0);
				bCrossed = true;
			}
		}
		// Without this, a path that never reached Y = 300 would pass, as the checks in the loop
		// would not run.
		EXPECT_TRUE(bCrossed);
	}

	TEST_F(NavigationPathTest, AnUnreachableGoalGivesAPartialPathToTheNearestReachablePointOrNothing)
	{
		// Both ends lie on a floor, but the goal is on floor B, beyond the gap from X = 600 to
		// 700.
		const FVector Start(200.0, -300.0, 20.0);
		const FVector Goal(900.0, -300.0, 20.0);
		const FPathFindingResult Partial = Find(Start, Goal, true);
		ASSERT_TRUE(Partial.IsSuccessful());
		// A partial path counts as a success too, so the two checks hold together.
		EXPECT_TRUE(Partial.IsPartial());
		ASSERT_TRUE(Partial.Path->IsValid());
		const FVector End = Partial.Path->GetEndLocation();
		EXPECT_GT(End.X, 500.0) << "at floor A's edge facing the goal: " << *End.ToString();
		// The floor ends at X = 600 and the mesh stops short of that edge, hence a range below 600
		// rather than an exact value.
		EXPECT_LT(End.X, 600.0) << *End.ToString();
		EXPECT_NEAR(End.Y, -300.0, 30.0) << *End.ToString();

		const FPathFindingResult NoPartial = Find(Start, Goal, false);
		EXPECT_FALSE(NoPartial.IsSuccessful());
		// A sound query without a complete path gives Fail; Invalid is kept for queries that
		// cannot be run, as the bad input test shows.
		EXPECT_EQ(NoPartial.Result, ENavigationQueryResult::Fail);
		EXPECT_FALSE(NoPartial.Path.IsValid());
	}

	TEST_F(NavigationPathTest, AGoalOffTheMeshFailsUnlessTheQueryMayEndNearIt)
	{
		// Above floor A, 600 up: beyond the default query extent.
		const FVector Start(-300.0, -200.0, 20.0);
		const FVector Goal(-300.0, -300.0, 600.0);
		// Find allows partial paths, yet this fails: a goal that cannot be placed on the mesh is a
		// different case from one that is merely unreachable.
		EXPECT_EQ(Find(Start, Goal).Result, ENavigationQueryResult::Fail);
		FPathFindingQuery Query(nullptr, NavData(), Start, Goal);
		Query.SetRequireNavigableEndLocation(false);
		const FPathFindingResult Near = NavSys()->FindPathSync(Query);
		ASSERT_TRUE(Near.IsSuccessful());
		// The goal hangs 600 above the floor, so only the distance in plan can be close to zero.
		EXPECT_NEAR(FVector::Dist2D(Near.Path->GetEndLocation(), Goal), 0.0, 1.0);
		EXPECT_FALSE(Near.IsPartial()) << "the goal's polygon is reached";
	}

	TEST_F(NavigationPathTest, AGivenPathInstanceIsFilledInPlace)
	{
		TSharedRef<FNavMeshPath> Instance = MakeShared<FNavMeshPath>();
		// A stale point is planted so that the count below reveals whether the search clears the
		// instance; if it were kept, there would be three points.
		Instance->GetPathPoints().Add(FNavPathPoint(FVector(1.0, 2.0, 3.0)));
		FPathFindingQuery Query(nullptr, NavData(), FVector(-300.0, -200.0, 20.0), FVector(-200.0, -300.0, 20.0), nullptr, Instance);
		const FPathFindingResult Result = NavSys()->FindPathSync(Query);
		ASSERT_TRUE(Result.IsSuccessful());
		// Compares addresses: the result must share the caller's object, not hold an equal copy.
		EXPECT_EQ(Result.Path.Get(), &Instance.Get());
		EXPECT_EQ(Instance->GetNumPoints(), 2) << "old points gone, a straight line";
	}

	TEST_F(NavigationPathTest, BadInputFailsWithALogLine)
	{
		// The capture has to exist before the calls whose log lines are looked up later.
		FScopedLogCapture Capture(false);
		const double NaN = std::numeric_limits<double>::quiet_NaN();
		const double Inf = std::numeric_limits<double>::infinity();
		// The bad value sits in the start here and in the end on the next line, so both ends of
		// the query are covered.
		EXPECT_EQ(Find(FVector(NaN, 0.0, 0.0), FVector(0.0, -300.0, 0.0)).Result, ENavigationQueryResult::Invalid);
		EXPECT_EQ(Find(FVector(0.0, -300.0, 0.0), FVector(0.0, Inf, 0.0)).Result, ENavigationQueryResult::Invalid);
		EXPECT_TRUE(Capture.Contains(TEXT("is not finite")));

		// A controller class stands where a filter class belongs. The caller still gets an object,
		// but an invalid one, so a null check alone does not tell success.
		UNavigationPath* NotAFilter = UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), FVector(-300.0, -200.0, 20.0),
			FVector(-200.0, -300.0, 20.0), nullptr, AController::StaticClass());
		ASSERT_NE(NotAFilter, nullptr);
		EXPECT_FALSE(NotAFilter->IsValid());
		EXPECT_TRUE(Capture.Contains(TEXT("is not a navigation query filter class")));
		EXPECT_EQ(UNavigationQueryFilter::GetQueryFilter(NavData(), nullptr, AController::StaticClass()), nullptr);

		// No data to search: an empty world's navigation system.
		FTestWorld Empty(GameWorldWithNavigation());
		UNavigationSystemV1* EmptyNav = FNavigationSystem::GetCurrent<UNavigationSystemV1>(Empty.Get());
		// The query names no navigation data either, so the empty world's system has nothing to
		// fall back on.
		FPathFindingQuery Query;
		Query.StartLocation = FVector(0.0, 0.0, 0.0);
		Query.EndLocation = FVector(100.0, 0.0, 0.0);
		EXPECT_EQ(EmptyNav->FindPathSync(Query).Result, ENavigationQueryResult::Invalid);
		EXPECT_TRUE(Capture.Contains(TEXT("no navigation data")));
	}

	TEST_F(NavigationPathTest, TheScriptPathObjectCarriesThePointsOfTheFoundPath)
	{
		UNavigationPath* Path = UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), FVector(-300.0, -200.0, 20.0),
			FVector(-300.0, 150.0, 20.0));
		ASSERT_NE(Path, nullptr);
		ASSERT_TRUE(Path->IsValid());
		// The script array must mirror the native path point for point.
		ASSERT_EQ(Path->PathPoints.Num(), Path->GetPath()->GetNumPoints());
		EXPECT_GT(Path->GetPathLength(), 1200.0);

		// The goal lies over floor B but 2000 up, so it is off the mesh and not even a partial
		// path results.
		UNavigationPath* None = UNavigationSystemV1::FindPathToLocationSynchronously(World.Get(), FVector(200.0, -300.0, 20.0),
			FVector(900.0, -300.0, 2000.0));
		ASSERT_NE(None, nullptr);
		EXPECT_FALSE(None->IsValid());
		EXPECT_TRUE(None->PathPoints.IsEmpty());
		// Without a world there is no object at all, unlike the failed search above, which returns
		// an invalid one.
		EXPECT_EQ(UNavigationSystemV1::FindPathToLocationSynchronously(nullptr, FVector(), FVector()), nullptr);
	}

	TEST(NavigationPathPointsTest, APathFromPointsIsReadyWithThosePointsAndItsLength)
	{
		const TArray<FVector> Points = {FVector(0.0, 0.0, 0.0), FVector(300.0, 0.0, 0.0), FVector(300.0, 400.0, 0.0)};
		const FNavigationPath Path(Points);
		EXPECT_TRUE(Path.IsReady());
		EXPECT_TRUE(Path.IsValid());
		EXPECT_FALSE(Path.IsPartial());
		ASSERT_EQ(Path.GetNumPoints(), 3);
		EXPECT_EQ(Path.GetPathPoints()[1].Location, Points[1]);
		// The legs are 300 along X and 400 along Y.
		EXPECT_DOUBLE_EQ(Path.GetLength(), 700.0);
		// The argument is the index of the point to measure from, so the first leg of 300 is left
		// out.
		EXPECT_DOUBLE_EQ(Path.GetLength(1), 400.0);
		EXPECT_DOUBLE_EQ(Path.GetCost(), 700.0);

		const FNavigationPath Single(TArray<FVector>{FVector(1.0, 1.0, 1.0)});
		EXPECT_FALSE(Single.IsValid()) << "no segment";
		const FNavigationPath Empty;
		EXPECT_FALSE(Empty.IsReady());
		EXPECT_EQ(Empty.GetEndLocation(), FNavigationSystem::InvalidLocation);
	}

	TEST_F(NavigationPathTest, AWaypointPathKeepsItsPointsInOrderWithTheirPolygonsAndWaitsToBeMarkedReady)
	{
		AController* Controller = World->SpawnActor<AController>();
		// The first three waypoints lie on floor A, the last far outside the navigation bounds. It
		// shows that a waypoint without a polygon is kept, not dropped.
		const TArray<FVector> Waypoints = {FVector(-300.0, -200.0, 10.0), FVector(450.0, -100.0, 10.0), FVector(450.0, 150.0, 10.0),
			FVector(2000.0, 2000.0, 10.0)};
		TSharedRef<FMetaNavMeshPath> Path = MakeShared<FMetaNavMeshPath>(Waypoints, *Controller);
		// Unlike a plain path built from points, this one is not ready until MarkReady is called.
		EXPECT_FALSE(Path->IsReady());
		Path->MarkReady();
		EXPECT_TRUE(Path->IsValid());
		EXPECT_EQ(Path->GetWaypointArray(), Waypoints);
		ASSERT_EQ(Path->GetNumPoints(), 4);
		for (int32 Index = 0; Index < 3; ++Index)
		{
			// Exact equality: the waypoints keep their given height of 10 and are not snapped to
			// the mesh.
			EXPECT_EQ(Path->GetPathPoints()[Index].Location, Waypoints[Index]);
			EXPECT_TRUE(Path->GetPathPoints()[Index].HasNodeRef()) << Index;
		}
		EXPECT_FALSE(Path->GetPathPoints()[3].HasNodeRef()) << "off the mesh";
		EXPECT_EQ(Path->GetQuerier(), Controller);
		EXPECT_EQ(Path->GetNavigationDataUsed(), &NavData());
		// Held through the base pointer type, so the cast must recover the derived type from the
		// object itself.
		FNavPathSharedPtr Shared = Path;
		EXPECT_NE(Shared->CastPath<FMetaNavMeshPath>(), nullptr);
	}
}
