// The surface analysis of one grid partition (default grid and tile size) over seeded voxel terrain,
// smooth and blocky, at one thread and on a pool of all cores, against a Recast tile build over the same
// footprint of the same triangles. Also the analyser's peak working memory per partition, the memory a
// merged partition keeps per walkable tile, and the process memory over 1,000 re-analyses.
#include "Core/Async/ThreadPool.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/String/String.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPasses.h"
#include "Physics/Shapes/CollisionGeometry.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelWorld.h"

#include <benchmark/benchmark.h>
#include <recastnavigation/Recast.h>

#include <atomic>
#include <cstdlib>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <thread>
#include <vector>

// Live heap bytes of this process, for the memory figures.
namespace
{
	std::atomic<int64> LiveBytes{0};
	std::atomic<int64> PeakBytes{0};

	void* CountedAlloc(std::size_t Size)
	{
		void* Pointer = std::malloc(Size == 0 ? 1 : Size);
		if (Pointer == nullptr)
		{
			throw std::bad_alloc();
		}
		const int64 Now = LiveBytes.fetch_add(int64(malloc_usable_size(Pointer)), std::memory_order_relaxed) + int64(malloc_usable_size(Pointer));
		int64 Peak = PeakBytes.load(std::memory_order_relaxed);
		while (Now > Peak && !PeakBytes.compare_exchange_weak(Peak, Now, std::memory_order_relaxed))
		{
		}
		return Pointer;
	}

	void CountedFree(void* Pointer)
	{
		if (Pointer != nullptr)
		{
			LiveBytes.fetch_sub(int64(malloc_usable_size(Pointer)), std::memory_order_relaxed);
			std::free(Pointer);
		}
	}
}

void* operator new(std::size_t Size) { return CountedAlloc(Size); }
void* operator new[](std::size_t Size) { return CountedAlloc(Size); }
void operator delete(void* Pointer) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer) noexcept { CountedFree(Pointer); }
void operator delete(void* Pointer, std::size_t) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer, std::size_t) noexcept { CountedFree(Pointer); }

namespace
{
	FTraceProfile MakeProfile(ETraceShape Shape)
	{
		FTraceProfile Profile;
		Profile.CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
		Profile.ShapeType = Shape;
		Profile.TraceType = ETraceType::Multi;
		return Profile;
	}

	// One seeded terrain world with the partition (0, 0, 0) in it.
	struct FTerrain
	{
		std::unique_ptr<FTestWorld> World;
		FNavGenerationData Data;
		std::vector<float> Vertices;
		std::vector<int> Triangles;
		UKestruneNavGrid* Grid = nullptr;

		// A floor with a seeded field of boxes: cheap enough to analyse a thousand times.
		explicit FTerrain(int32 BoxSeed)
		{
			World = std::make_unique<FTestWorld>();
			FTestSceneBuilder(World->Get())
				.Floor(FVector(800.0, 800.0, 10.0), FVector2D(1390.0, 1410.0))
				.BoxField(FVector(800.0, 800.0, 10.0), FVector2D(700.0, 700.0), 12, BoxSeed);
			MakeGrid();
		}

		explicit FTerrain(EVoxelMeshingMode Mode)
		{
			World = std::make_unique<FTestWorld>();
			AVoxelWorld* Voxel = World->Get()->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
			Voxel->bCreateRuntimeOnBeginPlay = false;
			Voxel->SeedFunction = NAME_None;
			Voxel->Seed = 1234;
			Voxel->TerrainSettings.Height.BaseHeight = 600.0;
			Voxel->TerrainSettings.Height.Amplitude = 400.0;
			Voxel->MeshingParams.VoxelSize = 50.0;
			Voxel->MeshingParams.ChunkSize = 16;
			Voxel->MeshingParams.Mode = Mode;
			// Chunks of 800 units: the partition's 1600 and one chunk around it.
			Voxel->Region = FVoxelChunkRegion(FIntVector(-1, -1, 0), FIntVector(2, 2, 1));
			Voxel->FinishSpawning(FTransform::Identity);
			Voxel->CreateRuntimeAndWait();

			MakeGrid();

			// The same triangles for Recast, Y up: (x, y, z) -> (x, z, y), winding reversed with the axes.
			for (UCollisionMeshComponent* Chunk : Voxel->GetChunkComponents())
			{
				const TSharedPtr<const FCollisionTriangleMesh>& Mesh = Chunk->GetCollisionMesh();
				if (!Mesh)
				{
					continue;
				}
				const int Base = int(Vertices.size() / 3);
				for (const FVector3f& Vertex : Mesh->Vertices)
				{
					const FVector World3 = Chunk->GetComponentTransform().TransformPosition(FVector(Vertex.X, Vertex.Y, Vertex.Z));
					Vertices.push_back(float(World3.X));
					Vertices.push_back(float(World3.Z));
					Vertices.push_back(float(World3.Y));
				}
				for (int32 I = 0; I + 2 < Mesh->Indices.Num(); I += 3)
				{
					Triangles.push_back(Base + Mesh->Indices[I]);
					Triangles.push_back(Base + Mesh->Indices[I + 2]);
					Triangles.push_back(Base + Mesh->Indices[I + 1]);
				}
			}
		}

		void MakeGrid()
		{
			UNavGenerationDataTraceProfiles* Profiles = NewObject<UNavGenerationDataTraceProfiles>(World->Get());
			Profiles->OctreeOverlapProfile = MakeProfile(ETraceShape::Box);
			Profiles->NeighborTraceProfile = MakeProfile(ETraceShape::Line);
			Profiles->SurfaceTraceProfile = MakeProfile(ETraceShape::Line);
			Profiles->CharacterCapsuleOverlapProfile = MakeProfile(ETraceShape::Capsule);
			Profiles->GridConnectionProfile = MakeProfile(ETraceShape::Capsule);
			Data.TraceProfiles = Profiles;

			Grid = NewObject<UKestruneNavGrid>(World->Get());
			Grid->Initialize(nullptr, FIntVector(0, 0, 0), Data, FString());
		}

		TSharedPtr<FNavGridSurfaceAnalyzerWorker> MakeWorker()
		{
			TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = MakeShared<FNavGridSurfaceAnalyzerWorker>();
			Worker->Analyze(Grid, Data);
			return Worker;
		}
	};

	FTerrain& GetTerrain(EVoxelMeshingMode Mode)
	{
		static std::map<int, std::unique_ptr<FTerrain>> Terrains;
		std::unique_ptr<FTerrain>& Terrain = Terrains[int(Mode)];
		if (!Terrain)
		{
			Terrain = std::make_unique<FTerrain>(Mode);
		}
		NavGridDebug::DebugWorld = Terrain->World->Get();
		return *Terrain;
	}

	FTerrain& GetBoxScene()
	{
		static std::unique_ptr<FTerrain> Scene = std::make_unique<FTerrain>(7);
		NavGridDebug::DebugWorld = Scene->World->Get();
		return *Scene;
	}

	EVoxelMeshingMode ModeOf(const benchmark::State& State) { return State.range(0) == 0 ? EVoxelMeshingMode::Smooth : EVoxelMeshingMode::Blocky; }

	void BM_AnalyzePartition(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		const uint32 NumThreads = uint32(State.range(1)) == 0 ? std::thread::hardware_concurrency() : uint32(State.range(1));
		std::unique_ptr<FQueuedThreadPool> Pool(FQueuedThreadPool::Allocate());
		Pool->Create(NumThreads, 512 * 1024, TPri_Normal, TEXT("SurfaceAnalyzerBench"));
		// Enough partitions per round to keep every thread busy.
		const int32 PerRound = int32(NumThreads) * 2;
		SkarnSurfaceAnalysis::FSurfaceAnalysisSummary Summary;
		for (auto _ : State)
		{
			TArray<TSharedPtr<FNavGridSurfaceAnalyzerWorker>> Workers;
			for (int32 I = 0; I < PerRound; ++I)
			{
				Workers.Add(Terrain.MakeWorker());
				Pool->AddQueuedWork(Workers.Last().Get());
			}
			for (const TSharedPtr<FNavGridSurfaceAnalyzerWorker>& Worker : Workers)
			{
				while (Worker->IsWorking())
				{
					std::this_thread::yield();
				}
			}
			State.PauseTiming();
			Terrain.Grid->SurfaceAnalyzeWorkerIsFinished(Workers[0]);
			Summary = SkarnSurfaceAnalysis::Summarize(*Terrain.Grid);
			State.ResumeTiming();
		}
		Pool->Destroy();
		State.SetItemsProcessed(State.iterations() * PerRound);
		State.counters["threads"] = double(NumThreads);
		State.counters["walkable_tiles"] = Summary.WalkableTiles;
		State.counters["air_cells"] = Summary.AirCells;
		State.counters["islands"] = Summary.Islands;
		State.counters["parts"] = Summary.GridTileParts;
	}

	// One partition on this thread, without the pool: the time of one analysis and its working memory.
	void BM_AnalyzePartitionInline(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		int64 PeakWorking = 0;
		// Where the time goes: the partition's timers of the passes (milliseconds of the last run).
		static const TCHAR* const PassTimers[] = {TEXT("AnalyzeOverlappingOctreeGrid"), TEXT("AnalyzeNeighboringTilesConnectivity"),
			TEXT("AnalyzeNeighboringTilesConnectivity Second Pass"), TEXT("TraceToSurfaceFromNeighboringTiles"), TEXT("SortSurfaceTraceResult"),
			TEXT("EvaluateWalkingImpactPoints_1"), TEXT("EvaluateWalkingImpactPoints_2"), TEXT("FloodFillPerformance")};
		TMap<FString, double> PassMilliseconds;
		double TotalMilliseconds = 0.0;
		for (auto _ : State)
		{
			TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = Terrain.MakeWorker();
			const int64 Before = LiveBytes.load();
			PeakBytes.store(Before);
			const double Start = FPlatformTime::Seconds();
			Worker->DoThreadedWork();
			TotalMilliseconds = (FPlatformTime::Seconds() - Start) * 1000.0;
			PeakWorking = FMath::Max(PeakWorking, PeakBytes.load() - Before);
			for (const TCHAR* Timer : PassTimers)
			{
				const TOptional<FString> Value = Terrain.Grid->GetPerformance(FName(Timer));
				PassMilliseconds.FindOrAdd(FString(Timer)) = Value.IsSet() ? FCString::Atof(*Value.GetValue()) : 0.0;
			}
		}
		State.counters["peak_working_bytes"] = double(PeakWorking);
		double Named = 0.0;
		for (const auto& Pair : PassMilliseconds)
		{
			State.counters[std::string("ms_") + *Pair.Key] = Pair.Value;
			Named += Pair.Value;
		}
		// Pass 3 (walk, climb and border connections) has no partition timer: it is the rest.
		State.counters["ms_connections_and_rest"] = TotalMilliseconds - Named;
	}

	// What a merged partition keeps per walkable tile, and whether re-analysing leaks.
	void BM_ReanalyzeMemory(benchmark::State& State)
	{
		FTerrain& Terrain = GetBoxScene();
		int64 AfterFew = 0;
		int64 AfterAll = 0;
		double KeptPerTile = 0.0;
		for (auto _ : State)
		{
			UKestruneNavGrid* Grid = NewObject<UKestruneNavGrid>(Terrain.World->Get());
			Grid->Initialize(nullptr, FIntVector(0, 0, 0), Terrain.Data, FString());
			for (int32 Run = 0; Run < 1000; ++Run)
			{
				TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = MakeShared<FNavGridSurfaceAnalyzerWorker>();
				Worker->Analyze(Grid, Terrain.Data);
				Worker->DoThreadedWork();
				Grid->SurfaceAnalyzeWorkerIsFinished(Worker);
				Worker.Reset();
				if (Run == 9)
				{
					AfterFew = LiveBytes.load();
				}
			}
			AfterAll = LiveBytes.load();

			// A second partition merged after the first thousand runs: what it keeps, without the
			// process's one-time allocations.
			const int64 Before = LiveBytes.load();
			UKestruneNavGrid* Second = NewObject<UKestruneNavGrid>(Terrain.World->Get());
			Second->Initialize(nullptr, FIntVector(0, 0, 0), Terrain.Data, FString());
			TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = MakeShared<FNavGridSurfaceAnalyzerWorker>();
			Worker->Analyze(Second, Terrain.Data);
			Worker->DoThreadedWork();
			Second->SurfaceAnalyzeWorkerIsFinished(Worker);
			Worker.Reset();
			const SkarnSurfaceAnalysis::FSurfaceAnalysisSummary Summary = SkarnSurfaceAnalysis::Summarize(*Second);
			KeptPerTile = double(LiveBytes.load() - Before) / double(FMath::Max(Summary.WalkableTiles, 1));
			State.counters["walkable_tiles"] = Summary.WalkableTiles;
		}
		State.counters["kept_bytes_per_walkable_tile"] = KeptPerTile;
		State.counters["growth_bytes_10_to_1000"] = double(AfterAll - AfterFew);
	}

	// A Recast tile over the same footprint and triangles: 1600 x 1600 units, cells of 10 x 5.
	void BM_RecastTile(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		rcContext Context(false);
		rcConfig Config{};
		Config.cs = 10.f;
		Config.ch = 5.f;
		Config.walkableSlopeAngle = 35.f;
		Config.walkableHeight = 20;
		Config.walkableClimb = 7;
		Config.walkableRadius = 3;
		Config.maxEdgeLen = 120;
		Config.maxSimplificationError = 1.3f;
		Config.minRegionArea = 64;
		Config.mergeRegionArea = 400;
		Config.maxVertsPerPoly = 6;
		Config.detailSampleDist = 60.f;
		Config.detailSampleMaxError = 5.f;
		Config.borderSize = Config.walkableRadius + 3;
		const float Border = float(Config.borderSize) * Config.cs;
		Config.bmin[0] = -Border;
		Config.bmin[1] = -100.f;
		Config.bmin[2] = -Border;
		Config.bmax[0] = 1600.f + Border;
		Config.bmax[1] = 1700.f;
		Config.bmax[2] = 1600.f + Border;
		rcCalcGridSize(Config.bmin, Config.bmax, Config.cs, &Config.width, &Config.height);
		const int NumVerts = int(Terrain.Vertices.size() / 3);
		const int NumTris = int(Terrain.Triangles.size() / 3);
		std::vector<unsigned char> Areas(size_t(NumTris), 0);
		int Polygons = 0;
		for (auto _ : State)
		{
			rcHeightfield* Solid = rcAllocHeightfield();
			rcCreateHeightfield(&Context, *Solid, Config.width, Config.height, Config.bmin, Config.bmax, Config.cs, Config.ch);
			std::fill(Areas.begin(), Areas.end(), 0);
			rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Terrain.Vertices.data(), NumVerts, Terrain.Triangles.data(), NumTris, Areas.data());
			rcRasterizeTriangles(&Context, Terrain.Vertices.data(), NumVerts, Terrain.Triangles.data(), Areas.data(), NumTris, *Solid, Config.walkableClimb);
			rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Solid);
			rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Solid);
			rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Solid);
			rcCompactHeightfield* Compact = rcAllocCompactHeightfield();
			rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Solid, *Compact);
			rcFreeHeightField(Solid);
			rcErodeWalkableArea(&Context, Config.walkableRadius, *Compact);
			rcBuildDistanceField(&Context, *Compact);
			rcBuildRegions(&Context, *Compact, Config.borderSize, Config.minRegionArea, Config.mergeRegionArea);
			rcContourSet* Contours = rcAllocContourSet();
			rcBuildContours(&Context, *Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Contours);
			rcPolyMesh* Mesh = rcAllocPolyMesh();
			rcBuildPolyMesh(&Context, *Contours, Config.maxVertsPerPoly, *Mesh);
			rcPolyMeshDetail* Detail = rcAllocPolyMeshDetail();
			rcBuildPolyMeshDetail(&Context, *Mesh, *Compact, Config.detailSampleDist, Config.detailSampleMaxError, *Detail);
			Polygons = Mesh->npolys;
			rcFreePolyMeshDetail(Detail);
			rcFreePolyMesh(Mesh);
			rcFreeContourSet(Contours);
			rcFreeCompactHeightfield(Compact);
		}
		State.SetItemsProcessed(State.iterations());
		State.counters["triangles"] = NumTris;
		State.counters["polygons"] = Polygons;
	}
}

// Arguments: terrain (0 smooth, 1 blocky), threads (0 = all cores).
BENCHMARK(BM_RecastTile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzePartitionInline)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AnalyzePartition)->Args({0, 1})->Args({0, 0})->Args({1, 1})->Args({1, 0})->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ReanalyzeMemory)->Iterations(1)->Unit(benchmark::kSecond);

BENCHMARK_MAIN();
