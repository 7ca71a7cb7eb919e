// The surface analysis of one grid partition (default grid and tile size) over seeded voxel terrain,
// smooth and blocky, against a Recast tile build of the same triangles over the same footprint:
//  - both on one thread, alternating in every iteration, at Recast cell sizes 10 and 25, their ratio a counter;
//  - the thread sweep (1, 2, 4, 8, 15 threads), one thread measured just before and after each count;
//  - a digest of the results (tiles, impact points, connections, costs, islands, parts) at one thread
//    and at all threads;
//  - the resident size and heap of a fresh process after N analyses (the benchmark runs itself as the child);
//  - a box added in an analysed partition: its re-analysis and relinking next to a Recast tile-cache
//    obstacle update over the same footprint.
#include "Core/Async/ThreadPool.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/String/String.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SurfaceAnalysisPasses.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "Physics/HitResult.h"
#include "Physics/Shapes/CollisionGeometry.h"
#include "TestSupport/SeededTerrain.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelWorld.h"

#include <benchmark/benchmark.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourTileCache.h>
#include <recastnavigation/DetourTileCacheBuilder.h>
#include <recastnavigation/Recast.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <thread>
#include <time.h>
#include <unistd.h>
#include <vector>

// Live heap bytes of this process, for the memory figures.
namespace
{
	// Both counters are constant-initialised, so allocations made by other static initialisers
	// before main are already counted. They count usable block sizes across all threads of the
	// process.
	std::atomic<int64> LiveBytes{0};
	// High-water mark of LiveBytes. CountedAlloc only raises it, so a measurement must first set
	// it back to the current live count, as BM_AnalysisWorkingMemory does.
	std::atomic<int64> PeakBytes{0};

	// Counts the size malloc really set aside, not the size asked for, so that CountedFree can
	// read the same figure back from the block and no header is needed. A request for 0 bytes
	// becomes 1, because operator new has to return a non-null pointer.
	void* CountedAlloc(std::size_t Size)
	{
		void* Pointer = std::malloc(Size == 0 ? 1 : Size);
		if (Pointer == nullptr)
		{
			throw std::bad_alloc();
		}
		// fetch_add returns the count before the addition, so the size is added once more to get
		// the count after it: with 1000 live bytes and a block of 64, fetch_add returns 1000 and
		// Now is 1064.
		const int64 Now = LiveBytes.fetch_add(int64(malloc_usable_size(Pointer)), std::memory_order_relaxed) + int64(malloc_usable_size(Pointer));
		int64 Peak = PeakBytes.load(std::memory_order_relaxed);
		// A failed exchange loads the current peak into Peak and the test runs again. The loop
		// therefore ends when this thread has stored Now or another thread has already raised the
		// peak to Now or beyond.
		while (Now > Peak && !PeakBytes.compare_exchange_weak(Peak, Now, std::memory_order_relaxed))
		{
		}
		return Pointer;
	}

	void CountedFree(void* Pointer)
	{
		if (Pointer != nullptr)
		{
			// The size has to be read while the block is still allocated; after free the pointer
			// may no longer be passed to malloc_usable_size.
			LiveBytes.fetch_sub(int64(malloc_usable_size(Pointer)), std::memory_order_relaxed);
			std::free(Pointer);
		}
	}
}

// These replace the global operators for the whole program, libraries linked into it included. The
// array and sized forms go through the same pair, so a block is added and subtracted alike
// whichever form is used; the size passed to the sized deletes is not needed. Direct calls of
// malloc bypass the counters.
void* operator new(std::size_t Size) { return CountedAlloc(Size); }
void* operator new[](std::size_t Size) { return CountedAlloc(Size); }
void operator delete(void* Pointer) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer) noexcept { CountedFree(Pointer); }
void operator delete(void* Pointer, std::size_t) noexcept { CountedFree(Pointer); }
void operator delete[](void* Pointer, std::size_t) noexcept { CountedFree(Pointer); }

namespace
{
	// Profiles differ in their shape alone. Multi makes a trace deliver a list of hits instead of
	// a single one.
	FTraceProfile MakeProfile(ETraceShape Shape)
	{
		FTraceProfile Profile;
		Profile.CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
		Profile.ShapeType = Shape;
		Profile.TraceType = ETraceType::Multi;
		return Profile;
	}

	// FNV-1a over the exact bytes of every result value.
	struct FDigest
	{
		uint64 Hash = 1469598103934665603ull;

		// Each byte is mixed in by xor and then spread by the multiplication, which wraps modulo
		// 2^64. The result depends on the order of the bytes, so the same values fed in another
		// order give another digest.
		void Bytes(const void* Data, std::size_t Size)
		{
			const unsigned char* Byte = static_cast<const unsigned char*>(Data);
			for (std::size_t I = 0; I < Size; ++I)
			{
				Hash = (Hash ^ Byte[I]) * 1099511628211ull;
			}
		}
		// Hashes the object's memory as it lies, so 0.0 and -0.0 count as different. Padding bytes
		// would be hashed too and could vary from run to run; vectors, tiles and cells are
		// therefore fed member by member through the methods below.
		template <typename T>
		void Value(const T& Item)
		{
			Bytes(&Item, sizeof(Item));
		}
		void Vector(const FVector& V)
		{
			Value(V.X);
			Value(V.Y);
			Value(V.Z);
		}
		void Tile(const FKestruneTile& T)
		{
			Value(T.X);
			Value(T.Y);
			Value(T.Z);
		}
		void Octree(const FKestruneOctreeTile& T)
		{
			Tile(T.Tile);
			Value(T.TileSize);
			Value(T.Size);
		}
		// The count goes in before the items to mark where a list ends. Without it the lists {A}
		// and {B, C} would hash like {A, B} and {C}.
		void Tiles(const TArray<FKestruneTile>& List)
		{
			Value(List.Num());
			for (const FKestruneTile& T : List)
			{
				Tile(T);
			}
		}
		void Octrees(const TArray<FKestruneOctreeTile>& List)
		{
			Value(List.Num());
			for (const FKestruneOctreeTile& T : List)
			{
				Octree(T);
			}
		}
		// Connections are walked in the map's own iteration order. Two tiles with equal
		// connections stored in a different order therefore give different digests.
		void PathTile(const FKestrunePathTileData& Data)
		{
			Tile(Data.Tile);
			Value(Data.TileSize);
			Value(Data.IslandId);
			Value(Data.CostToEnter);
			Value(Data.NeighborCost);
			Value(Data.NumberOfDirections);
			Value(Data.IsBorderTile);
			Value(Data.IsClimbable);
			for (const FVector& V : Data.GetImpactPointLocations())
			{
				Vector(V);
			}
			for (const FVector& V : Data.GetImpactPointNormals())
			{
				Vector(V);
			}
			for (const ETileSurfaceType Type : Data.GetSurfaceTypes())
			{
				Value(Type);
			}
			Value(Data.Connections.Num());
			for (const auto& Pair : Data.Connections)
			{
				Tile(Pair.Key);
				Value(Pair.Value.Num());
				for (const FKestrunePathConnection& C : Pair.Value)
				{
					Vector(C.FromPoint);
					Vector(C.ConnectingPoint);
					Vector(C.ConnectionNormal);
					Vector(C.NormalizedDirection);
					Value(C.ConnectionDistance);
					Value(C.ConnectionCost);
					Value(C.PathConnection);
				}
			}
			Value(Data.TouchingAirTiles.Num());
			for (const FKestruneOctreeTile& T : Data.TouchingAirTiles)
			{
				Octree(T);
			}
		}
		void AirTile(const FKestruneAirTileData& Data)
		{
			Octree(Data.OctreeTile);
			Value(Data.AirConnections.Num());
			for (const auto& Pair : Data.AirConnections)
			{
				Octree(Pair.Key);
				for (const FKestruneAirConnection& C : Pair.Value)
				{
					Vector(C.FromPoint);
					Vector(C.ConnectingPoint);
					Value(C.ConnectionDistance);
					Value(C.PathConnection);
				}
			}
			Value(Data.GroundTiles.Num());
			for (const FKestruneTile& T : Data.GroundTiles)
			{
				Tile(T);
			}
		}
	};

	// Everything a merged partition keeps from its analysis: path tiles (impact points, connections,
	// costs, islands), border tiles, free octree cells, outside connections and the grid tile parts with their air cells.
	uint64 DigestOf(const UKestruneNavGrid& Grid)
	{
		FDigest Digest;
		// Pin keeps the map alive while it is read. If there is no map the block adds nothing, not
		// even a zero count, so a missing map and an empty one hash differently.
		if (const auto PathTiles = Grid.GetPathTiles().Pin())
		{
			Digest.Value(PathTiles->Num());
			for (const auto& Pair : *PathTiles)
			{
				Digest.Tile(Pair.Key);
				Digest.PathTile(Pair.Value);
			}
		}
		if (const auto BorderTiles = Grid.GetBorderTiles().Pin())
		{
			Digest.Value(BorderTiles->Num());
			for (const auto& Pair : *BorderTiles)
			{
				Digest.Tile(Pair.Key);
				Digest.Value(Pair.Value.IslandId);
				Digest.Tiles(Pair.Value.ConnectedOuterBorderTiles);
			}
		}
		Digest.Octrees(Grid.GetNavigatableOctreeTiles());
		for (const auto& Pair : Grid.GetOutsideGridConnections())
		{
			Digest.Tile(Pair.Key);
			for (const int32 Island : Pair.Value)
			{
				Digest.Value(Island);
			}
		}
		TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
		Grid.GetAllGridTileParts(Parts);
		Digest.Value(Parts.Num());
		// The contents of the parts are hashed and never their addresses, which would differ
		// between two equal analyses.
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			Digest.Tile(Part->GetGridTile());
			Digest.Value(Part->GetLocalIslandId());
			Digest.Tile(Part->GetCenterTile());
			Digest.Tiles(Part->GetPathTileArray());
			Digest.Tiles(Part->GetBorderTiles());
			Digest.Tiles(Part->GetOpenAreaPathTiles());
			for (const auto& Pair : Part->GetOuterBorderTilesToGridTiles())
			{
				Digest.Tile(Pair.Key);
				Digest.Tiles(Pair.Value);
			}
			for (const auto& Pair : Part->GetTileConnections())
			{
				Digest.Tile(Pair.Key);
				Digest.Octrees(Pair.Value);
			}
			Digest.Value(Part->GetAirTiles().Num());
			for (const auto& Pair : Part->GetAirTiles())
			{
				Digest.Octree(Pair.Key);
				Digest.AirTile(Pair.Value);
			}
			Digest.Octrees(Part->GetValidBorderTiles());
		}
		return Digest.Hash;
	}

	// CPU time of the calling thread: on a loaded machine the wall time also counts time spent waiting for a core.
	double ThreadCpuSeconds()
	{
		// The clock covers the calling thread alone, so a value has meaning only as a difference
		// between two calls on the same thread, and work handed to a pool does not show in it. 2 s
		// and 500000000 ns give 2.5.
		timespec Now{};
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Now);
		return double(Now.tv_sec) + double(Now.tv_nsec) * 1e-9;
	}

	// "digest " and 16 zero-padded hex digits make 23 characters, which with the terminator fit
	// the 32-byte buffer.
	std::string DigestLabel(uint64 Digest)
	{
		char Text[32];
		std::snprintf(Text, sizeof(Text), "digest %016llx", static_cast<unsigned long long>(Digest));
		return Text;
	}

	// One seeded terrain world with the partition (0, 0, 0) in it.
	struct FTerrain
	{
		// The partition and the trace profiles are created with this world as their outer, so the
		// struct holds it for its whole life.
		std::unique_ptr<FTestWorld> World;
		FNavGenerationData Data;
		// The same triangles for Recast, Y up: (x, y, z) -> (x, z, y), winding reversed with the axes.
		std::vector<float> Vertices;
		// Three vertex numbers per triangle, and three floats per vertex in Vertices. The box
		// scene leaves both arrays empty, so just the voxel terrains can be given to Recast.
		std::vector<int> Triangles;
		UKestruneNavGrid* Grid = nullptr;

		// A floor with a seeded field of boxes: cheap enough to analyse a thousand times.
		explicit FTerrain(int32 BoxSeed)
		{
			// The world has to exist before MakeGrid, which uses it as the outer of the profiles
			// and the partition. The same seed is meant to give the same boxes, which the digest
			// comparison relies on.
			World = std::make_unique<FTestWorld>();
			FTestSceneBuilder(World->Get())
				.Floor(FVector(800.0, 800.0, 10.0), FVector2D(1390.0, 1410.0))
				.BoxField(FVector(800.0, 800.0, 10.0), FVector2D(700.0, 700.0), 12, BoxSeed);
			MakeGrid();
		}

		// Builds the voxel terrain, then copies the collision meshes of its chunks into one
		// triangle list. Taking the collision meshes, not the voxels, gives Recast the surfaces
		// that the traces of our analysis meet.
		explicit FTerrain(EVoxelMeshingMode Mode)
		{
			World = std::make_unique<FTestWorld>();
			FTestSceneBuilder Scene(World->Get());
			SeededTerrain::Add(Scene, Mode);
			AVoxelWorld* Voxel = Scene.Last().VoxelWorld;

			MakeGrid();

			for (UCollisionMeshComponent* Chunk : Voxel->GetChunkComponents())
			{
				const TSharedPtr<const FCollisionTriangleMesh>& Mesh = Chunk->GetCollisionMesh();
				// A chunk without a collision mesh adds no triangles.
				if (!Mesh)
				{
					continue;
				}
				// Indices in a chunk's mesh start at 0, so they are shifted by the vertices
				// collected so far. After a chunk of 100 vertices (300 floats) Base is 100, and
				// index 5 of the next chunk becomes 105.
				const int Base = int(Vertices.size() / 3);
				for (const FVector3f& Vertex : Mesh->Vertices)
				{
					// Mesh vertices are local to their chunk; without the transform all chunks
					// would lie on top of one another.
					const FVector World3 = Chunk->GetComponentTransform().TransformPosition(FVector(Vertex.X, Vertex.Y, Vertex.Z));
					Vertices.push_back(float(World3.X));
					Vertices.push_back(float(World3.Z));
					Vertices.push_back(float(World3.Y));
				}
				// Steps over whole triangles; one or two leftover indices at the end would be
				// ignored.
				for (int32 I = 0; I + 2 < Mesh->Indices.Num(); I += 3)
				{
					// Swapping two axes mirrors the mesh and would turn its normals over. Writing
					// a triangle (0, 1, 2) as (0, 2, 1) turns them back. Recast judges the slope
					// by the upward part of the normal, so floors would otherwise count as
					// unwalkable.
					Triangles.push_back(Base + Mesh->Indices[I]);
					Triangles.push_back(Base + Mesh->Indices[I + 2]);
					Triangles.push_back(Base + Mesh->Indices[I + 1]);
				}
			}
		}

		void MakeGrid()
		{
			// The profiles have to be in Data before the partition is initialised with it and
			// before MakeWorker passes it on. Lines look for surfaces and neighbours, a box tests
			// octree cells, and capsules test the room for a character and the links between
			// partitions.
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

		// Sets a worker up for Target, or for the terrain's own partition when Target is null. The
		// caller then runs it, either directly or on a pool, and merges it if the results are
		// wanted.
		TSharedPtr<FNavGridSurfaceAnalyzerWorker> MakeWorker(UKestruneNavGrid* Target = nullptr)
		{
			TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = MakeShared<FNavGridSurfaceAnalyzerWorker>();
			Worker->Analyze(Target != nullptr ? Target : Grid, Data);
			return Worker;
		}

		// One analysis on this thread, merged into the partition.
		double AnalyzeInline(UKestruneNavGrid* Target = nullptr)
		{
			TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = MakeWorker(Target);
			// The time covers DoThreadedWork alone: setting up the worker comes before it and the
			// merge after it. The merge has to go to the same partition that the worker was made
			// for.
			const double Start = FPlatformTime::Seconds();
			Worker->DoThreadedWork();
			const double Seconds = FPlatformTime::Seconds() - Start;
			(Target != nullptr ? Target : Grid)->SurfaceAnalyzeWorkerIsFinished(Worker);
			return Seconds;
		}
	};

	// Builds a terrain at the first request for its mode and keeps it until the process ends, so
	// benchmarks with the same mode share one world and one partition. Whatever a benchmark adds
	// to that world it has to remove again.
	FTerrain& GetTerrain(EVoxelMeshingMode Mode)
	{
		static std::map<int, std::unique_ptr<FTerrain>> Terrains;
		std::unique_ptr<FTerrain>& Terrain = Terrains[int(Mode)];
		if (!Terrain)
		{
			Terrain = std::make_unique<FTerrain>(Mode);
		}
		// Set at each call and not just when the terrain is built, because an earlier benchmark
		// may have left it pointing at another scene's world. Scenes can thus be used one after
		// another, but not mixed.
		NavGridDebug::DebugWorld = Terrain->World->Get();
		return *Terrain;
	}

	// Like GetTerrain, but with a single scene of fixed seed, built at the first call.
	FTerrain& GetBoxScene()
	{
		static std::unique_ptr<FTerrain> Scene = std::make_unique<FTerrain>(7);
		NavGridDebug::DebugWorld = Scene->World->Get();
		return *Scene;
	}

	// Any argument but 0 means blocky, so SceneOf has to test for 2 before it comes here.
	EVoxelMeshingMode ModeOf(const benchmark::State& State) { return State.range(0) == 0 ? EVoxelMeshingMode::Smooth : EVoxelMeshingMode::Blocky; }

	// Argument 0: smooth terrain, 1: blocky terrain, 2: a floor with a field of boxes.
	FTerrain& SceneOf(const benchmark::State& State) { return State.range(0) == 2 ? GetBoxScene() : GetTerrain(ModeOf(State)); }

	// The Recast settings of a character of our capsule (radius 25, height 100, step 35, slope 35) at a cell size.
	rcConfig MakeRecastConfig(float CellSize)
	{
		// Recast takes most lengths as counts of cells, so the world sizes are divided by the cell
		// size or height. Fields not set below stay zero.
		rcConfig Config{};
		Config.cs = CellSize;
		// Heights are counted in steps of 5 units: 20 steps are the character's 100 units and 7
		// steps its 35 units of climb. A change here has to be carried into walkableHeight and
		// walkableClimb.
		Config.ch = 5.f;
		Config.walkableSlopeAngle = 35.f;
		Config.walkableHeight = 20;
		Config.walkableClimb = 7;
		// Rounded up so that the eroded margin is never narrower than the character: 25 units
		// become 3 cells (30 units) at cell size 10 and exactly 1 cell at 25.
		Config.walkableRadius = int(std::ceil(25.f / CellSize));
		Config.maxEdgeLen = int(1200.f / CellSize);
		Config.maxSimplificationError = 1.3f;
		// Areas are in cells, hence the division by the square of the cell size. At cell size 10
		// this gives 64 and 400 cells, at 25 it gives 10 (10.24 cut off) and 64.
		Config.minRegionArea = int(6400.f / (CellSize * CellSize));
		Config.mergeRegionArea = int(40000.f / (CellSize * CellSize));
		Config.maxVertsPerPoly = 6;
		// In world units, unlike the cell counts above: 60 at cell size 10 and 150 at 25.
		Config.detailSampleDist = 6.f * CellSize;
		Config.detailSampleMaxError = 5.f;
		// Extra cells around the tile let erosion and regions at its edge see the ground beyond
		// it; without them the edge would be treated as a wall. That is 6 cells at cell size 10
		// and 4 at 25.
		Config.borderSize = Config.walkableRadius + 3;
		Config.tileSize = int(1600.f / CellSize);
		// The bounds grow by the border on each side while the tile itself stays 0 to 1600. At
		// cell size 10 the border is 60 units, so the range is -60 to 1660.
		const float Border = float(Config.borderSize) * Config.cs;
		Config.bmin[0] = -Border;
		// The second component is the height, since Recast has Y up. Triangles outside -100 to
		// 1700 are clipped away.
		Config.bmin[1] = -100.f;
		Config.bmin[2] = -Border;
		Config.bmax[0] = 1600.f + Border;
		Config.bmax[1] = 1700.f;
		Config.bmax[2] = 1600.f + Border;
		// Gives 172 cells a side at cell size 10 (160 and twice 6) and 72 at 25 (64 and twice 4).
		rcCalcGridSize(Config.bmin, Config.bmax, Config.cs, &Config.width, &Config.height);
		return Config;
	}

	// The walkable, filtered and eroded compact heightfield of the terrain's triangles.
	rcCompactHeightfield* BuildCompactHeightfield(rcContext& Context, const rcConfig& Config, const FTerrain& Terrain)
	{
		const int NumVerts = int(Terrain.Vertices.size() / 3);
		const int NumTris = int(Terrain.Triangles.size() / 3);
		// Starts as 0, Recast's unwalkable area. rcMarkWalkableTriangles writes just the triangles
		// that are flat enough, so the steep ones keep this value.
		std::vector<unsigned char> Areas(size_t(NumTris), 0);
		rcHeightfield* Solid = rcAllocHeightfield();
		rcCreateHeightfield(&Context, *Solid, Config.width, Config.height, Config.bmin, Config.bmax, Config.cs, Config.ch);
		rcMarkWalkableTriangles(&Context, Config.walkableSlopeAngle, Terrain.Vertices.data(), NumVerts, Terrain.Triangles.data(), NumTris, Areas.data());
		rcRasterizeTriangles(&Context, Terrain.Vertices.data(), NumVerts, Terrain.Triangles.data(), Areas.data(), NumTris, *Solid, Config.walkableClimb);
		// This filter has to come before the ledge filter: it makes low obstacles walkable again,
		// and run afterwards it could bring back spans that were removed as ledges.
		rcFilterLowHangingWalkableObstacles(&Context, Config.walkableClimb, *Solid);
		rcFilterLedgeSpans(&Context, Config.walkableHeight, Config.walkableClimb, *Solid);
		rcFilterWalkableLowHeightSpans(&Context, Config.walkableHeight, *Solid);
		rcCompactHeightfield* Compact = rcAllocCompactHeightfield();
		// Turns the solid spans into the open space above them and links neighbouring cells. It
		// keeps its own data, so the solid field can be freed straight after.
		rcBuildCompactHeightfield(&Context, Config.walkableHeight, Config.walkableClimb, *Solid, *Compact);
		rcFreeHeightField(Solid);
		// Pulls the walkable area back from walls and edges by the character's radius, so that the
		// later steps can treat the character as a point. The caller owns the returned field and
		// frees it with rcFreeCompactHeightfield.
		rcErodeWalkableArea(&Context, Config.walkableRadius, *Compact);
		return Compact;
	}

	// A full Recast tile build (heightfield to detail mesh); answers the polygon count.
	int BuildRecastTile(const rcConfig& Config, const FTerrain& Terrain)
	{
		// false switches off Recast's logging and timers, which would otherwise add to the
		// measured time.
		rcContext Context(false);
		rcCompactHeightfield* Compact = BuildCompactHeightfield(Context, Config, Terrain);
		// The regions grow along the distance field, so it has to be built first.
		rcBuildDistanceField(&Context, *Compact);
		rcBuildRegions(&Context, *Compact, Config.borderSize, Config.minRegionArea, Config.mergeRegionArea);
		rcContourSet* Contours = rcAllocContourSet();
		rcBuildContours(&Context, *Compact, Config.maxSimplificationError, Config.maxEdgeLen, *Contours);
		rcPolyMesh* Mesh = rcAllocPolyMesh();
		rcBuildPolyMesh(&Context, *Contours, Config.maxVertsPerPoly, *Mesh);
		rcPolyMeshDetail* Detail = rcAllocPolyMeshDetail();
		// The detail mesh reads its heights from the compact field, which is why that field is
		// freed at the end and not once the regions are done.
		rcBuildPolyMeshDetail(&Context, *Mesh, *Compact, Config.detailSampleDist, Config.detailSampleMaxError, *Detail);
		// Has to be read before the mesh is freed. Returning it also gives the caller a result
		// that depends on the whole build.
		const int Polygons = Mesh->npolys;
		rcFreePolyMeshDetail(Detail);
		rcFreePolyMesh(Mesh);
		rcFreeContourSet(Contours);
		rcFreeCompactHeightfield(Compact);
		return Polygons;
	}

	// Our analysis and the Recast tile build of the same triangles, alternating on this thread. The
	// ratio is of the summed times; the ratio of the fastest runs of each is given too (least disturbed
	// by other work on the machine).
	void BM_AnalysisAgainstRecastTile(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		const rcConfig Config = MakeRecastConfig(float(State.range(1)));
		double OursTotal = 0.0;
		double RecastTotal = 0.0;
		// Larger than any real run, so the first iteration replaces it.
		double OursBest = 1e30;
		double RecastBest = 1e30;
		int Polygons = 0;
		uint64 Digest = 0;
		double OursCpu = 0.0;
		double RecastCpu = 0.0;
		for (auto _ : State)
		{
			// The CPU time spans the whole of AnalyzeInline, with the set-up of the worker and the
			// merge, whereas Ours holds the analysis alone. The two figures are thus not taken
			// over quite the same stretch.
			double Cpu = ThreadCpuSeconds();
			const double Ours = Terrain.AnalyzeInline();
			OursCpu += ThreadCpuSeconds() - Cpu;
			Cpu = ThreadCpuSeconds();
			const double Start = FPlatformTime::Seconds();
			Polygons = BuildRecastTile(Config, Terrain);
			const double Recast = FPlatformTime::Seconds() - Start;
			RecastCpu += ThreadCpuSeconds() - Cpu;
			// The benchmark's own time is the sum of both builds; their shares are found in the
			// counters.
			State.SetIterationTime(Ours + Recast);
			OursTotal += Ours;
			RecastTotal += Recast;
			OursBest = std::min(OursBest, Ours);
			RecastBest = std::min(RecastBest, Recast);
			// Hashing the partition is no part of either build, so it is kept out of the library's
			// timers. The manual time is already set at this point.
			State.PauseTiming();
			Digest = DigestOf(*Terrain.Grid);
			State.ResumeTiming();
		}
		// At least 1, so that the averages do not divide by zero when no iteration was run.
		const double N = double(std::max<int64>(State.iterations(), 1));
		State.counters["ours_ms"] = OursTotal / N * 1000.0;
		State.counters["recast_ms"] = RecastTotal / N * 1000.0;
		// Above 1 means that our analysis takes longer: 30 ms against 20 ms gives 1.5.
		State.counters["ratio"] = OursTotal / RecastTotal;
		State.counters["ratio_best"] = OursBest / RecastBest;
		State.counters["ours_cpu_ms"] = OursCpu / N * 1000.0;
		State.counters["recast_cpu_ms"] = RecastCpu / N * 1000.0;
		State.counters["ratio_cpu"] = OursCpu / RecastCpu;
		State.counters["recast_cell"] = Config.cs;
		State.counters["recast_polygons"] = Polygons;
		State.counters["triangles"] = double(Terrain.Triangles.size() / 3);
		State.SetLabel(DigestLabel(Digest));
		// Describes the partition as the last iteration's merge left it.
		const SkarnSurfaceAnalysis::FSurfaceAnalysisSummary Summary = SkarnSurfaceAnalysis::Summarize(*Terrain.Grid);
		State.counters["walkable_tiles"] = Summary.WalkableTiles;
		State.counters["islands"] = Summary.Islands;
		State.counters["parts"] = Summary.GridTileParts;
	}

	// Analyses Count partitions on Pool and waits for them; the last worker is merged into the partition.
	double AnalyzeOnPool(FTerrain& Terrain, FQueuedThreadPool& Pool, int32 Count, TArray<uint64>* OutDigests = nullptr)
	{
		// The pool gets raw pointers, so this array keeps the workers alive until the wait below
		// has seen each of them finish.
		TArray<TSharedPtr<FNavGridSurfaceAnalyzerWorker>> Workers;
		// Starts before the workers are made, so their set-up on the calling thread is part of the
		// time here, unlike in AnalyzeInline.
		const double Start = FPlatformTime::Seconds();
		for (int32 I = 0; I < Count; ++I)
		{
			Workers.Add(Terrain.MakeWorker());
			Pool.AddQueuedWork(Workers.Last().Get());
		}
		for (const TSharedPtr<FNavGridSurfaceAnalyzerWorker>& Worker : Workers)
		{
			// Yields instead of sleeping, so that the end of the last worker is noticed without
			// the delay of a sleep interval.
			while (Worker->IsWorking())
			{
				std::this_thread::yield();
			}
		}
		const double Seconds = FPlatformTime::Seconds() - Start;
		// Merging is done on the calling thread after the time is taken, one worker at a time, and
		// each digest is read right after its own merge. Without OutDigests the workers are
		// dropped and the partition is left as it was.
		if (OutDigests != nullptr)
		{
			for (const TSharedPtr<FNavGridSurfaceAnalyzerWorker>& Worker : Workers)
			{
				Terrain.Grid->SurfaceAnalyzeWorkerIsFinished(Worker);
				OutDigests->Add(DigestOf(*Terrain.Grid));
			}
		}
		return Seconds;
	}

	// Each thread gets a stack of 512 KB. The caller calls Destroy on the pool once its work has
	// been waited for.
	std::unique_ptr<FQueuedThreadPool> MakePool(uint32 NumThreads)
	{
		std::unique_ptr<FQueuedThreadPool> Pool(FQueuedThreadPool::Allocate());
		Pool->Create(NumThreads, 512 * 1024, TPri_Normal, TEXT("SurfaceAnalyzerBench"));
		return Pool;
	}

	// Partitions per second on N threads against one thread, the one-thread rate measured just before and
	// just after the N-thread run of every iteration, so that a change in the machine's load between the two
	// does not pass for scaling.
	void BM_ThreadScaling(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		const uint32 NumThreads = uint32(State.range(1));
		std::unique_ptr<FQueuedThreadPool> Single = MakePool(1);
		std::unique_ptr<FQueuedThreadPool> Pool = MakePool(NumThreads);
		// The work grows with the threads, so each has the same load: 2 partitions on one thread,
		// 16 on eight.
		const int32 PerThread = 2;
		double SingleSeconds = 0.0;
		double ParallelSeconds = 0.0;
		for (auto _ : State)
		{
			const double Before = AnalyzeOnPool(Terrain, *Single, PerThread);
			const double Parallel = AnalyzeOnPool(Terrain, *Pool, PerThread * int32(NumThreads));
			const double After = AnalyzeOnPool(Terrain, *Single, PerThread);
			// Just the parallel run counts as the benchmark's time; the one-thread runs serve as
			// the base of the speedup.
			State.SetIterationTime(Parallel);
			// The mean of the two runs stands for one thread at the moment of the parallel run.
			// With 0.18 s before and 0.22 s after it is 0.2 s; if 8 threads then took 0.25 s, the
			// speedup below is 8 * 0.2 / 0.25 = 6.4.
			SingleSeconds += (Before + After) * 0.5;
			ParallelSeconds += Parallel;
		}
		Single->Destroy();
		Pool->Destroy();
		// Makes the reported items per second partitions per second.
		State.SetItemsProcessed(State.iterations() * PerThread * int64(NumThreads));
		State.counters["threads"] = double(NumThreads);
		// (NumThreads * PerThread / Parallel) / (PerThread / Single).
		State.counters["speedup"] = double(NumThreads) * SingleSeconds / ParallelSeconds;
		// Time of one partition: a sum of 0.8 s over 4 iterations is 0.2 s per run, and with 2
		// partitions a run 100 ms each.
		State.counters["one_thread_ms"] = SingleSeconds / double(std::max<int64>(State.iterations(), 1)) / PerThread * 1000.0;
	}

	// The digest of every analysis on one thread and on a pool of all cores: equal means the threads change nothing.
	void BM_DigestOneAgainstAllThreads(benchmark::State& State)
	{
		FTerrain& Terrain = SceneOf(State);
		// hardware_concurrency may return 0 when the number is unknown; the pool then gets one
		// thread.
		const uint32 AllThreads = std::max(1u, std::thread::hardware_concurrency());
		std::unique_ptr<FQueuedThreadPool> Single = MakePool(1);
		std::unique_ptr<FQueuedThreadPool> Pool = MakePool(AllThreads);
		// Collects the digests of both pools over all iterations, so runs are also compared with
		// earlier ones. With 8 cores an iteration adds 2 + 16 digests, and 16 iterations make 288.
		TArray<uint64> Digests;
		for (auto _ : State)
		{
			AnalyzeOnPool(Terrain, *Single, 2, &Digests);
			AnalyzeOnPool(Terrain, *Pool, int32(AllThreads) * 2, &Digests);
		}
		Single->Destroy();
		Pool->Destroy();
		// The test for an empty list has to stand here because all_of is true for an empty range,
		// and no digests must not pass as equal ones.
		const bool bEqual = !Digests.IsEmpty()
			&& std::all_of(Digests.begin(), Digests.end(), [&Digests](uint64 Digest) { return Digest == Digests[0]; });
		State.counters["analyses"] = Digests.Num();
		State.counters["threads"] = double(AllThreads);
		State.counters["digests_equal"] = bEqual ? 1.0 : 0.0;
		State.SetLabel(Digests.IsEmpty() ? std::string() : DigestLabel(Digests[0]));
		// Reports the run as failed, so a difference cannot be overlooked as a mere counter value.
		if (!bEqual)
		{
			State.SkipWithError("the digest of an analysis on all threads differs from one thread's");
		}
	}

	// The figures of a fresh process that ran N analyses of one scene (merged into one partition, as a
	// partition analysed again and again keeps its last results): run as a child of the benchmark.
	int RunMemoryChild(const std::string& Scene, int32 Count)
	{
		// The names have to match the Scenes array in BM_FreshProcessMemory. Any name other than
		// the first two, "boxes" among them, picks the box scene.
		FTerrain& Terrain = Scene == "smooth" ? GetTerrain(EVoxelMeshingMode::Smooth)
			: Scene == "blocky"				  ? GetTerrain(EVoxelMeshingMode::Blocky)
											  : GetBoxScene();
		for (int32 Run = 0; Run < Count; ++Run)
		{
			Terrain.AnalyzeInline();
		}
		long ResidentKb = 0;
		std::ifstream Status("/proc/self/status");
		std::string Line;
		while (std::getline(Status, Line))
		{
			// rfind from position 0 tests whether the line begins with the text. The value starts
			// after its 6 characters; atol skips the blanks and stops at the unit, so "VmRSS:
			// 20480 kB" gives 20480.
			if (Line.rfind("VmRSS:", 0) == 0)
			{
				ResidentKb = std::atol(Line.c_str() + 6);
			}
		}
		// malloc's own count of the bytes in use, which also includes blocks that never went
		// through operator new.
		const struct mallinfo2 Info = mallinfo2();
		// MeasureFreshProcess parses this line, so the leading word, the order and the number of
		// fields have to change in both places together. The word sets the line apart from other
		// output on stdout.
		std::printf("memory %ld %lld %zu %d\n", ResidentKb, static_cast<long long>(LiveBytes.load()), Info.uordblks,
			SkarnSurfaceAnalysis::Summarize(*Terrain.Grid).WalkableTiles);
		std::fflush(stdout);
		return 0;
	}

	struct FChildMemory
	{
		double ResidentBytes = 0.0;
		double LiveHeapBytes = 0.0;
		double MallocInUseBytes = 0.0;
		double WalkableTiles = 0.0;
		// True only if a complete memory line was read and the child also ended with exit code 0.
		bool bOk = false;
	};

	FChildMemory MeasureFreshProcess(const char* Scene, int32 Count)
	{
		// readlink writes no terminator. The zeroed buffer and the size reduced by one make sure
		// that the path ends with a zero.
		char Self[4096] = {};
		const ssize_t Length = readlink("/proc/self/exe", Self, sizeof(Self) - 1);
		FChildMemory Result;
		if (Length <= 0)
		{
			return Result;
		}
		// Gives for example '/path/bench' --memory-child=boxes:1000 2>/dev/null, which main picks
		// up in the child. The quotes keep a path with blanks in one piece. The child starts with
		// counters at zero and no cached scenes, so nothing from this process enters its figures.
		const std::string Command = std::string("'") + Self + "' --memory-child=" + Scene + ":" + std::to_string(Count) + " 2>/dev/null";
		FILE* Child = popen(Command.c_str(), "r");
		if (Child == nullptr)
		{
			return Result;
		}
		char Line[512];
		// Reads until the child closes its output; lines that do not match the format are passed
		// over.
		while (std::fgets(Line, sizeof(Line), Child) != nullptr)
		{
			long Resident = 0;
			long long Live = 0;
			unsigned long InUse = 0;
			int Tiles = 0;
			if (std::sscanf(Line, "memory %ld %lld %lu %d", &Resident, &Live, &InUse, &Tiles) == 4)
			{
				// The kernel reports units of 1024 bytes: 20480 becomes 20971520.
				Result.ResidentBytes = double(Resident) * 1024.0;
				Result.LiveHeapBytes = double(Live);
				Result.MallocInUseBytes = double(InUse);
				Result.WalkableTiles = Tiles;
				Result.bOk = true;
			}
		}
		// pclose stands first so that it runs even when no line was understood; the other way
		// round the child would not be waited for in that case.
		Result.bOk = pclose(Child) == 0 && Result.bOk;
		return Result;
	}

	// Fresh processes after 10 and after N analyses: resident size and heap of each.
	void BM_FreshProcessMemory(benchmark::State& State)
	{
		// Indexed by the benchmark's first argument, so the order has to agree with the arguments
		// registered below.
		static const char* const Scenes[] = {"smooth", "blocky", "boxes"};
		const char* Scene = Scenes[State.range(0)];
		const int32 Count = int32(State.range(1));
		FChildMemory Few;
		FChildMemory Many;
		for (auto _ : State)
		{
			// Two separate processes and not one sampled twice. The first shows the level after
			// the start-up allocations have settled, so growth beyond it comes from the further
			// analyses: 990 of them when Count is 1000.
			Few = MeasureFreshProcess(Scene, 10);
			Many = MeasureFreshProcess(Scene, Count);
		}
		if (!Few.bOk || !Many.bOk)
		{
			State.SkipWithError("the child process did not report its memory");
			return;
		}
		State.counters["analyses"] = Count;
		State.counters["rss_after_10"] = Few.ResidentBytes;
		State.counters["rss_after_n"] = Many.ResidentBytes;
		State.counters["heap_after_10"] = Few.LiveHeapBytes;
		State.counters["heap_after_n"] = Many.LiveHeapBytes;
		State.counters["malloc_in_use_after_n"] = Many.MallocInUseBytes;
		State.counters["walkable_tiles"] = Many.WalkableTiles;
	}

	// The analyser's peak working memory for one partition, and what a merged partition keeps per walkable tile.
	void BM_AnalysisWorkingMemory(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		int64 PeakWorking = 0;
		double KeptPerTile = 0.0;
		for (auto _ : State)
		{
			// A new partition each time, so that what it keeps is not hidden by memory that an
			// earlier analysis left in it. The terrain's own partition is not touched.
			UKestruneNavGrid* Fresh = NewObject<UKestruneNavGrid>(Terrain.World->Get());
			Fresh->Initialize(nullptr, FIntVector(0, 0, 0), Terrain.Data, FString());
			TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = Terrain.MakeWorker(Fresh);
			const int64 Before = LiveBytes.load();
			// Lowers the peak to the present count, as the building of the terrain may have pushed
			// it far higher. With 50 MB live and a peak of 58 MB during the work, the working
			// memory is 8 MB.
			PeakBytes.store(Before);
			Worker->DoThreadedWork();
			PeakWorking = std::max(PeakWorking, PeakBytes.load() - Before);
			Fresh->SurfaceAnalyzeWorkerIsFinished(Worker);
			// The worker has to go before the kept memory is read, or its own buffers would be
			// counted as kept by the partition.
			Worker.Reset();
			const SkarnSurfaceAnalysis::FSurfaceAnalysisSummary Summary = SkarnSurfaceAnalysis::Summarize(*Fresh);
			// Holds the figure of the last iteration, whereas PeakWorking is the largest of all.
			// 3000000 bytes over 6000 tiles are 500 per tile; at least one tile is assumed, to
			// avoid a division by zero.
			KeptPerTile = double(LiveBytes.load() - Before) / double(std::max(Summary.WalkableTiles, 1));
		}
		State.counters["peak_working_bytes"] = double(PeakWorking);
		State.counters["kept_bytes_per_walkable_tile"] = KeptPerTile;
	}

	// Recast's tile cache needs a compressor; the layers are stored as they are.
	struct FStoreCompressor final : public dtTileCacheCompressor
	{
		// Stored data is as long as its source, so a buffer of this size is sufficient for
		// compress.
		int maxCompressedSize(const int BufferSize) override { return BufferSize; }
		dtStatus compress(const unsigned char* Buffer, const int BufferSize, unsigned char* Compressed, const int /*MaxCompressedSize*/,
			int* CompressedSize) override
		{
			std::memcpy(Compressed, Buffer, size_t(BufferSize));
			*CompressedSize = BufferSize;
			return DT_SUCCESS;
		}
		dtStatus decompress(const unsigned char* Compressed, const int CompressedSize, unsigned char* Buffer, const int MaxBufferSize,
			int* BufferSize) override
		{
			// Refuses data that would run past the end of the caller's buffer.
			if (CompressedSize > MaxBufferSize)
			{
				return DT_FAILURE;
			}
			std::memcpy(Buffer, Compressed, size_t(CompressedSize));
			*BufferSize = CompressedSize;
			return DT_SUCCESS;
		}
	};

	struct FWalkableMeshProcess final : public dtTileCacheMeshProcess
	{
		void process(dtNavMeshCreateParams* Params, unsigned char* PolyAreas, unsigned short* PolyFlags) override
		{
			// Detour's default query filter passes over polygons whose flags are 0, so the
			// walkable ones need a bit set. The tile cache calls this for a tile before it makes
			// the navigation mesh data, hence again at each rebuild.
			for (int I = 0; I < Params->polyCount; ++I)
			{
				PolyFlags[I] = PolyAreas[I] == DT_TILECACHE_WALKABLE_AREA ? 1 : 0;
			}
		}
	};

	// A tile cache over the partition's footprint at cell 10 (one tile), with its navigation mesh built.
	struct FRecastTileCache
	{
		// The cache keeps pointers to these three helpers and uses them in later updates. They
		// have to live as long as the cache and stay at their address, so this struct must not be
		// copied or moved after construction.
		dtTileCacheAlloc Allocator;
		FStoreCompressor Compressor;
		FWalkableMeshProcess MeshProcess;
		dtTileCache* Cache = nullptr;
		dtNavMesh* NavMesh = nullptr;
		bool bOk = false;

		explicit FRecastTileCache(const FTerrain& Terrain)
		{
			const rcConfig Config = MakeRecastConfig(10.f);
			rcContext Context(false);
			rcCompactHeightfield* Compact = BuildCompactHeightfield(Context, Config, Terrain);
			rcHeightfieldLayerSet* Layers = rcAllocHeightfieldLayerSet();
			// Splits floors lying above one another into flat layers, as the tile cache stores one
			// height per cell in each layer. The layers hold their own data, so the compact field
			// can be freed at once.
			const bool bLayers = rcBuildHeightfieldLayers(&Context, *Compact, Config.borderSize, Config.walkableHeight, *Layers);
			rcFreeCompactHeightfield(Compact);

			dtTileCacheParams Params{};
			rcVcopy(Params.orig, Config.bmin);
			// bmin lies outside the border, but the cache's origin is the corner of the tile
			// itself: -60 + 6 * 10 = 0.
			Params.orig[0] += float(Config.borderSize) * Config.cs;
			Params.orig[2] += float(Config.borderSize) * Config.cs;
			Params.cs = Config.cs;
			Params.ch = Config.ch;
			Params.width = Config.tileSize;
			Params.height = Config.tileSize;
			// The cache takes these in world units, so the cell counts are turned back: 20 * 5 =
			// 100, 3 * 10 = 30 and 7 * 5 = 35.
			Params.walkableHeight = float(Config.walkableHeight) * Config.ch;
			Params.walkableRadius = float(Config.walkableRadius) * Config.cs;
			Params.walkableClimb = float(Config.walkableClimb) * Config.ch;
			Params.maxSimplificationError = Config.maxSimplificationError;
			// Each layer takes up a tile of its own in the cache, so this also limits the number
			// of layers.
			Params.maxTiles = 16;
			Params.maxObstacles = 16;
			Cache = dtAllocTileCache();
			bOk = bLayers && dtStatusSucceed(Cache->init(&Params, &Allocator, &Compressor, &MeshProcess));

			// bOk in the condition ends the loop at the first layer that fails, and skips it
			// altogether if the cache was not set up.
			for (int I = 0; bOk && I < Layers->nlayers; ++I)
			{
				const rcHeightfieldLayer& Layer = Layers->layers[I];
				dtTileCacheLayerHeader Header{};
				Header.magic = DT_TILECACHE_MAGIC;
				Header.version = DT_TILECACHE_VERSION;
				Header.tx = 0;
				Header.ty = 0;
				// All layers share the tile position (0, 0); this number tells them apart.
				Header.tlayer = I;
				rcVcopy(Header.bmin, Layer.bmin);
				rcVcopy(Header.bmax, Layer.bmax);
				// The header keeps cell counts in single bytes. The 160 cells of the tile at cell
				// size 10 fit; a tile of more than 255 cells would not.
				Header.width = static_cast<unsigned char>(Layer.width);
				Header.height = static_cast<unsigned char>(Layer.height);
				Header.minx = static_cast<unsigned char>(Layer.minx);
				Header.maxx = static_cast<unsigned char>(Layer.maxx);
				Header.miny = static_cast<unsigned char>(Layer.miny);
				Header.maxy = static_cast<unsigned char>(Layer.maxy);
				Header.hmin = static_cast<unsigned short>(Layer.hmin);
				Header.hmax = static_cast<unsigned short>(Layer.hmax);
				unsigned char* Data = nullptr;
				int DataSize = 0;
				// The flag hands the buffer over to the cache, which frees it together with the
				// tile; it must not be freed here.
				bOk = dtStatusSucceed(dtBuildTileCacheLayer(&Compressor, &Header, Layer.heights, Layer.areas, Layer.cons, &Data, &DataSize))
					&& dtStatusSucceed(Cache->addTile(Data, DataSize, DT_COMPRESSEDTILE_FREE_DATA, nullptr));
			}
			rcFreeHeightfieldLayerSet(Layers);

			dtNavMeshParams MeshParams{};
			// Origin and tile size have to equal those of the cache, so that tile (0, 0) covers
			// the same 1600 x 1600 units in both.
			rcVcopy(MeshParams.orig, Params.orig);
			MeshParams.tileWidth = float(Config.tileSize) * Config.cs;
			MeshParams.tileHeight = float(Config.tileSize) * Config.cs;
			MeshParams.maxTiles = 16;
			MeshParams.maxPolys = 1 << 14;
			NavMesh = dtAllocNavMesh();
			// Builds the mesh of all layers at the position, so the first obstacle meets a
			// finished tile.
			bOk = bOk && dtStatusSucceed(NavMesh->init(&MeshParams)) && dtStatusSucceed(Cache->buildNavMeshTilesAt(0, 0, NavMesh));
		}

		~FRecastTileCache()
		{
			// This body runs before the members are destroyed, so the helpers still exist while
			// the cache is freed.
			dtFreeNavMesh(NavMesh);
			dtFreeTileCache(Cache);
		}

		// Applies waiting obstacle requests and rebuilds the tiles they touch. One update rebuilds
		// at most one tile, so an obstacle that touches several layers needs several calls. A
		// failing update ends the loop as well.
		void UpdateUntilDone()
		{
			bool bUpToDate = false;
			while (!bUpToDate && dtStatusSucceed(Cache->update(0.f, NavMesh, &bUpToDate)))
			{
			}
		}
	};

	// A box of 200 x 200 x 100 units placed on the terrain in the middle of the analysed partition: our
	// re-analysis of the partition plus its relinking (as the controller runs them for a changed
	// partition), against Recast's tile cache taking the same box as an obstacle and rebuilding the tile.
	// Both alternate in every iteration; the box and the obstacle are removed again between iterations.
	void BM_ReanalysisAgainstTileCacheObstacle(benchmark::State& State)
	{
		FTerrain& Terrain = GetTerrain(ModeOf(State));
		FRecastTileCache TileCache(Terrain);
		// SkipWithError does not leave the function, hence the return.
		if (!TileCache.bOk)
		{
			State.SkipWithError("the Recast tile cache could not be built");
			return;
		}

		// A controller holding the partition, analysed and linked once.
		UGX_WorldGridController* Controller = NewObject<UGX_WorldGridController>(Terrain.World->Get());
		// The controller has a partition of its own, apart from Terrain.Grid, since relinking
		// works on the controller's partitions.
		Controller->Initialize(Terrain.Data);
		UKestruneNavGrid* Grid = Controller->GetOrCreateNavGridByTile(FKestruneTile(0, 0, 0), 1);
		TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
		// The analysis has to be merged before the linker starts, as it links the partition's new
		// results. The linker's steps run in this order on the calling thread, so the time
		// contains no waiting for a pool.
		auto AnalyzeAndLink = [&]() {
			Terrain.AnalyzeInline(Grid);
			TSharedPtr<FWorldGridTaskWorker> Linker = MakeShared<FWorldGridTaskWorker>();
			Linker->Initialize(Controller, TaskData, Grid);
			Linker->DoThreadedWork();
			Linker->NotifyMerge();
			Linker->MarkDone();
		};
		// The first analysis stays out of the timing, so that the loop measures the update of a
		// partition that already has results and links.
		AnalyzeAndLink();

		// The terrain height under the partition's centre.
		TArray<FHitResult> Hits;
		SkarnTrace::DoLineTrace(Hits, FVector(800.0, 800.0, 2000.0), FVector(800.0, 800.0, -200.0), MakeProfile(ETraceShape::Line));
		// 600 is used when the trace meets nothing.
		const double Ground = Hits.IsEmpty() ? 600.0 : Hits.Last().ImpactPoint.Z;
		// The box begins 20 units below the ground and is 120 high, so no gap is left under it on
		// uneven terrain and 100 units stand out. At a ground height of 600 it reaches from 580 to
		// 700.
		const FVector BoxBase(800.0, 800.0, Ground - 20.0);
		// The same box in Recast's axes, with the height in the middle: 800 - 100 = 700 to 800 +
		// 100 = 900 on both sides.
		const float ObstacleMin[3] = {700.f, float(Ground - 20.0), 700.f};
		const float ObstacleMax[3] = {900.f, float(Ground + 100.0), 900.f};

		double OursTotal = 0.0;
		double RecastTotal = 0.0;
		for (auto _ : State)
		{
			State.PauseTiming();
			// A new builder in each iteration, so that its list of pieces holds nothing but this
			// iteration's box.
			FTestSceneBuilder Builder(Terrain.World->Get());
			Builder.Step(BoxBase, FVector2D(100.0, 100.0), 120.0);
			State.ResumeTiming();

			double Start = FPlatformTime::Seconds();
			// Timed from outside, so the merge and the linking count here and not just the
			// analysis that AnalyzeInline measures.
			AnalyzeAndLink();
			const double Ours = FPlatformTime::Seconds() - Start;

			Start = FPlatformTime::Seconds();
			dtObstacleRef Obstacle = 0;
			// Merely queues the obstacle; the tile is rebuilt in the updates that follow, so both
			// have to lie within the timed stretch.
			TileCache.Cache->addBoxObstacle(ObstacleMin, ObstacleMax, &Obstacle);
			TileCache.UpdateUntilDone();
			const double Recast = FPlatformTime::Seconds() - Start;
			State.SetIterationTime(Ours + Recast);
			OursTotal += Ours;
			RecastTotal += Recast;

			State.PauseTiming();
			// Removal is queued as well and needs the updates to take effect. It puts the tile
			// back for the next iteration and frees the obstacle's slot, of which there are 16.
			TileCache.Cache->removeObstacle(Obstacle);
			TileCache.UpdateUntilDone();
			for (const FTestScenePiece& Piece : Builder.GetPieces())
			{
				for (AActor* Actor : Piece.Actors)
				{
					// The world is shared with other benchmarks, so the box has to leave it; boxes
					// left behind would also pile up from one iteration to the next.
					Actor->Destroy();
				}
			}
			State.ResumeTiming();
		}
		Controller->Deinitialize();
		const double N = double(std::max<int64>(State.iterations(), 1));
		State.counters["ours_ms"] = OursTotal / N * 1000.0;
		State.counters["tile_cache_ms"] = RecastTotal / N * 1000.0;
		State.counters["ratio"] = OursTotal / RecastTotal;
	}
}

// Arguments: terrain (0 smooth, 1 blocky), Recast cell size.
BENCHMARK(BM_AnalysisAgainstRecastTile)->Args({0, 10})->Args({1, 10})->Args({0, 25})->Args({1, 25})->Unit(benchmark::kMillisecond)->UseManualTime();
// Arguments: terrain, threads.
BENCHMARK(BM_ThreadScaling)
	->ArgsProduct({{0, 1}, {1, 2, 4, 8, 15}})
	->Unit(benchmark::kMillisecond)
	->UseManualTime()
	->MinTime(2.0);
// A fixed number of iterations keeps the number of compared analyses the same from run to run on a
// given machine.
BENCHMARK(BM_DigestOneAgainstAllThreads)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(16);
BENCHMARK(BM_AnalysisWorkingMemory)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Arguments: scene (0 smooth, 1 blocky, 2 a floor with boxes), analyses of the second process.
BENCHMARK(BM_FreshProcessMemory)->Args({2, 1000})->Args({0, 100})->Unit(benchmark::kSecond)->Iterations(1);
// UseManualTime makes the library take the times given to SetIterationTime; without it they would
// be ignored.
BENCHMARK(BM_ReanalysisAgainstTileCacheObstacle)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime();

int main(int argc, char** argv)
{
	// Looked for before the benchmark library sees the arguments, since a child must run no
	// benchmarks and the library would reject this option as unknown.
	for (int I = 1; I < argc; ++I)
	{
		const std::string Argument = argv[I];
		const std::string Prefix = "--memory-child=";
		if (Argument.rfind(Prefix, 0) == 0)
		{
			const std::string Rest = Argument.substr(Prefix.size());
			const std::size_t Colon = Rest.find(':');
			// "boxes:1000" gives the scene "boxes" and 1000 analyses. Without a colon the whole
			// rest is the scene name and one analysis is run.
			return RunMemoryChild(Rest.substr(0, Colon), Colon == std::string::npos ? 1 : std::atoi(Rest.c_str() + Colon + 1));
		}
	}
	benchmark::Initialize(&argc, argv);
	// Initialize has taken the library's own options out of argv, so whatever is left was not
	// understood and ends the run with exit code 1.
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
	{
		return 1;
	}
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
