// Path planning on a seeded multi-partition terrain (a heightfield of walkable tiles with steps, rocks
// and tile costs, cut into one grid tile part per partition, each with the ring of border tiles just
// outside its partition, and linked like the world grid task links them), 200 start/goal pairs grouped
// by straight-line length:
//  - the tile-level A* against a plain reference A* on the exported tile graph of the same parts, same
//    pairs, same run: the reference keeps its graph in compact adjacency arrays, its per-node state
//    in arrays reused across queries and made current by a generation stamp, computes each node's
//    heuristic once and keeps its open list in a binary heap. Expansions per second, and the path
//    costs of both against the optimum (an A* with a heuristic that never overestimates). As a
//    diagnostic, the earlier reference that allocates and clears its arrays on every query;
//  - the two-level planner (part path, then tile path through it) against flat tile A* (the same tile
//    search with every part as its corridor): time, the path costs of both against the optimum over
//    the whole graph, and where the time goes;
//  - as a diagnostic, the same comparison for an A* whose heuristic never overestimates, to show what
//    a corridor buys a search that is not near-greedy.
#include "Core/Math/RandomStream.h"
#include "Core/Templates/UniquePtr.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathConnection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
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
		std::vector<int32> PartitionOfTile; // index into Parts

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
		// The walkable tiles in dense ids.
		for (int32 Y = 0; Y < T.Side; ++Y)
		{
			for (int32 X = 0; X < T.Side; ++X)
			{
				if (!T.IsRock(X, Y))
				{
					T.Index.emplace(FTerrain::Key(X, Y), int32(T.Tiles.size()));
					T.Tiles.push_back(T.TileAt(X, Y));
				}
			}
		}
		// One part per partition, holding the partition's tiles and, as border tiles, the ring of tiles
		// just outside it (as the surface analysis cuts them). Tiles connect in four directions where the
		// height steps by at most one tile, within the part's own tiles.
		const auto PathData = [&T](int32 X, int32 Y, bool bBorder, const std::function<bool(int32, int32)>& InPart) {
			const FKestruneTile Tile = T.TileAt(X, Y);
			FKestrunePathTileData Data(Tile, TileSize);
			Data.SetSurfaceType(ETileSurfaceType::Walkable, Data.SetLocation(Floor(Tile), FVector::UpVector));
			Data.IsBorderTile = bBorder;
			const int32 Offsets[4][2] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
			for (const auto& Offset : Offsets)
			{
				const int32 NX = X + Offset[0];
				const int32 NY = Y + Offset[1];
				if (!InPart(NX, NY))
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
			return Data;
		};
		T.PartitionOfTile.resize(T.Tiles.size());
		for (int32 PY = 0; PY < Partitions; ++PY)
		{
			for (int32 PX = 0; PX < Partitions; ++PX)
			{
				const int32 X0 = PX * GridSize, Y0 = PY * GridSize;
				const auto Inside = [&](int32 X, int32 Y) { return X >= X0 && X < X0 + GridSize && Y >= Y0 && Y < Y0 + GridSize; };
				const std::function<bool(int32, int32)> InPart = [&](int32 X, int32 Y) {
					return X >= X0 - 1 && X <= X0 + GridSize && Y >= Y0 - 1 && Y <= Y0 + GridSize && X >= 0 && Y >= 0 && X < T.Side && Y < T.Side
						&& !T.IsRock(X, Y);
				};
				FKestruneGridTilePart::FPathTileMap Map;
				for (int32 Y = Y0 - 1; Y <= Y0 + GridSize; ++Y)
				{
					for (int32 X = X0 - 1; X <= X0 + GridSize; ++X)
					{
						if (InPart(X, Y))
						{
							Map.Add(T.TileAt(X, Y), PathData(X, Y, !Inside(X, Y), InPart));
						}
						if (Inside(X, Y) && !T.IsRock(X, Y))
						{
							T.PartitionOfTile[size_t(T.Index.at(FTerrain::Key(X, Y)))] = int32(T.Parts.Num());
						}
					}
				}
				FPart Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(PX, PY, 0), TileSize, 0);
				Part->SetPathTiles(Map);
				T.Parts.Add(Part);
				T.Map->Add(FKestruneTile(PX, PY, 0), {Part});
				T.Island.Add(Part);
			}
		}
		// The exported graph: each tile's connections as its own partition's part holds them. Parts
		// link where a connection crosses a partition border.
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

	// The reference: textbook A* with a binary heap and a closed array, the same step costs and heuristic,
	// over the tiles Allowed admits (every tile when it is empty); like the tile search it hands back the
	// path it found. bHeuristic false makes it Dijkstra,
	// which gives the optimal cost.
	struct FReferenceResult
	{
		float Cost = -1.f;
		int32 Expansions = 0;
		std::vector<int32> Path; // tile ids, start first
	};
	enum class EReferenceHeuristic
	{
		Planner, // the tile search's own heuristic, in world units
		None, // Dijkstra
		TileDistance, // straight-line distance in tile edges: never above the step costs, so optimal
	};
	FReferenceResult ReferenceAStar(const FTerrain& T, int32 Start, int32 Goal, const std::vector<uint8>& Allowed = {},
		EReferenceHeuristic Kind = EReferenceHeuristic::Planner)
	{
		const FVector GoalCentre = PathPlan::TileCenter(T.Tiles[Goal], TileSize);
		const float Height = float(std::abs(GoalCentre.Z - PathPlan::TileCenter(T.Tiles[Start], TileSize).Z));
		const auto H = [&](int32 Id) {
			const FVector Centre = PathPlan::TileCenter(T.Tiles[Id], TileSize);
			switch (Kind)
			{
			case EReferenceHeuristic::Planner:
				return float(NavGridPathPlanner::CalculateHeuristic(Centre, GoalCentre, Height, 0.3f, 50.f));
			case EReferenceHeuristic::TileDistance:
				return float(FVector::Dist(Centre, GoalCentre) / double(TileSize));
			default:
				return 0.f;
			}
		};
		std::vector<float> G(T.Tiles.size(), std::numeric_limits<float>::max());
		std::vector<uint8> Closed(T.Tiles.size(), 0);
		std::vector<int32> CameFrom(T.Tiles.size(), -1);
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
				for (int32 Id = Goal; Id != -1; Id = CameFrom[Id])
				{
					Result.Path.push_back(Id);
				}
				std::reverse(Result.Path.begin(), Result.Path.end());
				return Result;
			}
			for (const auto& [Next, Step] : T.Edges[Current])
			{
				const float NewG = G[Current] + Step;
				if (!Closed[Next] && NewG < G[Next] && (Allowed.empty() || Allowed[Next]))
				{
					G[Next] = NewG;
					CameFrom[Next] = Current;
					Open.push({NewG + H(Next), Next});
				}
			}
		}
		return Result;
	}

	// The planner's heuristic, written out in the reference so that it inlines (the same formula and
	// precision as the tile search's).
	FORCEINLINE float PlannerHeuristic(const FVector& From, const FVector& To, float TotalHeightDifference)
	{
		constexpr float MinVerticalFactor = 0.3f;
		constexpr float MinZDistanceToAcknowledge = 50.f;
		if (TotalHeightDifference >= MinZDistanceToAcknowledge)
		{
			const float DZ = float(std::abs(From.Z - To.Z));
			const float DX = float(From.X - To.X);
			const float DY = float(From.Y - To.Y);
			const float DXY = std::sqrt(DX * DX + DY * DY);
			const float Factor = std::clamp(DZ / (TotalHeightDifference + 1.f), 0.f, 1.f);
			return float(int32(std::floor(DXY + DZ * (1.f + Factor * (MinVerticalFactor - 1.f)) + 0.5f)));
		}
		return float(int32(std::floor(FVector::Dist(From, To) + 0.5)));
	}

	// The strongest plain reference: A* over compact adjacency (one offset array, one array of
	// (target, step) links), node state in arrays kept across queries and made current by a generation
	// stamp (nothing is cleared or allocated per query once grown), the heuristic computed once per
	// node when it is first reached, and a binary heap of (F, node).
	class FStampedAStar
	{
	public:
		explicit FStampedAStar(const FTerrain& T)
		{
			const size_t Num = T.Tiles.size();
			First.resize(Num + 1, 0);
			for (size_t Id = 0; Id < Num; ++Id)
			{
				First[Id + 1] = First[Id] + int32(T.Edges[Id].size());
				for (const auto& [Next, Step] : T.Edges[Id])
				{
					Links.push_back({Next, Step});
				}
			}
			Centres.reserve(Num);
			for (const FKestruneTile& Tile : T.Tiles)
			{
				Centres.push_back(PathPlan::TileCenter(Tile, TileSize));
			}
			State.resize(Num);
		}

		FReferenceResult Run(int32 Start, int32 Goal, const std::vector<uint8>& Allowed, EReferenceHeuristic Kind = EReferenceHeuristic::Planner)
		{
			++Generation;
			const FVector GoalCentre = Centres[size_t(Goal)];
			const float Height = float(std::abs(GoalCentre.Z - Centres[size_t(Start)].Z));
			const auto H = [&](int32 Id) {
				switch (Kind)
				{
				case EReferenceHeuristic::Planner:
					return PlannerHeuristic(Centres[size_t(Id)], GoalCentre, Height);
				case EReferenceHeuristic::TileDistance:
					return float(FVector::Dist(Centres[size_t(Id)], GoalCentre) / double(TileSize));
				default:
					return 0.f;
				}
			};
			const uint8* const Admit = Allowed.empty() ? nullptr : Allowed.data();
			Heap.clear();
			FNodeState& StartState = State[size_t(Start)];
			StartState = FNodeState{Generation, false, 0.f, H(Start), -1};
			Heap.push_back({StartState.H, Start});
			FReferenceResult Result;
			while (!Heap.empty())
			{
				std::pop_heap(Heap.begin(), Heap.end(), std::greater<>());
				const int32 Current = Heap.back().second;
				Heap.pop_back();
				FNodeState& CurrentState = State[size_t(Current)];
				if (CurrentState.bClosed)
				{
					continue;
				}
				CurrentState.bClosed = true;
				++Result.Expansions;
				if (Current == Goal)
				{
					Result.Cost = CurrentState.G;
					for (int32 Id = Goal; Id != -1; Id = State[size_t(Id)].CameFrom)
					{
						Result.Path.push_back(Id);
					}
					std::reverse(Result.Path.begin(), Result.Path.end());
					return Result;
				}
				const float CurrentG = CurrentState.G;
				for (int32 Link = First[size_t(Current)]; Link != First[size_t(Current) + 1]; ++Link)
				{
					const FLink& Edge = Links[size_t(Link)];
					if (Admit != nullptr && !Admit[Edge.Target])
					{
						continue;
					}
					FNodeState& Next = State[size_t(Edge.Target)];
					const float NewG = CurrentG + Edge.Step;
					if (Next.Generation != Generation)
					{
						Next = FNodeState{Generation, false, NewG, H(Edge.Target), Current};
					}
					else if (Next.bClosed || !(NewG < Next.G))
					{
						continue;
					}
					else
					{
						Next.G = NewG;
						Next.CameFrom = Current;
					}
					Heap.push_back({NewG + Next.H, Edge.Target});
					std::push_heap(Heap.begin(), Heap.end(), std::greater<>());
				}
			}
			return Result;
		}

	private:
		struct FLink
		{
			int32 Target;
			float Step;
		};
		struct FNodeState
		{
			uint32 Generation = 0;
			bool bClosed = false;
			float G = 0.f;
			float H = 0.f;
			int32 CameFrom = -1;
		};
		std::vector<int32> First;
		std::vector<FLink> Links;
		std::vector<FVector> Centres;
		std::vector<FNodeState> State;
		std::vector<std::pair<float, int32>> Heap;
		uint32 Generation = 0;
	};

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

	FGX_GridTilePartPath PartPath(const FTerrain& T, const FPair& Pair, int64* OutVisitedParts = nullptr)
	{
		const FKestruneTile& S = T.Tiles[Pair.Start];
		const FKestruneTile& G = T.Tiles[Pair.Goal];
		FGX_GridTilePathResult Result;
		NavGridPathPlanner::FindGridPath(Result, T.Island, T.Map, TileSize, 0.f, FGridTilePartAndTile(T.PartOf(S.X, S.Y), S),
			FGridTilePartAndTile(T.PartOf(G.X, G.Y), G));
		// As the world grid controller stores it: every part's tile search aims at the plan's goal.
		Result.TilePath.TargetTile = G;
		if (OutVisitedParts != nullptr)
		{
			*OutVisitedParts += Result.VisitedGridTileParts.Num();
		}
		return Result.TilePath;
	}

	// The tiles a search through Path can stand on: every path tile of its parts, border rings included.
	std::vector<uint8> TilesOf(const FTerrain& T, const FGX_GridTilePartPath& Path)
	{
		std::vector<uint8> Allowed(T.Tiles.size(), 0);
		for (const FPart& Part : Path.GridTileParts)
		{
			for (const auto& Pair : Part->GetPathTiles())
			{
				Allowed[size_t(T.Index.at(FTerrain::Key(Pair.Key.X, Pair.Key.Y)))] = 1;
			}
		}
		return Allowed;
	}

	struct FSearchRun
	{
		int32 Pops = 0;
		int32 Expansions = 0;
	};
	FSearchRun TileSearch(const FTerrain& T, const FGX_GridTilePartPath& Path, const FPair& Pair, FGX_TilePathResult& Result,
		const NavGridPathPlanner::FTileSearchSettings& Settings = Unbounded())
	{
		const FKestruneTile& S = T.Tiles[Pair.Start];
		const FKestruneTile& G = T.Tiles[Pair.Goal];
		FSearchRun Run;
		Run.Pops = NavGridPathPlanner::FindPathWithSettings(Path, Result, S, G, PathPlan::TileCenter(S, TileSize), PathPlan::TileCenter(G, TileSize),
			T.PartOf(S.X, S.Y), TileSize, PlainRequest(), Settings, &Run.Expansions);
		return Run;
	}

	using FClock = std::chrono::steady_clock;
	double SecondsBetween(FClock::time_point A, FClock::time_point B)
	{
		return std::chrono::duration<double>(B - A).count();
	}

	// Tile A* through each pair's part path against the stamped reference on the exported graph of the
	// same parts' tiles, same pairs, same run, alternating: expanded (closed) nodes per second each, and
	// the path costs against each other and against the optimum on the same tiles (the reference with a
	// heuristic that never overestimates). The earlier reference, which allocates and clears its arrays
	// on every query, runs beside them as a diagnostic.
	void BM_TileAStarAgainstReference(benchmark::State& State)
	{
		const FWorld& World = GetWorld(int32(State.range(0)));
		const FTerrain& T = *World.Terrain;
		const std::vector<FPair>& Pairs = World.Groups[State.range(1)];
		FStampedAStar Stamped(T);
		std::vector<FGX_GridTilePartPath> Paths;
		std::vector<std::vector<uint8>> Allowed;
		std::vector<float> Optimal;
		for (const FPair& Pair : Pairs)
		{
			Paths.push_back(PartPath(T, Pair));
			Allowed.push_back(TilesOf(T, Paths.back()));
			Optimal.push_back(Stamped.Run(Pair.Start, Pair.Goal, Allowed.back(), EReferenceHeuristic::TileDistance).Cost);
		}
		double OursSeconds = 0.0, ReferenceSeconds = 0.0, AllocatingSeconds = 0.0;
		int64 OursExpansions = 0, OursPops = 0, ReferenceExpansions = 0, AllocatingExpansions = 0;
		int32 Compared = 0, EqualCosts = 0, OursOptimal = 0, ReferenceOptimal = 0;
		double OursCostRatio = 0.0, ReferenceCostRatio = 0.0, OursWorst = 0.0, ReferenceWorst = 0.0;
		for (auto _ : State)
		{
			for (size_t Index = 0; Index < Pairs.size(); ++Index)
			{
				FGX_TilePathResult Result;
				const auto T0 = FClock::now();
				const FSearchRun Run = TileSearch(T, Paths[Index], Pairs[Index], Result);
				const auto T1 = FClock::now();
				const FReferenceResult Reference = Stamped.Run(Pairs[Index].Start, Pairs[Index].Goal, Allowed[Index]);
				const auto T2 = FClock::now();
				const FReferenceResult Allocating = ReferenceAStar(T, Pairs[Index].Start, Pairs[Index].Goal, Allowed[Index]);
				const auto T3 = FClock::now();
				OursSeconds += SecondsBetween(T0, T1);
				ReferenceSeconds += SecondsBetween(T1, T2);
				AllocatingSeconds += SecondsBetween(T2, T3);
				OursExpansions += Run.Expansions;
				OursPops += Run.Pops;
				ReferenceExpansions += Reference.Expansions;
				AllocatingExpansions += Allocating.Expansions;
				if (Result.IsCompletePath && Reference.Cost >= 0.f && Optimal[Index] > 0.f)
				{
					const float Cost = CostOfPath(T, Result.TilePath);
					const double OursRatio = double(Cost) / double(Optimal[Index]);
					const double ReferenceRatio = double(Reference.Cost) / double(Optimal[Index]);
					++Compared;
					EqualCosts += std::abs(Cost - Reference.Cost) < 1e-3f ? 1 : 0;
					OursOptimal += std::abs(Cost - Optimal[Index]) < 1e-3f ? 1 : 0;
					ReferenceOptimal += std::abs(Reference.Cost - Optimal[Index]) < 1e-3f ? 1 : 0;
					OursCostRatio += OursRatio;
					ReferenceCostRatio += ReferenceRatio;
					OursWorst = std::max(OursWorst, OursRatio);
					ReferenceWorst = std::max(ReferenceWorst, ReferenceRatio);
				}
			}
		}
		const double OursRate = double(OursExpansions) / OursSeconds;
		const double ReferenceRate = double(ReferenceExpansions) / ReferenceSeconds;
		const double AllocatingRate = double(AllocatingExpansions) / AllocatingSeconds;
		State.counters["pairs"] = double(Pairs.size());
		State.counters["ours_exp_per_s"] = OursRate;
		State.counters["ref_exp_per_s"] = ReferenceRate;
		State.counters["rate_vs_ref"] = OursRate / ReferenceRate;
		State.counters["diag_alloc_ref_exp_per_s"] = AllocatingRate;
		State.counters["diag_rate_vs_alloc_ref"] = OursRate / AllocatingRate;
		State.counters["ours_pops_per_exp"] = double(OursPops) / double(OursExpansions);
		State.counters["exp_vs_ref"] = double(OursExpansions) / double(ReferenceExpansions);
		State.counters["equal_cost_share"] = Compared ? double(EqualCosts) / Compared : 0.0;
		State.counters["ours_optimal_share"] = Compared ? double(OursOptimal) / Compared : 0.0;
		State.counters["ref_optimal_share"] = Compared ? double(ReferenceOptimal) / Compared : 0.0;
		State.counters["ours_cost_vs_opt"] = Compared ? OursCostRatio / Compared : 0.0;
		State.counters["ref_cost_vs_opt"] = Compared ? ReferenceCostRatio / Compared : 0.0;
		State.counters["ours_worst_cost_vs_opt"] = OursWorst;
		State.counters["ref_worst_cost_vs_opt"] = ReferenceWorst;
	}

	// Two-level planning (the part path, then the tile path through it) against flat tile A* (the same
	// tile search with every part of the world as its corridor) over the same pairs. Also: the share of
	// the two-level time spent in the part search, the expansions per path tile of both tile searches,
	// and what the first request of a move costs as the game makes it (part path plus one tile search
	// bounded to the default 36 pops) against a complete flat search.
	void BM_TwoLevelAgainstFlat(benchmark::State& State)
	{
		const FWorld& World = GetWorld(int32(State.range(0)));
		const FTerrain& T = *World.Terrain;
		const std::vector<FPair>& Pairs = World.Groups[State.range(1)];
		FGX_GridTilePartPath Everything;
		Everything.GridTileParts = T.Parts;
		const NavGridPathPlanner::FTileSearchSettings Bounded;
		// The optimum of each pair over the whole graph, from an A* whose heuristic never overestimates.
		FStampedAStar Optimum(T);
		std::vector<float> Optimal;
		for (const FPair& Pair : Pairs)
		{
			Optimal.push_back(Optimum.Run(Pair.Start, Pair.Goal, {}, EReferenceHeuristic::TileDistance).Cost);
		}
		double PartSeconds = 0.0, CorridorSeconds = 0.0, FlatSeconds = 0.0, FirstRequestSeconds = 0.0;
		double CostRatio = 0.0, WorstCostRatio = 0.0, TwoLevelVsOptimal = 0.0, FlatVsOptimal = 0.0, TwoLevelWorst = 0.0, FlatWorst = 0.0;
		int64 CorridorExpansions = 0, FlatExpansions = 0, PathTiles = 0, Parts = 0, VisitedParts = 0;
		int32 Compared = 0, Plans = 0;
		std::vector<FGX_TilePathResult> TwoLevel(Pairs.size()), Flat(Pairs.size());
		for (auto _ : State)
		{
			// One pass per planner over all pairs, so that neither finds the other's data warm in cache.
			for (size_t Index = 0; Index < Pairs.size(); ++Index)
			{
				const auto T0 = FClock::now();
				const FGX_GridTilePartPath Path = PartPath(T, Pairs[Index], &VisitedParts);
				const auto T1 = FClock::now();
				CorridorExpansions += TileSearch(T, Path, Pairs[Index], TwoLevel[Index]).Expansions;
				const auto T2 = FClock::now();
				PartSeconds += SecondsBetween(T0, T1);
				CorridorSeconds += SecondsBetween(T1, T2);
				Parts += Path.GetPathLength();
				++Plans;
			}
			for (size_t Index = 0; Index < Pairs.size(); ++Index)
			{
				Everything.TargetTile = T.Tiles[Pairs[Index].Goal];
				const auto T0 = FClock::now();
				FlatExpansions += TileSearch(T, Everything, Pairs[Index], Flat[Index]).Expansions;
				FlatSeconds += SecondsBetween(T0, FClock::now());
			}
			for (size_t Index = 0; Index < Pairs.size(); ++Index)
			{
				FGX_TilePathResult First;
				const auto T0 = FClock::now();
				const FGX_GridTilePartPath FirstPath = PartPath(T, Pairs[Index]);
				TileSearch(T, FirstPath, Pairs[Index], First, Bounded);
				FirstRequestSeconds += SecondsBetween(T0, FClock::now());
			}
			for (size_t Index = 0; Index < Pairs.size(); ++Index)
			{
				if (TwoLevel[Index].IsCompletePath && Flat[Index].IsCompletePath)
				{
					const double TwoLevelCost = double(CostOfPath(T, TwoLevel[Index].TilePath));
					const double FlatCost = double(CostOfPath(T, Flat[Index].TilePath));
					const double Ratio = TwoLevelCost / FlatCost;
					CostRatio += Ratio;
					WorstCostRatio = std::max(WorstCostRatio, Ratio);
					TwoLevelVsOptimal += TwoLevelCost / double(Optimal[Index]);
					FlatVsOptimal += FlatCost / double(Optimal[Index]);
					TwoLevelWorst = std::max(TwoLevelWorst, TwoLevelCost / double(Optimal[Index]));
					FlatWorst = std::max(FlatWorst, FlatCost / double(Optimal[Index]));
					PathTiles += Flat[Index].TilePath.GetPathLength();
					++Compared;
				}
			}
		}
		const double TwoLevelSeconds = PartSeconds + CorridorSeconds;
		State.counters["pairs"] = double(Pairs.size());
		State.counters["complete"] = double(Compared) / double(Plans);
		State.counters["speedup_vs_flat"] = FlatSeconds / TwoLevelSeconds;
		State.counters["cost_vs_flat"] = Compared ? CostRatio / Compared : 0.0;
		State.counters["worst_cost_vs_flat"] = WorstCostRatio;
		State.counters["two_level_cost_vs_opt"] = Compared ? TwoLevelVsOptimal / Compared : 0.0;
		State.counters["flat_cost_vs_opt"] = Compared ? FlatVsOptimal / Compared : 0.0;
		State.counters["two_level_worst_cost_vs_opt"] = TwoLevelWorst;
		State.counters["flat_worst_cost_vs_opt"] = FlatWorst;
		State.counters["part_search_share"] = PartSeconds / TwoLevelSeconds;
		State.counters["parts_per_path"] = double(Parts) / double(Plans);
		State.counters["parts_visited_per_plan"] = double(VisitedParts) / double(Plans);
		State.counters["part_search_us_per_plan"] = 1.0e6 * PartSeconds / double(Plans);
		State.counters["flat_exp_per_tile"] = PathTiles ? double(FlatExpansions) / double(PathTiles) : 0.0;
		State.counters["corridor_exp_per_tile"] = PathTiles ? double(CorridorExpansions) / double(PathTiles) : 0.0;
		State.counters["us_per_plan"] = 1.0e6 * TwoLevelSeconds / double(Plans);
		State.counters["us_per_flat"] = 1.0e6 * FlatSeconds / double(Plans);
		State.counters["first_request_vs_flat"] = FlatSeconds / FirstRequestSeconds;
	}

	// What a part corridor buys a search that is not near-greedy: the stamped reference A* with a heuristic that
	// never overestimates (straight-line distance in tile edges, where every step costs at least one)
	// over the whole graph, against the part search plus the same A* held to the part path's tiles.
	// A diagnostic only: the planner's own heuristic is the one above.
	void BM_CorridorWithOptimalHeuristic(benchmark::State& State)
	{
		const FWorld& World = GetWorld(int32(State.range(0)));
		const FTerrain& T = *World.Terrain;
		const std::vector<FPair>& Pairs = World.Groups[State.range(1)];
		FStampedAStar Stamped(T);
		double FlatSeconds = 0.0, TwoLevelSeconds = 0.0, CostRatio = 0.0;
		int64 FlatExpansions = 0, CorridorExpansions = 0;
		int32 Compared = 0;
		for (auto _ : State)
		{
			for (const FPair& Pair : Pairs)
			{
				const auto T0 = FClock::now();
				const FReferenceResult Flat = Stamped.Run(Pair.Start, Pair.Goal, {}, EReferenceHeuristic::TileDistance);
				const auto T1 = FClock::now();
				const FGX_GridTilePartPath Path = PartPath(T, Pair);
				const auto T2 = FClock::now();
				// The corridor's tile mask stands for the part path itself and is not timed.
				const std::vector<uint8> Allowed = TilesOf(T, Path);
				const auto T3 = FClock::now();
				const FReferenceResult Corridor = Stamped.Run(Pair.Start, Pair.Goal, Allowed, EReferenceHeuristic::TileDistance);
				const auto T4 = FClock::now();
				FlatSeconds += SecondsBetween(T0, T1);
				TwoLevelSeconds += SecondsBetween(T1, T2) + SecondsBetween(T3, T4);
				FlatExpansions += Flat.Expansions;
				CorridorExpansions += Corridor.Expansions;
				if (Flat.Cost > 0.f && Corridor.Cost > 0.f)
				{
					CostRatio += double(Corridor.Cost) / double(Flat.Cost);
					++Compared;
				}
			}
		}
		State.counters["pairs"] = double(Pairs.size());
		State.counters["speedup_vs_flat"] = FlatSeconds / TwoLevelSeconds;
		State.counters["exp_flat_vs_corridor"] = double(FlatExpansions) / double(CorridorExpansions);
		State.counters["cost_vs_flat"] = Compared ? CostRatio / Compared : 0.0;
	}
}

// Worlds of 4 x 4, 8 x 8 and 16 x 16 partitions of 16 x 16 tiles; pair groups short, medium, long.
BENCHMARK(BM_TileAStarAgainstReference)->ArgsProduct({{4, 8, 16}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_TwoLevelAgainstFlat)->ArgsProduct({{4, 8, 16}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK(BM_CorridorWithOptimalHeuristic)->ArgsProduct({{16}, {0, 1, 2}})->Unit(benchmark::kMillisecond)->MinTime(0.3);
BENCHMARK_MAIN();
