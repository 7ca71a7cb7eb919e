// The planner's tile search against the plain map-based search on a seeded multi-partition world whose
// parts overlap by a ring of border tiles (so searches cross parts through re-evaluated border tiles,
// and one tile is searched under several parts): every setting of the table must give the same pops,
// path, points, closed tiles (in order) and reached tile. Also from several threads at once; the part
// search against its map-based form on a seeded world of linked parts; the searches' per-thread buffers.
#include "Core/Math/RandomStream.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridSearchBuffers.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathConnection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileGraph.h"
#include "Navigation/Planning/MapTileSearch.h"
#include "Navigation/Planning/PlanningTestGraphs.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using namespace PlanningTest;

namespace
{
	using FPart = TSharedPtr<FKestruneGridTilePart>;

	constexpr int32 Partitions = 3;
	constexpr int32 PartitionTiles = 8;
	constexpr int32 Side = Partitions * PartitionTiles;

	// A heightfield of Side x Side columns with rocks, uneven tile costs and some doubled connections,
	// cut into one part per partition; each part also holds the ring of tiles just outside its
	// partition, marked as border tiles, as the surface analysis makes them.
	struct FSeededWorld
	{
		std::vector<int32> Height;
		TArray<FPart> Parts;
		TArray<FKestruneTile> Walkable;

		bool IsRock(int32 X, int32 Y) const { return Height[size_t(Y * Side + X)] == std::numeric_limits<int32>::min(); }
		FKestruneTile TileAt(int32 X, int32 Y) const { return FKestruneTile(X, Y, Height[size_t(Y * Side + X)]); }
		const FPart& PartOf(const FKestruneTile& Tile) const
		{
			return Parts[(Tile.Y / PartitionTiles) * Partitions + Tile.X / PartitionTiles];
		}

		// With bLinksBeyondRing the ring tiles also link to the tiles one step further out, which their
		// part does not hold (such a neighbour is read from whichever part of the path holds it).
		explicit FSeededWorld(int32 Seed, bool bLinksBeyondRing = false)
		{
			FRandomStream Stream(Seed);
			Height.resize(size_t(Side * Side));
			std::vector<float> Cost(size_t(Side * Side));
			for (int32 Y = 0; Y < Side; ++Y)
			{
				for (int32 X = 0; X < Side; ++X)
				{
					const bool bRock = Stream.FRand() < 0.12f;
					Height[size_t(Y * Side + X)] =
						bRock ? std::numeric_limits<int32>::min() : int32(std::floor(std::sin(X * 0.4) * 1.2 + std::cos(Y * 0.3) * 1.2));
					Cost[size_t(Y * Side + X)] = 1.f + float(Stream.RandRange(0, 2));
				}
			}
			for (int32 PY = 0; PY < Partitions; ++PY)
			{
				for (int32 PX = 0; PX < Partitions; ++PX)
				{
					const auto Inside = [&](int32 X, int32 Y) {
						return X >= PX * PartitionTiles && X < (PX + 1) * PartitionTiles && Y >= PY * PartitionTiles && Y < (PY + 1) * PartitionTiles;
					};
					const auto InPart = [&](int32 X, int32 Y) {
						return X >= PX * PartitionTiles - 1 && X <= (PX + 1) * PartitionTiles && Y >= PY * PartitionTiles - 1
							&& Y <= (PY + 1) * PartitionTiles && X >= 0 && Y >= 0 && X < Side && Y < Side && !IsRock(X, Y);
					};
					FKestruneGridTilePart::FPathTileMap Map;
					for (int32 Y = PY * PartitionTiles - 1; Y <= (PY + 1) * PartitionTiles; ++Y)
					{
						for (int32 X = PX * PartitionTiles - 1; X <= (PX + 1) * PartitionTiles; ++X)
						{
							if (!InPart(X, Y))
							{
								continue;
							}
							const FKestruneTile Tile = TileAt(X, Y);
							FKestrunePathTileData Data(Tile, TileSize);
							Data.SetSurfaceType(ETileSurfaceType::Walkable, Data.SetLocation(FloorPoint(Tile), FVector::UpVector));
							Data.IsBorderTile = !Inside(X, Y);
							for (const FKestruneTile& Offset : {FKestruneTile(1, 0, 0), FKestruneTile(-1, 0, 0), FKestruneTile(0, 1, 0), FKestruneTile(0, -1, 0)})
							{
								const int32 NX = X + Offset.X;
								const int32 NY = Y + Offset.Y;
								const bool bBeyondRing = bLinksBeyondRing && NX >= 0 && NY >= 0 && NX < Side && NY < Side && !IsRock(NX, NY);
								if (!InPart(NX, NY) && !bBeyondRing)
								{
									continue;
								}
								const FKestruneTile To = TileAt(X + Offset.X, Y + Offset.Y);
								if (std::abs(To.Z - Tile.Z) > 1)
								{
									continue;
								}
								FKestrunePathConnection Connection;
								Connection.FromPoint = FloorPoint(Tile);
								Connection.ConnectingPoint = FloorPoint(To);
								Connection.ConnectionDistance = float((FloorPoint(To) - FloorPoint(Tile)).Size());
								Connection.ConnectionCost = Cost[size_t(To.Y * Side + To.X)];
								Data.AddConnection(To, Connection);
								// Some neighbours are reached two ways (a step and a climb, say): a second,
								// sometimes cheaper connection with its own point.
								if ((X * 7 + Y * 13 + Offset.X * 3 + Offset.Y) % 9 == 0)
								{
									Connection.ConnectingPoint += FVector(0.0, 10.0, 0.0);
									Connection.ConnectionCost = Connection.ConnectionCost * 0.5f;
									Data.AddConnection(To, Connection);
								}
							}
							Map.Add(Tile, Data);
							if (Inside(X, Y))
							{
								Walkable.Add(Tile);
							}
						}
					}
					FPart Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(PX, PY, 0), TileSize, 0);
					Part->SetPathTiles(Map);
					Parts.Add(Part);
				}
			}
		}
	};

	struct FSettingsCase
	{
		const char* Name;
		int32 MaxAStarLoops;
		float Greediness;
		bool bPopulateClosedSet;
		bool bUse2D;
		float DirectionSensitivity;
	};

	const FSettingsCase SettingsCases[] = {
		{"bounded", 36, 0.f, true, false, -1.f},
		{"unbounded", 1000000, 0.f, true, false, -1.f},
		{"greedy", 1000000, 0.5f, true, false, -1.f},
		{"merged", 1000000, 0.f, true, false, 10.f},
		{"flat heuristic", 36, 0.f, true, true, -1.f},
		{"no closed set", 200, 0.25f, false, false, -1.f},
	};

	struct FRun
	{
		FGX_TilePathResult Result;
		int32 Pops = 0;
	};

	FRun RunPlanner(const FGX_GridTilePartPath& Path, const FKestruneTile& Start, const FKestruneTile& Goal, const FPart& StartPart,
		const FKestruneMoveRequest& Request, const NavGridPathPlanner::FTileSearchSettings& Settings)
	{
		FRun Run;
		Run.Pops = NavGridPathPlanner::FindPathWithSettings(Path, Run.Result, Start, Goal, PathPlan::TileCenter(Start, TileSize),
			PathPlan::TileCenter(Goal, TileSize), StartPart, TileSize, Request, Settings);
		return Run;
	}

	FRun RunMapSearch(const FGX_GridTilePartPath& Path, const FKestruneTile& Start, const FKestruneTile& Goal, const FPart& StartPart,
		const FKestruneMoveRequest& Request, const NavGridPathPlanner::FTileSearchSettings& Settings)
	{
		FRun Run;
		Run.Pops = MapTileSearch(Path, Run.Result, Start, Goal, PathPlan::TileCenter(Start, TileSize), PathPlan::TileCenter(Goal, TileSize),
			StartPart, TileSize, Request, Settings);
		return Run;
	}

	// Everything a caller can see of a search, compared field by field.
	void ExpectSameRun(const FRun& Planner, const FRun& Map, const FString& Label)
	{
		EXPECT_EQ(Planner.Pops, Map.Pops) << *Label;
		EXPECT_EQ(Planner.Result.IsCompletePath, Map.Result.IsCompletePath) << *Label;
		EXPECT_EQ(Planner.Result.ReachedTile.IsSet(), Map.Result.ReachedTile.IsSet()) << *Label;
		if (Planner.Result.ReachedTile.IsSet() && Map.Result.ReachedTile.IsSet())
		{
			EXPECT_EQ(Planner.Result.ReachedTile.GetValue(), Map.Result.ReachedTile.GetValue()) << *Label;
		}
		EXPECT_EQ(Planner.Result.StartTile, Map.Result.StartTile) << *Label;
		EXPECT_EQ(Planner.Result.TilePath.TileOrder, Map.Result.TilePath.TileOrder) << *Label;
		for (const FKestruneTile& Tile : Map.Result.TilePath.TileOrder)
		{
			EXPECT_EQ(Planner.Result.TilePath.GetLocationByTile(Tile), Map.Result.TilePath.GetLocationByTile(Tile)) << *Label;
		}
		EXPECT_EQ(Planner.Result.ClosedSet.Array(), Map.Result.ClosedSet.Array()) << *Label;
	}

	struct FPairCase
	{
		FKestruneTile Start;
		FKestruneTile Goal;
	};

	// Runs both searches for one pair under one case of the table, expects the same run and hands back
	// the map search's.
	FRun ExpectSameAsMapSearch(const FGX_GridTilePartPath& Path, const FPairCase& Pair, const FPart& StartPart, const FSettingsCase& Case)
	{
		NavGridPathPlanner::FTileSearchSettings Settings;
		Settings.MaxAStarLoops = Case.MaxAStarLoops;
		Settings.PopulateClosedSet = Case.bPopulateClosedSet;
		Settings.Use2DHeuristics = Case.bUse2D;
		Settings.PathDirectionDegreeSensitivity = Case.DirectionSensitivity;
		FKestruneMoveRequest Request;
		Request.UseFunnelSmoothing = false;
		Request.TilePathfindingGreediness = Case.Greediness;
		const FString Label =
			FString::Printf(TEXT("%s %s -> %s, %d parts"), Case.Name, *Pair.Start.ToString(), *Pair.Goal.ToString(), Path.GetPathLength());
		FRun Map = RunMapSearch(Path, Pair.Start, Pair.Goal, StartPart, Request, Settings);
		const FRun Planner = RunPlanner(Path, Pair.Start, Pair.Goal, StartPart, Request, Settings);
		ExpectSameRun(Planner, Map, Label);
		return Map;
	}

	TArray<FPairCase> SeededPairs(const FSeededWorld& World, int32 Count, int32 Seed)
	{
		FRandomStream Stream(Seed);
		TArray<FPairCase> Pairs;
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Pairs.Add({World.Walkable[Stream.RandRange(0, World.Walkable.Num() - 1)], World.Walkable[Stream.RandRange(0, World.Walkable.Num() - 1)]});
		}
		return Pairs;
	}
}

TEST(TileSearchEquivalence, MatchesTheMapSearchOnASeededWorldForEverySetting)
{
	const FSeededWorld World(4711);
	const TArray<FPairCase> Pairs = SeededPairs(World, 60, 99);
	FGX_GridTilePartPath Everything;
	Everything.GridTileParts = World.Parts;
	int32 Complete = 0, Partial = 0, Crossings = 0;
	for (const FSettingsCase& Case : SettingsCases)
	{
		for (const FPairCase& Pair : Pairs)
		{
			const FPart& StartPart = World.PartOf(Pair.Start);
			// The whole world, and a corridor of the start's row of parts only (which the search must not leave).
			FGX_GridTilePartPath Row;
			for (int32 PX = 0; PX < Partitions; ++PX)
			{
				Row.GridTileParts.Add(World.Parts[(Pair.Start.Y / PartitionTiles) * Partitions + PX]);
			}
			for (const FGX_GridTilePartPath* Path : {&Everything, &Row})
			{
				const FRun Map = ExpectSameAsMapSearch(*Path, Pair, StartPart, Case);
				Complete += Map.Result.IsCompletePath ? 1 : 0;
				Partial += !Map.Result.IsCompletePath && Map.Result.TilePath.GetPathLength() > 0 ? 1 : 0;
				for (const FKestruneTile& Tile : Map.Result.TilePath.TileOrder)
				{
					Crossings += World.PartOf(Tile).Get() != StartPart.Get() ? 1 : 0;
				}
			}
		}
	}
	// The table covers complete and partial paths and paths that leave the start's part.
	EXPECT_GT(Complete, 0);
	EXPECT_GT(Partial, 0);
	EXPECT_GT(Crossings, 0);
}

TEST(TileSearchEquivalence, MatchesTheMapSearchAfterTilesAreRemovedAndOverLinksThatLeaveAPart)
{
	FSeededWorld World(31337, true);
	// The fixture does link tiles to tiles their part does not hold.
	bool bLinkLeavesPart = false;
	for (const FPart& Part : World.Parts)
	{
		const FKestrunePathTileGraph& Graph = *Part->GetPathTileGraph();
		for (int32 Local = 0; Local < Graph.Num(); ++Local)
		{
			const FKestrunePathTileGraph::FTileLinks& Links = Graph.GetTile(Local).Links;
			for (const auto* Neighbor = Graph.NeighborsBegin(Links); Neighbor != Graph.NeighborsEnd(Links); ++Neighbor)
			{
				bLinkLeavesPart |= Neighbor->LocalIndex == INDEX_NONE && !Part->IsPathTile(Neighbor->Tile);
			}
		}
	}
	ASSERT_TRUE(bLinkLeavesPart);

	// Tiles marked non-navigable after the parts were published: half of them in their own part, half
	// in the parts that hold them as ring tiles (a pair may then start on a tile its part no longer holds).
	FRandomStream Stream(8);
	for (int32 Index = 0; Index < 16; ++Index)
	{
		const FKestruneTile Tile = World.Walkable[Stream.RandRange(0, World.Walkable.Num() - 1)];
		for (const FPart& Part : World.Parts)
		{
			if ((Index % 2 == 0) == (Part.Get() == World.PartOf(Tile).Get()))
			{
				Part->RemoveTileFromSet(Tile);
			}
		}
	}
	// One part replaced by a copy of itself.
	World.Parts[4] = MakeShared<FKestruneGridTilePart>(*World.Parts[4]);

	const TArray<FPairCase> Pairs = SeededPairs(World, 50, 17);
	FGX_GridTilePartPath Everything;
	Everything.GridTileParts = World.Parts;
	int32 Complete = 0, Partial = 0;
	for (const FSettingsCase& Case : SettingsCases)
	{
		for (const FPairCase& Pair : Pairs)
		{
			const FPart& StartPart = World.PartOf(Pair.Start);
			// The whole world, and the start's row of parts in reverse order (the first part that holds a
			// tile as an inner tile is another one than in the whole world's order).
			FGX_GridTilePartPath Row;
			for (int32 PX = Partitions - 1; PX >= 0; --PX)
			{
				Row.GridTileParts.Add(World.Parts[(Pair.Start.Y / PartitionTiles) * Partitions + PX]);
			}
			for (const FGX_GridTilePartPath* Path : {&Everything, &Row})
			{
				const FRun Map = ExpectSameAsMapSearch(*Path, Pair, StartPart, Case);
				Complete += Map.Result.IsCompletePath ? 1 : 0;
				Partial += !Map.Result.IsCompletePath && Map.Result.TilePath.GetPathLength() > 0 ? 1 : 0;
			}
		}
	}
	EXPECT_GT(Complete, 0);
	EXPECT_GT(Partial, 0);
}

TEST(TileSearchEquivalence, SearchesOnSeveralThreadsAtOnceGiveTheSingleThreadResults)
{
	const FSeededWorld World(4711);
	const TArray<FPairCase> Pairs = SeededPairs(World, 40, 5);
	FGX_GridTilePartPath Everything;
	Everything.GridTileParts = World.Parts;
	NavGridPathPlanner::FTileSearchSettings Settings;
	Settings.MaxAStarLoops = 1000000;
	Settings.PopulateClosedSet = true;
	FKestruneMoveRequest Request;
	Request.UseFunnelSmoothing = false;

	std::vector<FRun> Expected;
	for (const FPairCase& Pair : Pairs)
	{
		Expected.push_back(RunMapSearch(Everything, Pair.Start, Pair.Goal, World.PartOf(Pair.Start), Request, Settings));
	}
	constexpr int32 Threads = 4;
	std::vector<std::vector<FRun>> Found(Threads);
	std::vector<std::thread> Workers;
	for (int32 Thread = 0; Thread < Threads; ++Thread)
	{
		Workers.emplace_back([&, Thread] {
			// Each thread walks the pairs in its own order, three times, so the buffers are reused.
			for (int32 Round = 0; Round < 3; ++Round)
			{
				for (int32 Step = 0; Step < Pairs.Num(); ++Step)
				{
					const int32 Index = (Step * (2 * Thread + 1) + Round) % Pairs.Num();
					FRun Run = RunPlanner(Everything, Pairs[Index].Start, Pairs[Index].Goal, World.PartOf(Pairs[Index].Start), Request, Settings);
					if (Round == 2)
					{
						Found[size_t(Thread)].push_back(MoveTemp(Run));
					}
				}
			}
		});
	}
	for (std::thread& Worker : Workers)
	{
		Worker.join();
	}
	for (int32 Thread = 0; Thread < Threads; ++Thread)
	{
		for (int32 Step = 0; Step < Pairs.Num(); ++Step)
		{
			const int32 Index = (Step * (2 * Thread + 1) + 2) % Pairs.Num();
			ExpectSameRun(Found[size_t(Thread)][size_t(Step)], Expected[size_t(Index)], FString::Printf(TEXT("thread %d pair %d"), Thread, Index));
		}
	}
}

namespace
{
	// A seeded world of parts: 6 x 6 partitions, each cut into one or two parts of a few random tiles
	// (so centres are irregular and many steps and estimates tie), linked to some parts of the
	// partitions beside them.
	struct FSeededPartWorld
	{
		TArray<FPart> Parts;

		explicit FSeededPartWorld(int32 Seed)
		{
			FRandomStream Stream(Seed);
			constexpr int32 Cells = 6;
			TArray<TArray<FPart>> ByPartition;
			for (int32 PY = 0; PY < Cells; ++PY)
			{
				for (int32 PX = 0; PX < Cells; ++PX)
				{
					TArray<FPart>& Here = ByPartition.AddDefaulted_GetRef();
					const int32 Count = Stream.FRand() < 0.3f ? 2 : 1;
					for (int32 Index = 0; Index < Count; ++Index)
					{
						const int32 X0 = PX * 4 + Stream.RandRange(0, 2);
						const int32 Y0 = PY * 4 + Index * 2;
						Here.Add(MakePart(FKestruneTile(PX, PY, 0), Rect(X0, Y0, X0 + Stream.RandRange(0, 1), Y0 + Stream.RandRange(0, 1))));
						Parts.Add(Here.Last());
					}
				}
			}
			for (int32 PY = 0; PY < Cells; ++PY)
			{
				for (int32 PX = 0; PX < Cells; ++PX)
				{
					for (const FPart& Part : ByPartition[PY * Cells + PX])
					{
						for (const int32 Other : {PX + 1 < Cells ? PY * Cells + PX + 1 : -1, PY + 1 < Cells ? (PY + 1) * Cells + PX : -1})
						{
							if (Other < 0)
							{
								continue;
							}
							for (const FPart& Neighbor : ByPartition[Other])
							{
								if (Stream.FRand() < 0.75f)
								{
									Link(Part, Neighbor, Part->GetCenterTile());
								}
							}
						}
					}
				}
			}
		}
	};

	struct FPartSearchState
	{
		TMap<FPart, FKestruneGridNode> Nodes;
		TSet<FPart> Open;
		TSet<FPart> Closed;
		FGX_GridTilePathResult Result;
		FPart End;
		FKestruneTile Reached;
		bool bFound = false;

		FPartSearchState(const FPart& Start, const FPart& Target)
		{
			FKestruneGridNode StartNode;
			StartNode.Tile.InnerBorderTile = Start->GetCenterTile();
			StartNode.Tile.OuterBorderTile = Start->GetCenterTile();
			StartNode.Tile.GridTilePart = Start;
			StartNode.GCost = 0.f;
			Nodes.Add(Start, StartNode);
			Open.Add(Start);
			End = Target;
		}
	};

	void ExpectSamePartSearch(const FPartSearchState& Planner, const FPartSearchState& Map, const FString& Label)
	{
		EXPECT_EQ(Planner.bFound, Map.bFound) << *Label;
		EXPECT_EQ(Planner.End.Get(), Map.End.Get()) << *Label;
		EXPECT_EQ(Planner.Reached, Map.Reached) << *Label;
		TArray<FKestruneGridTilePart*> PlannerVisited, MapVisited;
		for (const TWeakPtr<FKestruneGridTilePart>& Part : Planner.Result.VisitedGridTileParts)
		{
			PlannerVisited.Add(Part.Pin().Get());
		}
		for (const TWeakPtr<FKestruneGridTilePart>& Part : Map.Result.VisitedGridTileParts)
		{
			MapVisited.Add(Part.Pin().Get());
		}
		EXPECT_EQ(PlannerVisited, MapVisited) << *Label;
		EXPECT_EQ(Planner.Open.Array(), Map.Open.Array()) << *Label;
		EXPECT_EQ(Planner.Closed.Array(), Map.Closed.Array()) << *Label;
		ASSERT_EQ(Planner.Nodes.Num(), Map.Nodes.Num()) << *Label;
		for (const auto& Pair : Map.Nodes)
		{
			const FKestruneGridNode* Node = Planner.Nodes.Find(Pair.Key);
			ASSERT_NE(Node, nullptr) << *Label;
			EXPECT_EQ(Node->GCost, Pair.Value.GCost) << *Label;
			EXPECT_EQ(Node->HCost, Pair.Value.HCost) << *Label;
			EXPECT_EQ(Node->Tile.OuterBorderTile, Pair.Value.Tile.OuterBorderTile) << *Label;
			ASSERT_EQ(Node->CameFrom.IsSet(), Pair.Value.CameFrom.IsSet()) << *Label;
			if (Node->CameFrom.IsSet())
			{
				EXPECT_EQ(Node->CameFrom->GridTilePart.Get(), Pair.Value.CameFrom->GridTilePart.Get()) << *Label;
			}
		}
	}
}

TEST(PartSearchEquivalence, MatchesTheMapSearchOnASeededWorldOfParts)
{
	const FSeededPartWorld World(31337);
	FRandomStream Stream(8);
	int32 Found = 0, Missed = 0;
	for (int32 Trial = 0; Trial < 120; ++Trial)
	{
		const FPart& Start = World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)];
		const FPart& Target = World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)];
		const TArray<FKestruneTile> TargetTiles = Target->GetPathTileArray();
		const FKestruneTile Goal = TargetTiles[Stream.RandRange(0, TargetTiles.Num() - 1)];
		const float Greediness = Trial % 3 == 0 ? 0.5f : 0.f;
		const FString Label = FString::Printf(TEXT("trial %d greediness %.1f"), Trial, Greediness);

		FPartSearchState Planner(Start, Target);
		Planner.bFound = NavGridPathPlanner::FindShortestGridTilePartPath(Planner.Result, TileSize, Goal, Planner.Nodes, Planner.Open,
			Planner.Closed, Planner.End, Planner.Reached, Greediness);
		FPartSearchState Map(Start, Target);
		Map.bFound = MapPartSearch(Map.Result, TileSize, Goal, Map.Nodes, Map.Open, Map.Closed, Map.End, Map.Reached, Greediness);
		ExpectSamePartSearch(Planner, Map, Label);
		(Map.bFound ? Found : Missed) += 1;
	}
	// Unlinked parts make some goals unreachable: both outcomes are covered.
	EXPECT_GT(Found, 0);
	EXPECT_GT(Missed, 0);
}

TEST(SearchBuffers, ASearchStartedInsideAnotherGetsBuffersOfItsOwn)
{
	using NavGridPathPlanner::SearchBuffers::TScopedSearchBuffers;
	std::vector<int32>* ThreadBuffers = nullptr;
	{
		TScopedSearchBuffers<std::vector<int32>> Outer;
		Outer->assign({1, 2, 3});
		ThreadBuffers = &*Outer;
		{
			TScopedSearchBuffers<std::vector<int32>> Inner;
			EXPECT_NE(&*Inner, ThreadBuffers);
			EXPECT_TRUE(Inner->empty());
			Inner->push_back(9);
		}
		// The inner search left the outer one's storage alone.
		EXPECT_EQ(*Outer, (std::vector<int32>{1, 2, 3}));
	}
	// Once released, the thread's buffers serve the next search again, with their storage kept.
	TScopedSearchBuffers<std::vector<int32>> Next;
	EXPECT_EQ(&*Next, ThreadBuffers);
	EXPECT_EQ(Next->size(), 3u);
}

namespace
{
	void ExpectSameGridPath(const FGX_GridTilePathResult& Planner, const FGX_GridTilePathResult& Map, const FString& Label)
	{
		EXPECT_EQ(Planner.IsCompletePath, Map.IsCompletePath) << *Label;
		EXPECT_EQ(Planner.StartTile, Map.StartTile) << *Label;
		EXPECT_EQ(Planner.TilePath.StartTile, Map.TilePath.StartTile) << *Label;
		EXPECT_EQ(Planner.TilePath.TargetTile, Map.TilePath.TargetTile) << *Label;
		EXPECT_EQ(Planner.TilePath.GridTileParts, Map.TilePath.GridTileParts) << *Label;
		ASSERT_EQ(Planner.ReachedTile.IsSet(), Map.ReachedTile.IsSet()) << *Label;
		if (Map.ReachedTile.IsSet())
		{
			EXPECT_EQ(Planner.ReachedTile.GetValue(), Map.ReachedTile.GetValue()) << *Label;
		}
		TArray<FKestruneGridTilePart*> PlannerVisited, MapVisited;
		for (const TWeakPtr<FKestruneGridTilePart>& Part : Planner.VisitedGridTileParts)
		{
			PlannerVisited.Add(Part.Pin().Get());
		}
		for (const TWeakPtr<FKestruneGridTilePart>& Part : Map.VisitedGridTileParts)
		{
			MapVisited.Add(Part.Pin().Get());
		}
		EXPECT_EQ(PlannerVisited, MapVisited) << *Label;
	}
}

// The planner's grid search runs on flat storage with a heap in place of the open set's scan: on
// several seeded worlds of parts (irregular centres, so F and H often tie) it must visit the same parts
// in the same order and give the same path as the search over maps and sets. Some requests name a
// target part that does not hold the goal, so the search ends in another part that holds it, or
// misses the goal with the target part met; others start in the goal's part.
TEST(PartSearchEquivalence, GridPathMatchesTheMapSearchOnSeveralSeededWorlds)
{
	const float Greedinesses[] = {0.f, 0.25f, 0.5f, 1.f};
	int32 Complete = 0, Incomplete = 0, SamePart = 0;
	for (const int32 Seed : {31337, 7, 2024, 99991, 5})
	{
		const FSeededPartWorld World(Seed);
		TSharedPtr<NavGridPathPlanner::FGridTilesToGridTileParts> Map = MakeShared<NavGridPathPlanner::FGridTilesToGridTileParts>();
		TSet<FPart> Island;
		for (const FPart& Part : World.Parts)
		{
			Map->FindOrAdd(Part->GetGridTile()).Add(Part);
			Island.Add(Part);
		}
		FRandomStream Stream(Seed + 1);
		for (int32 Trial = 0; Trial < 150; ++Trial)
		{
			const FPart& Start = World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)];
			const FPart& GoalPart = Trial % 10 == 0 ? Start : World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)];
			const TArray<FKestruneTile> GoalTiles = GoalPart->GetPathTileArray();
			const FKestruneTile Goal = GoalTiles[Stream.RandRange(0, GoalTiles.Num() - 1)];
			const TArray<FKestruneTile> StartTiles = Start->GetPathTileArray();
			const FKestruneTile StartTile = StartTiles[Stream.RandRange(0, StartTiles.Num() - 1)];
			const FPart& Target = Trial % 7 == 3 ? World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)] : GoalPart;
			const float Greediness = Greedinesses[Trial % 4];
			const FString Label = FString::Printf(TEXT("seed %d trial %d greediness %.2f"), Seed, Trial, Greediness);

			FDebug::ResetEnsures();
			FGX_GridTilePathResult Planner;
			NavGridPathPlanner::FindGridPath(Planner, Island, Map, TileSize, Greediness, FGridTilePartAndTile(Start, StartTile),
				FGridTilePartAndTile(Target, Goal));
			const int32 PlannerEnsures = FDebug::GetNumEnsuresFired();
			FDebug::ResetEnsures();
			FGX_GridTilePathResult Reference;
			MapGridPath(Reference, Island, Map, TileSize, Greediness, FGridTilePartAndTile(Start, StartTile), FGridTilePartAndTile(Target, Goal));
			ExpectSameGridPath(Planner, Reference, Label);
			// Both report a missed target part, or neither does.
			EXPECT_EQ(PlannerEnsures > 0, Reference.ReachedTile.IsSet() == false) << *Label;
			(Reference.IsCompletePath ? Complete : Incomplete) += 1;
			SamePart += Reference.VisitedGridTileParts.IsEmpty() ? 1 : 0;
		}
	}
	FDebug::ResetEnsures();
	EXPECT_GT(Complete, 0);
	EXPECT_GT(Incomplete, 0);
	EXPECT_GT(SamePart, 0);
}

// The grid search from several threads at once, each on its own per-thread storage: every thread
// gets the single-thread results.
TEST(PartSearchEquivalence, GridPathsOnSeveralThreadsAtOnceGiveTheSingleThreadResults)
{
	const FSeededPartWorld World(4242);
	TSharedPtr<NavGridPathPlanner::FGridTilesToGridTileParts> Map = MakeShared<NavGridPathPlanner::FGridTilesToGridTileParts>();
	TSet<FPart> Island;
	for (const FPart& Part : World.Parts)
	{
		Map->FindOrAdd(Part->GetGridTile()).Add(Part);
		Island.Add(Part);
	}
	struct FRequest
	{
		FGridTilePartAndTile Start;
		FGridTilePartAndTile Target;
	};
	TArray<FRequest> Requests;
	FRandomStream Stream(17);
	for (int32 Index = 0; Index < 40; ++Index)
	{
		const FPart& Start = World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)];
		const FPart& Target = World.Parts[Stream.RandRange(0, World.Parts.Num() - 1)];
		Requests.Add(FRequest{FGridTilePartAndTile(Start, Start->GetCenterTile()), FGridTilePartAndTile(Target, Target->GetPathTileArray()[0])});
	}
	std::vector<FGX_GridTilePathResult> Expected(size_t(Requests.Num()));
	for (int32 Index = 0; Index < Requests.Num(); ++Index)
	{
		MapGridPath(Expected[size_t(Index)], Island, Map, TileSize, 0.f, Requests[Index].Start, Requests[Index].Target);
	}
	constexpr int32 Threads = 4;
	constexpr int32 Rounds = 3;
	std::vector<std::vector<FGX_GridTilePathResult>> Found(Threads, std::vector<FGX_GridTilePathResult>(size_t(Requests.Num() * Rounds)));
	{
		std::vector<std::thread> Workers;
		for (int32 Thread = 0; Thread < Threads; ++Thread)
		{
			Workers.emplace_back([&, Thread] {
				for (int32 Step = 0; Step < Requests.Num() * Rounds; ++Step)
				{
					const FRequest& Request = Requests[(Step + Thread * 5) % Requests.Num()];
					NavGridPathPlanner::FindGridPath(Found[size_t(Thread)][size_t(Step)], Island, Map, TileSize, 0.f, Request.Start, Request.Target);
				}
			});
		}
		for (std::thread& Worker : Workers)
		{
			Worker.join();
		}
	}
	FDebug::ResetEnsures();
	for (int32 Thread = 0; Thread < Threads; ++Thread)
	{
		for (int32 Step = 0; Step < Requests.Num() * Rounds; ++Step)
		{
			const int32 Index = (Step + Thread * 5) % Requests.Num();
			ExpectSameGridPath(Found[size_t(Thread)][size_t(Step)], Expected[size_t(Index)], FString::Printf(TEXT("thread %d request %d"), Thread, Index));
		}
	}
}
