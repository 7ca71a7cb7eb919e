// The rules of the analysis passes on small hand-made inputs: slope classes, impact-point merging,
// traces that start inside geometry, the standing-spot search, the sliced connection pass, the island
// flood fill, partition faces, octree cells of a location and the air links.
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridConnections.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridSurfaces.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// Builds a unit normal tilted from straight up towards +X: 0 degrees gives (0, 0, 1), 90 gives
	// (1, 0, 0) up to rounding, and past 90 the Z component turns negative, so the surface faces
	// down.
	FVector NormalAtDegrees(double Degrees)
	{
		const double Radians = FMath::DegreesToRadians(Degrees);
		return FVector(std::sin(Radians), 0.0, std::cos(Radians));
	}

	// Appends one trace result to Record. The from, to and hit tiles are fixed values, whatever
	// tile Record is stored under, so a test using this helper must not read meaning into them.
	// The defaults describe a found point that has no surface class yet.
	void AddPoint(FKestruneTileData& Record, const FVector& Point, const FVector& Normal,
		EImpactPointType Type = EImpactPointType::FoundImpactPoint, ETileSurfaceType Surface = ETileSurfaceType::Unknown)
	{
		Record.AddTraceResult(FKestruneTile(0, 0, 1), FKestruneTile(0, 0, 0), FKestruneTile(0, 0, 0), Point, Normal, Type, Surface,
			Point + FVector(0.0, 0.0, 100.0), EImpactPointComplexityType::NoData);
	}
}

// Checks the slope classes on both sides of each limit. The default walkable limit is 35 degrees,
// hence 34.99 and 35.01; the step from climbable to hangable is pinned only to somewhere between
// 90 and 91.01.
TEST(SurfaceAnalysisRules, SlopeClasses)
{
	FNavGenerationData Data;
	struct FCase
	{
		const char* Label;
		FVector Normal;
		ETileSurfaceType Expected;
	};
	// The last two normals push the dot product with up just outside [-1, 1]. An unclamped arc
	// cosine is NaN there and comparisons with NaN are false, so a ceiling or floor could drop
	// into whichever class the code falls through to.
	const FCase Cases[] = {
		{"flat", FVector(0.0, 0.0, 1.0), ETileSurfaceType::Walkable},
		{"34.99", NormalAtDegrees(34.99), ETileSurfaceType::Walkable},
		{"35.01", NormalAtDegrees(35.01), ETileSurfaceType::Climbable},
		{"vertical", NormalAtDegrees(90.0), ETileSurfaceType::Climbable},
		{"91.01", NormalAtDegrees(91.01), ETileSurfaceType::Hangable},
		{"ceiling", FVector(0.0, 0.0, -1.0), ETileSurfaceType::Hangable},
		// Rounding can leave a unit normal a hair longer than 1: it keeps its true class.
		{"ceiling, dot below -1", FVector(0.0, 0.0, -1.0000001), ETileSurfaceType::Hangable},
		{"floor, dot above 1", FVector(0.0, 0.0, 1.0000001), ETileSurfaceType::Walkable},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(SkarnNavGrid::ClassifySurface(Case.Normal, Data), Case.Expected) << Case.Label;
	}
	// A surface exactly at the walkable limit is walkable. 35 degrees reads back as 34.9999962 in single
	// precision, so the limit itself is checked at limits whose angles read back exactly.
	for (const float Limit : {30.f, 45.f, 60.f})
	{
		FNavGenerationData AtLimit;
		// The limit is inclusive: with 30, a slope of 30 must be walkable and one of 30.01
		// climbable. Changing the comparison to a strict one fails the first check of each round.
		AtLimit.MaxWalkableSlopeAngle = Limit;
		EXPECT_EQ(SkarnNavGrid::ClassifySurface(NormalAtDegrees(Limit), AtLimit), ETileSurfaceType::Walkable) << "at the limit " << Limit;
		EXPECT_EQ(SkarnNavGrid::ClassifySurface(NormalAtDegrees(Limit + 0.01), AtLimit), ETileSurfaceType::Climbable) << "past the limit " << Limit;
	}
	// Classification only touches unclassified points.
	FTileDataMap Map;
	// Record refers to the entry inside Map, and the checks below read the pass's in-place result
	// through it. Adding another tile to Map could move the entry and leave the reference
	// dangling.
	FKestruneTileData& Record = Map.Add(FKestruneTile(0, 0, 0), FKestruneTileData());
	AddPoint(Record, FVector::ZeroVector, FVector(0.0, 0.0, -1.0));
	// The preset class contradicts the normal on purpose: a point facing straight up would become
	// Walkable if the pass classified it again, so the Climbable read back below shows it was left
	// alone.
	AddPoint(Record, FVector::ZeroVector, FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable);
	SkarnNavGrid::AnalyzeTileSurfaceTypes(Map, Data);
	EXPECT_EQ(Record.SurfaceTypes[0], ETileSurfaceType::Hangable);
	EXPECT_EQ(Record.SurfaceTypes[1], ETileSurfaceType::Climbable);
}

// Two points of a tile merge when they are close enough and their normals agree enough. The cases
// place the distance limit between 9 and 11 units and the limit of the normals' dot product
// between 0.7 and 0.9.
TEST(SurfaceAnalysisRules, MergingOfSimilarImpactPoints)
{
	FSurfaceAnalysisScene Scene;
	const FNavGenerationData& Data = Scene.Data();
	const FVector Up(0.0, 0.0, 1.0);
	// Normals at about 25.8 degrees (dot 0.9) and 45.6 degrees (dot 0.7) from up.
	const FVector Dot09 = NormalAtDegrees(FMath::RadiansToDegrees(std::acos(0.9)));
	const FVector Dot07 = NormalAtDegrees(FMath::RadiansToDegrees(std::acos(0.7)));
	struct FCase
	{
		const char* Label;
		TArray<FVector> Points;
		TArray<FVector> Normals;
		int32 ExpectedGroups;
	};
	// Each splitting case breaks one condition alone: "11 apart" keeps equal normals, and "dot
	// 0.7" keeps the points 5 apart. In "running mean" the first two points average to X 4.5, and
	// 14 - 4.5 = 9.5 is still in reach; comparing with the first point would give two groups.
	const FCase Cases[] = {
		{"9 apart, dot 0.9", {FVector(0, 0, 10), FVector(9, 0, 10)}, {Up, Dot09}, 1},
		{"11 apart", {FVector(0, 0, 10), FVector(11, 0, 10)}, {Up, Up}, 2},
		{"dot 0.7", {FVector(0, 0, 10), FVector(5, 0, 10)}, {Up, Dot07}, 2},
		// The third point is 14 from the first but 9.5 from the running mean of the first two.
		{"running mean", {FVector(0, 0, 10), FVector(9, 0, 10), FVector(14, 0, 10)}, {Up, Up, Up}, 1},
	};
	for (const FCase& Case : Cases)
	{
		FTileDataMap In;
		FKestruneTileData& Record = In.Add(FKestruneTile(0, 0, 0), FKestruneTileData());
		for (int32 I = 0; I < Case.Points.Num(); ++I)
		{
			AddPoint(Record, Case.Points[I], Case.Normals[I]);
		}
		FTileDataMap Out;
		SkarnNavGrid::CombineSimilarImpactPointResults(Out, In, Data);
		// FindChecked halts the process on a missing key, so the test has to stop here if the tile
		// has no merged entry.
		ASSERT_TRUE(Out.Contains(FKestruneTile(0, 0, 0))) << Case.Label;
		const FKestruneTileData& Merged = Out.FindChecked(FKestruneTile(0, 0, 0));
		EXPECT_EQ(Merged.Num(), Case.ExpectedGroups) << Case.Label;
		if (Case.ExpectedGroups == 1)
		{
			FVector Mean = FVector::ZeroVector;
			for (const FVector& Point : Case.Points)
			{
				Mean += Point / double(Case.Points.Num());
			}
			// The merged point is the evenly weighted mean of the group. For "running mean" that
			// is (0 + 9 + 14) / 3, about 7.67; averaging the old mean with the new point, (4.5 +
			// 14) / 2, would give 9.25 and fail.
			EXPECT_TRUE(Merged.ImpactPoints[0].Equals(Mean, 1e-6)) << Case.Label;
			// Averaging unit normals shortens them: up and the normal with dot 0.9 average to a
			// length of about 0.975, so the merge has to normalise its result.
			EXPECT_NEAR(Merged.ImpactNormals[0].Size(), 1.0, 1e-6) << "the merged normal is a unit vector";
		}
	}
	FTileDataMap In;
	AddPoint(In.Add(FKestruneTile(1, 0, 0), FKestruneTileData()), FVector::ZeroVector, FVector::ZeroVector, EImpactPointType::NoImpactPoint);
	FTileDataMap Out;
	SkarnNavGrid::CombineSimilarImpactPointResults(Out, In, Data);
	EXPECT_TRUE(Out.IsEmpty()) << "a tile whose traces found nothing has no merged entry";
}

// The trace itself does report a hit when it starts inside a solid; IdentifyTileCollisionPoints
// has to turn that hit into a result without a surface. The raw hits are checked next to the
// record to tell this apart from a trace that met nothing.
TEST(SurfaceAnalysisRules, ATraceFromInsideGeometryFindsNoSurface)
{
	// A block over X, Y [-150, 150] and Z [0, 300]: the centre of tile (0, 0, 1) lies inside it.
	FSurfaceAnalysisScene Scene;
	Scene.Scene().Step(FVector(0.0, 0.0, 0.0), FVector2D(150.0, 150.0), 300.0);
	const FTraceProfile& Profile = Scene.Data().TraceProfiles->NeighborTraceProfile;
	struct FCase
	{
		const char* Label;
		FKestruneTile From;
		FKestruneTile To;
		bool bSurface;
	};
	// With tiles of 100, the first two traces start at Z 150 inside the block, and the second
	// leaves through the top at 300. The third starts at Z 450 in free air and meets the same top
	// from outside.
	const FCase Cases[] = {
		{"inside, straight down", FKestruneTile(0, 0, 1), FKestruneTile(0, 0, 1), false},
		{"inside, out through the top", FKestruneTile(0, 0, 1), FKestruneTile(0, 0, 4), false},
		{"from the air onto the top", FKestruneTile(0, 0, 4), FKestruneTile(0, 0, 2), true},
	};
	for (const FCase& Case : Cases)
	{
		FKestruneTileData Record;
		TArray<FHitResult> Hits;
		SkarnNavGrid::IdentifyTileCollisionPoints(Record, Hits, Case.From, Case.To, Scene.Data().TileSize, Profile);
		// One trace leaves one result even when it finds no surface. The [0] reads below depend on
		// that.
		ASSERT_EQ(Record.Num(), 1) << Case.Label;
		if (!Case.bSurface)
		{
			EXPECT_FALSE(Hits.IsEmpty()) << Case.Label << ": the trace itself reports its start";
			EXPECT_EQ(Record.ImpactPointTypes[0], EImpactPointType::NoImpactPoint) << Case.Label;
			EXPECT_EQ(Record.ImpactPoints[0], FVector::ZeroVector) << Case.Label;
			// Without a surface there is no hit position to derive a tile from, so the result is
			// booked under the tile the trace was aimed at.
			EXPECT_EQ(Record.TraceHitTiles[0], Case.To) << Case.Label;
			continue;
		}
		// The top at Z 300 lies exactly on the border of tile layers 2 and 3, so the check accepts
		// any type that reports a surface and leaves open which tile the hit counts for.
		EXPECT_NE(Record.ImpactPointTypes[0], EImpactPointType::NoImpactPoint) << Case.Label;
		EXPECT_NEAR(Record.ImpactPoints[0].Z, 300.0, 0.01) << Case.Label;
		EXPECT_NEAR(Record.ImpactNormals[0].Z, 1.0, 1e-4) << Case.Label;
	}
}

// Runs each trace twice: through IdentifyTileCollisionPoints to inspect the single result, then
// through CategorizeImpactPoints to see under which tile that result is stored.
TEST(SurfaceAnalysisRules, NeighborTraceResultsAreClassifiedAndFiledByTheirHitTile)
{
	// Blocks of 300 x 300 on the ground, tiles of 100: A tops out at Z 250 (inside tile layer 2), B at
	// 299.5 and C at 298.5, on either side of the reach of a trace that stays in its own tile. The
	// voxel hill's surface is a one-sided mesh, so a trace can begin under it without starting inside
	// anything.
	FSurfaceAnalysisScene Scene;
	// The tile columns used below follow from these positions: column 10 has its centre at X 1050,
	// over the block around 1000, and column 15 at 1550, over the one around 1500. Column 5, at
	// 550, falls in the gap between 150 and 850. Moving a block means choosing the columns again.
	Scene.Scene()
		.Step(FVector(0.0, 0.0, 0.0), FVector2D(150.0, 150.0), 250.0)
		.Step(FVector(1000.0, 0.0, 0.0), FVector2D(150.0, 150.0), 299.5)
		.Step(FVector(1500.0, 0.0, 0.0), FVector2D(150.0, 150.0), 298.5);
	const FTraceProfile& Profile = Scene.Data().TraceProfiles->NeighborTraceProfile;
	const int32 TileSize = Scene.Data().TileSize;
	struct FCase
	{
		const char* Label;
		FKestruneTile From;
		FKestruneTile To;
		EImpactPointType Type;
		// The tile the result is filed under; the target tile when nothing was hit.
		FKestruneTile Hit;
		// Read only when a surface is expected; the 0.0 of the other cases is a filler.
		double HitZ;
	};
	// An own-tile trace from layer 3 starts at Z 350 and goes down 51 units to 299, so it meets
	// 299.5 and misses 298.5. Layer 3 begins at 300, yet the hit at 299.5 is still expected under
	// layer 3 and as FoundImpactPoint, not as a hit in the wrong tile.
	const FCase Cases[] = {
		{"a surface facing the trace inside the target", FKestruneTile(0, 0, 4), FKestruneTile(0, 0, 2), EImpactPointType::FoundImpactPoint,
			FKestruneTile(0, 0, 2), 250.0},
		{"the trace falls short: the hit lies in the tile before the target", FKestruneTile(0, 0, 4), FKestruneTile(0, 0, 1),
			EImpactPointType::FoundImpactPointWrongTile, FKestruneTile(0, 0, 2), 250.0},
		{"nothing to hit", FKestruneTile(5, 0, 4), FKestruneTile(5, 0, 2), EImpactPointType::NoImpactPoint, FKestruneTile(5, 0, 2), 0.0},
		{"own tile: straight down by half a tile and one unit, reaching 299.5", FKestruneTile(10, 0, 3), FKestruneTile(10, 0, 3),
			EImpactPointType::FoundImpactPoint, FKestruneTile(10, 0, 3), 299.5},
		{"own tile: 298.5 lies beyond that reach", FKestruneTile(15, 0, 3), FKestruneTile(15, 0, 3), EImpactPointType::NoImpactPoint,
			FKestruneTile(15, 0, 3), 0.0},
		// Inside a solid a trace reports its own start; taken for a surface, facing away from the trace,
		// it would make the inside of every wall and roof a surface.
		{"starts inside a solid", FKestruneTile(0, 0, 1), FKestruneTile(0, 0, 4), EImpactPointType::NoImpactPoint, FKestruneTile(0, 0, 4), 0.0},
		{"starts inside a solid, own tile", FKestruneTile(0, 0, 1), FKestruneTile(0, 0, 1), EImpactPointType::NoImpactPoint,
			FKestruneTile(0, 0, 1), 0.0},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FKestruneTileData Record;
		TArray<FHitResult> Hits;
		SkarnNavGrid::IdentifyTileCollisionPoints(Record, Hits, Case.From, Case.To, TileSize, Profile);
		ASSERT_EQ(Record.Num(), 1);
		EXPECT_EQ(Record.ImpactPointTypes[0], Case.Type);
		EXPECT_EQ(Record.TraceFromTiles[0], Case.From);
		EXPECT_EQ(Record.TraceToTiles[0], Case.To);
		EXPECT_EQ(Record.TraceHitTiles[0], Case.Hit);
		// The trace step leaves the surface class open; AnalyzeTileSurfaceTypes fills it in later
		// and skips points that already have one.
		EXPECT_EQ(Record.SurfaceTypes[0], ETileSurfaceType::Unknown);
		EXPECT_EQ(Record.TracedFromPoints[0], UTileFunctionLibrary::GetWorldByTile(Case.From, TileSize, true));
		if (Case.Type == EImpactPointType::NoImpactPoint)
		{
			// The record's arrays run in parallel, index 0 of each describing the same trace, so a
			// miss still stores a zero point and a zero normal to keep them the same length.
			EXPECT_EQ(Record.ImpactPoints[0], FVector::ZeroVector);
			EXPECT_EQ(Record.ImpactNormals[0], FVector::ZeroVector);
		}
		else
		{
			EXPECT_NEAR(Record.ImpactPoints[0].Z, Case.HitZ, 0.01);
			EXPECT_NEAR(Record.ImpactNormals[0].Z, 1.0, 1e-4) << "the top faces the trace";
		}
		// Filed under the hit tile, whatever the target was.
		FTileDataMap Filed;
		// This call starts from an empty map and traces again by itself, so one entry with one
		// type shows that nothing was filed twice or under the target as well.
		SkarnNavGrid::CategorizeImpactPoints(Filed, Case.From, Case.To, TileSize, Profile);
		ASSERT_EQ(Filed.Num(), 1);
		ASSERT_TRUE(Filed.Contains(Case.Hit));
		EXPECT_EQ(Filed.FindChecked(Case.Hit).ImpactPointTypes, TArray<EImpactPointType>({Case.Type}));
	}
}

// The return value and the optional location must agree: a found spot comes with a location, and a
// failed search leaves it unset, so that callers relying on either one reach the same conclusion.
TEST(SurfaceAnalysisRules, StandingSpotNeedsGroundBelow)
{
	FSurfaceAnalysisScene Scene;
	Scene.Scene().Floor(FVector(0.0, 0.0, 10.0), FVector2D(300.0, 310.0));
	const FNavGenerationData& Data = Scene.Data();
	const FTraceProfile& Profile = Data.TraceProfiles->CharacterCapsuleOverlapProfile;
	struct FCase
	{
		const char* Label;
		FVector Point;
		bool bExpected;
	};
	const FCase Cases[] = {
		{"on the floor", FVector(50.0, 50.0, 10.0), true},
		// Nothing below: the search has no spot and must not claim one.
		{"over empty space", FVector(2000.0, 2000.0, 10.0), false},
	};
	for (const FCase& Case : Cases)
	{
		FMultiTraceResults Record;
		// Starts as false, so the true expected for the flat floor must have been written by the
		// search.
		bool bOnlyWalkable = false;
		const bool bFound = SkarnNavGrid::TryFindStandingSpot(Record, bOnlyWalkable, Case.Point, Profile, Data.MaxWalkableSlopeAngle,
			Data.MaxStepHeight, 5, Data.GetRadius(true), Data.GetHalfHeight(true), float(Data.TileSize));
		EXPECT_EQ(bFound, Case.bExpected) << Case.Label;
		EXPECT_EQ(Record.ResultLocation.IsSet(), Case.bExpected) << Case.Label;
		if (bFound)
		{
			EXPECT_NEAR(Record.ResultLocation.GetValue().Z, 10.0, 1.0) << Case.Label;
			EXPECT_TRUE(bOnlyWalkable) << Case.Label;
		}
	}
}

// The pass handles a limited number of tiles per call and keeps its place in Cursor, which goes in
// as the tile to resume from and comes back unset once the last tile is done. Callers loop until
// it is unset.
TEST(SurfaceAnalysisRules, ConnectionPassIsSlicedAndAlwaysProgresses)
{
	FSurfaceAnalysisScene Scene;
	FTileDataMap Standing;
	// The tiles are three apart in X, from 0 to 72, so none has a direct neighbour among the
	// others. The count of 25 checked below therefore shows that a tile gets its path entry even
	// when there is nothing next to it to connect to.
	for (int32 I = 0; I < 25; ++I)
	{
		// Climbable points only: no walk test runs.
		AddPoint(Standing.Add(FKestruneTile(I * 3, 0, 0), FKestruneTileData()), FVector(I * 300.0, 0.0, 10.0), FVector(1.0, 0.0, 0.0),
			EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable);
	}
	struct FCase
	{
		const char* Label;
		int32 TilesPerStep;
		int32 ExpectedSteps;
	};
	// A step size below 1 would leave the cursor where it is for good.
	const FCase Cases[] = {{"10 per step", 10, 3}, {"0 per step", 0, 25}, {"-5 per step", -5, 25}};
	for (const FCase& Case : Cases)
	{
		SkarnNavGrid::FPathTileMap PathTiles;
		TOptional<FKestruneTile> Cursor = FKestruneTile(0, 0, 0);
		int32 Steps = 0;
		// The cap of 100 is well above the 25 steps the slowest case needs. It turns a cursor that
		// stops moving into a failed check instead of a test that hangs.
		while (Cursor.IsSet() && Steps < 100)
		{
			SkarnNavGrid::FindAndConnectNeighbors(PathTiles, Standing, Scene.Data(), Cursor, Case.TilesPerStep, false);
			++Steps;
		}
		EXPECT_EQ(Steps, Case.ExpectedSteps) << Case.Label;
		EXPECT_EQ(PathTiles.Num(), 25) << Case.Label;
	}
}

// Checks that a climb between two stacked tiles is stored once in each direction. A count of 0
// would mean a wall that can be climbed one way only, and 2 that visiting both tiles recorded the
// same climb twice.
TEST(SurfaceAnalysisRules, TwoClimbableWallTilesJoinByOneClimbEachWay)
{
	// Two tiles stacked on an open wall face, each with one climbable point; nothing blocks the climb.
	FSurfaceAnalysisScene Scene;
	FTileDataMap Standing;
	const FKestruneTile Lower(0, 0, 0);
	const FKestruneTile Upper(0, 0, 1);
	const double Size = Scene.Data().TileSize;
	// Both points sit at X 10 and face +X, so they lie on one wall plane, one tile size apart in
	// height. The reference returned by Add is used up within the statement, so the second Add may
	// move the entries freely.
	AddPoint(Standing.Add(Lower, FKestruneTileData()), FVector(10.0, 50.0, 0.5 * Size), FVector(1.0, 0.0, 0.0),
		EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable);
	AddPoint(Standing.Add(Upper, FKestruneTileData()), FVector(10.0, 50.0, 1.5 * Size), FVector(1.0, 0.0, 0.0),
		EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable);

	SkarnNavGrid::FPathTileMap PathTiles;
	SkarnNavGrid::FindAndConnectClimbableSurfaces(PathTiles, Standing, Scene.Data());

	// Counts the climbable connections stored at From that lead to To. A missing tile or target
	// counts as 0, so a failure shows up as a wrong number instead of a halt on a missing key.
	auto ClimbsBetween = [&PathTiles](const FKestruneTile& From, const FKestruneTile& To) {
		int32 Count = 0;
		if (const FKestrunePathTileData* Tile = PathTiles.Find(From))
		{
			if (const TArray<FKestrunePathConnection>* Connections = Tile->Connections.Find(To))
			{
				for (const FKestrunePathConnection& Connection : *Connections)
				{
					Count += Connection.PathConnection == EPathConnectionType::Climbable ? 1 : 0;
				}
			}
		}
		return Count;
	};
	EXPECT_EQ(ClimbsBetween(Lower, Upper), 1);
	EXPECT_EQ(ClimbsBetween(Upper, Lower), 1);
	// The lookups by operator[] below halt on a missing key, so the test stops here first if
	// either tile is absent.
	ASSERT_TRUE(PathTiles.Contains(Lower) && PathTiles.Contains(Upper));
	EXPECT_TRUE(PathTiles[Lower].IsClimbable);
	EXPECT_TRUE(PathTiles[Upper].IsClimbable);
}

// Connections are one-way here, so which tiles share an island depends on where the fill starts.
// The three islands are B alone, A alone, and C with D, which are connected both ways.
TEST(SurfaceAnalysisRules, FloodFillFollowsConnectionsInTheirDirection)
{
	SkarnNavGrid::FPathTileMap PathTiles;
	const FKestruneTile A(0, 0, 0);
	const FKestruneTile B(1, 0, 0);
	const FKestruneTile C(5, 0, 0);
	const FKestruneTile D(6, 0, 0);
	// B goes in before A on purpose. A TMap with no removals iterates in insertion order, so B
	// takes island 0 before A is visited. With A first, the fill would follow A's connection and
	// put both into one island.
	PathTiles.Add(B, FKestrunePathTileData(B, 100));
	PathTiles.Add(A, FKestrunePathTileData(A, 100));
	PathTiles.Add(C, FKestrunePathTileData(C, 100));
	PathTiles.Add(D, FKestrunePathTileData(D, 100));
	PathTiles.FindChecked(A).AddConnection(B, FKestrunePathConnection());
	PathTiles.FindChecked(C).AddConnection(D, FKestrunePathConnection());
	PathTiles.FindChecked(D).AddConnection(C, FKestrunePathConnection());
	SkarnNavGrid::FBorderTileMap BorderTiles;
	// D is the only border tile. The fill has to write the island id into its border record and
	// also list it under that island in IslandBorderTiles, while C, in the same island, must not
	// appear there.
	BorderTiles.Add(D, FKestruneBorderTile());
	TMap<int32, TArray<FKestruneTile>> IslandBorderTiles;
	TMap<int32, TSet<FKestruneTile>> IslandTiles;
	SkarnNavGrid::FloodFillNavigableIslands(PathTiles, BorderTiles, IslandBorderTiles, IslandTiles);
	// B comes first and reaches nothing; A starts its own island although it connects to B.
	EXPECT_EQ(PathTiles.FindChecked(B).IslandId, 0);
	EXPECT_EQ(PathTiles.FindChecked(A).IslandId, 1);
	EXPECT_EQ(PathTiles.FindChecked(C).IslandId, 2);
	EXPECT_EQ(PathTiles.FindChecked(D).IslandId, 2);
	EXPECT_EQ(IslandTiles.Num(), 3);
	EXPECT_EQ(IslandTiles.FindChecked(2).Num(), 2);
	EXPECT_EQ(BorderTiles.FindChecked(D).IslandId, 2);
	ASSERT_TRUE(IslandBorderTiles.Contains(2));
	EXPECT_EQ(IslandBorderTiles.FindChecked(2), TArray<FKestruneTile>({D}));
}

TEST(SurfaceAnalysisRules, PartitionFacesAndOctreeCellsOfALocation)
{
	struct FCase
	{
		const char* Label;
		ETileDirection Direction;
		FVector Location;
		int32 ExpectedNum;
		FKestruneTile Inside;
		FKestruneTile Outside;
	};
	// A partition of 16 tiles has faces of 16 x 16 = 256 tiles: left is Y 0, right Y 15 and up Z
	// 15. X -100 is tile -1, whose partition spans tiles -16 to -1, so division must round down;
	// rounding towards zero would pick partition 0. A direction that is not a face yields the
	// single tile (8, 8, 8).
	const FCase Cases[] = {
		{"left", ETileDirection::Left, FVector::ZeroVector, 256, FKestruneTile(15, 0, 15), FKestruneTile(0, 1, 0)},
		{"right", ETileDirection::Right, FVector::ZeroVector, 256, FKestruneTile(3, 15, 7), FKestruneTile(3, 14, 7)},
		{"up", ETileDirection::Up, FVector::ZeroVector, 256, FKestruneTile(4, 9, 15), FKestruneTile(4, 9, 14)},
		{"backward of (-1,0,0)", ETileDirection::Backward, FVector(-100.0, 0.0, 0.0), 256, FKestruneTile(-16, 3, 3), FKestruneTile(-15, 3, 3)},
		{"forward of (-1,0,0)", ETileDirection::Forward, FVector(-100.0, 0.0, 0.0), 256, FKestruneTile(-1, 3, 3), FKestruneTile(0, 3, 3)},
		{"not a face", ETileDirection::UpLeft, FVector::ZeroVector, 1, FKestruneTile(8, 8, 8), FKestruneTile(0, 0, 0)},
	};
	for (const FCase& Case : Cases)
	{
		TSet<FKestruneTile> Face;
		SkarnNavGrid::GetBorderTiles(Face, Case.Direction, 16, 100, Case.Location);
		EXPECT_EQ(Face.Num(), Case.ExpectedNum) << Case.Label;
		EXPECT_TRUE(Face.Contains(Case.Inside)) << Case.Label;
		EXPECT_FALSE(Face.Contains(Case.Outside)) << Case.Label;
	}

	// The cells run from the largest to the smallest: edges 16, 8, 4, 2 and 1 make five, and the
	// sixth entry repeats the smallest. Code that walks the list must expect this duplicate. X -1
	// lies in cell -1 at each size checked, again by rounding down.
	const TArray<FKestruneOctreeTile> Cells = SkarnNavGrid::GetAllOctreeTilesByLocation(FVector(-1.0, 0.0, 0.0), 16, 100);
	ASSERT_EQ(Cells.Num(), 6);
	EXPECT_EQ(Cells[0], FKestruneOctreeTile(FKestruneTile(-1, 0, 0), 100, 16));
	EXPECT_EQ(Cells[4], FKestruneOctreeTile(FKestruneTile(-1, 0, 0), 100, 1));
	EXPECT_EQ(Cells[5], Cells[4]);
}

TEST(SurfaceAnalysisRules, AirCellsLinkTouchingCellsAndTheGroundBelow)
{
	// Two free cells of different sizes that share only an edge are linked both ways.
	const FKestruneOctreeTile Large(FKestruneTile(0, 0, 0), 100, 2);
	// A cell's coordinates count in steps of its own edge. Large spans 0 to 200 on each axis,
	// while EdgeOnly starts at 200 in both X and Y and spans Z 0 to 100, so they meet only along
	// the line X = Y = 200.
	const FKestruneOctreeTile EdgeOnly(FKestruneTile(2, 2, 0), 100, 1);
	const FKestruneOctreeTile Apart(FKestruneTile(4, 4, 4), 100, 1);
	SkarnNavGrid::FAirTileMap AirTiles;
	SkarnNavGrid::BuildAirTiles(AirTiles, {Large, EdgeOnly, Apart});
	EXPECT_TRUE(AirTiles.FindChecked(Large).AirConnections.Contains(EdgeOnly));
	EXPECT_TRUE(AirTiles.FindChecked(EdgeOnly).AirConnections.Contains(Large));
	// A cell without neighbours still has its entry, with no connections, so it can be looked up
	// like the others.
	EXPECT_TRUE(AirTiles.FindChecked(Apart).AirConnections.IsEmpty());
	EXPECT_EQ(AirTiles.FindChecked(Large).AirConnections.FindChecked(EdgeOnly)[0].PathConnection, EPathConnectionType::Air);

	// An air cell of edge 200 centred 100 above a path tile's centre touches and is linked both ways;
	// one centred lower is not.
	FNavGenerationData Data;
	SkarnNavGrid::FPathTileMap PathTiles;
	const FKestruneTile Ground(1, 1, 1);
	PathTiles.Add(Ground, FKestrunePathTileData(Ground, 100));
	// In tile layers, Above spans 2 and 3 and rests on the top of Ground in layer 1. Below spans 0
	// and 1, so it encloses Ground instead of lying on top of it.
	const FKestruneOctreeTile Above(FKestruneTile(0, 0, 1), 100, 2);
	const FKestruneOctreeTile Below(FKestruneTile(0, 0, 0), 100, 2);
	SkarnNavGrid::FAirTileMap Cells;
	// The cells are added by hand instead of through BuildAirTiles, so they hold no air links and
	// the pass below has only the ground links to make.
	Cells.Add(Above, FKestruneAirTileData());
	Cells.Add(Below, FKestruneAirTileData());
	SkarnNavGrid::ConnectPathTilesToAirTiles(PathTiles, Cells, Data);
	EXPECT_TRUE(PathTiles.FindChecked(Ground).TouchingAirTiles.Contains(Above));
	EXPECT_TRUE(Cells.FindChecked(Above).GroundTiles.Contains(Ground));
	// The link is stored on both sides, in TouchingAirTiles and GroundTiles, so its absence has to
	// be checked on both as well.
	EXPECT_FALSE(PathTiles.FindChecked(Ground).TouchingAirTiles.Contains(Below));
	EXPECT_TRUE(Cells.FindChecked(Below).GroundTiles.IsEmpty());
}

// The part gathers its cells through flood fills, and the border search then works on what was
// gathered, so the fills must come first.
TEST(SurfaceAnalysisRules, AirPartBorderCells)
{
	// A part of two air cells of a 16-tile partition at grid tile (0, 0, 0): one in the middle, one
	// touching the top face.
	const FKestruneOctreeTile Middle(FKestruneTile(2, 2, 2), 100, 2);
	// With an edge of 2, Z index 7 covers tile layers 14 and 15, the last ones of the partition.
	// In X and Y it covers tiles 4 and 5, well away from the sides, so the top is the only face it
	// touches.
	const FKestruneOctreeTile Top(FKestruneTile(2, 2, 7), 100, 2);
	SkarnNavGrid::FAirTileMap AirTiles;
	SkarnNavGrid::BuildAirTiles(AirTiles, {Middle, Top});
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), 100, FKestruneGridTilePart::AirOnlyLocalIslandId);
	Part.FloodFillAirTiles(Middle, AirTiles);
	EXPECT_EQ(Part.GetAirTiles().Num(), 1) << "the two cells do not touch";
	// A second fill adds to the part and keeps the cells of the first, which is how a part can
	// hold cells that do not touch each other.
	Part.FloodFillAirTiles(Top, AirTiles);
	Part.IdentifyAirBorderTiles(16);
	EXPECT_EQ(Part.GetValidBorderTiles(), TArray<FKestruneOctreeTile>({Top}));
	const TArray<FKestruneTile> Neighbours = Part.GetAirBorderGridTiles();
	// The neighbours are given in whole partitions, not tiles: touching the top face yields (0, 0,
	// 1), the partition above. The part's own partition must not be listed.
	EXPECT_TRUE(Neighbours.Contains(FKestruneTile(0, 0, 1)));
	EXPECT_FALSE(Neighbours.Contains(FKestruneTile(0, 0, -1)));
	EXPECT_FALSE(Neighbours.Contains(FKestruneTile(0, 0, 0)));
}
