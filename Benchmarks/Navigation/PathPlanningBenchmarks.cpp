// Path planning on a seeded multi-partition terrain (a heightfield of walkable tiles with steps, rocks
// and tile costs, cut into one grid tile part per partition and linked like the world grid task links
// them), 200 start/goal pairs grouped by straight-line length:
//  - the tile-level A* against a plain reference A* (binary heap, closed array) on the exported tile
//    graph of the same parts, same pairs: expansions per second and path costs;
//  - the two-level planner (part path, then tile path through it) against flat tile A* over the whole
//    graph: time and path-cost ratio.
#include "Core/Math/RandomStream.h"
#include "Core/Templates/UniquePtr.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathConnection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <limits>
#include <queue>
#include <unordered_map>
#include <vector>

namespace
{
	constexpr int32 TileSize = 100;
	constexpr int32 GridSize = 16;
	using FPart = TSharedPtr<FKestruneGridTilePart>;

	struct FTerrain
	{
		int32 Side = 0; // tiles per side
		std::vector<int32> Height; // tile Z per column; INT32_MIN for rock
		std::vector<float> Cost;
		TArray<FPart> Parts; // one per partition
		TSharedPtr<NavGridPathPlanner::FGridTilesToGridTileParts> Map = MakeShared<NavGridPathPlanner::FGridTilesToGridTileParts>();
		TSet<FPart> Island;

		// The exported graph: dense ids, positions, adjacency with step costs.
		std::vector<FKestruneTile> Tiles;
		std::unordered_map<int64, int32> Index;
		std::vector<std::vector<std::pair<int32, float>>> Edges;

		bool IsRock(int32 X, int32 Y) const { return Height[Y * Side + X] == std::numeric_limits<int32>::min(); }
		static int64 Key(int32 X, int32 Y) { return (int64(X) << 32) | uint32(Y); }
		FKestruneTile TileAt(int32 X, int32 Y) const { return FKestruneTile(X, Y, Height[Y * Side + X]); }
		FPart PartOf(int32 X, int32 Y) const { return Parts[(Y / GridSize) * (Side / GridSize) + X / GridSize]; }
	};

	FVector Floor(const FKestruneTile& Tile)
	{
		return FVector(Tile.X * TileSize + 50.0, Tile.Y * TileSize + 50.0, double(Tile.Z * TileSize));
	}

	TUniquePtr<FTerrain> BuildTerrain(int32 Partitions, int32 Seed)
	{
		TUniquePtr<FTerrain> Terrain = MakeUnique<FTerrain>();
		FTerrain& T = *Terrain;
		T.Side = Partitions * GridSize;
		T.Height.resize(size_t(T.Side) * T.Side);
		T.Cost.resize(size_t(T.Side) * T.Side);
		FRandomStream Stream(Seed);
		for (int32 Y = 0; Y < T.Side; ++Y)
		{
			for (int32 X = 0; X < T.Side; ++X)
			{
				const double Wave = std::sin(X * 0.11) * 1.5 + std::cos(Y * 0.07) * 1.5;
				const bool bRock = Stream.FRand() < 0.12f && X % GridSize != 0 && Y % GridSize != 0;
				T.Height[Y * T.Side + X] = bRock ? std::numeric_limits<int32>::min() : int32(std::floor(Wave));
				T.Cost[Y * T.Side + X] = 1.f + float(Stream.RandRange(0, 2));
			}
		}
		// Path tiles and connections (four directions, height steps of at most one tile).
		std::vector<FKestruneGridTilePart::FPathTileMap> Maps(size_t(Partitions) * Partitions);
		for (int32 Y = 0; Y < T.Side; ++Y)
		{
			for (int32 X = 0; X < T.Side; ++X)
			{
				if (T.IsRock(X, Y))
				{
					continue;
				}
				const FKestruneTile Tile = T.TileAt(X, Y);
				T.Index.emplace(FTerrain::Key(X, Y), int32(T.Tiles.size()));
				T.Tiles.push_back(Tile);
				FKestrunePathTileData Data(Tile, TileSize);
				Data.SetSurfaceType(ETileSurfaceType::Walkable, Data.SetLocation(Floor(Tile), FVector::UpVector));
				const int32 Offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
				for (const auto& Offset : Offsets)
				{
					const int32 NX = X + Offset[0];
					const int32 NY = Y + Offset[1];
					if (NX < 0 || NY < 0 || NX >= T.Side || NY >= T.Side || T.IsRock(NX, NY))
					{
						continue;
					}
					const FKestruneTile To = T.TileAt(NX, NY);
					if (std::abs(To.Z - Tile.Z) > 1)
					{
						continue;
					}
					FKestrunePathConnection Connection;
					Connection.FromPoint = Floor(Tile);
					Connection.ConnectingPoint = Floor(To);
					Connection.ConnectionDistance = float((Floor(To) - Floor(Tile)).Size());
					Connection.ConnectionCost = T.Cost[NY * T.Side + NX];
					Data.AddConnection(To, Connection);
				}
				Maps[(Y / GridSize) * Partitions + X / GridSize].Add(Tile, Data);
			}
		}
		for (int32 PY = 0; PY < Partitions; ++PY)
		{
			for (int32 PX = 0; PX < Partitions; ++PX)
			{
				FPart Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(PX, PY, 0), TileSize, 0);
				Part->SetPathTiles(Maps[PY * Partitions + PX]);
				T.Parts.Add(Part);
				T.Map->Add(FKestruneTile(PX, PY, 0), {Part});
				T.Island.Add(Part);
			}
		}
		// Parts link where a connection crosses a partition border.
		T.Edges.resize(T.Tiles.size());
		for (size_t Id = 0; Id < T.Tiles.size(); ++Id)
		{
			const FKestruneTile& Tile = T.Tiles[Id];
			const FPart From = T.PartOf(Tile.X, Tile.Y);
			for (const auto& Pair : From->GetPathTileData(Tile)->Connections)
			{
				const float Step = Pair.Value[0].ConnectionCost + Pair.Value[0].ConnectionDistance / float(TileSize);
				T.Edges[Id].emplace_back(T.Index.at(FTerrain::Key(Pair.Key.X, Pair.Key.Y)), Step);
				const FPart To = T.PartOf(Pair.Key.X, Pair.Key.Y);
				if (To.Get() != From.Get())
				{
					From->AddGridTilePartConnection(To, Tile);
				}
			}
		}
		for (const FPart& Part : T.Parts)
		{
			Part->MergeWorkerThreadIntoMainThread();
		}
		return Terrain;
	}

	// The reference: textbook A* with a binary heap and a closed array, the same step costs and heuristic.
	struct FReferenceResult
	{
		float Cost = -1.f;
		int32 Expansions = 0;
	};
	FReferenceResult ReferenceAStar(const FTerrain& T, int32 Start, int32 Goal)
	{
		const FVector GoalCentre = PathPlan::TileCenter(T.Tiles[Goal], TileSize);
		const float Height = float(std::abs(GoalCentre.Z - PathPlan::TileCenter(T.Tiles[Start], TileSize).Z));
		const auto H = [&](int32 Id) {
			return float(NavGridPathPlanner::CalculateHeuristic(PathPlan::TileCenter(T.Tiles[Id], TileSize), GoalCentre, Height, 0.3f, 50.f));
		};
		std::vector<float> G(T.Tiles.size(), std::numeric_limits<float>::max());
		std::vector<uint8> Closed(T.Tiles.size(), 0);
		using FEntry = std::pair<float, int32>;
		std::priority_queue<FEntry, std::vector<FEntry>, std::greater<FEntry>> Open;
		G[Start] = 0.f;
		Open.push({H(Start), Start});
		FReferenceResult Result;
		while (!Open.empty())
		{
			const int32 Current = Open.top().second;
			Open.pop();
			if (Closed[Current])
			{
				continue;
			}
			Closed[Current] = 1;
			++Result.Expansions;
			if (Current == Goal)
			{
				Result.Cost = G[Current];
				return Result;
			}
			for (const auto& [Next, Step] : T.Edges[Current])
			{
				const float NewG = G[Current] + Step;
				if (!Closed[Next] && NewG < G[Next])
				{
					G[Next] = NewG;
					Open.push({NewG + H(Next), Next});
				}
			}
		}
		return Result;
	}

	float CostOfPath(const FTerrain& T, const FGX_TilePath& Path)
	{
		float Cost = 0.f;
		for (int32 Index = 0; Index + 1 < Path.GetPathLength(); ++Index)
		{
			const FKestruneTile& A = Path.TileOrder[Index];
			const FKestruneTile& B = Path.TileOrder[Index + 1];
			const int32 From = T.Index.at(FTerrain::Key(A.X, A.Y));
			const int32 To = T.Index.at(FTerrain::Key(B.X, B.Y));
			for (const auto& [Next, Step] : T.Edges[From])
			{
				if (Next == To)
				{
					Cost += Step;
					break;
				}
			}
		}
		return Cost;
	}

	struct FPair
	{
		int32 Start;
		int32 Goal;
	};

	// 200 pairs that the reference connects, in three length groups by straight-line distance: short
	// (under a quarter of the world's side), medium (under half of it) and long.
	std::vector<FPair> MakePairs(const FTerrain& T, int32 Group, int32 Seed)
	{
		FRandomStream Stream(Seed + Group);
		std::vector<FPair> Pairs;
		const double Quarter = T.Side / 4.0;
		const double Lo = Group == 0 ? 0.0 : (Group == 1 ? Quarter : 2.0 * Quarter);
		const double Hi = Group == 0 ? Quarter : (Group == 1 ? 2.0 * Quarter : 1.0e9);
		int32 Attempts = 0;
		while (Pairs.size() < (Group == 2 ? 66u : 67u) && ++Attempts < 200000)
		{
			const int32 A = Stream.RandRange(0, int32(T.Tiles.size()) - 1);
			const int32 B = Stream.RandRange(0, int32(T.Tiles.size()) - 1);
			const double D = std::hypot(double(T.Tiles[A].X - T.Tiles[B].X), double(T.Tiles[A].Y - T.Tiles[B].Y));
			if (D < Lo || D >= Hi || ReferenceAStar(T, A, B).Cost < 0.f)
			{
				continue;
			}
			Pairs.push_back({A, B});
		}
		return Pairs;
	}

	NavGridPathPlanner::FTileSearchSettings Unbounded()
	{
		NavGridPathPlanner::FTileSearchSettings Settings;
		Settings.MaxAStarLoops = std::numeric_limits<int32>::max();
		return Settings;
	}

	FKestruneMoveRequest PlainRequest()
	{
		FKestruneMoveRequest Request;
		Request.UseFunnelSmoothing = false;
		return Request;
	}

	struct FWorld
	{
		TUniquePtr<FTerrain> Terrain;
		std::vector<FPair> Groups[3];
	};

	const FWorld& GetWorld(int32 Partitions)
	{
		static std::unordered_map<int32, FWorld> Worlds;
		FWorld& World = Worlds[Partitions];
		if (!World.Terrain.IsValid())
		{
			World.Terrain = BuildTerrain(Partitions, 20261227);
			for (int32 Group = 0; Group < 3; ++Group)
			{
				World.Groups[Group] = MakePairs(*World.Terrain, Group, 77);
			}
		}
		return World;
	}

	FGX_GridTilePartPath PartPath(const FTerrain& T, const FPair& Pair)
	{
		const FKestruneTile& S = T.Tiles[Pair.Start];
		const FKestruneTile& G = T.Tiles[Pair.Goal];
		FGX_GridTilePathResult Result;
		NavGridPathPlanner::FindGridPath(Result, T.Island, T.Map, TileSize, 0.f, FGridTilePartAndTile(T.PartOf(S.X, S.Y), S),
			FGridTilePartAndTile(T.PartOf(G.X, G.Y), G));
		Result.TilePath.TargetTile = G;
		return Result.TilePath;
	}

	int32 TileSearch(const FTerrain& T, const FGX_GridTilePartPath& Path, const FPair& Pair, FGX_TilePathResult& Result)
	{
		const FKestruneTile& S = T.Tiles[Pair.Start];
		const FKestruneTile& G = T.Tiles[Pair.Goal];
		return NavGridPathPlanner::FindPathWithSettings(Path, Result, S, G, PathPlan::TileCenter(S, TileSize), PathPlan::TileCenter(G, TileSize),
			T.PartOf(S.X, S.Y), TileSize, PlainRequest(), Unbounded());
	}

	// Tile A* over one part path against the reference on the whole graph: expansions per second each.
	void BM_TileAStarAgainstReference(benchmark::State& State)
	{
		const FWorld& World = GetWorld(int32(State.range(0)));
		const FTerrain& T = *World.Terrain;
		const std::vector<FPair>& Pairs = World.Groups[State.range(1)];
		std::vector<FGX_GridTilePartPath> Paths;
		for (const FPair& Pair : Pairs)
		{
			Paths.push_back(PartPath(T, Pair));
		}
		double OursSeconds = 0.0, ReferenceSeconds = 0.0;
		int64 OursExpansions = 0, ReferenceExpansions = 0;
		int32 EqualCosts = 0, Compared = 0;
		double CostRatio = 0.0;
		for (auto _ : State)
		{
			for (size_t Index = 0; Index < Pairs.size(); ++Index)
			{
				FGX_TilePathResult Result;
				const auto T0 = std::chrono::steady_clock::now();
				OursExpansions += TileSearch(T, Paths[Index], Pairs[Index], Result);
				const auto T1 = std::chrono::steady_clock::now();
				const FReferenceResult Reference = ReferenceAStar(T, Pairs[Index].Start, Pairs[Index].Goal);
				const auto T2 = std::chrono::steady_clock::now();
				OursSeconds += std::chrono::duration<double>(T1 - T0).count();
				ReferenceSeconds += std::chrono::duration<double>(T2 - T1).count();
				ReferenceExpansions += Reference.Expansions;
				if (Result.IsCompletePath)
				{
					const float Cost = CostOfPath(T, Result.TilePath);
					++Compared;
					EqualCosts += std::abs(Cost - Reference.Cost) < 1e-3f ? 1 : 0;
					CostRatio += double(Cost) / double(Reference.Cost);
				}
			}
		}
		const double OursRate = double(OursExpansions) / OursSeconds;
		const double ReferenceRate = double(ReferenceExpansions) / ReferenceSeconds;
		State.counters["pairs"] = double(Pairs.size());
		State.counters["ours_exp_per_s"] = OursRate;
		State.counters["ref_exp_per_s"] = ReferenceRate;
		State.counters["rate_vs_ref"] = OursRate / ReferenceRate;
		State.counters["equal_cost_share"] = Compared ? double(EqualCosts) / Compared : 0.0;
		State.counters["cost_vs_ref"] = Compared ? CostRatio / Compared : 0.0;
	}

	// Two-level planning (part path, then the tile path through it) against flat tile A* over every part.
	void BM_TwoLevelAgainstFlat(benchmark::State& State)
	{
		const FWorld& World = GetWorld(int32(State.range(0)));
		const FTerrain& T = *World.Terrain;
		const std::vector<FPair>& Pairs = World.Groups[State.range(1)];
		FGX_GridTilePartPath Everything;
		Everything.GridTileParts = T.Parts;
		double TwoLevelSeconds = 0.0, FlatSeconds = 0.0, ReferenceSeconds = 0.0;
		double CostRatio = 0.0;
		int32 Compared = 0;
		for (auto _ : State)
		{
			for (const FPair& Pair : Pairs)
			{
				FGX_TilePathResult TwoLevel;
				const auto T0 = std::chrono::steady_clock::now();
				const FGX_GridTilePartPath Path = PartPath(T, Pair);
				TileSearch(T, Path, Pair, TwoLevel);
				const auto T1 = std::chrono::steady_clock::now();
				FGX_TilePathResult Flat;
				Everything.TargetTile = T.Tiles[Pair.Goal];
				TileSearch(T, Everything, Pair, Flat);
				const auto T2 = std::chrono::steady_clock::now();
				benchmark::DoNotOptimize(ReferenceAStar(T, Pair.Start, Pair.Goal));
				const auto T3 = std::chrono::steady_clock::now();
				TwoLevelSeconds += std::chrono::duration<double>(T1 - T0).count();
				FlatSeconds += std::chrono::duration<double>(T2 - T1).count();
				ReferenceSeconds += std::chrono::duration<double>(T3 - T2).count();
				if (TwoLevel.IsCompletePath && Flat.IsCompletePath)
				{
					CostRatio += double(CostOfPath(T, TwoLevel.TilePath)) / double(CostOfPath(T, Flat.TilePath));
					++Compared;
				}
			}
		}
		State.counters["pairs"] = double(Pairs.size());
		State.counters["complete"] = double(Compared) / double(Pairs.size() * State.iterations());
		State.counters["speedup_vs_flat"] = FlatSeconds / TwoLevelSeconds;
		State.counters["speedup_vs_ref_flat"] = ReferenceSeconds / TwoLevelSeconds;
		State.counters["cost_vs_flat"] = Compared ? CostRatio / Compared : 0.0;
		State.counters["ms_per_plan"] = 1000.0 * TwoLevelSeconds / double(Pairs.size() * State.iterations());
	}
}

// Worlds of 4 x 4, 8 x 8 and 16 x 16 partitions of 16 x 16 tiles; pair groups short, medium, long.
BENCHMARK(BM_TileAStarAgainstReference)->ArgsProduct({{4, 8, 16}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TwoLevelAgainstFlat)->ArgsProduct({{4, 8, 16}, {0, 1, 2}})->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
