// The flow field on the part's air-cell graph against the same first-in first-out pass written over
// the part's maps (queue and visited set of octree tiles, records written one by one): every record
// must come out bit for bit the same, on blocks of unit cells and on seeded worlds of mixed cell sizes
// with links to cells outside the part, seeds outside the part, ground added after the cells were
// filled, records left by an earlier run, and parts without ground.
#include "Core/Math/RandomStream.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileGraph.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>
#include <deque>
#include <limits>
#include <string>

namespace
{
	constexpr int32 TileSize = 100;
	constexpr int32 GridSize = 16;
	using FPartPtr = TSharedPtr<FKestruneGridTilePart>;

	// The pass over the maps, step for step as the flow field is specified.
	void MapFlowField(const FPartPtr& Part)
	{
		std::deque<FKestruneOctreeTile> Queue;
		TSet<FKestruneOctreeTile> Visited;
		FWorldGridTaskWorker::SeedFlowField(Queue, Visited, Part, GridSize);
		const FVector Down(0.0, 0.0, -1.0);
		while (!Queue.empty())
		{
			const FKestruneOctreeTile Current = Queue.front();
			Queue.pop_front();
			const FKestruneAirTileData* CurrentData = Part->GetAirTiles().Find(Current);
			if (CurrentData == nullptr)
			{
				continue;
			}
			const float CurrentCost = CurrentData->FlowField.Cost;
			const FVector CurrentCenter = Current.GetLocation();
			for (const auto& Connection : CurrentData->AirConnections)
			{
				const FKestruneOctreeTile& Next = Connection.Key;
				const FKestruneAirTileData* NextData = Part->GetAirTiles().Find(Next);
				if (NextData == nullptr)
				{
					continue;
				}
				const FVector NextCenter = Next.GetLocation();
				const FVector Delta = NextCenter - CurrentCenter;
				const float Dot = float(Delta.GetSafeNormal(1e-8) | Down);
				const float StepCost = Dot < -0.9f ? 0.5f : Dot < 0.0f ? 4.0f : Dot == 0.0f ? 8.0f : 16.0f;
				const float NewCost = StepCost + float(Delta.Size()) / float(Current.TileSize) + CurrentCost;
				if (NewCost < NextData->FlowField.Cost)
				{
					FFlowFieldRecord Record;
					Record.Direction = (CurrentCenter - NextCenter).GetSafeNormal(1e-8);
					Record.Location = CurrentCenter;
					Record.NextOctreeTile = Current;
					Record.Cost = NewCost;
					Part->SetAirTileFlowField(Next, Record);
					if (!Visited.Contains(Next))
					{
						Visited.Add(Next);
						Queue.push_back(Next);
					}
				}
			}
		}
	}

	std::string Bits(double Value)
	{
		return std::to_string(std::bit_cast<uint64>(Value));
	}

	std::string RecordText(const FKestruneOctreeTile& Cell, const FFlowFieldRecord& Record)
	{
		const auto Vector = [](const FVector& V) { return Bits(V.X) + "," + Bits(V.Y) + "," + Bits(V.Z); };
		const auto Tile = [](const FKestruneTile& T) { return std::to_string(T.X) + "," + std::to_string(T.Y) + "," + std::to_string(T.Z); };
		return Tile(Cell.Tile) + "/" + std::to_string(Cell.Size) + ": dir " + Vector(Record.Direction) + " at " + Vector(Record.Location) + " ground "
			+ (Record.GroundTile.IsSet() ? Tile(Record.GroundTile.GetValue()) : std::string("-")) + " next " + Tile(Record.NextOctreeTile.Tile) + "/"
			+ std::to_string(Record.NextOctreeTile.Size) + "/" + std::to_string(Record.NextOctreeTile.TileSize) + " cost "
			+ std::to_string(std::bit_cast<uint32>(Record.Cost));
	}

	// Runs the map pass on one copy of Part and the flow field on another, Runs times each, and
	// compares every record. Returns how many records the flow field reached.
	int32 ExpectSameRecords(const FPartPtr& Part, int32 Runs, const char* Name)
	{
		const FPartPtr ByMaps = MakeShared<FKestruneGridTilePart>(*Part);
		const FPartPtr ByGraph = MakeShared<FKestruneGridTilePart>(*Part);
		for (int32 Run = 0; Run < Runs; ++Run)
		{
			MapFlowField(ByMaps);
			FWorldGridTaskWorker::ComputeFlowFieldForIsland({ByGraph}, GridSize);
		}
		int32 Reached = 0;
		int32 Differences = 0;
		EXPECT_EQ(ByMaps->GetAirTiles().Num(), ByGraph->GetAirTiles().Num()) << Name;
		for (const auto& Pair : ByMaps->GetAirTiles())
		{
			const FFlowFieldRecord Expected = ByMaps->GetAirTileFlowField(Pair.Key);
			const FFlowFieldRecord Actual = ByGraph->GetAirTileFlowField(Pair.Key);
			const std::string ExpectedText = RecordText(Pair.Key, Expected);
			const std::string ActualText = RecordText(Pair.Key, Actual);
			if (ExpectedText != ActualText && ++Differences <= 5)
			{
				ADD_FAILURE() << Name << "\n expected " << ExpectedText << "\n actual   " << ActualText;
			}
			Reached += Actual.Cost < std::numeric_limits<float>::max() ? 1 : 0;
		}
		EXPECT_EQ(Differences, 0) << Name;
		return Reached;
	}

	FKestruneOctreeTile Cell(int32 X, int32 Y, int32 Z, int32 Size = 1)
	{
		return FKestruneOctreeTile(FKestruneTile(X, Y, Z), TileSize, Size);
	}

	// The tiles a ground search from the cell's centre can land on, so that some cells find ground.
	void AddGroundBelow(FKestruneAirTileData& Data)
	{
		const FVector Center = Data.OctreeTile.GetLocation();
		for (int32 Step = 1; Step <= 4; ++Step)
		{
			Data.GroundTiles.Add(UTileFunctionLibrary::GetTileByWorld(Center - FVector(0.0, 0.0, double(Step * TileSize)), TileSize));
		}
	}

	// A block of unit cells, each linked to its 26 touching cells; the bottom layer stands on ground.
	FPartPtr MakeBlock(int32 Side, bool bGround)
	{
		const FPartPtr Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
		FKestruneGridTilePart::FAirTileMap Air;
		for (int32 X = 0; X < Side; ++X)
		{
			for (int32 Y = 0; Y < Side; ++Y)
			{
				for (int32 Z = 1; Z <= Side; ++Z)
				{
					FKestruneAirTileData Data;
					Data.OctreeTile = Cell(X, Y, Z);
					for (int32 DX = -1; DX <= 1; ++DX)
					{
						for (int32 DY = -1; DY <= 1; ++DY)
						{
							for (int32 DZ = -1; DZ <= 1; ++DZ)
							{
								if ((DX || DY || DZ) && X + DX >= 0 && X + DX < Side && Y + DY >= 0 && Y + DY < Side && Z + DZ >= 1 && Z + DZ <= Side)
								{
									Data.AirConnections.Add(Cell(X + DX, Y + DY, Z + DZ), {});
								}
							}
						}
					}
					if (Z == 1 && bGround)
					{
						Data.GroundTiles.Add(FKestruneTile(X, Y, 0));
					}
					Air.Add(Data.OctreeTile, Data);
				}
			}
		}
		for (const auto& Pair : Air)
		{
			if (!Pair.Value.GroundTiles.IsEmpty())
			{
				Part->AddGroundAirTile(Pair.Key, Pair.Value);
			}
		}
		Part->FloodFillAirTiles(Air.begin()->Key, Air);
		return Part;
	}

	// A seeded world: unit cells in one region and cells of edge 2 in another, each linked in a random
	// order to random cells (some of them no air cell at all), ground under some of them, and ground-air
	// cells that lie outside the part. bLateGround adds the ground-air cells after the part's cells are
	// filled.
	FPartPtr MakeSeededWorld(int32 Seed, bool bLateGround)
	{
		FRandomStream Stream(Seed);
		TArray<FKestruneOctreeTile> Cells;
		for (int32 X = 0; X < 6; ++X)
		{
			for (int32 Y = 0; Y < 6; ++Y)
			{
				for (int32 Z = 1; Z <= 5; ++Z)
				{
					if (Stream.FRand() < 0.85f)
					{
						Cells.Add(Cell(X, Y, Z));
					}
				}
			}
		}
		for (int32 X = 3; X < 6; ++X)
		{
			for (int32 Y = 0; Y < 3; ++Y)
			{
				Cells.Add(Cell(X, Y, 3, 2));
			}
		}
		FKestruneGridTilePart::FAirTileMap Air;
		for (const FKestruneOctreeTile& Own : Cells)
		{
			FKestruneAirTileData Data;
			Data.OctreeTile = Own;
			const int32 Links = Stream.RandRange(1, 14);
			for (int32 Link = 0; Link < Links; ++Link)
			{
				// Mostly touching cells, sometimes any cell, sometimes a cell that does not exist.
				const float Pick = Stream.FRand();
				if (Pick < 0.1f)
				{
					Data.AirConnections.Add(Cell(40 + Link, 0, 0), {});
					continue;
				}
				const FKestruneOctreeTile& Other = Cells[Stream.RandRange(0, Cells.Num() - 1)];
				if (Pick < 0.3f || (FMath::Abs(Other.Tile.X * Other.Size - Own.Tile.X * Own.Size) <= 2 && FMath::Abs(Other.Tile.Y * Other.Size - Own.Tile.Y * Own.Size) <= 2
										&& FMath::Abs(Other.Tile.Z * Other.Size - Own.Tile.Z * Own.Size) <= 2))
				{
					if (!(Other == Own))
					{
						Data.AirConnections.Add(Other, {});
					}
				}
			}
			if (Stream.FRand() < 0.2f)
			{
				AddGroundBelow(Data);
			}
			Air.Add(Own, Data);
		}
		// The links go both ways, so the whole world is one region around the first cell.
		for (auto& Pair : Air)
		{
			for (const auto& Link : Pair.Value.AirConnections)
			{
				if (FKestruneAirTileData* Other = Air.Find(Link.Key))
				{
					Other->AirConnections.FindOrAdd(Pair.Key);
				}
			}
		}
		const FPartPtr Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
		TArray<TPair<FKestruneOctreeTile, FKestruneAirTileData>> Ground;
		for (const auto& Pair : Air)
		{
			if (!Pair.Value.GroundTiles.IsEmpty())
			{
				Ground.Add({Pair.Key, Pair.Value});
			}
		}
		// Ground-air cells that are not air cells of the part, one of them first in the map.
		FKestruneAirTileData Outside;
		Outside.OctreeTile = Cell(30, 30, 1);
		AddGroundBelow(Outside);
		Ground.Insert({Outside.OctreeTile, Outside}, 0);
		Outside.OctreeTile = Cell(31, 30, 1);
		AddGroundBelow(Outside);
		Ground.Add({Outside.OctreeTile, Outside});
		if (!bLateGround)
		{
			for (const auto& Pair : Ground)
			{
				Part->AddGroundAirTile(Pair.Key, Pair.Value);
			}
		}
		Part->FloodFillAirTiles(Cells[0], Air);
		if (bLateGround)
		{
			for (const auto& Pair : Ground)
			{
				Part->AddGroundAirTile(Pair.Key, Pair.Value);
			}
		}
		return Part;
	}
}

TEST(FlowFieldEquivalence, BlocksOfUnitCellsGiveTheSameRecords)
{
	for (const int32 Side : {1, 2, 5, 9})
	{
		const std::string Name = "block of side " + std::to_string(Side);
		EXPECT_EQ(ExpectSameRecords(MakeBlock(Side, true), 1, Name.c_str()), Side * Side * Side) << Name;
	}
}

TEST(FlowFieldEquivalence, SeededWorldsGiveTheSameRecords)
{
	int32 Reached = 0;
	for (int32 Seed = 1; Seed <= 12; ++Seed)
	{
		for (const bool bLateGround : {false, true})
		{
			const std::string Name = "seed " + std::to_string(Seed) + (bLateGround ? ", ground added late" : "");
			const FPartPtr Part = MakeSeededWorld(Seed, bLateGround);
			Reached += ExpectSameRecords(Part, 1, Name.c_str());
		}
	}
	EXPECT_GT(Reached, 1000) << "the worlds must reach cells, or the comparison shows nothing";
}

TEST(FlowFieldEquivalence, ASecondRunStartsFromTheRecordsOfTheFirst)
{
	for (int32 Seed = 20; Seed <= 23; ++Seed)
	{
		const std::string Name = "seed " + std::to_string(Seed) + ", two runs";
		ExpectSameRecords(MakeSeededWorld(Seed, false), 2, Name.c_str());
	}
	ExpectSameRecords(MakeBlock(4, true), 2, "block, two runs");
}

TEST(FlowFieldEquivalence, RecordsPresentBeforeTheFirstRunAreCompared)
{
	// A record written before the flow field runs is part of the costs it compares with.
	const FPartPtr Part = MakeBlock(4, true);
	FFlowFieldRecord Cheap;
	Cheap.Cost = 2.0f;
	Cheap.NextOctreeTile = Cell(0, 0, 1);
	Part->SetAirTileFlowField(Cell(2, 2, 3), Cheap);
	EXPECT_EQ(ExpectSameRecords(Part, 1, "block with a record written first"), 4 * 4 * 4);
}

TEST(FlowFieldEquivalence, PartsWithoutGroundPointEveryCellUpOrDown)
{
	EXPECT_EQ(ExpectSameRecords(MakeBlock(3, false), 1, "block without ground"), 27);
}

TEST(FlowFieldEquivalence, TheGraphHoldsTheLinksToAirCellsOfThePartWithTheirStepCosts)
{
	const FPartPtr Part = MakeBlock(3, true);
	const TSharedRef<const FKestruneAirTileGraph> Graph = Part->GetAirTileGraph();
	ASSERT_EQ(Graph->Num(), 27);
	EXPECT_TRUE(Graph->IsPacked()) << "few step costs: links fit in 32 bits";
	int32 Position = 0;
	int32 Links = 0;
	TSet<int32> Indices;
	for (const auto& Pair : Part->GetAirTiles())
	{
		const int32 Index = Graph->DenseIndexOfMapPosition(Position++);
		Indices.Add(Index);
		EXPECT_EQ(Graph->GetCell(Index), Pair.Key);
		EXPECT_EQ(Graph->GetCenter(Index), Pair.Key.GetLocation());
		ASSERT_EQ(Graph->NumLinks(Index), Pair.Value.AirConnections.Num());
		int32 Link = 0;
		for (const auto& Connection : Pair.Value.AirConnections)
		{
			const FKestruneAirTileGraph::FLink Out = Graph->GetLink(Index, Link++);
			EXPECT_EQ(Graph->GetCell(Out.Target), Connection.Key) << "links in connection order";
			EXPECT_EQ(Out.Weight, FKestruneAirTileGraph::StepWeight(Pair.Key.GetLocation(), Connection.Key.GetLocation(), TileSize));
		}
		Links += Link;
	}
	EXPECT_EQ(Indices.Num(), 27) << "every cell has its own dense index";
	EXPECT_EQ(Graph->NumLinks(), Links);
	for (int32 Index = 1; Index < Graph->Num(); ++Index)
	{
		EXPECT_LE(Graph->GetCell(Index - 1).Tile.Z, Graph->GetCell(Index).Tile.Z) << "numbered as a flood from the ground reaches them";
	}
	for (size_t Seed = 0; Seed < Graph->GetSeeds().size(); ++Seed)
	{
		EXPECT_EQ(Graph->GetSeeds()[Seed].Cell, int32(Seed)) << "the seeds first";
	}
	EXPECT_EQ(Graph->GetSeeds().size(), 9u) << "the bottom layer stands on ground";
	// Step costs: straight up 0.5 + 1, level 8 + 1, down 16 + 1, slanted up 4 + sqrt(2).
	EXPECT_EQ(FKestruneAirTileGraph::StepWeight(Cell(0, 0, 1).GetLocation(), Cell(0, 0, 2).GetLocation(), TileSize), 1.5f);
	EXPECT_EQ(FKestruneAirTileGraph::StepWeight(Cell(0, 0, 1).GetLocation(), Cell(1, 0, 1).GetLocation(), TileSize), 9.0f);
	EXPECT_EQ(FKestruneAirTileGraph::StepWeight(Cell(0, 0, 2).GetLocation(), Cell(0, 0, 1).GetLocation(), TileSize), 17.0f);
	EXPECT_EQ(FKestruneAirTileGraph::StepWeight(Cell(0, 0, 1).GetLocation(), Cell(1, 0, 2).GetLocation(), TileSize), 4.0f + std::sqrt(2.0f));
	// A copy shares the graph; a part without air cells has an empty one.
	EXPECT_EQ(&MakeShared<FKestruneGridTilePart>(*Part)->GetAirTileGraph().Get(), &Graph.Get());
	EXPECT_EQ(FKestruneGridTilePart(FKestruneTile(0, 0, 0), TileSize, 0).GetAirTileGraph()->Num(), 0);
}
