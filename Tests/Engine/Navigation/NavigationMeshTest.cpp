// The navigation system's mesh on a floor with a wall, a block too high to climb and a second floor
// behind a gap: projections, random reachable points, agents and filters.

#include "Core/Logging/LogCapture.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/World/World.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

// Builds the mesh on a fixed scene and checks the answers to point queries against the scene's
// known measures. The fixture lays two floors, a wall and a block; BuildDefault adds bounds round
// them, builds and returns the mesh, and the tests then project points or draw random ones. Random
// draws are seeded, so a failure repeats. The last two tests make worlds of their own, for voxel
// terrain and for a world type without a navigation system.
class UTestNoWalkingFilter : public UNavigationQueryFilter
{
	KCLASS(UTestNoWalkingFilter, UNavigationQueryFilter)

public:
	// The flags are a bit mask. The floor's polygons carry this bit, so with this filter nothing
	// on the floor can be found.
	UTestNoWalkingFilter() { ExcludeFlags = 1; }
};

namespace
{
	// Floor A: X in [-600, 600], Y in [-600, 600], top at Z = 0, with a wall along X at Y = 200 (X in
	// [-300, 300], 300 high) and a block (X, Y in [-500, -300], 100 high) standing on it.
	// Floor B: X in [700, 1300], same Y, top at Z = 0: 100 units of gap between the floors.
	constexpr double GapStart = 600.0;
	// This and the measures beside it repeat what the fixture's constructor lays out. Change both
	// together, or the random point tests check against a scene that is not there.
	constexpr double FloorBStart = 700.0;
	const FBox WallBox(FVector(-300.0, 190.0, 0.0), FVector(300.0, 210.0, 300.0));
	const FBox BlockBox(FVector(-500.0, -500.0, 0.0), FVector(-300.0, -300.0, 100.0));

	// World subsystems are made for the classes known when the world starts.
	EWorldType::Type GameWorldWithNavigation()
	{
		// Called for its effect, to make the class known; the result is not needed. It runs before
		// FTestWorld's constructor, whose argument it helps to form.
		UNavigationSystemV1::StaticClass();
		return EWorldType::Game;
	}

	class NavigationMeshTest : public ::testing::Test
	{
	protected:
		NavigationMeshTest() : World(GameWorldWithNavigation()), Scene(World.Get())
		{
			// The helpers measure differently. Floor and Step take half sizes, so 600 gives -600
			// to 600 and 100 round -400 gives -500 to -300. Wall takes its full length, so 600
			// gives -300 to 300.
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(600.0, 600.0))
				.Wall(FVector(0.0, 200.0, 0.0), 600.0, 300.0)
				.Step(FVector(-400.0, -400.0, 0.0), FVector2D(100.0, 100.0), 100.0)
				.Floor(FVector(1000.0, 0.0, 0.0), FVector2D(300.0, 600.0));
		}

		UNavigationSystemV1* NavSys() const { return FNavigationSystem::GetCurrent<UNavigationSystemV1>(World.Get()); }

		// The bounds leave a margin round both floors and reach up to 500, above the wall's top at
		// 300. Scene changes that a test wants in the mesh must be made before this call.
		ARecastNavMesh* BuildDefault()
		{
			UNavigationSystemV1* System = NavSys();
			System->AddNavigationBounds(FBox(FVector(-700.0, -700.0, -100.0), FVector(1400.0, 700.0, 500.0)));
			EXPECT_TRUE(System->Build());
			return Cast<ARecastNavMesh>(System->GetDefaultNavDataInstance());
		}

		// Declared before Scene, which is built from it: members are initialised in the order of
		// their declaration.
		FTestWorld World;
		FTestSceneBuilder Scene;
	};

	TEST_F(NavigationMeshTest, TheWorldHasANavigationSystemThatBuildsOneMeshForTheDefaultAgent)
	{
		ASSERT_NE(NavSys(), nullptr);
		EXPECT_EQ(NavSys()->GetDefaultNavDataInstance(), nullptr) << "nothing before a build";
		ARecastNavMesh* NavMesh = BuildDefault();
		ASSERT_NE(NavMesh, nullptr);
		EXPECT_TRUE(NavMesh->IsBuilt());
		EXPECT_EQ(NavSys()->GetNavData().Num(), 1);
		EXPECT_FLOAT_EQ(NavMesh->GetConfig().AgentRadius, FNavDataConfig().AgentRadius);

		EXPECT_TRUE(NavSys()->Rebuild());
		// The same object is filled again, so pointers to it stay good across a rebuild.
		EXPECT_EQ(NavSys()->GetDefaultNavDataInstance(), NavMesh) << "a rebuild keeps the navigation data";
	}

	TEST_F(NavigationMeshTest, PointsAboveTheFloorProjectOntoIt)
	{
		BuildDefault();
		struct FCase
		{
			FVector Point;
			FVector Extent;
		};
		// A zero extent and INVALID_NAVEXTENT both stand for the default one, which reaches 250
		// down and so covers the point at 200. The fourth row is on floor B. The last starts 20
		// below the floor and looks 30 up, so the search works in both directions.
		const FCase Cases[] = {
			{FVector(100.0, -200.0, 50.0), FVector(0.0, 0.0, 0.0)},
			{FVector(100.0, -200.0, 50.0), INVALID_NAVEXTENT},
			{FVector(-100.0, 400.0, 200.0), FVector(0.0, 0.0, 0.0)},
			{FVector(1000.0, 100.0, 30.0), FVector(10.0, 10.0, 40.0)},
			{FVector(250.0, -100.0, -20.0), FVector(10.0, 10.0, 30.0)},
		};
		for (const FCase& Case : Cases)
		{
			FNavLocation Projected;
			ASSERT_TRUE(NavSys()->ProjectPointToNavigation(Case.Point, Projected, Case.Extent)) << *Case.Point.ToString();
			EXPECT_NEAR(Projected.Location.X, Case.Point.X, 1.0) << *Case.Point.ToString();
			EXPECT_NEAR(Projected.Location.Y, Case.Point.Y, 1.0) << *Case.Point.ToString();
			// Looser than the 1 allowed sideways: Recast builds heights from cells, so the mesh
			// may lie a little off the floor's true top.
			EXPECT_NEAR(Projected.Location.Z, 0.0, 12.0) << "on the floor's top: " << *Case.Point.ToString();
			EXPECT_TRUE(Projected.HasNodeRef());
		}
	}

	TEST_F(NavigationMeshTest, APointOutOfReachOfTheExtentDoesNotProject)
	{
		BuildDefault();
		FNavLocation Projected(FVector(1.0, 2.0, 3.0));
		// From 1000, an extent of 20 gets down to 980 and the default 250 to 750, both far above
		// the floor. The 1100 used below reaches -100 and finds it.
		EXPECT_FALSE(NavSys()->ProjectPointToNavigation(FVector(100.0, -200.0, 1000.0), Projected, FVector(20.0, 20.0, 20.0)));
		EXPECT_FALSE(NavSys()->ProjectPointToNavigation(FVector(100.0, -200.0, 1000.0), Projected, FVector(0.0, 0.0, 0.0)))
			<< "the default extent reaches 250 down";
		EXPECT_TRUE(NavSys()->ProjectPointToNavigation(FVector(100.0, -200.0, 1000.0), Projected, FVector(20.0, 20.0, 1100.0)));
		EXPECT_NEAR(Projected.Location.Z, 0.0, 12.0);

		// In the middle of the gap: too far from either floor's edge for a small extent.
		EXPECT_FALSE(NavSys()->ProjectPointToNavigation(FVector(650.0, 0.0, 0.0), Projected, FVector(10.0, 10.0, 50.0)));
		// Inside the wall, whose top is too narrow to stand on.
		EXPECT_FALSE(NavSys()->ProjectPointToNavigation(FVector(0.0, 200.0, 300.0), Projected, FVector(5.0, 5.0, 50.0)));
	}

	TEST_F(NavigationMeshTest, RandomPointsStayInTheRadiusOnTheMeshAndReachableFromTheOrigin)
	{
		ARecastNavMesh* NavMesh = BuildDefault();
		ASSERT_NE(NavMesh, nullptr);
		NavMesh->SetRandomSeed(7);
		// Near the gap: floor B and the top of the block are inside the radius but not reachable.
		const FVector Origin(300.0, -300.0, 0.0);
		// Wide enough that the radius alone would let in the wrong places: floor B begins 400 from
		// the origin and the block's centre is about 707 away. Points kept off them are therefore
		// kept off by being out of reach.
		const float Radius = 900.f;
		bool bSawFarSide = false;
		for (int32 Draw = 0; Draw < 300; ++Draw)
		{
			FNavLocation Found;
			ASSERT_TRUE(NavSys()->GetRandomReachablePointInRadius(Origin, Radius, Found, NavMesh));
			const FVector P = Found.Location;
			// The small slack allows for rounding.
			EXPECT_LE(FVector::Dist2D(P, Origin), Radius + 0.01) << *P.ToString();
			EXPECT_LT(P.X, GapStart) << "not across the gap: " << *P.ToString();
			EXPECT_NEAR(P.Z, 0.0, 12.0) << "on floor A, not on the block: " << *P.ToString();
			// The height is set to 100, inside the wall, so that the test is on X and Y alone.
			// With the point's own height, a mesh slightly below 0 would slip under the box. The
			// block is tested in the same way at 50.
			EXPECT_FALSE(WallBox.IsInsideOrOn(FVector(P.X, P.Y, 100.0))) << "not in the wall: " << *P.ToString();
			EXPECT_FALSE(BlockBox.IsInsideOrOn(FVector(P.X, P.Y, 50.0))) << "not in the block: " << *P.ToString();
			// The wall's far face is at Y = 210. One draw beyond 250 in the 300 is enough.
			bSawFarSide |= P.Y > 250.0;

			FNavLocation OnMesh;
			// The extent is tiny, so the point must lie on the mesh and not just near it.
			EXPECT_TRUE(NavSys()->ProjectPointToNavigation(P, OnMesh, FVector(1.0, 1.0, 5.0))) << "on the mesh: " << *P.ToString();
		}
		EXPECT_TRUE(bSawFarSide) << "the far side of the wall is reachable around its ends";

		// From floor B only floor B.
		for (int32 Draw = 0; Draw < 50; ++Draw)
		{
			FNavLocation Found;
			// Even floor A's far corners are within about 1523 of this origin, so the radius of
			// 2000 covers both floors and just the gap keeps the points on B.
			ASSERT_TRUE(NavMesh->GetRandomReachablePointInRadius(FVector(800.0, 0.0, 0.0), 2000.f, Found));
			EXPECT_GT(Found.Location.X, FloorBStart) << *Found.Location.ToString();
		}
	}

	TEST_F(NavigationMeshTest, ASmallRadiusKeepsPointsCloseWhereDetourWouldPickAWholePolygon)
	{
		ARecastNavMesh* NavMesh = BuildDefault();
		NavMesh->SetRandomSeed(3);
		// With radius 0 each draw must give back the origin itself, within the slack of 0.01.
		// Detour's own search limits the polygons it visits, not the point it picks in them, and
		// the floor's polygons are far larger than these circles.
		for (const float Radius : {0.f, 5.f, 40.f})
		{
			for (int32 Draw = 0; Draw < 40; ++Draw)
			{
				FNavLocation Found;
				ASSERT_TRUE(NavMesh->GetRandomReachablePointInRadius(FVector(-100.0, -100.0, 20.0), Radius, Found)) << Radius;
				// Measured flat, so the origin's height of 20 above the floor does not count.
				EXPECT_LE(FVector::Dist2D(Found.Location, FVector(-100.0, -100.0, 0.0)), Radius + 0.01) << Radius;
			}
		}
		FNavLocation Found;
		EXPECT_FALSE(NavMesh->GetRandomReachablePointInRadius(FVector(-100.0, -100.0, 20.0), -1.f, Found)) << "negative radius";
		EXPECT_FALSE(NavMesh->GetRandomReachablePointInRadius(FVector(650.0, 0.0, 2000.0), 100.f, Found)) << "origin off the mesh";
	}

	TEST_F(NavigationMeshTest, TheSameSeedGivesTheSamePoints)
	{
		ARecastNavMesh* NavMesh = BuildDefault();
		auto Draw = [NavMesh](int32 Seed)
		{
			// Seeding again restarts the sequence, so what was drawn before has no effect on the
			// points.
			NavMesh->SetRandomSeed(Seed);
			TArray<FVector> Points;
			for (int32 Index = 0; Index < 20; ++Index)
			{
				FNavLocation Found;
				EXPECT_TRUE(NavMesh->GetRandomReachablePointInRadius(FVector(0.0, -200.0, 0.0), 500.f, Found));
				Points.Add(Found.Location);
			}
			return Points;
		};
		const TArray<FVector> First = Draw(42);
		// Compared exactly, without a tolerance: the same seed has to give the same points in the
		// same order.
		EXPECT_EQ(First, Draw(42));
		EXPECT_NE(First, Draw(43));
	}

	TEST_F(NavigationMeshTest, EachAgentGetsItsOwnMeshAndTheBestFittingOneIsChosen)
	{
		UNavigationSystemV1* System = NavSys();
		System->SupportedAgents = {FNavDataConfig(20.f, 100.f), FNavDataConfig(80.f, 200.f)};
		System->AddNavigationBounds(FBox(FVector(-700.0, -700.0, -100.0), FVector(1400.0, 700.0, 500.0)));
		ASSERT_TRUE(System->Build());
		ASSERT_EQ(System->GetNavData().Num(), 2);
		// The data comes in the order of SupportedAgents, radius first and height second in each
		// entry.
		ANavigationData* Small = System->GetNavData()[0];
		ANavigationData* Large = System->GetNavData()[1];

		struct FCase
		{
			FNavAgentProperties Agent;
			ANavigationData* Expected;
		};
		// An agent needs data at least as wide and as tall as itself, and the closest fit wins. 10
		// x 50 fits both and gets the small one; 40 x 90 is too wide for it and 20 x 150 too tall,
		// so both get the large one. 100 is wider than either radius, which gives null.
		const FCase Cases[] = {
			{FNavAgentProperties(10.f, 50.f), Small},
			{FNavAgentProperties(20.f, 100.f), Small},
			{FNavAgentProperties(40.f, 90.f), Large},
			{FNavAgentProperties(20.f, 150.f), Large},
			{FNavAgentProperties(100.f, 150.f), nullptr},
		};
		for (const FCase& Case : Cases)
		{
			EXPECT_EQ(System->GetNavDataForProps(Case.Agent), Case.Expected) << Case.Agent.AgentRadius << " x " << Case.Agent.AgentHeight;
		}

		// 70 from the wall's face: room for the small agent (its radius, a cell of rounding and the
		// outline's simplification), not for the large one.
		const FVector NearWall(0.0, 120.0, 20.0);
		FNavLocation Projected;
		// The mesh keeps the agent's radius away from the wall's face at Y = 190. For the small
		// agent that leaves room up to about 170; for the large one it ends near 110, out of reach
		// from 120 with an extent of 5.
		EXPECT_TRUE(System->ProjectPointToNavigation(NearWall, Projected, FVector(5.0, 5.0, 50.0), Small));
		EXPECT_FALSE(System->ProjectPointToNavigation(NearWall, Projected, FVector(5.0, 5.0, 50.0), Large)) << *Projected.Location.ToString();

		// Fewer agents: the extra data goes.
		System->SupportedAgents = {FNavDataConfig(20.f, 100.f)};
		ASSERT_TRUE(System->Build());
		ASSERT_EQ(System->GetNavData().Num(), 1);
		// The first agent's data survived, so the old pointer still compares equal. This agent is
		// too wide and too tall for it, yet gets it: with a single mesh there is no check for fit,
		// unlike the null above.
		EXPECT_EQ(System->GetNavDataForProps(FNavAgentProperties(100.f, 300.f)), Small) << "the only data serves every agent";
	}

	TEST_F(NavigationMeshTest, AFilterClassShapesTheQueryAndNoneMeansTheDefaultFilter)
	{
		ARecastNavMesh* NavMesh = BuildDefault();
		// The very same filter object, not an equal copy.
		EXPECT_EQ(UNavigationQueryFilter::GetQueryFilter(*NavMesh, nullptr, nullptr), NavMesh->GetDefaultQueryFilter());

		const FSharedConstNavQueryFilter Plain = UNavigationQueryFilter::GetQueryFilter(*NavMesh, nullptr, UNavigationQueryFilter::StaticClass());
		const FSharedConstNavQueryFilter NoWalking = UNavigationQueryFilter::GetQueryFilter(*NavMesh, nullptr, UTestNoWalkingFilter::StaticClass());
		ASSERT_TRUE(Plain.IsValid());
		ASSERT_TRUE(NoWalking.IsValid());
		EXPECT_EQ(NoWalking->GetExcludeFlags(), 1);

		FNavLocation Found;
		// The same point and extent are used with both filters, so the different answers come from
		// the filter class.
		EXPECT_TRUE(NavMesh->ProjectPoint(FVector(0.0, -200.0, 30.0), Found, FVector(0.0, 0.0, 0.0), Plain));
		EXPECT_FALSE(NavMesh->ProjectPoint(FVector(0.0, -200.0, 30.0), Found, FVector(0.0, 0.0, 0.0), NoWalking));
		EXPECT_FALSE(NavMesh->GetRandomReachablePointInRadius(FVector(0.0, -200.0, 30.0), 300.f, Found, NoWalking));
	}

	TEST_F(NavigationMeshTest, OnlyStaticBlockingCollisionIsWalkedOn)
	{
		// A movable box and a box that lets pawns through, both as wide platforms high above floor A.
		AActor* Actor = World->SpawnActor<AActor>();
		auto AddPlatform = [Actor](const FVector& Center, EComponentMobility::Type Mobility, ECollisionResponse PawnResponse)
		{
			UBoxComponent* Box = NewObject<UBoxComponent>(Actor, UBoxComponent::StaticClass());
			Box->SetBoxExtent(FVector(200.0, 200.0, 10.0));
			Box->SetMobility(Mobility);
			Box->SetCollisionProfileName(FName(TEXT("BlockAll")));
			// Set after the profile, which brings responses of its own and would overwrite this
			// one.
			Box->SetCollisionResponseToChannel(ECC_Pawn, PawnResponse);
			Box->SetWorldLocation(Center);
			Box->RegisterComponent();
		};
		// The first two platforms each fail one condition, being movable or not blocking pawns;
		// the third meets both and shows that such a platform can be walked on.
		AddPlatform(FVector(-300.0, -200.0, 400.0), EComponentMobility::Movable, ECR_Block);
		AddPlatform(FVector(300.0, -200.0, 400.0), EComponentMobility::Static, ECR_Overlap);
		AddPlatform(FVector(0.0, -400.0, 250.0), EComponentMobility::Static, ECR_Block);

		BuildDefault();
		FNavLocation Found;
		// The upper platforms have their tops at 410. From 420, a reach of 30 covers 390 to 450,
		// so the floor far below cannot answer in their place.
		const FVector Extent(5.0, 5.0, 30.0);
		EXPECT_FALSE(NavSys()->ProjectPointToNavigation(FVector(-300.0, -200.0, 420.0), Found, Extent)) << "movable";
		EXPECT_FALSE(NavSys()->ProjectPointToNavigation(FVector(300.0, -200.0, 420.0), Found, Extent)) << "does not block pawns";
		ASSERT_TRUE(NavSys()->ProjectPointToNavigation(FVector(0.0, -400.0, 270.0), Found, Extent)) << "static and blocking";
		// The centre at 250 plus half the thickness, 10.
		EXPECT_NEAR(Found.Location.Z, 260.0, 12.0);
	}

	TEST_F(NavigationMeshTest, ABuildWithoutBoundsOrGeometryFailsAndQueriesAnswerFalse)
	{
		FScopedLogCapture Capture(false);
		UNavigationSystemV1* System = NavSys();
		// The ini's bounds are the game world's.
		System->ClearNavigationBounds();
		// Without bounds the build stops before any geometry is looked at.
		EXPECT_FALSE(System->Build());
		EXPECT_TRUE(Capture.Contains(TEXT("no navigation bounds")));

		System->AddNavigationBounds(FBox(FVector(5000.0, 5000.0, -100.0), FVector(6000.0, 6000.0, 100.0)));
		EXPECT_FALSE(System->Build()) << "nothing to walk on there";
		EXPECT_TRUE(Capture.Contains(TEXT("no static collision inside the navigation bounds")));
		// Bounds without geometry get further than no bounds at all: the data object is there, but
		// not built. Queries must cope with that state and simply answer false.
		ANavigationData* NavData = System->GetDefaultNavDataInstance();
		ASSERT_NE(NavData, nullptr);
		EXPECT_FALSE(NavData->IsBuilt());

		FNavLocation Found;
		EXPECT_FALSE(System->ProjectPointToNavigation(FVector(0.0, 0.0, 10.0), Found));
		EXPECT_FALSE(System->GetRandomReachablePointInRadius(FVector(0.0, 0.0, 10.0), 100.f, Found));

		// The same data, built once bounds cover the floors.
		System->ClearNavigationBounds();
		System->AddNavigationBounds(FBox(FVector(-700.0, -700.0, -100.0), FVector(700.0, 700.0, 500.0)));
		// The failed builds leave nothing behind that stands in the way of a good one.
		EXPECT_TRUE(System->Build());
		EXPECT_TRUE(System->ProjectPointToNavigation(FVector(0.0, -200.0, 10.0), Found));
	}

	TEST(NavigationMeshTerrainTest, TheVoxelTerrainsTrianglesAreWalkedOnUpToTheHillTop)
	{
		FTestWorld World(GameWorldWithNavigation());
		const FVector Center(0.0, 0.0, 100.0);
		FTestSceneBuilder(World.Get()).VoxelHill(Center, 600.0, 200.0);
		UNavigationSystemV1* System = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World.Get());
		System->AddNavigationBounds(FBox(FVector(-800.0, -800.0, -100.0), FVector(800.0, 800.0, 600.0)));
		ASSERT_TRUE(System->Build());

		FNavLocation Found;
		// About 990 from the centre and so outside the hill's 600, where the ground lies at the
		// centre's own height of 100.
		ASSERT_TRUE(System->ProjectPointToNavigation(FVector(-700.0, 700.0, 150.0), Found));
		EXPECT_NEAR(Found.Location.Z, Center.Z, 25.0) << "flat ground";
		// From 500, the extent of 400 covers 100 to 900, which takes in the summit at 100 + 200 =
		// 300.
		ASSERT_TRUE(System->ProjectPointToNavigation(FVector(0.0, 0.0, 500.0), Found, FVector(20.0, 20.0, 400.0)));
		EXPECT_NEAR(Found.Location.Z, Center.Z + 200.0, 30.0) << "hill top";
		ASSERT_TRUE(System->ProjectPointToNavigation(FVector(300.0, 0.0, 500.0), Found, FVector(20.0, 20.0, 400.0)));
		// Halfway out, the height must lie clearly between the foot and the top, from 120 to 290.
		// The range leaves the exact shape of the slope open.
		EXPECT_GT(Found.Location.Z, Center.Z + 20.0) << "on the slope";
		EXPECT_LT(Found.Location.Z, Center.Z + 190.0) << "on the slope";
	}

	TEST(NavigationSystemTest, WorldsOfOtherTypesHaveNone)
	{
		// Makes the class known first, so that its absence below is due to the world's type.
		UNavigationSystemV1::StaticClass();
		FTestWorld Inactive(EWorldType::Inactive, false);
		EXPECT_EQ(FNavigationSystem::GetCurrent<UNavigationSystemV1>(Inactive.Get()), nullptr);
		// Asking without a world is allowed and gives null.
		EXPECT_EQ(FNavigationSystem::GetCurrent<UNavigationSystemV1>(nullptr), nullptr);
	}
}
