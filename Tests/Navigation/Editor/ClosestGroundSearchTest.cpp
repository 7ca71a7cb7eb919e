// The closest-ground searches on one partition whose part the test builds: a path tile (1, 1, 0) and above
// it a column of three unit air cells, (1, 1, 1) to (1, 1, 3). The analysis hands the part over through the
// real merge and world grid task; once they have run, the test writes the flow-field records it needs, so
// that the searches meet exactly the records each case names.
//
// Partitions of 4 tiles of 100 units: the column's cells have their centres at Z 150, 250 and 350.
#include "Core/Containers/Optional.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridGround.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	constexpr int32 TileSize = 100;
	const FKestruneTile Ground(1, 1, 0);
	const FKestruneOctreeTile Low(FKestruneTile(1, 1, 1), TileSize, 1);
	const FKestruneOctreeTile Middle(FKestruneTile(1, 1, 2), TileSize, 1);
	const FKestruneOctreeTile High(FKestruneTile(1, 1, 3), TileSize, 1);

	FKestruneAirTileData AirCell(const FKestruneOctreeTile& Cell, std::initializer_list<FKestruneOctreeTile> Touching)
	{
		FKestruneAirTileData Data;
		Data.OctreeTile = Cell;
		for (const FKestruneOctreeTile& Other : Touching)
		{
			Data.AirConnections.Add(Other, {});
		}
		return Data;
	}

	// The part of partition (0, 0, 0); other partitions get none.
	TArray<TSharedPtr<FKestruneGridTilePart>> BuildColumn(const FKestruneTile& GridTile)
	{
		if (GridTile != FKestruneTile(0, 0, 0))
		{
			return {};
		}
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, 0);
		FKestruneGridTilePart::FPathTileMap Tiles;
		FKestrunePathTileData& Tile = Tiles.Add(Ground, FKestrunePathTileData(Ground, TileSize));
		Tile.SetLocation(FVector(150.0, 150.0, 90.0), FVector(0.0, 0.0, 1.0));
		Part->SetPathTiles(Tiles);
		FKestruneAirTileData LowData = AirCell(Low, {Middle});
		LowData.GroundTiles.Add(Ground);
		Part->AddGroundAirTile(Low, LowData);
		FKestruneGridTilePart::FAirTileMap Cells;
		Cells.Add(Low, LowData);
		Cells.Add(Middle, AirCell(Middle, {Low, High}));
		Cells.Add(High, AirCell(High, {Middle}));
		Part->FloodFillAirTiles(High, Cells);
		return {Part};
	}

	// A step toward Next, reaching the ground tile Reached when it is set.
	FFlowFieldRecord Step(const FKestruneOctreeTile& Next, const TOptional<FKestruneTile>& Reached = {})
	{
		FFlowFieldRecord Record;
		Record.NextOctreeTile = Next;
		Record.Location = Next.GetLocation();
		Record.GroundTile = Reached;
		Record.Cost = 1.f;
		return Record;
	}

	class ClosestGroundSearchTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Gates.ScriptedParts = &BuildColumn;
			FNavWorkerGates::Current = GatesPtr;
			SkarnNavigationDebug::bGenerate = true;
			Subsystem = World->AddSubsystem<UGatedNavigationSubsystem>();
			Controller = CreateController(World, MakeTestNavGenerationData(FIntVector(0, 0, 0)));
			Controller->GetOrCreateNavGridByTile(FKestruneTile(0, 0, 0), 1);
			ASSERT_TRUE(TickSubsystemUntil(Subsystem, [this]() {
				return Controller->GetNumQueuedGridsToAnalyze() == 0 && Controller->GetNumGridsInAnalysis() == 0
					&& Controller->GetNumQueuedWorldGridTasks() == 0 && !Controller->IsWorldGridTaskWorkerWorking();
			}));
			const UKestruneNavGrid* Grid = Controller->GetNavGridByWorld(FVector(150.0, 150.0, 350.0));
			ASSERT_NE(Grid, nullptr);
			ASSERT_TRUE(Grid->HasGeneratedGrid());
			TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
			Grid->GetAllGridTileParts(Parts);
			ASSERT_EQ(Parts.Num(), 1) << "the partition holds the built part";
			Part = Parts[0];
			ASSERT_EQ(Part->GetAirTiles().Num(), 3);
			ASSERT_EQ(Part->GetAirTileAtLocation(FVector(150.0, 150.0, 350.0), 4), High);
		}
		void TearDown() override
		{
			FNavWorkerGates::Current = nullptr;
			Gates.ScriptedParts = nullptr;
		}

		void Write(const FKestruneOctreeTile& Cell, const FFlowFieldRecord& Record) { Part->SetAirTileFlowField(Cell, Record); }

		std::shared_ptr<FNavWorkerGates> GatesPtr = std::make_shared<FNavWorkerGates>();
		FNavWorkerGates& Gates = *GatesPtr;
		FTestWorld World{EWorldType::Game};
		UGatedNavigationSubsystem* Subsystem = nullptr;
		UGX_WorldGridController* Controller = nullptr;
		TSharedPtr<FKestruneGridTilePart> Part;
	};
}

TEST_F(ClosestGroundSearchTest, AUnitCellWithoutGroundEndsTheSearchStraightDownAtOnce)
{
	// The cell below the start knows the ground; the start cell does not.
	Write(High, Step(Middle));
	Write(Middle, Step(Low, Ground));
	Write(Low, Step(FKestruneOctreeTile(), Ground));

	TOptional<FKestruneOctreeTile> LastCell;
	EXPECT_FALSE(SkarnNavGrid::FindGroundTileDirectlyUnder(LastCell, FVector(150.0, 150.0, 350.0), *Controller, -1).IsSet())
		<< "no look further down past the unit cell";
	EXPECT_EQ(LastCell, TOptional<FKestruneOctreeTile>(High)) << "the search ended on the start cell";

	// One cell lower the record names the ground, which the same search returns.
	EXPECT_EQ(SkarnNavGrid::FindGroundTileDirectlyUnder(LastCell, FVector(150.0, 150.0, 250.0), *Controller, -1), TOptional<FKestruneTile>(Ground));
	// The full search goes on from the start cell along the flow field, which leads to the ground.
	EXPECT_EQ(SkarnNavGrid::FindClosestGroundTile(FVector(150.0, 150.0, 350.0), *Controller, -1), TOptional<FKestruneTile>(Ground));
}

TEST_F(ClosestGroundSearchTest, AFlowFieldThatLeadsBackToAVisitedCellEndsWithNoTile)
{
	// High leads to Middle, Middle to Low and Low back to Middle; none of them names the ground, although the
	// ground tile lies right under Low.
	Write(High, Step(Middle));
	Write(Middle, Step(Low));
	Write(Low, Step(Middle));
	EXPECT_FALSE(SkarnNavGrid::FindClosestGroundTile(FVector(150.0, 150.0, 350.0), *Controller, -1).IsSet());

	// The same walk with Low naming the ground ends there: the walk follows the records.
	Write(Low, Step(Middle, Ground));
	EXPECT_EQ(SkarnNavGrid::FindClosestGroundTile(FVector(150.0, 150.0, 350.0), *Controller, -1), TOptional<FKestruneTile>(Ground));
}
