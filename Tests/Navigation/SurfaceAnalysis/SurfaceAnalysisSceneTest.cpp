// The surface analysis of whole partitions over the shared test scenes: which tiles are walkable,
// which surfaces are climbable or hangable, where the air is, and how tiles connect into islands and
// grid tile parts.
#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridCosts.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace
{
	// The floor of most scenes: its top at Z = 10, inside the bottom tile layer of partition (0, 0, 0),
	// reaching past the partition on every side.
	constexpr double FloorZ = 10.0;
	const FVector PartitionCenter(800.0, 800.0, 800.0);

	void AddFloor(FSurfaceAnalysisScene& Scene)
	{
		// Not square around the partition: the physics layer's box overlap misses a box placed exactly on
		// the diagonal of another box (reported), which would hide floor tiles at the partition's corners.
		Scene.Scene().Floor(FVector(800.0, 800.0, FloorZ), FVector2D(1390.0, 1410.0));
	}

	const FKestrunePathTileData* PathTileAt(const FInspectableAnalyzerWorker& Worker, const FKestruneTile& Tile)
	{
		return Worker.GetPathTiles().Find(Tile);
	}

	bool IsWalkable(const FInspectableAnalyzerWorker& Worker, const FKestruneTile& Tile)
	{
		const FKestrunePathTileData* PathTile = PathTileAt(Worker, Tile);
		return PathTile != nullptr && PathTile->GetSurfaceTypes().Contains(ETileSurfaceType::Walkable);
	}

	bool HasSurface(const FInspectableAnalyzerWorker& Worker, ETileSurfaceType Type)
	{
		for (const auto& Pair : Worker.GetPassData().StandingSurfaces)
		{
			if (Pair.Value.SurfaceTypes.Contains(Type))
			{
				return true;
			}
		}
		return false;
	}
}

TEST(SurfaceAnalysisScenes, FlatFloorIsWalkableEverywhereAndOneIsland)
{
	FSurfaceAnalysisScene Scene;
	AddFloor(Scene);
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	EXPECT_EQ(Worker->GetCurrentTask(), FNavGridSurfaceAnalyzerWorker::NoTask);
	EXPECT_FALSE(Worker->IsWorking());

	TSet<int32> Islands;
	for (int32 X = 0; X < 16; ++X)
	{
		for (int32 Y = 0; Y < 16; ++Y)
		{
			const FKestruneTile Tile(X, Y, 0);
			ASSERT_TRUE(IsWalkable(*Worker, Tile)) << Tile.ToString().operator*();
			const FKestrunePathTileData& PathTile = *PathTileAt(*Worker, Tile);
			ASSERT_EQ(PathTile.GetImpactPointLocations().Num(), 1) << "similar impact points merge into one";
			EXPECT_NEAR(PathTile.GetImpactPointLocations()[0].Z, FloorZ, 0.5);
			Islands.Add(PathTile.IslandId);
			// Interior tiles reach all eight horizontal neighbours on foot.
			if (X > 0 && X < 15 && Y > 0 && Y < 15)
			{
				for (int32 DX = -1; DX <= 1; ++DX)
				{
					for (int32 DY = -1; DY <= 1; ++DY)
					{
						if (DX != 0 || DY != 0)
						{
							EXPECT_TRUE(HasConnection(*Worker, Tile, FKestruneTile(X + DX, Y + DY, 0), EPathConnectionType::Walkable))
								<< Tile.ToString().operator*() << " to " << DX << "," << DY;
						}
					}
				}
				const TArray<FKestrunePathConnection>& Connections = PathTile.Connections.FindChecked(FKestruneTile(X + 1, Y, 0));
				EXPECT_LT(Connections[0].ConnectionCost, 999.f) << "the cost pass prices connections into path tiles";
			}
		}
	}
	EXPECT_EQ(OwnWalkableTiles(*Worker).Num(), 256);
	EXPECT_EQ(Islands.Num(), 1);
	EXPECT_EQ(Worker->GetPassData().StandingSurfaces.Num(), 256) << "no surface of the partition outside the floor layer";

	// The ring just outside reaches in: border tiles, outside connections and one part.
	EXPECT_TRUE(Worker->GetBorderTiles().Contains(FKestruneTile(0, 5, 0)));
	EXPECT_TRUE(Worker->GetBorderTiles().Contains(FKestruneTile(15, 5, 0)));
	EXPECT_FALSE(Worker->GetBorderTiles().Contains(FKestruneTile(5, 5, 0)));
	EXPECT_TRUE(Worker->GetOutsideGridConnections().Contains(FKestruneTile(-1, 0, 0)));
	EXPECT_TRUE(Worker->GetOutsideGridConnections().Contains(FKestruneTile(1, 0, 0)));
	ASSERT_EQ(Worker->GetParts().Num(), 1);
	const FKestruneGridTilePart& Part = *Worker->GetParts()[0];
	EXPECT_TRUE(Part.IsPathTile(FKestruneTile(7, 7, 0)));
	EXPECT_TRUE(Part.GetOuterBorderTilesToGridTiles().Contains(FKestruneTile(1, 0, 0)));
	EXPECT_TRUE(Part.GetOuterBorderTilesToGridTiles().Contains(FKestruneTile(-1, 0, 0)));
	EXPECT_FALSE(Part.GetAirTiles().IsEmpty()) << "the air above the floor belongs to the part";

	// The air above the floor: free cells, linked to the floor tiles below them.
	EXPECT_FALSE(Worker->GetAirOctreeTiles().IsEmpty());
	EXPECT_FALSE(PathTileAt(*Worker, FKestruneTile(7, 7, 0))->TouchingAirTiles.IsEmpty());
}

TEST(SurfaceAnalysisScenes, OpenAreaTilesAreThoseWithFiveOrMoreOpenDirections)
{
	// A wide floor, and a strip one tile wide (Y 320 to 380) across the partition: on the strip a tile
	// opens two directions only.
	struct FCase
	{
		const char* Label;
		FVector2D HalfSize;
		FVector Center;
		bool bOpenArea;
	};
	const FCase Cases[] = {
		{"wide floor", FVector2D(1390.0, 1410.0), FVector(800.0, 800.0, FloorZ), true},
		{"strip", FVector2D(1390.0, 30.0), FVector(800.0, 350.0, FloorZ), false},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		FSurfaceAnalysisScene Scene;
		Scene.Scene().Floor(Case.Center, Case.HalfSize);
		const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
		const FKestruneTile Inner(7, 3, 0);
		ASSERT_TRUE(IsWalkable(*Worker, Inner));
		// Every path tile counts the directions its connections open.
		for (const auto& Pair : Worker->GetPathTiles())
		{
			ASSERT_EQ(Pair.Value.NumberOfDirections, SkarnNavGrid::GetNumberOfDirections(Pair.Value)) << Pair.Key.ToString().operator*();
		}
		EXPECT_EQ(PathTileAt(*Worker, Inner)->NumberOfDirections, Case.bOpenArea ? 8 : 2);
		ASSERT_EQ(Worker->GetParts().Num(), 1);
		const FKestruneGridTilePart& Part = *Worker->GetParts()[0];
		EXPECT_TRUE(Part.HasPathTiles());
		EXPECT_EQ(Part.HasOpenAreaPathTiles(), Case.bOpenArea);
		int32 Expected = 0;
		for (const auto& Pair : Part.GetPathTiles())
		{
			Expected += UKestruneAIFunctionLibrary::IsConsideredOpenArea(Pair.Value.NumberOfDirections) ? 1 : 0;
		}
		EXPECT_EQ(Part.GetOpenAreaPathTiles().Num(), Expected);
		EXPECT_EQ(Part.GetOpenAreaPathTiles().Contains(Inner), Case.bOpenArea);
		if (Case.bOpenArea)
		{
			EXPECT_EQ(Part.GetOpenAreaPathTile(0), TOptional<FKestruneTile>(Part.GetOpenAreaPathTiles()[0]));
		}
		EXPECT_FALSE(Part.GetOpenAreaPathTile(Part.GetOpenAreaPathTiles().Num()).IsSet());
		EXPECT_FALSE(Part.GetOpenAreaPathTile(-1).IsSet());
	}
}

TEST(SurfaceAnalysisScenes, AnAnalysisKeepsItsCollisionProfileWhileAnotherSetWritesTheSharedProfiles)
{
	// Two navigation sets share one trace-profile asset: this one traces with "Nav_SmallCharacter", the
	// other with "NoCollision", which finds nothing. The other set starts a partition (and writes its
	// profile into the shared asset) after this analysis was handed its partition.
	FSurfaceAnalysisScene Scene;
	AddFloor(Scene);
	FNavGenerationData Own = Scene.Data();
	Own.CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
	FNavGenerationData Other = Scene.Data();
	Other.CollisionProfile = FName(TEXT("NoCollision"));
	ASSERT_EQ(Own.TraceProfiles, Other.TraceProfiles);

	Own.ApplyCollisionProfile();
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = MakeShared<FInspectableAnalyzerWorker>();
	Worker->Analyze(Scene.MakeGrid(PartitionCenter), Own);
	Other.ApplyCollisionProfile();
	EXPECT_EQ(Other.TraceProfiles->NeighborTraceProfile.CollisionProfile, FName(TEXT("NoCollision"))) << "the shared asset takes the last set's profile";
	Worker->DoThreadedWork();

	const UNavGenerationDataTraceProfiles* Read = Worker->GetNavGenerationData().TraceProfiles;
	ASSERT_NE(Read, nullptr);
	EXPECT_NE(Read, Other.TraceProfiles) << "the analysis reads a copy of its own";
	EXPECT_EQ(Read->NeighborTraceProfile.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
	EXPECT_EQ(Read->GridConnectionProfile.CollisionProfile, FName(TEXT("Nav_SmallCharacter")));
	EXPECT_EQ(Read->NeighborTraceProfile.ShapeType, Other.TraceProfiles->NeighborTraceProfile.ShapeType);
	EXPECT_EQ(OwnWalkableTiles(*Worker).Num(), 256) << "traced with its own profile";

	// The other set's own analysis does trace with its profile.
	const TSharedPtr<FInspectableAnalyzerWorker> OtherWorker = MakeShared<FInspectableAnalyzerWorker>();
	OtherWorker->Analyze(Scene.MakeGrid(PartitionCenter), Other);
	OtherWorker->DoThreadedWork();
	EXPECT_TRUE(OwnWalkableTiles(*OtherWorker).IsEmpty());
}

TEST(SurfaceAnalysisScenes, StepsUpToTheStepLimitConnect)
{
	struct FCase
	{
		const char* Label;
		double Height;
		bool bClimbable;
	};
	const FCase Cases[] = {{"30 units", 30.0, true}, {"60 units", 60.0, false}};
	for (const FCase& Case : Cases)
	{
		FSurfaceAnalysisScene Scene;
		AddFloor(Scene);
		// A block covering tiles X 8..11, Y 4..11 rising from the floor.
		Scene.Scene().Step(FVector(1000.0, 800.0, FloorZ), FVector2D(200.0, 400.0), Case.Height);
		const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
		const FKestruneTile Below(7, 7, 0);
		const FKestruneTile Top(8, 7, 0);
		ASSERT_TRUE(IsWalkable(*Worker, Below)) << Case.Label;
		ASSERT_TRUE(IsWalkable(*Worker, Top)) << Case.Label;
		EXPECT_NEAR(PathTileAt(*Worker, Top)->GetImpactPointLocations()[0].Z, FloorZ + Case.Height, 1.0) << Case.Label;
		EXPECT_EQ(HasConnection(*Worker, Below, Top, EPathConnectionType::Walkable), Case.bClimbable) << Case.Label;
		EXPECT_TRUE(HasConnection(*Worker, Top, FKestruneTile(9, 7, 0), EPathConnectionType::Walkable)) << Case.Label;
		EXPECT_TRUE(HasConnection(*Worker, Below, FKestruneTile(6, 7, 0), EPathConnectionType::Walkable)) << Case.Label;
	}
}

TEST(SurfaceAnalysisScenes, SlopesAreWalkableUpToTheSlopeLimit)
{
	struct FCase
	{
		const char* Label;
		double Angle;
		ETileSurfaceType Expected;
	};
	const FCase Cases[] = {{"33 degrees", 33.0, ETileSurfaceType::Walkable}, {"38 degrees", 38.0, ETileSurfaceType::Climbable}};
	for (const FCase& Case : Cases)
	{
		FSurfaceAnalysisScene Scene;
		AddFloor(Scene);
		Scene.Scene().Slope(FVector(400.0, 800.0, FloorZ), Case.Angle, 600.0, 600.0);
		const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
		// Count the ramp's top surface points and their classes.
		int32 Expected = 0;
		int32 Other = 0;
		for (const auto& Pair : Worker->GetPassData().StandingSurfaces)
		{
			const FKestruneTileData& Record = Pair.Value;
			for (int32 I = 0; I < Record.Num(); ++I)
			{
				const double Angle = FMath::RadiansToDegrees(std::acos(FMath::Clamp(Record.ImpactNormals[I].Z, -1.0, 1.0)));
				if (FMath::Abs(Angle - Case.Angle) < 1.0)
				{
					(Record.SurfaceTypes[I] == Case.Expected ? Expected : Other) += 1;
				}
			}
		}
		EXPECT_GT(Expected, 10) << Case.Label;
		EXPECT_EQ(Other, 0) << Case.Label;
	}
}

TEST(SurfaceAnalysisScenes, WallFacesAreClimbableAndConnectToTheFloor)
{
	for (const bool bClimbableMaterial : {false, true})
	{
		FSurfaceAnalysisScene Scene;
		AddFloor(Scene);
		// A wall along X at Y 800..820, 400 high.
		if (bClimbableMaterial)
		{
			Scene.Scene().ClimbableWall(FVector(800.0, 810.0, FloorZ), 600.0, 400.0, 20.0);
		}
		else
		{
			Scene.Scene().Wall(FVector(800.0, 810.0, FloorZ), 600.0, 400.0, 20.0);
		}
		const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
		EXPECT_TRUE(HasSurface(*Worker, ETileSurfaceType::Climbable)) << bClimbableMaterial;
		bool bClimbConnection = false;
		bool bFloorToWall = false;
		for (const auto& Pair : Worker->GetPathTiles())
		{
			for (const auto& Connection : Pair.Value.Connections)
			{
				for (const FKestrunePathConnection& C : Connection.Value)
				{
					if (C.PathConnection == EPathConnectionType::Climbable)
					{
						bClimbConnection = true;
						bFloorToWall |= Pair.Key.Z == 0 && Connection.Key.Z >= 0 && Pair.Value.IsClimbable;
					}
				}
			}
		}
		EXPECT_TRUE(bClimbConnection) << bClimbableMaterial;
		EXPECT_TRUE(bFloorToWall) << "the floor tile at the wall's foot is flagged climbable and climbs onto the wall";
		// The tiles the wall stands in are not walkable floor.
		EXPECT_FALSE(IsWalkable(*Worker, FKestruneTile(8, 8, 1)));
	}
}

TEST(SurfaceAnalysisScenes, OverhangUndersideIsHangable)
{
	FSurfaceAnalysisScene Scene;
	AddFloor(Scene);
	Scene.Scene().Overhang(FVector(600.0, 800.0, FloorZ), 300.0, 300.0, 600.0);
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	EXPECT_TRUE(HasSurface(*Worker, ETileSurfaceType::Hangable));
	// The floor under the roof stays walkable: the capsule fits below a 300-unit roof.
	EXPECT_TRUE(IsWalkable(*Worker, FKestruneTile(7, 8, 0)));
}

TEST(SurfaceAnalysisScenes, HoleTilesAreNotWalkable)
{
	FSurfaceAnalysisScene Scene;
	Scene.Scene().Hole(FVector(800.0, 800.0, FloorZ), FVector2D(1390.0, 1410.0), FVector2D(200.0, 200.0));
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	// The hole spans X and Y 600..1000: tiles 6..9.
	for (int32 X = 6; X <= 9; ++X)
	{
		for (int32 Y = 6; Y <= 9; ++Y)
		{
			EXPECT_FALSE(IsWalkable(*Worker, FKestruneTile(X, Y, 0))) << X << "," << Y;
		}
	}
	EXPECT_TRUE(IsWalkable(*Worker, FKestruneTile(3, 3, 0)));
	EXPECT_TRUE(IsWalkable(*Worker, FKestruneTile(5, 7, 0)));
	EXPECT_FALSE(HasConnection(*Worker, FKestruneTile(5, 7, 0), FKestruneTile(10, 7, 0), EPathConnectionType::Walkable));
	EXPECT_EQ(OwnWalkableTiles(*Worker).Num(), 256 - 16);
}

TEST(SurfaceAnalysisScenes, ClosedBoxHoldsAirInside)
{
	FSurfaceAnalysisScene Scene;
	// A hollow box: floor, ceiling and four walls around X, Y 400..1200, Z 10..810.
	Scene.Scene()
		.Floor(FVector(800.0, 800.0, FloorZ), FVector2D(420.0, 420.0))
		.Ceiling(FVector(800.0, 800.0, 810.0), FVector2D(420.0, 420.0))
		.Wall(FVector(800.0, 390.0, FloorZ), 840.0, 800.0, 20.0)
		.Wall(FVector(800.0, 1210.0, FloorZ), 840.0, 800.0, 20.0)
		.Wall(FVector(390.0, 800.0, FloorZ), 840.0, 800.0, 20.0, 90.0)
		.Wall(FVector(1210.0, 800.0, FloorZ), 840.0, 800.0, 20.0, 90.0);
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	const FVector Inside(800.0, 800.0, 400.0);
	bool bAirInside = false;
	for (const FKestruneOctreeTile& Air : Worker->GetAirOctreeTiles())
	{
		bAirInside |= Air.IsLocationInside(Inside);
	}
	EXPECT_TRUE(bAirInside);
	EXPECT_TRUE(IsWalkable(*Worker, FKestruneTile(7, 7, 0))) << "the box's floor is walkable inside";
	EXPECT_TRUE(HasSurface(*Worker, ETileSurfaceType::Hangable)) << "the ceiling's underside";
	// The room reaches no tile outside the partition: its island gets no part.
	const int32 RoomIsland = PathTileAt(*Worker, FKestruneTile(7, 7, 0))->IslandId;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Worker->GetParts())
	{
		EXPECT_NE(Part->GetLocalIslandId(), RoomIsland);
	}
}

TEST(SurfaceAnalysisScenes, StairsJoinTwoFloorsIntoOneIsland)
{
	FSurfaceAnalysisScene Scene;
	AddFloor(Scene);
	// Ten 30-unit steps, 60 deep, rising along +X from X = 300: the upper floor at 310.
	Scene.Scene()
		.Stairs(FVector(300.0, 800.0, FloorZ), 10, 30.0, 60.0, 400.0)
		.Step(FVector(1300.0, 800.0, FloorZ), FVector2D(400.0, 200.0), 300.0);
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	const FKestruneTile Lower(2, 8, 0);
	const FKestruneTile Upper(12, 8, 3);
	ASSERT_TRUE(IsWalkable(*Worker, Lower));
	ASSERT_TRUE(IsWalkable(*Worker, Upper));
	EXPECT_EQ(PathTileAt(*Worker, Lower)->IslandId, PathTileAt(*Worker, Upper)->IslandId);
}

TEST(SurfaceAnalysisScenes, VoxelHillHasWalkableGroundAndSteepFlanks)
{
	FSurfaceAnalysisScene Scene;
	Scene.Scene().VoxelHill(FVector(800.0, 800.0, FloorZ + 200.0), 600.0, 500.0, EVoxelMeshingMode::Smooth);
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	EXPECT_GT(OwnWalkableTiles(*Worker).Num(), 100);
	EXPECT_FALSE(Worker->GetParts().IsEmpty());
	// A second analysis of the same partition gives the same result.
	EXPECT_EQ(HashAnalysis(*Worker), HashAnalysis(*Scene.Analyze(PartitionCenter)));
}

TEST(SurfaceAnalysisScenes, EmptyPartitionIsOneAirCell)
{
	FSurfaceAnalysisScene Scene;
	const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(PartitionCenter);
	ASSERT_EQ(Worker->GetAirOctreeTiles().Num(), 1);
	EXPECT_EQ(Worker->GetAirOctreeTiles()[0], FKestruneOctreeTile(FKestruneTile(0, 0, 0), 100, 16));
	EXPECT_TRUE(Worker->GetPathTiles().IsEmpty());
	ASSERT_EQ(Worker->GetParts().Num(), 1);
	EXPECT_EQ(Worker->GetParts()[0]->GetLocalIslandId(), FKestruneGridTilePart::AirOnlyLocalIslandId);
	EXPECT_EQ(Worker->GetParts()[0]->GetAirTiles().Num(), 1);
	EXPECT_FALSE(Worker->GetSharedPathTiles().IsValid()) << "no path tiles: the shared path-tile map stays empty";
	EXPECT_TRUE(Worker->GetSharedAirTiles().IsValid());
}

TEST(SurfaceAnalysisScenes, APartitionFreedWithoutDeinitializeReleasesItsLinkedParts)
{
	FSurfaceAnalysisScene Scene;
	AddFloor(Scene);
	UKestruneNavGrid* Grid = Scene.MakeGrid(PartitionCenter);
	TSharedPtr<FInspectableAnalyzerWorker> Worker = MakeShared<FInspectableAnalyzerWorker>();
	Worker->Analyze(Grid, Scene.Data());
	Worker->DoThreadedWork();
	Grid->SurfaceAnalyzeWorkerIsFinished(Worker);
	Worker.Reset();

	TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
	Grid->GetAllGridTileParts(Parts);
	ASSERT_FALSE(Parts.IsEmpty());
	// Linked both ways, as the world grid task links neighbouring parts: each holds the other.
	const FKestruneTile Tile(0, 0, 0);
	Parts[0]->AddGridTilePartConnection(Parts.Last(), Tile);
	Parts.Last()->AddGridTilePartConnection(Parts[0], Tile);
	TArray<TWeakPtr<FKestruneGridTilePart>> Weak;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
	{
		Weak.Add(Part);
	}
	Parts.Empty();

	Grid->MarkAsGarbage();
	CollectGarbage();
	for (const TWeakPtr<FKestruneGridTilePart>& Part : Weak)
	{
		EXPECT_FALSE(Part.IsValid()) << "a part of the freed partition is still alive";
	}
}
