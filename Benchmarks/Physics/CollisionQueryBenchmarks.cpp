// Rays, capsule sweeps and box overlaps per second through our collision scene, against the same
// queries through Bullet's own btCollisionWorld on the same geometry (a seeded voxel terrain with a few
// hundred boxes on it), single-threaded; then our scene on several threads at once.
//
//   PhysicsBenchmarks --benchmark_counters_tabular=true
// Compare items_per_second of BM_Ours* with BM_Bullet* at one thread, and BM_Ours*/threads:N with
// BM_Ours*/threads:1.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-parameter"
#pragma GCC diagnostic ignored "-Wunused-variable"
#pragma GCC diagnostic ignored "-Wpedantic"
#include <btBulletCollisionCommon.h>
#pragma GCC diagnostic pop

#include "Core/Math/RandomStream.h"
#include "Core/Templates/SharedPointer.h"
#include "Physics/Scene/CollisionScene.h"
#include "Physics/WorldCollisionQueries.h"
#include "Voxel/Meshing/VoxelMeshingJob.h"
#include "Voxel/Terrain/VoxelTerrain.h"

namespace
{
constexpr int32 NumBoxes = 300;
// Length of each of the three query lists. The benchmarks wrap their index with this number and
// not with the array's size, so the constructor must add exactly this many entries to every list.
constexpr int32 NumQueries = 4096;
const FCollisionShape QueryCapsule = FCollisionShape::MakeCapsule(25.f, 50.f);
const FCollisionShape QueryBox = FCollisionShape::MakeBox(FVector(50.0, 50.0, 50.0));

struct FQuery
{
	FVector Start;
	FVector End;
};

/** The scene built once: our world and a Bullet world over the same meshes and boxes. */
struct FBenchScene
{
	FWorldCollisionQueries World;
	// Bullet's vertex arrays point straight into the Vertices and Indices of these meshes, so the
	// meshes must stay alive and their arrays must not be resized while Bullet queries run.
	TArray<TSharedPtr<FCollisionTriangleMesh>> Meshes;
	int32 NumTriangles = 0;

	// Dispatcher takes the address of Configuration, and the Bullet world is handed pointers to
	// these three members, so they are declared ahead of it.
	btDefaultCollisionConfiguration Configuration;
	btCollisionDispatcher Dispatcher{&Configuration};
	btDbvtBroadphase Broadphase;
	std::unique_ptr<btCollisionWorld> BulletWorld;
	// These three lists own what Bullet links by raw pointer: the world refers to objects, an
	// object to its shape, and a mesh shape to its index and vertex data. The vectors may grow
	// freely, because only the smart pointers move and not what they point at.
	std::vector<std::unique_ptr<btTriangleIndexVertexArray>> BulletMeshData;
	std::vector<std::unique_ptr<btCollisionShape>> BulletShapes;
	std::vector<std::unique_ptr<btCollisionObject>> BulletObjects;

	TArray<FQuery> Rays;
	TArray<FQuery> Sweeps;
	TArray<FVector> Overlaps;

	FBenchScene()
	{
		// Must exist before the terrain and the boxes are built, since both are added to it as
		// well as to our scene.
		BulletWorld = std::make_unique<btCollisionWorld>(&Dispatcher, &Broadphase, &Configuration);
		// Terrain comes before everything placed on it: GroundHeight traces our scene, and with no
		// terrain there it would find no ground.
		BuildTerrain();
		// One fixed seed feeds the boxes and then the queries. Adding, removing or reordering a
		// draw changes everything drawn after it, and so makes results incomparable with earlier
		// runs.
		FRandomStream Random(1234);
		for (int32 Index = 0; Index < NumBoxes; ++Index)
		{
			const double X = Random.FRandRange(-6000.f, 6000.f);
			const double Y = Random.FRandRange(-6000.f, 6000.f);
			const FVector Extent(Random.FRandRange(30.f, 150.f), Random.FRandRange(30.f, 150.f), Random.FRandRange(30.f, 150.f));
			AddBox(FVector(X, Y, GroundHeight(X, Y) + Extent.Z * 0.5), Extent);
		}
		for (int32 Index = 0; Index < NumQueries; ++Index)
		{
			const double X = Random.FRandRange(-6000.f, 6000.f);
			const double Y = Random.FRandRange(-6000.f, 6000.f);
			const double Ground = GroundHeight(X, Y);
			// The ray runs through the sampled height with a slant: with Ground at 120 it goes
			// from 520 down to -280, ending up to 300 away in X and in Y.
			Rays.Add({FVector(X, Y, Ground + 400.0), FVector(X + Random.FRandRange(-300.f, 300.f), Y + Random.FRandRange(-300.f, 300.f), Ground - 400.0)});
			const FVector Step(Random.FRandRange(-200.f, 200.f), Random.FRandRange(-200.f, 200.f), 0.0);
			// The capsule reaches 50 below its centre, so starting 60 up leaves 10 of clearance
			// over the sampled point. The step is level, so a hit comes from ground or boxes that
			// rise into its path. BM_OursCapsuleSweepsAtTheGround subtracts the same 60 to get the
			// ground back; change both together.
			Sweeps.Add({FVector(X, Y, Ground + 60.0), FVector(X, Y, Ground + 60.0) + Step});
			// Varies the depth: a box reaching 50 below its centre sinks deep into the ground at
			// -60 but clears the sampled height by 5 when its centre is at +55.
			Overlaps.Add(FVector(X, Y, Ground + Random.FRandRange(-60.f, 60.f)));
		}
	}

	void BuildTerrain()
	{
		const TSharedRef<const FVoxelTerrain> Terrain = MakeShared<const FVoxelTerrain>(uint64(20261227), FVoxelTerrainSettings());
		const TArray<FVoxelChunkMesh> Chunks =
			FVoxelMeshingJob::MeshRegion(Terrain, FVoxelChunkRegion(FIntVector(-2, -2, -1), FIntVector(1, 1, 0)), FVoxelMeshingParams(), 0);
		for (const FVoxelChunkMesh& Chunk : Chunks)
		{
			// An empty chunk has no triangles to offer either engine.
			if (Chunk.IsEmpty())
			{
				continue;
			}
			TSharedPtr<FCollisionTriangleMesh> Mesh = MakeShared<FCollisionTriangleMesh>();
			// Vertices are taken as they are, with no offset per chunk: the body keeps its default
			// location and the Bullet object gets the identity transform, so both engines see the
			// mesh in the same place.
			Mesh->Vertices = Chunk.Vertices;
			Mesh->Indices = Chunk.Indices;
			NumTriangles += Mesh->NumTriangles();
			FCollisionBodyDesc Desc;
			Desc.ComplexMesh = Mesh;
			World.GetCollisionScene().AddBody(Desc);
			Meshes.Add(Mesh);

			// Bullet keeps these pointers and does not copy the data. The strides are in bytes:
			// three int32 make 12 per triangle, and one FVector3f per vertex, read as consecutive
			// floats from X. This needs a Bullet build whose scalar is float.
			auto Data = std::make_unique<btTriangleIndexVertexArray>(Mesh->NumTriangles(), Mesh->Indices.GetData(), int(3 * sizeof(int32)),
				Mesh->Vertices.Num(), &Mesh->Vertices.GetData()->X, int(sizeof(FVector3f)));
			// The last argument builds the bounding volume tree right here, so its cost falls in
			// scene setup and not in the first query.
			auto Shape = std::make_unique<btBvhTriangleMeshShape>(Data.get(), true, true);
			AddBulletObject(std::move(Shape), btTransform::getIdentity());
			// Moving the pointer into the list leaves the data at the same address, so the shape
			// made from Data.get() still refers to it.
			BulletMeshData.push_back(std::move(Data));
		}
	}

	void AddBox(const FVector& Center, const FVector& Extent)
	{
		FCollisionBodyDesc Desc;
		Desc.Location = Center;
		Desc.SimpleElements.Add(FCollisionGeometryElement::MakeBox(Extent));
		World.GetCollisionScene().AddBody(Desc);
		auto Shape = std::make_unique<btBoxShape>(btVector3(float(Extent.X), float(Extent.Y), float(Extent.Z)));
		// Bullet gives convex shapes a small collision margin by default; at zero the box is its
		// plain faces and edges, with no rounding.
		Shape->setMargin(0.f);
		AddBulletObject(std::move(Shape), btTransform(btQuaternion::getIdentity(), btVector3(float(Center.X), float(Center.Y), float(Center.Z))));
	}

	// Takes ownership of the shape and keeps it beside its object. Shape and transform are set
	// before the object joins the world, because Bullet computes the object's bounds for the
	// broadphase at that moment; a transform set later would leave those bounds stale until they
	// are updated.
	void AddBulletObject(std::unique_ptr<btCollisionShape> Shape, const btTransform& Transform)
	{
		auto Object = std::make_unique<btCollisionObject>();
		Object->setCollisionShape(Shape.get());
		Object->setWorldTransform(Transform);
		BulletWorld->addCollisionObject(Object.get());
		BulletShapes.push_back(std::move(Shape));
		BulletObjects.push_back(std::move(Object));
	}

	// Traces straight down against the triangle meshes and returns the first impact. A column with
	// no hit between 10000 and -10000 counts as height 0, so callers always get a usable number
	// but cannot tell a miss from ground at 0.
	double GroundHeight(double X, double Y) const
	{
		FHitResult Hit;
		FCollisionQueryParams Params;
		Params.bTraceComplex = true;
		if (World.LineTraceSingleByChannel(Hit, FVector(X, Y, 10000.0), FVector(X, Y, -10000.0), ECC_WorldStatic, Params))
		{
			return Hit.ImpactPoint.Z;
		}
		return 0.0;
	}
};

// The local static is built by the first caller, and the language makes other threads wait until
// it is complete. Benchmarks call this before their timed loop, which keeps the build out of the
// measurement. All of them share the one scene, so a benchmark that adds something must take it
// out again.
FBenchScene& GetScene()
{
	static FBenchScene Scene;
	return Scene;
}

// Narrows to float. At coordinates around 6000 neighbouring floats are about 0.0005 apart, far
// below the sizes used here.
btVector3 ToBt(const FVector& V) { return btVector3(float(V.X), float(V.Y), float(V.Z)); }

/** Spreads the threads over the query list so that they do not run in lock step. */
int32 FirstQuery(const benchmark::State& State) { return (State.thread_index() * 977) % NumQueries; }

void BM_OursRays(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	int32 Index = FirstQuery(State);
	int64 Hits = 0;
	for (auto _ : State)
	{
		const FQuery& Query = Scene.Rays[Index];
		FHitResult Hit;
		Hits += Scene.World.LineTraceSingleByChannel(Hit, Query.Start, Query.End, ECC_WorldStatic, Params) ? 1 : 0;
		Index = (Index + 1) % NumQueries;
	}
	// Each thread reports its own iterations and the library adds them up, so items per second is
	// the throughput of all threads together.
	State.SetItemsProcessed(State.iterations());
	// Counters are summed over threads, and kAvgThreads divides the sum again: 8 threads with 0.9
	// each report 0.9, not 7.2. Comparing this ratio with the Bullet run shows whether both
	// engines answer alike on the same rays.
	State.counters["hit_ratio"] = benchmark::Counter(double(Hits) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

/** The navigation grid's form: queries by profile name. */
void BM_OursRaysByProfile(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	// Made once outside the loop, so the timing holds the query by name but not the making of the
	// name.
	const FName Profile(TEXT("Nav_SmallCharacter"));
	int32 Index = FirstQuery(State);
	for (auto _ : State)
	{
		const FQuery& Query = Scene.Rays[Index];
		FHitResult Hit;
		benchmark::DoNotOptimize(Scene.World.LineTraceSingleByProfile(Hit, Query.Start, Query.End, Profile, Params));
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
}

void BM_BulletRays(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	int32 Index = 0;
	int64 Hits = 0;
	for (auto _ : State)
	{
		const FQuery& Query = Scene.Rays[Index];
		const btVector3 From = ToBt(Query.Start);
		const btVector3 To = ToBt(Query.End);
		// Made anew for every ray, because it remembers the closest hit fraction so far; reused,
		// it would make later rays ignore hits beyond an earlier one.
		btCollisionWorld::ClosestRayResultCallback Callback(From, To);
		Scene.BulletWorld->rayTest(From, To, Callback);
		Hits += Callback.hasHit() ? 1 : 0;
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["hit_ratio"] = benchmark::Counter(double(Hits) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

void BM_OursCapsuleSweeps(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	int32 Index = FirstQuery(State);
	int64 Hits = 0;
	for (auto _ : State)
	{
		const FQuery& Query = Scene.Sweeps[Index];
		FHitResult Hit;
		Hits += Scene.World.SweepSingleByChannel(Hit, Query.Start, Query.End, FQuat::Identity, ECC_WorldStatic, QueryCapsule, Params) ? 1 : 0;
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["hit_ratio"] = benchmark::Counter(double(Hits) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

/**
 * Capsule sweeps at the ground, as a walk test makes them: Arg 0 starts with the capsule's centre 2 above
 * the ground (so it starts inside the ground) and steps sideways; Arg 1 starts with its bottom 2 above
 * the ground and sweeps 10 down.
 */
void BM_OursCapsuleSweepsAtTheGround(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	const bool bNearSurface = State.range(0) != 0;
	const double Bottom = QueryCapsule.GetCapsuleHalfHeight();
	int32 Index = FirstQuery(State);
	int64 Hits = 0;
	int64 Penetrating = 0;
	for (auto _ : State)
	{
		const FQuery& Query = Scene.Sweeps[Index];
		// Undoes the 60 added when the sweep list was filled, which saves tracing for the ground
		// again inside the timed loop.
		const double Ground = Query.Start.Z - 60.0;
		FVector Start = Query.Start;
		FVector End = Query.End;
		if (bNearSurface)
		{
			// With Ground at 100 the centre goes from 152 to 142 and the capsule's bottom from 102
			// to 92, so it meets level ground after a fifth of the way.
			Start.Z = Ground + Bottom + 2.0;
			End = Start - FVector(0.0, 0.0, 10.0);
		}
		else
		{
			// Both ends get the same height, so the sideways step stays level, with the capsule's
			// bottom 48 below the sampled ground.
			Start.Z = End.Z = Ground + 2.0;
		}
		FHitResult Hit;
		Hits += Scene.World.SweepSingleByChannel(Hit, Start, End, FQuat::Identity, ECC_WorldStatic, QueryCapsule, Params) ? 1 : 0;
		Penetrating += Hit.bStartPenetrating ? 1 : 0;
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["hit_ratio"] = benchmark::Counter(double(Hits) / double(State.iterations()), benchmark::Counter::kAvgThreads);
	State.counters["start_penetrating"] = benchmark::Counter(double(Penetrating) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

void BM_BulletCapsuleSweeps(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	// Bullet's height is the distance between the two cap centres, without the caps: 50 + 2 * 25 =
	// 100 in total, the same as our capsule with its half height of 50.
	btCapsuleShapeZ Capsule(25.f, 50.f);
	int32 Index = 0;
	int64 Hits = 0;
	for (auto _ : State)
	{
		const FQuery& Query = Scene.Sweeps[Index];
		const btTransform From(btQuaternion::getIdentity(), ToBt(Query.Start));
		const btTransform To(btQuaternion::getIdentity(), ToBt(Query.End));
		btCollisionWorld::ClosestConvexResultCallback Callback(From.getOrigin(), To.getOrigin());
		Scene.BulletWorld->convexSweepTest(&Capsule, From, To, Callback);
		Hits += Callback.hasHit() ? 1 : 0;
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["hit_ratio"] = benchmark::Counter(double(Hits) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

void BM_OursBoxOverlaps(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	int32 Index = FirstQuery(State);
	int64 Found = 0;
	// Kept outside the loop so that its storage can serve many queries.
	TArray<FOverlapResult> Overlaps;
	for (auto _ : State)
	{
		Scene.World.OverlapMultiByChannel(Overlaps, Scene.Overlaps[Index], FQuat::Identity, ECC_WorldStatic, QueryBox, Params);
		Found += Overlaps.Num();
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["bodies_per_query"] = benchmark::Counter(double(Found) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

/** Collects each overlapped object once, as a multi overlap does. */
struct FBulletOverlapCallback final : public btCollisionWorld::ContactResultCallback
{
	std::vector<const btCollisionObject*> Objects;
	btScalar addSingleResult(btManifoldPoint& Point, const btCollisionObjectWrapper* A, int, int, const btCollisionObjectWrapper* B, int, int) override
	{
		// Bullet reports penetration as a negative distance. Contacts that merely touch or lie
		// close are left out: -0.005 is dropped, -2 counts.
		if (Point.getDistance() < -0.01f)
		{
			const btCollisionObject* Object = B->getCollisionObject();
			// One object can yield several contact points, above all a terrain mesh, so it is
			// looked up before it is added. A linear search suits the short list of a single
			// query.
			for (const btCollisionObject* Known : Objects)
			{
				if (Known == Object)
				{
					return 0.f;
				}
			}
			Objects.push_back(Object);
		}
		return 0.f;
	}
};

void BM_BulletBoxOverlaps(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	btBoxShape Box(btVector3(50.f, 50.f, 50.f));
	Box.setMargin(0.f);
	// Never added to the world: contactTest works out its bounds from the current transform on
	// each call, so moving it takes no more than setWorldTransform.
	btCollisionObject Query;
	Query.setCollisionShape(&Box);
	int32 Index = 0;
	int64 Found = 0;
	for (auto _ : State)
	{
		Query.setWorldTransform(btTransform(btQuaternion::getIdentity(), ToBt(Scene.Overlaps[Index])));
		// The object list grows through the callback's life, so each query needs its own.
		FBulletOverlapCallback Callback;
		Scene.BulletWorld->contactTest(&Query, Callback);
		Found += int64(Callback.Objects.size());
		Index = (Index + 1) % NumQueries;
	}
	State.SetItemsProcessed(State.iterations());
	State.counters["bodies_per_query"] = benchmark::Counter(double(Found) / double(State.iterations()), benchmark::Counter::kAvgThreads);
}

/** Thread 0 moves a body (as the game thread moves components) while the other threads run rays. Reports
 *  moves per second on thread 0: how much the queries hold up scene changes. */
void BM_OursMovesUnderQueries(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	// Static, so it is one variable for all benchmark threads, but only thread 0 touches it.
	static FCollisionBodyId Mover;
	// The library holds all threads together at the start and at the end of the timed loop. The
	// body added here is therefore in the scene before the first ray, and its removal below comes
	// after the last.
	if (State.thread_index() == 0)
	{
		FCollisionBodyDesc Desc;
		Desc.Location = FVector(0.0, 0.0, 5000.0);
		Desc.SimpleElements.Add(FCollisionGeometryElement::MakeBox(FVector(10.0, 10.0, 10.0)));
		Mover = Scene.World.GetCollisionScene().AddBody(Desc);
	}
	FCollisionQueryParams Params;
	Params.bTraceComplex = true;
	int32 Index = FirstQuery(State);
	double Z = 5000.0;
	for (auto _ : State)
	{
		if (State.thread_index() == 0)
		{
			// A slightly different height each time, so every call carries a real change; a
			// thousand moves raise the body by only 10.
			Z += 0.01;
			Scene.World.GetCollisionScene().SetBodyTransform(Mover, FVector(0.0, 0.0, Z), FQuat::Identity);
		}
		else
		{
			const FQuery& Query = Scene.Rays[Index];
			FHitResult Hit;
			benchmark::DoNotOptimize(Scene.World.LineTraceSingleByChannel(Hit, Query.Start, Query.End, ECC_WorldStatic, Params));
			Index = (Index + 1) % NumQueries;
		}
	}
	if (State.thread_index() == 0)
	{
		// Set by thread 0 alone, so the sum over threads is just its moves, divided by time. With
		// one thread no rays run at all, which gives the undisturbed rate to compare the others
		// with.
		State.counters["moves_per_second"] = benchmark::Counter(double(State.iterations()), benchmark::Counter::kIsRate);
		Scene.World.GetCollisionScene().RemoveBody(Mover);
	}
}

void SceneInfo(benchmark::State& State)
{
	FBenchScene& Scene = GetScene();
	for (auto _ : State)
	{
		benchmark::DoNotOptimize(Scene.NumTriangles);
	}
	State.counters["bodies"] = benchmark::Counter(Scene.World.GetCollisionScene().GetNumBodies());
	State.counters["triangles"] = benchmark::Counter(Scene.NumTriangles);
}
} // namespace

// Nothing here is worth timing; a single pass is enough to print the size of the scene as
// counters.
BENCHMARK(SceneInfo)->Iterations(1);
BENCHMARK(BM_BulletRays);
// Real time makes the rates of 1, 8 and 15 threads comparable as throughput by the wall clock. The
// Bullet benchmarks ask for no threads and so run on one.
BENCHMARK(BM_OursRays)->Threads(1)->Threads(8)->Threads(15)->UseRealTime();
BENCHMARK(BM_OursRaysByProfile)->Threads(1)->Threads(15)->UseRealTime();
BENCHMARK(BM_BulletCapsuleSweeps);
BENCHMARK(BM_OursCapsuleSweeps)->Threads(1)->Threads(8)->Threads(15)->UseRealTime();
BENCHMARK(BM_OursCapsuleSweepsAtTheGround)->Arg(0)->Arg(1);
BENCHMARK(BM_BulletBoxOverlaps);
BENCHMARK(BM_OursBoxOverlaps)->Threads(1)->Threads(8)->Threads(15)->UseRealTime();
BENCHMARK(BM_OursMovesUnderQueries)->Threads(1)->Threads(8)->Threads(15)->UseRealTime();

BENCHMARK_MAIN();
