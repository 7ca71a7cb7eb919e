// Every air, octree and ground view drawn from a real analysis: a floor across two partitions with a step
// in the first, analysed with its debug record and linked as the game does it. Each view's drawing is read
// back in the export format that the browser viewer loads, and the count of every kind of primitive there
// must be what the analysis holds, counted here on its own terms; every primitive carries the shared draw
// duration and is not persistent. A second scene, a floor with a climbable wall beside a floor cut off by
// a gap, checks the climbing connections and the island colours the same way; a third draws the flow field
// while the linking runs.
#include "Core/Containers/Set.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugAirViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugConnectionViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugOctreeViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"
#include "Navigation/Debug/RecordedViewsTestSupport.h"
#include "Navigation/Linking/LinkingTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <thread>

namespace
{
	using namespace NavDebugViewTest;

	// Partitions of 8 tiles of 100 units along X.
	const FVector West(400.0, 400.0, 400.0);
	const FVector Middle(1200.0, 400.0, 400.0);
	constexpr double FloorZ = 10.0;
	constexpr float Duration = 0.5f;

	using FKindCounts = FExportCounts;

	// The count of every kind in the export of Recorder, checking the shared duration on the way.
	FKindCounts ExportedCounts(const FDebugDrawRecorder& Recorder, const std::string& View)
	{
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			EXPECT_FLOAT_EQ(Entry.LifeTime, Duration) << View;
			EXPECT_FALSE(Entry.bPersistent) << View;
			EXPECT_EQ(Entry.DepthPriority, 0) << View;
		}
		return ExportCounts(Recorder);
	}

	std::string Describe(const FKindCounts& Counts)
	{
		std::string Text;
		for (const auto& [Kind, Count] : Counts)
		{
			Text += Kind + "=" + std::to_string(Count) + " ";
		}
		return Text;
	}

	struct FViewCase
	{
		std::string Name;
		std::function<void()> Draw;
		FKindCounts Expected;
	};

	// Removes the kinds counted 0, so that a view expected to draw nothing of a kind compares as absent.
	FKindCounts Drop0(FKindCounts Counts)
	{
		std::erase_if(Counts, [](const auto& Pair) { return Pair.second == 0; });
		return Counts;
	}

	TEST(NavDebugViewScenes, OnTheStepSceneEveryViewExportsWhatTheAnalysisHolds)
	{
		FLinkingScene Scene;
		Scene.Scene()
			.Floor(FVector(800.0, 400.0, FloorZ), FVector2D(950.0, 560.0))
			.Step(FVector(350.0, 400.0, FloorZ), FVector2D(150.0, 200.0), 30.0);
		ASSERT_TRUE(Scene.Generate({West, Middle}));
		UKestruneNavGrid* Grid = Scene.Partition(West);
		ASSERT_NE(Grid, nullptr);
		// Analysed again with the debug record kept (drawing it with a recording asset turns that on).
		Grid->Debug_ShowDebugData(*NewObject<UNavDebugData>());
		ASSERT_TRUE(Scene.Regenerate(West));
		ASSERT_FALSE(Grid->DebugOctreeLevels.IsEmpty());

		const FNavGenerationData& Data = Grid->GetNavGenerationData();
		const int32 GridSize = Data.GridSize;
		const int32 TileSize = Data.TileSize;
		const TSharedPtr<UKestruneNavGrid::FPathTileMap> PathTiles = Grid->GetPathTiles().Pin();
		const TSharedPtr<UKestruneNavGrid::FAirTileMap> AirTiles = Grid->GetArTiles().Pin();
		const TSharedPtr<UKestruneNavGrid::FBorderTileMap> BorderTiles = Grid->GetBorderTiles().Pin();
		ASSERT_TRUE(PathTiles.IsValid() && AirTiles.IsValid() && BorderTiles.IsValid());
		NavGridDebug::FGridTileParts Parts;
		Grid->GetAllGridTileParts(Parts);
		ASSERT_FALSE(Parts.IsEmpty());
		const TArray<FKestruneOctreeTile>& NavigableCells = Grid->GetNavigatableOctreeTiles();
		const int32 Deepest = Grid->DebugDeepestOctreeDepth;
		const TSet<FKestruneOctreeGrid>& DeepestCells = Grid->DebugOctreeLevels.FindChecked(Deepest);
		const TOptional<FVector> NoFocus;
		const FNavDebugDataSimple_Values On = Shown(FColor::Green, 1.f, 0.9f);

		// What the analysis holds, counted independently of the views.
		int32 BorderCells = 0, BorderLinks = 0, GridEntries = 0, GridCells = 0, PartAirCells = 0, NeighborCells = 0;
		int32 GroundAir = 0, PartPathTiles = 0, AirOnly = 0;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			BorderCells += Part->GetValidBorderTiles().Num();
			TMap<FKestruneOctreeTile, FKestruneBorderAirTile> Links;
			Part->GetValidBorderTiles(Links);
			for (const auto& Pair : Links)
			{
				BorderLinks += Pair.Value.ConnectedOuterBorderTiles.Num();
			}
			for (const auto& Pair : Part->GetTileConnections())
			{
				++GridEntries;
				GridCells += Pair.Value.Num();
			}
			PartAirCells += Part->GetAirTiles().Num();
			for (const auto& Pair : Part->GetAirBorderTiles())
			{
				NeighborCells += Pair.Key->GetAirBorderTileConnections(Part).Num();
			}
			GroundAir += Part->GetGroundAirTiles().Num();
			PartPathTiles += Part->GetPathTiles().Num();
			for (const auto& Pair : Part->GetAirTiles())
			{
				AirOnly += Part->GetGroundAirTiles().Contains(Pair.Key) ? 0 : 1;
			}
		}
		int32 GroundLinks = 0, AirLinks = 0;
		for (const auto& Pair : *AirTiles)
		{
			GroundLinks += Pair.Value.GroundTiles.Num();
			for (const auto& Neighbor : Pair.Value.AirConnections)
			{
				AirLinks += Neighbor.Value.Num();
			}
		}
		int32 Corners = 0, CornerGrids = 0;
		for (const FKestruneOctreeTile& Cell : NavigableCells)
		{
			Corners += Cell.GetCornerLocations().Num();
			CornerGrids += Cell.GetAdjacentTiles(GridSize).Num();
		}
		int32 GroundToAir = 0, Walkable = 0, OneWay = 0;
		for (const auto& Pair : *PathTiles)
		{
			GroundToAir += Pair.Value.GetImpactPointLocations().IsEmpty() ? 0 : Pair.Value.TouchingAirTiles.Num();
			for (const auto& Entry : Pair.Value.Connections)
			{
				const FKestrunePathTileData* Other = PathTiles->Find(Entry.Key);
				const bool bOneWay = Other != nullptr && !Other->Connections.Contains(Pair.Key);
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					Walkable += Connection.PathConnection == EPathConnectionType::Walkable ? 1 : 0;
					OneWay += bOneWay ? 1 : 0;
				}
			}
		}
		int32 OuterTiles = 0;
		for (const auto& Pair : *BorderTiles)
		{
			OuterTiles += Pair.Value.ConnectedOuterBorderTiles.Num();
		}
		// Occupied cells of the deepest depth, and the free ones with the face neighbours of the occupied
		// ones that lie in the partition (by cell coordinates) and are no cell of that depth.
		int32 Occupied = 0, FreeAndNeighbors = 0;
		{
			TSet<FKestruneTile> LevelTiles;
			for (const FKestruneOctreeGrid& Cell : DeepestCells)
			{
				LevelTiles.Add(Cell.OctreeTile.Tile);
			}
			const FKestruneTile GridTile = Grid->GetGridTile();
			for (const FKestruneOctreeGrid& Cell : DeepestCells)
			{
				if (Cell.IsFree())
				{
					++FreeAndNeighbors;
					continue;
				}
				++Occupied;
				const int32 PerGrid = GridSize / Cell.OctreeTile.Size;
				const auto Inside = [&](int32 Coordinate, int32 Grid) { return Coordinate >= Grid * PerGrid && Coordinate < (Grid + 1) * PerGrid; };
				const FKestruneTile& T = Cell.OctreeTile.Tile;
				for (const FKestruneTile& N : {FKestruneTile(T.X + 1, T.Y, T.Z), FKestruneTile(T.X - 1, T.Y, T.Z), FKestruneTile(T.X, T.Y + 1, T.Z),
						 FKestruneTile(T.X, T.Y - 1, T.Z), FKestruneTile(T.X, T.Y, T.Z + 1), FKestruneTile(T.X, T.Y, T.Z - 1)})
				{
					FreeAndNeighbors += Inside(N.X, GridTile.X) && Inside(N.Y, GridTile.Y) && Inside(N.Z, GridTile.Z) && !LevelTiles.Contains(N) ? 1 : 0;
				}
			}
		}
		ASSERT_GT(Occupied, 0) << "the floor and the step overlap cells";
		ASSERT_GT(BorderCells, 0);
		ASSERT_GT(NeighborCells, 0) << "the air above the floor is linked to the middle partition";
		ASSERT_GT(Walkable, 0);

		const FKestruneTile MiddleGrid = Scene.Partition(Middle)->GetGridTile();
		FNavDebugData_TileData Arrows;
		Arrows.ShowImpactPointArrows = true;
		FNavDebugData_TileData Tiles;
		Tiles.ShowTiles = true;
		const int32 CellsAtDepth0 = 8;

		const FViewCase Cases[] = {
			{"air border cells", [&] { NavGridDebug::ShowAirBorderTiles(Parts, On, NoFocus); }, {{"boxes", BorderCells}}},
			{"air border links", [&] { NavGridDebug::ShowAirGridTileAirConnections(Parts, On, NoFocus); }, {{"arrows", BorderLinks}}},
			{"air links to partitions", [&] { NavGridDebug::ShowAirGridTileConnections(Parts, On, GridSize, TileSize, NoFocus); },
				{{"boxes", GridEntries}, {"arrows", GridCells}}},
			{"flow field", [&] { NavGridDebug::ShowAirTileToGroundFlowField(Parts, On, {}, NoFocus); }, {{"arrows", PartAirCells}}},
			{"air to ground", [&] { NavGridDebug::ShowAirToGroundTileConnections(*AirTiles, On); }, {{"arrows", GroundLinks}}},
			{"air connections", [&] { NavGridDebug::ShowNavigatableOctreeTileConnections(AirTiles, On, TileSize, NoFocus); }, {{"arrows", AirLinks}}},
			{"navigable cells with corners", [&] { NavGridDebug::ShowNavigatableOctreeTiles(NavigableCells, On, On, NoFocus, GridSize); },
				{{"boxes", int32(NavigableCells.Num()) + Corners + CornerGrids}}},
			{"ground to air", [&] { NavGridDebug::ShowGroundToAirTileConnections(*PathTiles, On); }, {{"arrows", GroundToAir}}},
			{"neighbour border cells", [&] { NavGridDebug::ShowNeighborBorderAirTiles(Parts, On, GridSize, NoFocus); }, {{"boxes", NeighborCells}}},
			{"octree on the spot", [&] { NavGridDebug::ShowNeighborGridOctree(Grid->GetGridTile(), Grid->DebugOctreeLevels, OctreeSettings(On, Hidden(), 0), Data); },
				{{"boxes", CellsAtDepth0}}},
			{"recorded occupied octree", [&] { NavGridDebug::ShowNeighborGridOctree(Grid->GetGridTile(), Grid->DebugOctreeLevels, OctreeSettings(On, On, Deepest), Data); },
				{{"boxes", Occupied}}},
			{"first pass occupied", [&] { NavGridDebug::ShowOverlappingOctreeTiles(Deepest, Grid->DebugOctreeLevels, On, TileSize); }, {{"boxes", Occupied}}},
			{"first pass free", [&] { NavGridDebug::ShowNonOverlappingOctreeTiles(Deepest, Grid->DebugOctreeLevels, On, TileSize, GridSize, Grid->GetOrigin()); },
				{{"boxes", FreeAndNeighbors}}},
			{"walkable connections", [&] { NavGridDebug::ShowTileConnections(*PathTiles, On, On, 50.f, EPathConnectionType::Walkable); },
				{{"arrows", Walkable}, {"points", Walkable}}},
			{"one-way connections", [&] { NavGridDebug::ShowOneWayConnections(*PathTiles, Arrows); }, {{"arrows", OneWay}}},
			{"border tiles", [&] { NavGridDebug::ShowBorderTileConnections(*BorderTiles, On, TileSize); },
				{{"boxes", int32(BorderTiles->Num()) + OuterTiles}, {"arrows", OuterTiles}}},
			{"islands", [&] { NavGridDebug::ShowFloodFill(*PathTiles, {}, Tiles, TileSize); }, {{"boxes", int32(PathTiles->Num())}}},
			{"extent", [&] { NavGridDebug::DrawValuesBox(Grid->GetOrigin(), GridSize * TileSize / 2, On); }, {{"boxes", 1}}},
			{"partition links", [&] { NavGridDebug::ShowGridConnections(Grid->GetOrigin(), GridSize * TileSize, {MiddleGrid}, FColor::Yellow); },
				{{"lines", 1}}},
			{"grid tile parts", [&] { NavGridDebug::ShowGridTilePart(Parts, On, TileSize); }, {{"boxes", GroundAir + PartPathTiles + AirOnly}}},
		};
		FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();
		NavGridDebug::DrawDuration = Duration;
		for (const FViewCase& Case : Cases)
		{
			Recorder.Clear();
			Case.Draw();
			const FKindCounts Expected = Drop0(Case.Expected);
			const FKindCounts Exported = ExportedCounts(Recorder, Case.Name);
			EXPECT_EQ(Exported, Expected) << Case.Name << ": exported " << Describe(Exported) << ", expected " << Describe(Expected);
		}
		NavGridDebug::DrawDuration = 0.f;
	}
}

namespace
{
	// The world grid tasks write the flow-field records of linked parts while the game thread draws them:
	// the view copies each record under the part's lock (a plain read would race with the writer).
	TEST(NavDebugViewScenes, TheFlowFieldViewDrawsWhileTheLinkingWritesTheRecords)
	{
		const FVector East(2000.0, 400.0, 400.0);
		FLinkingScene Scene;
		Scene.Scene().Floor(FVector(1200.0, 400.0, FloorZ), FVector2D(1350.0, 560.0));
		ASSERT_TRUE(Scene.Generate({West, Middle, East}));
		UKestruneNavGrid* MiddleGrid = Scene.Partition(Middle);
		const FNavDebugDataSimple_Values On = Shown(FColor::Green, 1.f, 0.9f);
		FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();

		const TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
		int32 Drawn = 0;
		for (int32 Round = 0; Round < 20; ++Round)
		{
			const TSharedPtr<FWorldGridTaskWorker> Worker = MakeShared<FWorldGridTaskWorker>();
			Worker->Initialize(Scene.Controller(), TaskData, MiddleGrid);
			ASSERT_TRUE(Worker->IsWorking());
			std::thread Pool([Worker]() { Worker->DoThreadedWork(); });
			while (Worker->IsWorking())
			{
				for (const FVector& Location : {West, Middle, East})
				{
					Recorder.Clear();
					NavGridDebug::ShowAirTileToGroundFlowField(Scene.Parts(Location), On, {}, TOptional<FVector>());
					Drawn += Recorder.Num();
				}
			}
			Pool.join();
			Worker->NotifyMerge();
		}
		EXPECT_GT(Drawn, 0);
	}
}

namespace
{
	// A floor with a climbable wall, and a second floor cut off from it by a gap of two tiles: the climbing
	// call draws the climbable connections and the ground call the walkable ones, each only its own, and every
	// tile is boxed in its island's colour, stored or seeded.
	TEST(NavDebugViewScenes, ClimbingConnectionsAndACutOffIsland)
	{
		FLinkingScene Scene;
		Scene.Scene()
			.Floor(FVector(100.0, 400.0, FloorZ), FVector2D(250.0, 560.0))
			.Floor(FVector(700.0, 400.0, FloorZ), FVector2D(150.0, 560.0))
			.ClimbableWall(FVector(150.0, 410.0, FloorZ), 300.0, 300.0, 20.0);
		ASSERT_TRUE(Scene.Generate({West}));
		const UKestruneNavGrid* Grid = Scene.Partition(West);
		ASSERT_NE(Grid, nullptr);
		const TSharedPtr<UKestruneNavGrid::FPathTileMap> PathTiles = Grid->GetPathTiles().Pin();
		ASSERT_TRUE(PathTiles.IsValid());
		const int32 TileSize = Grid->GetNavGenerationData().TileSize;

		int32 Climbable = 0, Walkable = 0;
		TMap<int32, int32> TilesPerIsland;
		for (const auto& Pair : *PathTiles)
		{
			++TilesPerIsland.FindOrAdd(Pair.Value.IslandId);
			for (const auto& Entry : Pair.Value.Connections)
			{
				for (const FKestrunePathConnection& Connection : Entry.Value)
				{
					Climbable += Connection.PathConnection == EPathConnectionType::Climbable ? 1 : 0;
					Walkable += Connection.PathConnection == EPathConnectionType::Walkable ? 1 : 0;
				}
			}
		}
		ASSERT_GT(Climbable, 0);
		ASSERT_GE(TilesPerIsland.Num(), 2) << "the cut-off floor is an island of its own";

		FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();
		NavGridDebug::DrawDuration = Duration;
		const FNavDebugDataSimple_Values On = Shown(FColor::Green, 1.f, 1.f);
		Recorder.Clear();
		NavGridDebug::ShowTileConnections(*PathTiles, On, Hidden(), 50.f, EPathConnectionType::Climbable);
		EXPECT_EQ(ExportedCounts(Recorder, "climbing"), (FKindCounts{{"arrows", Climbable}}));
		Recorder.Clear();
		NavGridDebug::ShowTileConnections(*PathTiles, On, Hidden(), 50.f, EPathConnectionType::Walkable);
		EXPECT_EQ(ExportedCounts(Recorder, "ground"), (FKindCounts{{"arrows", Walkable}}));

		// The first island in the map has a stored colour; the others their seeded ones.
		TArray<int32> Islands;
		TilesPerIsland.GenerateKeyArray(Islands);
		const TMap<int32, FColor> Stored{{Islands[0], FColor::Blue}};
		FNavDebugData_TileData Tiles;
		Tiles.ShowTiles = true;
		Recorder.Clear();
		NavGridDebug::ShowFloodFill(*PathTiles, Stored, Tiles, TileSize);
		EXPECT_EQ(ExportedCounts(Recorder, "islands"), (FKindCounts{{"boxes", int32(PathTiles->Num())}}));
		TMap<int32, int32> BoxesPerIsland;
		for (const FDebugDrawEntry& Box : Recorder.GetEntries())
		{
			const FKestrunePathTileData* Tile = PathTiles->Find(UTileFunctionLibrary::GetTileByWorld(Box.Start, TileSize));
			ASSERT_NE(Tile, nullptr);
			const FColor Expected = Tile->IslandId == Islands[0] ? FColor::Blue : FColor::MakeRandomSeededColor(Tile->IslandId);
			EXPECT_EQ(Box.Color, Expected) << "island " << Tile->IslandId;
			++BoxesPerIsland.FindOrAdd(Tile->IslandId);
		}
		EXPECT_EQ(BoxesPerIsland.Num(), TilesPerIsland.Num());
		for (const auto& Pair : TilesPerIsland)
		{
			EXPECT_EQ(BoxesPerIsland.FindRef(Pair.Key), Pair.Value) << "island " << Pair.Key;
		}
		NavGridDebug::DrawDuration = 0.f;
	}
}
