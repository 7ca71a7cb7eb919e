// The walk tests on small scenes, each on its own: the simulation's arrival and iteration limit, the
// quick test against the simulation over a gap, the sidestep to one side only, a step met near the end
// of the quick sweep, and the connections TryWalkTo makes between two tiles' impact points.
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"
#include "Physics/HitResult.h"

#include <gtest/gtest.h>

namespace
{
	constexpr double FloorZ = 10.0;
	constexpr float Slope = 35.f;
	constexpr float Step = 35.f;
	constexpr float Radius = 25.f;
	constexpr float HalfHeight = 50.f;
	constexpr float Arrival = 2.f;
	// A capsule centre that clears the floor by one unit.
	constexpr double CapsuleZ = FloorZ + HalfHeight + 1.0;

	const FTraceProfile& ConnectionProfile(FSurfaceAnalysisScene& Scene)
	{
		return Scene.Data().TraceProfiles->GridConnectionProfile;
	}

	bool Simulate(FSurfaceAnalysisScene& Scene, FMultiTraceResults& Record, const FVector& Start, const FVector& End, int32 Iterations = -1)
	{
		return SkarnNavGrid::SimulateWalk(Record, Start, End, ConnectionProfile(Scene), Arrival, Slope, Step, Radius, HalfHeight, Iterations, false);
	}

	const FHitResult* Earliest(const TArray<FHitResult>& Hits)
	{
		const FHitResult* Best = nullptr;
		for (const FHitResult& Hit : Hits)
		{
			if (Best == nullptr || Hit.Time < Best->Time)
			{
				Best = &Hit;
			}
		}
		return Best;
	}
}

TEST(Walkability, TheSimulationArrivesBeforeAnySweepWithinTheArrivalDistance)
{
	// A wall right beside the start: any sweep toward the goal would meet it.
	FSurfaceAnalysisScene Scene;
	Scene.Scene().Floor(FVector(0.0, 0.0, FloorZ), FVector2D(500.0, 500.0)).Step(FVector(30.0, 0.0, FloorZ), FVector2D(2.0, 300.0), 200.0);
	FMultiTraceResults Record;
	Record.bRecord = true;
	EXPECT_TRUE(Simulate(Scene, Record, FVector(0.0, 0.0, FloorZ), FVector(1.5, 0.0, FloorZ)));
	EXPECT_TRUE(Record.Positions.IsEmpty()) << "no step was taken";
	EXPECT_TRUE(Record.HitResults.IsEmpty());

	// Farther than the arrival distance the simulation walks, and the wall stops it.
	FMultiTraceResults Blocked;
	Blocked.bRecord = true;
	EXPECT_FALSE(Simulate(Scene, Blocked, FVector(0.0, 0.0, FloorZ), FVector(60.0, 0.0, FloorZ)));
	EXPECT_FALSE(Blocked.Positions.IsEmpty());
	EXPECT_FALSE(Blocked.HitResults.IsEmpty());
}

TEST(Walkability, TheSimulationStopsAfterItsIterations)
{
	// 100 units over a flat floor in half-radius steps: 8 steps; the derived count allows 16.
	FSurfaceAnalysisScene Scene;
	Scene.Scene().Floor(FVector(0.0, 0.0, FloorZ), FVector2D(500.0, 500.0));
	const FVector Start(0.0, 0.0, FloorZ);
	const FVector End(100.0, 0.0, FloorZ);
	struct FCase
	{
		int32 Iterations;
		bool bArrives;
	};
	for (const FCase& Case : {FCase{-1, true}, FCase{8, true}, FCase{7, false}, FCase{0, false}})
	{
		FMultiTraceResults Record;
		Record.bRecord = true;
		EXPECT_EQ(Simulate(Scene, Record, Start, End, Case.Iterations), Case.bArrives) << Case.Iterations;
		if (Case.Iterations >= 0)
		{
			EXPECT_LE(Record.Positions.Num(), Case.Iterations) << "one position per iteration";
		}
		if (Case.bArrives)
		{
			ASSERT_TRUE(Record.ResultLocation.IsSet()) << Case.Iterations;
			EXPECT_NEAR(Record.ResultLocation->X, 100.0, Arrival) << Case.Iterations;
		}
	}
}

TEST(Walkability, AGapFailsTheQuickTestButTheSimulationCrossesIt)
{
	// Floor A ends at X 0, floor B starts at X 90: both thirds of the way from -10 to 100 lie over the gap.
	FSurfaceAnalysisScene Scene;
	Scene.Scene().Floor(FVector(-250.0, 0.0, FloorZ), FVector2D(250.0, 300.0)).Floor(FVector(340.0, 0.0, FloorZ), FVector2D(250.0, 300.0));
	const FTraceProfile& Profile = ConnectionProfile(Scene);
	const FVector Start(-10.0, 0.0, FloorZ);
	const FVector End(100.0, 0.0, FloorZ);
	EXPECT_FALSE(SkarnNavGrid::HasGroundAlong(Start, End, Profile, Slope, Step, HalfHeight));
	EXPECT_FALSE(SkarnNavGrid::QuickWalkTest(Start, End, Profile, Slope, Step, Radius, HalfHeight));
	FMultiTraceResults Record;
	EXPECT_TRUE(Simulate(Scene, Record, Start, End)) << "free steps need no floor below them";
	FMultiTraceResults Walk;
	EXPECT_TRUE(SkarnNavGrid::CanWalkTo(Walk, Start, End, Profile, Arrival, Slope, Step, Radius, HalfHeight, -1, false));

	// On one floor the ground probe and the quick test pass.
	const FVector OnA(-200.0, 0.0, FloorZ);
	EXPECT_TRUE(SkarnNavGrid::HasGroundAlong(OnA, Start, Profile, Slope, Step, HalfHeight));
	EXPECT_TRUE(SkarnNavGrid::QuickWalkTest(OnA, Start, Profile, Slope, Step, Radius, HalfHeight));
}

TEST(Walkability, TheSidestepTriesOneSideOnly)
{
	// A wall across the way at X 90 to 110, open on one side only: its end lies 10 units to the side of
	// the straight line. The sidestep's side is cross(normal of the hit, up); free space there two
	// radii out lets it pass, free space on the other side does not.
	struct FCase
	{
		const char* Label;
		double WallCenterY;
		bool bPasses;
	};
	const FCase Cases[] = {
		{"open toward cross(normal, up)", -10.0 - 400.0, true},
		{"open on the other side", 10.0 + 400.0, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FSurfaceAnalysisScene Scene;
		Scene.Scene()
			.Floor(FVector(0.0, 0.0, FloorZ), FVector2D(600.0, 600.0))
			.Step(FVector(100.0, Case.WallCenterY, FloorZ), FVector2D(10.0, 400.0), 300.0);
		const FTraceProfile& Profile = ConnectionProfile(Scene);
		const FVector Start(0.0, 0.0, CapsuleZ);
		const FVector End(200.0, 0.0, CapsuleZ);
		TArray<FHitResult> Hits;
		SkarnTrace::DoSweepTrace(Hits, Start, End, Profile, SkarnTrace::MakeCapsule(Radius, HalfHeight));
		const FHitResult* Blocking = Earliest(Hits);
		ASSERT_NE(Blocking, nullptr) << "the wall blocks the straight way";
		EXPECT_EQ(SkarnNavGrid::TrySidestep(Start, End, *Blocking, Profile, Slope, Step, Radius, HalfHeight), Case.bPasses);
	}
}

TEST(Walkability, ARiseMetNearTheEndOfTheQuickSweepIsTakenAsAStep)
{
	// The capsule moves level, clear of the floor. A ramp met past 80 % of the way is a step when its
	// surface is walkable (and ground lies below the raised way); a steeper one is not, and neither is
	// a box step, whose hit reports the face the capsule meets. Both rises span the floor, so the
	// sidestep finds no way round them.
	struct FCase
	{
		const char* Label;
		double RiseStartX;
		double RampAngle;
		bool bPasses;
	};
	const FCase Cases[] = {
		{"walkable ramp met late", 190.0, 20.0, true},
		{"steep ramp met late", 190.0, 60.0, false},
		{"box step met late", 195.0, 0.0, false},
		{"box step met early", 60.0, 0.0, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FSurfaceAnalysisScene Scene;
		Scene.Scene().Floor(FVector(0.0, 0.0, FloorZ), FVector2D(600.0, 600.0));
		if (Case.RampAngle > 0.0)
		{
			Scene.Scene().Slope(FVector(Case.RiseStartX, 0.0, FloorZ), Case.RampAngle, 150.0, 1180.0);
		}
		else
		{
			Scene.Scene().Step(FVector((Case.RiseStartX + 500.0) * 0.5, 0.0, FloorZ), FVector2D((500.0 - Case.RiseStartX) * 0.5, 590.0), 20.0);
		}
		const FTraceProfile& Profile = ConnectionProfile(Scene);
		// Capsule centres (the quick test raises them by 2) that clear the floor.
		const FVector Start(0.0, 0.0, CapsuleZ - 2.0);
		const FVector End(200.0, 0.0, CapsuleZ - 2.0);
		TArray<FHitResult> Hits;
		SkarnTrace::DoSweepTrace(Hits, Start + FVector(0.0, 0.0, 2.0), End + FVector(0.0, 0.0, 2.0), Profile, SkarnTrace::MakeCapsule(Radius, HalfHeight));
		const FHitResult* Hit = Earliest(Hits);
		ASSERT_NE(Hit, nullptr);
		const double Ratio = double(Hit->Distance) / (End - Start).Size();
		EXPECT_EQ(Ratio > 0.8, Case.RiseStartX > 100.0) << Ratio;
		EXPECT_EQ(SkarnNavGrid::CanStepUp(*Hit, Step, Slope), Case.bPasses);
		EXPECT_EQ(SkarnNavGrid::QuickWalkTest(Start, End, Profile, Slope, Step, Radius, HalfHeight), Case.bPasses);
	}
}

TEST(Walkability, TryWalkToConnectsStandingPointsOfTwoTiles)
{
	// The source point on floor A (its edge at X 40), the neighbour's beyond a gap on floor B (from X 100),
	// a wall standing in the gap: the quick test finds no ground over the gap and the simulation meets the
	// wall, so any walk test between them fails, and a connection made anyway was made without one.
	FSurfaceAnalysisScene Scene;
	Scene.Scene()
		.Floor(FVector(-180.0, 0.0, 0.0), FVector2D(220.0, 300.0))
		.Floor(FVector(300.0, 0.0, -10.0), FVector2D(200.0, 300.0))
		.Step(FVector(70.0, 0.0, -200.0), FVector2D(5.0, 290.0), 500.0);
	const FNavGenerationData& Data = Scene.Data();
	const FTraceProfile& Profile = Data.TraceProfiles->GridConnectionProfile;
	const FKestruneTile SourceTile(0, 0, 0);
	const FKestruneTile NeighborTile(1, 0, 0);
	const FVector Up(0.0, 0.0, 1.0);
	const auto Record = [&](const FVector& Point, EImpactPointComplexityType Complexity)
	{
		FKestruneTileData Data;
		Data.AddTraceResult(FKestruneTile(0, 0, 1), SourceTile, SourceTile, Point, Up, EImpactPointType::FoundImpactPoint, ETileSurfaceType::Walkable,
			Point + Up * 100.0, Complexity);
		return Data;
	};
	const FKestruneTileData Source = Record(FVector(20.0, 20.0, 0.0), EImpactPointComplexityType::NoOverlap);
	struct FCase
	{
		const char* Label;
		FVector NeighborPoint;
		EImpactPointComplexityType Complexity;
		bool bConnected;
	};
	const FCase Cases[] = {
		{"10 lower, NoOverlap, flat: no walk test", FVector(120.0, 20.0, -10.0), EImpactPointComplexityType::NoOverlap, true},
		{"10 lower but corrected: the walk test runs", FVector(120.0, 20.0, -10.0), EImpactPointComplexityType::CorrectedOverlap, false},
		{"10 higher: the walk test runs", FVector(120.0, 20.0, 10.0), EImpactPointComplexityType::NoOverlap, false},
		{"beyond the step limit: skipped", FVector(120.0, 20.0, -40.0), EImpactPointComplexityType::NoOverlap, false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FKestrunePathTileData PathTile(SourceTile, Data.TileSize);
		SkarnNavGrid::TryWalkTo(PathTile, NeighborTile, Record(Case.NeighborPoint, Case.Complexity), Source, Profile, Data);
		ASSERT_EQ(PathTile.Connections.Contains(NeighborTile), Case.bConnected);
		if (!Case.bConnected)
		{
			continue;
		}
		const TArray<FKestrunePathConnection>& Connections = PathTile.Connections.FindChecked(NeighborTile);
		ASSERT_EQ(Connections.Num(), 1);
		EXPECT_EQ(Connections[0].FromPoint, Source.ImpactPoints[0]);
		EXPECT_EQ(Connections[0].ConnectingPoint, Case.NeighborPoint);
		EXPECT_EQ(Connections[0].PathConnection, EPathConnectionType::Walkable);
		EXPECT_NEAR(Connections[0].ConnectionDistance, (Case.NeighborPoint - Source.ImpactPoints[0]).Size(), 1e-3);

		// Already connected: nothing changes, whatever the neighbour now holds.
		SkarnNavGrid::TryWalkTo(PathTile, NeighborTile, Record(FVector(110.0, 30.0, -5.0), EImpactPointComplexityType::NoOverlap), Source, Profile, Data);
		EXPECT_EQ(PathTile.Connections.FindChecked(NeighborTile).Num(), 1);
	}
}
