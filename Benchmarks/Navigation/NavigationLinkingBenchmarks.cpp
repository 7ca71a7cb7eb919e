// Linking benchmarks.
// - One partition's air flow field against breadth-first passes over the same cells on a flat array
//   (a padded 18^3 byte grid, an index queue, neighbours by stride): 6-connected, the least any flood
//   over them can cost, and 26-connected, the same links the flow field relaxes. As a diagnostic, the
//   6-connected pass over hash sets of octree tiles.
// - Memory: the resident size of a world of 1,000 partitions linked by the world grid task worker, per
//   partition and per walkable tile, and its growth while partitions along a character's way are
//   analysed again and relinked for 10,000 frames (old parts must be released).
// The partitions are made of synthetic parts (a floor of 16 x 16 tiles with a layer of air cells over
// it on the bottom layer, one free cube of air above), handed to real partitions and linked by the real
// world grid task worker on the benchmark's thread.
#include "Core/Containers/Set.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileGraph.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "TestSupport/TestWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <unistd.h>
#include <vector>

namespace
{
	constexpr int32 TileSize = 100;
	constexpr int32 GridSize = 16;

	double ResidentMiB()
	{
		std::ifstream Statm("/proc/self/statm");
		long Pages = 0;
		long Resident = 0;
		Statm >> Pages >> Resident;
		return double(Resident) * double(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
	}

	// Hands prepared parts to a partition as a finished analysis would.
	class FPreparedAnalysis : public FNavGridSurfaceAnalyzerWorker
	{
	public:
		explicit FPreparedAnalysis(TArray<TSharedPtr<FKestruneGridTilePart>>&& Parts) { SharedGridTileParts = std::move(Parts); }
	};

	FKestruneTile Local(const FKestruneTile& GridTile, int32 X, int32 Y, int32 Z)
	{
		return FKestruneTile(GridTile.X * GridSize + X, GridTile.Y * GridSize + Y, GridTile.Z * GridSize + Z);
	}

	// The floor part of a bottom-layer partition: its 16 x 16 tiles and the ring just outside, a layer
	// of unit air cells over the floor, and the border lists toward the four side neighbours.
	TSharedPtr<FKestruneGridTilePart> MakeFloorPart(const FKestruneTile& GridTile)
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, 0);
		FKestruneGridTilePart::FPathTileMap PathTiles;
		for (int32 X = -1; X <= GridSize; ++X)
		{
			for (int32 Y = -1; Y <= GridSize; ++Y)
			{
				const FKestruneTile Tile = Local(GridTile, X, Y, 0);
				PathTiles.Add(Tile, FKestrunePathTileData(Tile, TileSize));
			}
		}
		Part->SetPathTiles(PathTiles);
		const FKestruneTile Sides[] = {FKestruneTile(1, 0, 0), FKestruneTile(-1, 0, 0), FKestruneTile(0, 1, 0), FKestruneTile(0, -1, 0)};
		for (const FKestruneTile& Side : Sides)
		{
			TArray<FKestruneTile> Border;
			for (int32 I = 0; I < GridSize; ++I)
			{
				const int32 X = Side.X > 0 ? GridSize - 1 : Side.X < 0 ? 0 : I;
				const int32 Y = Side.Y > 0 ? GridSize - 1 : Side.Y < 0 ? 0 : I;
				Border.Add(Local(GridTile, X, Y, 0));
			}
			Part->SetOuterBorderTilesToGridTile(FKestruneTile(GridTile.X + Side.X, GridTile.Y + Side.Y, GridTile.Z), std::move(Border));
		}
		FKestruneGridTilePart::FAirTileMap Air;
		for (int32 X = 0; X < GridSize; ++X)
		{
			for (int32 Y = 0; Y < GridSize; ++Y)
			{
				FKestruneAirTileData Data;
				Data.OctreeTile = FKestruneOctreeTile(Local(GridTile, X, Y, 1), TileSize, 1);
				Data.GroundTiles.Add(Local(GridTile, X, Y, 0));
				for (int32 DX = -1; DX <= 1; ++DX)
				{
					for (int32 DY = -1; DY <= 1; ++DY)
					{
						if ((DX != 0 || DY != 0) && X + DX >= 0 && X + DX < GridSize && Y + DY >= 0 && Y + DY < GridSize)
						{
							Data.AirConnections.Add(FKestruneOctreeTile(Local(GridTile, X + DX, Y + DY, 1), TileSize, 1), {});
						}
					}
				}
				Air.Add(Data.OctreeTile, Data);
			}
		}
		for (const auto& Pair : Air)
		{
			Part->AddGroundAirTile(Pair.Key, Pair.Value);
		}
		Part->FloodFillAirTiles(Air.begin()->Key, Air);
		Part->IdentifyAirBorderTiles(GridSize);
		return Part;
	}

	// A partition of free air: one cube of the partition's size.
	TSharedPtr<FKestruneGridTilePart> MakeAirPart(const FKestruneTile& GridTile)
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
		FKestruneGridTilePart::FAirTileMap Air;
		FKestruneAirTileData Data;
		Data.OctreeTile = FKestruneOctreeTile(GridTile, TileSize, GridSize);
		Air.Add(Data.OctreeTile, Data);
		Part->FloodFillAirTiles(Data.OctreeTile, Air);
		Part->IdentifyAirBorderTiles(GridSize);
		return Part;
	}

	TSharedPtr<FKestruneGridTilePart> MakePart(const FKestruneTile& GridTile)
	{
		return GridTile.Z == 0 ? MakeFloorPart(GridTile) : MakeAirPart(GridTile);
	}

	// A world whose partitions are analysed (prepared parts) and linked by the world grid task worker.
	class FLinkedWorld
	{
	public:
		FLinkedWorld() : TaskData(MakeShared<FWorldGridTaskData>())
		{
			FNavGenerationData Data;
			Data.GridSize = GridSize;
			Data.TileSize = TileSize;
			Controller = NewObject<UGX_WorldGridController>(World.Get());
			Controller->Initialize(Data);
		}
		~FLinkedWorld() { Controller->Deinitialize(); }

		UKestruneNavGrid* Analyze(const FKestruneTile& GridTile)
		{
			UKestruneNavGrid* Grid = Controller->GetOrCreateNavGridByTile(GridTile, 1);
			TArray<TSharedPtr<FKestruneGridTilePart>> Parts = {MakePart(GridTile)};
			Grid->SurfaceAnalyzeWorkerIsFinished(MakeShared<FPreparedAnalysis>(std::move(Parts)));
			return Grid;
		}

		void Link(UKestruneNavGrid* Grid)
		{
			TSharedPtr<FWorldGridTaskWorker> Worker = MakeShared<FWorldGridTaskWorker>();
			Worker->Initialize(Controller, TaskData, Grid);
			Worker->DoThreadedWork();
			Worker->NotifyMerge();
			Worker->MarkDone();
		}

		FTestWorld World{EWorldType::Game, false};
		UGX_WorldGridController* Controller = nullptr;
		TSharedPtr<FWorldGridTaskData> TaskData;
	};
}

namespace
{
	// A part holding a 16^3 block of unit air cells over a floor, each cell linked to its 26 touching
	// cells; the bottom layer names the ground below it.
	TSharedPtr<FKestruneGridTilePart> MakeAirBlock()
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
		FKestruneGridTilePart::FAirTileMap Air;
		for (int32 X = 0; X < GridSize; ++X)
		{
			for (int32 Y = 0; Y < GridSize; ++Y)
			{
				for (int32 Z = 1; Z <= GridSize; ++Z)
				{
					FKestruneAirTileData Data;
					Data.OctreeTile = FKestruneOctreeTile(FKestruneTile(X, Y, Z), TileSize, 1);
					for (int32 DX = -1; DX <= 1; ++DX)
					{
						for (int32 DY = -1; DY <= 1; ++DY)
						{
							for (int32 DZ = -1; DZ <= 1; ++DZ)
							{
								const FKestruneTile N(X + DX, Y + DY, Z + DZ);
								if ((DX || DY || DZ) && N.X >= 0 && N.X < GridSize && N.Y >= 0 && N.Y < GridSize && N.Z >= 1 && N.Z <= GridSize)
								{
									Data.AirConnections.Add(FKestruneOctreeTile(N, TileSize, 1), {});
								}
							}
						}
					}
					if (Z == 1)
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

	// The flow field of a fresh copy of Block (cells without records, as after an analysis); the
	// copy is made before the clock starts.
	double TimeFlowField(const TSharedPtr<FKestruneGridTilePart>& Block)
	{
		const TSet<TSharedPtr<FKestruneGridTilePart>> Parts = {MakeShared<FKestruneGridTilePart>(*Block)};
		const auto T0 = std::chrono::steady_clock::now();
		FWorldGridTaskWorker::ComputeFlowFieldForIsland(Parts, GridSize);
		const auto T1 = std::chrono::steady_clock::now();
		for (const TSharedPtr<FKestruneGridTilePart>& Done : Parts)
		{
			benchmark::DoNotOptimize(Done->GetAirTileFlowField(FKestruneOctreeTile(FKestruneTile(5, 5, 9), TileSize, 1)).Cost);
		}
		return std::chrono::duration<double>(T1 - T0).count();
	}

	// The reference: a breadth-first pass from the bottom layer over the same cells held in a flat byte
	// array padded by one cell on every side (so that no neighbour needs a bounds test), with a plain
	// index queue. Connectivity 6 or 26. The array is reset by one copy per run, timed with the pass.
	// Returns the number of cells reached.
	struct FFlatBreadthFirst
	{
		static constexpr int32 Side = GridSize + 2;
		std::vector<uint8> Free; // 1 for a cell of the block, 0 for the padding
		std::vector<uint8> Open; // working copy: 1 while a cell is unreached
		std::vector<int32> Queue;
		std::vector<int32> Strides;

		explicit FFlatBreadthFirst(int32 Connectivity) : Free(size_t(Side) * Side * Side, 0), Open(Free.size(), 0), Queue(Free.size(), 0)
		{
			for (int32 X = 0; X < GridSize; ++X)
			{
				for (int32 Y = 0; Y < GridSize; ++Y)
				{
					for (int32 Z = 0; Z < GridSize; ++Z)
					{
						Free[size_t(At(X, Y, Z))] = 1;
					}
				}
			}
			for (int32 DX = -1; DX <= 1; ++DX)
			{
				for (int32 DY = -1; DY <= 1; ++DY)
				{
					for (int32 DZ = -1; DZ <= 1; ++DZ)
					{
						const int32 Manhattan = std::abs(DX) + std::abs(DY) + std::abs(DZ);
						if (Manhattan == 1 || (Connectivity == 26 && Manhattan > 1))
						{
							Strides.push_back(DX + DY * Side + DZ * Side * Side);
						}
					}
				}
			}
		}

		static int32 At(int32 X, int32 Y, int32 Z) { return (X + 1) + (Y + 1) * Side + (Z + 1) * Side * Side; }

		int32 Run()
		{
			std::memcpy(Open.data(), Free.data(), Free.size());
			int32 Tail = 0;
			for (int32 X = 0; X < GridSize; ++X)
			{
				for (int32 Y = 0; Y < GridSize; ++Y)
				{
					const int32 Seed = At(X, Y, 0);
					Open[size_t(Seed)] = 0;
					Queue[size_t(Tail++)] = Seed;
				}
			}
			const int32* const StrideBegin = Strides.data();
			const int32* const StrideEnd = StrideBegin + Strides.size();
			uint8* const Cells = Open.data();
			int32* const Items = Queue.data();
			for (int32 Head = 0; Head < Tail; ++Head)
			{
				const int32 Current = Items[Head];
				for (const int32* Stride = StrideBegin; Stride != StrideEnd; ++Stride)
				{
					const int32 Next = Current + *Stride;
					if (Cells[Next])
					{
						Cells[Next] = 0;
						Items[Tail++] = Next;
					}
				}
			}
			return Tail;
		}
	};

	// Diagnostic: the 6-connected breadth-first pass over hash sets of octree tiles (what a flood over
	// the part's own keyed maps costs at the least). Returns the number of cells reached.
	struct FBreadthFirstBound
	{
		TSet<FKestruneOctreeTile> Cells;
		TSet<FKestruneOctreeTile> Visited;
		std::deque<FKestruneOctreeTile> Queue;

		FBreadthFirstBound()
		{
			for (int32 X = 0; X < GridSize; ++X)
			{
				for (int32 Y = 0; Y < GridSize; ++Y)
				{
					for (int32 Z = 1; Z <= GridSize; ++Z)
					{
						Cells.Add(FKestruneOctreeTile(FKestruneTile(X, Y, Z), TileSize, 1));
					}
				}
			}
			Visited.Reserve(Cells.Num());
		}

		int32 Run()
		{
			Visited.Reset();
			Queue.clear();
			for (int32 X = 0; X < GridSize; ++X)
			{
				for (int32 Y = 0; Y < GridSize; ++Y)
				{
					const FKestruneOctreeTile Seed(FKestruneTile(X, Y, 1), TileSize, 1);
					Queue.push_back(Seed);
					Visited.Add(Seed);
				}
			}
			while (!Queue.empty())
			{
				const FKestruneOctreeTile Current = Queue.front();
				Queue.pop_front();
				for (const FKestruneOctreeTile& Next : {Current.UpNeighbor(), Current.DownNeighbor(), Current.LeftNeighbor(), Current.RightNeighbor(),
						 Current.ForwardNeighbor(), Current.BackwardNeighbor()})
				{
					if (Cells.Contains(Next) && !Visited.Contains(Next))
					{
						Visited.Add(Next);
						Queue.push_back(Next);
					}
				}
			}
			return Visited.Num();
		}
	};
}

static void BM_AirFlowField(benchmark::State& State)
{
	const TSharedPtr<FKestruneGridTilePart> Block = MakeAirBlock();
	for (auto _ : State)
	{
		State.SetIterationTime(TimeFlowField(Block));
	}
	State.counters["cells"] = double(Block->GetAirTiles().Num());
	State.counters["cells/s"] = benchmark::Counter(double(Block->GetAirTiles().Num()), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AirFlowField)->UseManualTime()->Unit(benchmark::kMicrosecond);

static void BM_AirFlatBreadthFirst(benchmark::State& State)
{
	FFlatBreadthFirst Reference(int32(State.range(0)));
	int32 Reached = 0;
	for (auto _ : State)
	{
		Reached = Reference.Run();
		benchmark::DoNotOptimize(Reached);
	}
	State.counters["cells"] = double(Reached);
	State.counters["cells/s"] = benchmark::Counter(double(Reached), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AirFlatBreadthFirst)->Arg(6)->Arg(26)->Unit(benchmark::kMicrosecond);

static void BM_AirBreadthFirstOverHashSets(benchmark::State& State)
{
	FBreadthFirstBound Bound;
	int32 Reached = 0;
	for (auto _ : State)
	{
		Reached = Bound.Run();
		benchmark::DoNotOptimize(Reached);
	}
	State.counters["cells"] = double(Reached);
	State.counters["cells/s"] = benchmark::Counter(double(Reached), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_AirBreadthFirstOverHashSets)->Unit(benchmark::kMicrosecond);

// All in one run, alternating: how many times the 6-connected flat-array pass the flow field costs
// (the goal is at most 2), and the 26-connected pass and the hash-set pass beside it. Each side is
// timed by hand around its own work.
static void BM_AirFlowFieldAgainstBound(benchmark::State& State)
{
	const TSharedPtr<FKestruneGridTilePart> Block = MakeAirBlock();
	FFlatBreadthFirst Flat6(6);
	FFlatBreadthFirst Flat26(26);
	FBreadthFirstBound OverSets;
	double FlowSeconds = 0.0, Flat6Seconds = 0.0, Flat26Seconds = 0.0, SetsSeconds = 0.0;
	const auto Time = [](auto&& Work) {
		const auto T0 = std::chrono::steady_clock::now();
		benchmark::DoNotOptimize(Work());
		return std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
	};
	for (auto _ : State)
	{
		FlowSeconds += TimeFlowField(Block);
		Flat6Seconds += Time([&] { return Flat6.Run(); });
		Flat26Seconds += Time([&] { return Flat26.Run(); });
		SetsSeconds += Time([&] { return OverSets.Run(); });
	}
	const double Runs = double(State.iterations());
	State.counters["cells"] = double(Block->GetAirTiles().Num());
	State.counters["flow_vs_flat6"] = FlowSeconds / Flat6Seconds;
	State.counters["flow_vs_flat26"] = FlowSeconds / Flat26Seconds;
	State.counters["flow_vs_hashsets6"] = FlowSeconds / SetsSeconds;
	State.counters["flow_us"] = 1.0e6 * FlowSeconds / Runs;
	State.counters["flat6_us"] = 1.0e6 * Flat6Seconds / Runs;
	State.counters["flat26_us"] = 1.0e6 * Flat26Seconds / Runs;
	State.counters["hashsets6_us"] = 1.0e6 * SetsSeconds / Runs;
	// What the part pays once, when its air cells are filled, for the graph the flow field runs on.
	const auto T0 = std::chrono::steady_clock::now();
	benchmark::DoNotOptimize(FKestruneAirTileGraph::Build(Block->GetAirTiles(), Block->GetGroundAirTiles())->NumLinks());
	State.counters["graph_build_us"] = 1.0e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - T0).count();
	State.counters["graph_links"] = double(Block->GetAirTileGraph()->NumLinks());
}
BENCHMARK(BM_AirFlowFieldAgainstBound)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// 10 x 10 x 10 partitions: the bottom layer holds floors, the rest free air. Each is analysed and
// linked in turn, as the controller does.
static void BM_MemoryOfThousandLinkedPartitions(benchmark::State& State)
{
	for (auto _ : State)
	{
		const double Before = ResidentMiB();
		FLinkedWorld World;
		int64 WalkableTiles = 0;
		for (int32 Z = 0; Z < 10; ++Z)
		{
			for (int32 Y = 0; Y < 10; ++Y)
			{
				for (int32 X = 0; X < 10; ++X)
				{
					World.Link(World.Analyze(FKestruneTile(X, Y, Z)));
					WalkableTiles += Z == 0 ? GridSize * GridSize : 0;
				}
			}
		}
		const double After = ResidentMiB();
		const double Bytes = (After - Before) * 1024.0 * 1024.0;
		State.counters["resident_MiB"] = After - Before;
		State.counters["bytes/partition"] = Bytes / 1000.0;
		State.counters["bytes/walkable_tile"] = Bytes / double(WalkableTiles);
		const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Islands = World.TaskData->GetSharedIslandIdToGridTileParts();
		int32 NonEmpty = 0;
		for (const auto& Pair : *Islands)
		{
			NonEmpty += Pair.Value.IsEmpty() ? 0 : 1;
		}
		State.counters["islands"] = NonEmpty;
	}
}
BENCHMARK(BM_MemoryOfThousandLinkedPartitions)->Unit(benchmark::kMillisecond)->Iterations(1);

// A 5 x 5 floor world; a character walks back and forth across the border of the two middle
// partitions, and each frame one of the partitions it touches is analysed again and relinked.
static void BM_MemoryWhileRelinkingForTenThousandFrames(benchmark::State& State)
{
	for (auto _ : State)
	{
		FLinkedWorld World;
		for (int32 Y = 0; Y < 5; ++Y)
		{
			for (int32 X = 0; X < 5; ++X)
			{
				World.Link(World.Analyze(FKestruneTile(X, Y, 0)));
			}
		}
		double Warm = 0.0;
		int32 Alive = 0;
		TArray<TWeakPtr<FKestruneGridTilePart>> Released;
		for (int32 Frame = 0; Frame < 10000; ++Frame)
		{
			const FKestruneTile GridTile((Frame / 50) % 2 == 0 ? 2 : 3, 2, 0);
			UKestruneNavGrid* Grid = World.Controller->FindNavGrid(GridTile);
			TArray<TSharedPtr<FKestruneGridTilePart>> Old;
			Grid->GetAllGridTileParts(Old);
			if (Frame % 100 == 0)
			{
				Released.Add(Old[0]);
			}
			Old.Empty();
			World.Link(World.Analyze(GridTile));
			if (Frame == 999)
			{
				Warm = ResidentMiB();
			}
		}
		for (const TWeakPtr<FKestruneGridTilePart>& Part : Released)
		{
			Alive += Part.IsValid() ? 1 : 0;
		}
		State.counters["growth_after_warmup_MiB"] = ResidentMiB() - Warm;
		State.counters["old_parts_alive"] = Alive;
		State.counters["old_parts_sampled"] = Released.Num();
	}
}
BENCHMARK(BM_MemoryWhileRelinkingForTenThousandFrames)->Unit(benchmark::kMillisecond)->Iterations(1);

BENCHMARK_MAIN();
