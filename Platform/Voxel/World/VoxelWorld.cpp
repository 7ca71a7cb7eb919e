/*
 * Builds a terrain from the actor's settings, meshes its region on a thread pool and turns the
 * chunk meshes into collision components. CreateRuntime checks the settings, copies them and
 * starts a job; the job's last chunk posts a task to the game thread, where FinishBuild adds
 * collision and announces the result. CreateRuntimeAndWait blocks on the job and finishes it
 * directly. Job is set only while a build is pending, whereas Terrain answers queries from the
 * moment CreateRuntime succeeds, before collision exists. DestroyRuntime clears both and must come
 * before another CreateRuntime.
 */
#include "Voxel/World/VoxelWorld.h"

#include "Voxel/World/VoxelCollisionInvokerComponent.h"

#include "Core/Async/Async.h"
#include "Core/Async/ThreadPool.h"
#include "Core/HAL/PlatformMisc.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/Math/MathUtility.h"
#include "Engine/Collision/CollisionMeshComponent.h"
#include "Physics/PhysicalMaterial.h"
#include "Physics/Shapes/CollisionGeometry.h"
#include "Voxel/Meshing/VoxelChunkMesh.h"
#include "Voxel/Meshing/VoxelMeshingJob.h"
#include "Voxel/Terrain/VoxelTerrain.h"
#include "Voxel/World/VoxelCollisionMesh.h"
#include "Voxel/World/VoxelFunctionLibrary.h"
#include "Voxel/World/VoxelLog.h"
#include "Voxel/World/VoxelSeed.h"

#include "Voxel/Query/VoxelLayerStack.h"

#include <cmath>

KCLASS_DEFINE(AVoxelWorld,
	KPROPERTY(Seed, CPF_Edit),
	KPROPERTY(SeedFunction, CPF_Edit),
	KPROPERTY(bCreateRuntimeOnBeginPlay, CPF_Edit),
	KPROPERTY(NumMeshingThreads, CPF_Edit),
	KPROPERTY(LayerStack, CPF_Edit))

namespace
{
	struct FDefaultSurface
	{
		EVoxelMaterial Material;
		const TCHAR* Name;
		EPhysicalSurface Surface;
	};

	// The constructor stores each row at the slot of its Material value, so row order is free, but
	// each material needs its own row: the assert below compares only the counts.
	constexpr FDefaultSurface DefaultSurfaces[] = {
		{EVoxelMaterial::Grass, TEXT("PhysMat_VoxelGrass"), SurfaceType1},
		{EVoxelMaterial::Dirt, TEXT("PhysMat_VoxelDirt"), SurfaceType2},
		{EVoxelMaterial::Rock, TEXT("PhysMat_VoxelRock"), SurfaceType3},
		{EVoxelMaterial::Sand, TEXT("PhysMat_VoxelSand"), SurfaceType4},
	};
	static_assert(UE_ARRAY_COUNT(DefaultSurfaces) == VoxelMaterialCount, "one default physical material per voxel material");

	int64 NearestLattice(double Coordinate, double VoxelSize)
	{
		// Rounds to nearest with halves going up, for negatives too: with VoxelSize 100, 150 gives
		// 2, -150 gives -1 and -151 gives -2. A plain cast would round towards zero.
		return int64(std::floor(Coordinate / VoxelSize + 0.5));
	}
}

FString FVoxelWorldBuildStats::ToString() const
{
	return FString::Printf(TEXT("seed %d: %d chunks (%d with surface), %lld triangles, built in %.2f s (meshing %.2f s on %d threads)"),
		Seed, NumChunks, NumChunksWithSurface, (long long)NumTriangles, BuildSeconds, MeshingSeconds, NumMeshingThreads);
}

AVoxelWorld::AVoxelWorld()
{
	// The end of a build arrives as a game-thread task, so nothing has to be polled.
	PrimaryActorTick.bCanEverTick = false;
	// While no function is registered under this name, ResolveSeed falls back to Seed.
	SeedFunction = FName(TEXT("GetSeed"));
	MaterialPhysicalMaterials.SetNum(VoxelMaterialCount);
	for (const FDefaultSurface& Default : DefaultSurfaces)
	{
		UPhysicalMaterial* Material = CreateDefaultSubobject<UPhysicalMaterial>(FName(Default.Name));
		Material->SurfaceType = Default.Surface;
		MaterialPhysicalMaterials[int32(Default.Material)] = Material;
	}
}

AVoxelWorld::~AVoxelWorld() = default;

void AVoxelWorld::BeginPlay()
{
	Super::BeginPlay();
	if (bCreateRuntimeOnBeginPlay)
	{
		CreateRuntime();
	}
}

void AVoxelWorld::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	// The runtime goes before the pool, because its job runs on the pool's threads.
	DestroyRuntime();
	// Joins the pool's threads; a chunk still running finishes on its own copy of the terrain.
	MeshingPool.Reset();
	MeshingPoolThreads = 0;
	Super::EndPlay(EndPlayReason);
}

// A registered function wins over the Seed property. It is asked on each call, so two calls may
// give different seeds.
int32 AVoxelWorld::ResolveSeed() const
{
	if (!SeedFunction.IsNone())
	{
		const TOptional<FVoxelSeed> FromFunction = FVoxelFunctionRegistry::CallSeedFunction(SeedFunction);
		if (FromFunction.IsSet())
		{
			return FromFunction.GetValue().Seed;
		}
	}
	return Seed;
}

// True means that meshing has started, not that collision is ready. The settings are checked
// before any member is written, so refused settings leave the actor as it was.
bool AVoxelWorld::CreateRuntime()
{
	if (IsRuntimeCreated())
	{
		UE_LOG(LogVoxel, Error, TEXT("%s: CreateRuntime called while a runtime exists; destroy it first"), *GetName());
		return false;
	}
	if (GetWorld() == nullptr)
	{
		UE_LOG(LogVoxel, Error, TEXT("%s: cannot create a runtime outside a world"), *GetName());
		return false;
	}
	// The stack's metadata layers join the world's own.
	FVoxelTerrainSettings Settings = TerrainSettings;
	// Appending to the local copy keeps TerrainSettings from gaining the stack's layers again at
	// each rebuild.
	if (LayerStack)
	{
		Settings.Metadata.Append(LayerStack->MetadataLayers);
	}
	FString Error = FVoxelTerrain::ValidateSettings(Settings);
	if (Error.IsEmpty())
	{
		Error = FVoxelMesher::ValidateParams(MeshingParams);
	}
	if (Error.IsEmpty() && !Region.IsValid())
	{
		Error = FString::Printf(TEXT("Region (%d,%d,%d)..(%d,%d,%d) must hold 1..%lld chunks"), Region.MinChunk.X, Region.MinChunk.Y,
			Region.MinChunk.Z, Region.MaxChunk.X, Region.MaxChunk.Y, Region.MaxChunk.Z, (long long)FVoxelChunkRegion::MaxChunks);
	}
	// Each check runs only while Error is empty, so the first problem is the one reported and
	// ChunkSize has passed ValidateParams before it is used here.
	if (Error.IsEmpty() && !Region.FitsLattice(MeshingParams.ChunkSize))
	{
		Error = FString::Printf(TEXT("Region (%d,%d,%d)..(%d,%d,%d) lies beyond the voxel lattice for ChunkSize %d"), Region.MinChunk.X,
			Region.MinChunk.Y, Region.MinChunk.Z, Region.MaxChunk.X, Region.MaxChunk.Y, Region.MaxChunk.Z, MeshingParams.ChunkSize);
	}
	// Triangles refer to this array by EVoxelMaterial value, so it needs one slot per material.
	if (Error.IsEmpty() && MaterialPhysicalMaterials.Num() != VoxelMaterialCount)
	{
		Error = FString::Printf(TEXT("MaterialPhysicalMaterials must hold %d entries (holds %d)"), VoxelMaterialCount,
			MaterialPhysicalMaterials.Num());
	}
	if (!Error.IsEmpty())
	{
		UE_LOG(LogVoxel, Error, TEXT("%s: cannot create the runtime: %s"), *GetName(), *Error);
		return false;
	}

	const int32 RuntimeSeed = ResolveSeed();
	Terrain = MakeShared<const FVoxelTerrain>(FVoxelSeed(RuntimeSeed).ToNoiseSeed(), Settings);
	// Queries read these copies, so editing MeshingParams or Region later does not shift the
	// lattice of the living runtime.
	RuntimeParams = MeshingParams;
	RuntimeRegion = Region;

	// Zero or a negative count means the platform's choice, raised to at least one thread.
	const int32 WantedThreads = NumMeshingThreads > 0 ? NumMeshingThreads : FMath::Max(1, FPlatformMisc::NumberOfWorkerThreadsToSpawn());
	// The pool outlives a runtime and is replaced only when the wanted thread count changes.
	if (!MeshingPool || MeshingPoolThreads != WantedThreads)
	{
		MeshingPool.Reset();
		MeshingPool.Reset(FQueuedThreadPool::Allocate());
		if (!MeshingPool->Create(uint32(WantedThreads), 256 * 1024, TPri_Normal, TEXT("VoxelMeshing")))
		{
			UE_LOG(LogVoxel, Error, TEXT("%s: could not start %d meshing threads"), *GetName(), WantedThreads);
			MeshingPool.Reset();
			// Terrain was set above; left in place, it would make queries answer for a runtime
			// that never started.
			Terrain.Reset();
			return false;
		}
		MeshingPoolThreads = WantedThreads;
	}

	++RuntimeSerial;
	BuildStats = FVoxelWorldBuildStats();
	// GetRuntimeSeed reads this value, so it has to be set before the build finishes.
	BuildStats.Seed = RuntimeSeed;
	BuildStats.NumChunks = RuntimeRegion.NumChunks();
	BuildStats.NumMeshingThreads = MeshingPoolThreads;
	BuildStartSeconds = FPlatformTime::Seconds();
	bProcessing = true;

	Job = MakeShared<FVoxelMeshingJob>(Terrain.ToSharedRef(), RuntimeRegion, RuntimeParams);
	// Weak references keep a waiting callback from extending the life of the actor or the job.
	const TWeakObjectPtr<AVoxelWorld> WeakThis(this);
	const TWeakPtr<FVoxelMeshingJob> WeakJob(Job);
	// The last chunk hands the build back to the game thread; a runtime destroyed or replaced in the
	// meantime no longer holds that job, and the hand-back does nothing.
	Job->Start(*MeshingPool, [WeakThis, WeakJob]()
	{
		AsyncTask(ENamedThreads::GameThread, [WeakThis, WeakJob]()
		{
			AVoxelWorld* Self = WeakThis.Get();
			const TSharedPtr<FVoxelMeshingJob> Finished = WeakJob.Pin();
			// Without the validity test, a freed job and a cleared Job would both be null and
			// compare equal.
			if (Self != nullptr && Finished.IsValid() && Self->Job == Finished)
			{
				Self->FinishBuild();
			}
		});
	});
	return true;
}

FVoxelWorldBuildStats AVoxelWorld::CreateRuntimeAndWait()
{
	if (!CreateRuntime())
	{
		FVoxelWorldBuildStats Failed;
		// After a refusal, only the seed is filled in.
		Failed.Seed = ResolveSeed();
		return Failed;
	}
	const TSharedPtr<FVoxelMeshingJob> Pending = Job;
	Pending->Wait();
	// The task posted by the last chunk may still run later; it then finds Job cleared, so the
	// build is not finished twice.
	if (Job == Pending)
	{
		FinishBuild();
	}
	return BuildStats;
}

void AVoxelWorld::FinishBuild()
{
	// Job must be set, which both callers check. The local reference keeps the job alive after the
	// member is cleared, and listeners of OnRuntimeReady then see no build pending.
	const TSharedRef<FVoxelMeshingJob> Done = Job.ToSharedRef();
	Job.Reset();
	bProcessing = false;
	if (!Done->Succeeded())
	{
		// Only a pool torn down under the build gets here: the runtime cannot be completed.
		UE_LOG(LogVoxel, Error, TEXT("%s: meshing of seed %d was abandoned; the runtime is not created"), *GetName(), BuildStats.Seed);
		Terrain.Reset();
		return;
	}

	TArray<FVoxelChunkMesh> Chunks = Done->TakeChunks();
	// Counts and hash are taken before AddChunkCollision, which moves the vertex and index arrays
	// out of the chunks.
	for (const FVoxelChunkMesh& Chunk : Chunks)
	{
		BuildStats.NumChunksWithSurface += !Chunk.IsEmpty();
		BuildStats.NumTriangles += Chunk.NumTriangles();
		BuildStats.NumVertices += Chunk.Vertices.Num();
	}
	BuildStats.MeshHash = HashVoxelChunkMeshes(Chunks);
	AddChunkCollision(Chunks);
	BuildStats.MeshingSeconds = Done->GetBuildSeconds();
	// Runs from the start in CreateRuntime, so it covers the collision set-up and any wait for the
	// game thread as well as meshing.
	BuildStats.BuildSeconds = FPlatformTime::Seconds() - BuildStartSeconds;
	BuildStats.bSucceeded = true;
	UE_LOG(LogVoxel, Log, TEXT("%s: voxel world ready, %s"), *GetName(), *BuildStats.ToString());
	// Comes last, so listeners find the collision components and the statistics complete.
	OnRuntimeReady.Broadcast(this);
}

// Does no harm when no runtime exists. The thread pool is kept for the next CreateRuntime; EndPlay
// is what releases it.
void AVoxelWorld::DestroyRuntime()
{
	if (Job.IsValid())
	{
		Job->Cancel();
		Job.Reset();
	}
	RemoveChunkCollision();
	Terrain.Reset();
	bProcessing = false;
}

TOptional<int32> AVoxelWorld::GetRuntimeSeed() const
{
	return Terrain.IsValid() ? TOptional<int32>(BuildStats.Seed) : TOptional<int32>();
}

TOptional<double> AVoxelWorld::GetDensity(const FVector& Point) const
{
	if (!Terrain.IsValid())
	{
		return TOptional<double>();
	}
	return TOptional<double>(Terrain->GetDensity(Point));
}

TOptional<EVoxelMaterial> AVoxelWorld::GetMaterial(const FVector& Point) const
{
	if (!Terrain.IsValid())
	{
		return TOptional<EVoxelMaterial>();
	}
	const double VS = RuntimeParams.VoxelSize;
	// Evaluates the nearest lattice point instead of Point itself, so the answer is that of a
	// whole voxel: with a voxel size of 100, X = 149 reads the voxel at 100 and X = 150 the one at
	// 200.
	const FVector Voxel(double(NearestLattice(Point.X, VS)) * VS, double(NearestLattice(Point.Y, VS)) * VS,
		double(NearestLattice(Point.Z, VS)) * VS);
	return TOptional<EVoxelMaterial>(Terrain->GetMaterial(Voxel));
}

// Scans the column downwards and returns the highest change from air to solid inside the region,
// unset when there is none. A density of exactly zero counts as air.
TOptional<double> AVoxelWorld::GetSurfaceHeight(double X, double Y) const
{
	if (!Terrain.IsValid())
	{
		return TOptional<double>();
	}
	const double VS = RuntimeParams.VoxelSize;
	const int64 N = RuntimeParams.ChunkSize;
	// The region's own lattice points, plus the one above it whose edge the top chunk still meshes.
	const int64 Top = (int64(RuntimeRegion.MaxChunk.Z) + 1) * N;
	// Widening before the multiplication avoids 32-bit overflow. With ChunkSize 32, chunks -1 to 1
	// give Bottom = -32 and Top = 64.
	const int64 Bottom = int64(RuntimeRegion.MinChunk.Z) * N;

	if (RuntimeParams.Mode == EVoxelMeshingMode::Blocky)
	{
		const double CX = double(NearestLattice(X, VS)) * VS;
		const double CY = double(NearestLattice(Y, VS)) * VS;
		// If the column is already solid at Top, nothing counts as surface until the scan has
		// passed through air.
		bool bAboveIsAir = !(Terrain->GetDensity(FVector(CX, CY, double(Top) * VS)) < 0.0);
		for (int64 K = Top - 1; K >= Bottom; --K)
		{
			const bool bSolid = Terrain->GetDensity(FVector(CX, CY, double(K) * VS)) < 0.0;
			if (bSolid && bAboveIsAir)
			{
				// A blocky voxel reaches half a voxel above its lattice point: K = 3 at size 100
				// has its top face at 350.
				return TOptional<double>((double(K) + 0.5) * VS);
			}
			bAboveIsAir = !bSolid;
		}
		return TOptional<double>();
	}

	return FindSurfaceCrossing(X, Y, Top, Bottom, VS);
}


// Expects Terrain to be set. Solid ground or gaps thinner than Step can fall between two samples
// and go unnoticed.
TOptional<double> AVoxelWorld::FindSurfaceCrossing(double X, double Y, int64 Top, int64 Bottom, double Step) const
{
	double Above = Terrain->GetDensity(FVector(X, Y, double(Top) * Step));
	for (int64 K = Top - 1; K >= Bottom; --K)
	{
		const double Here = Terrain->GetDensity(FVector(X, Y, double(K) * Step));
		// Here is negative and Above is not, so the divisor below is never zero and the fraction
		// lies above 0 and up to 1. For K = 5, Step = 100, Here = -30 and Above = 10 it is 0.75, a
		// height of 575.
		if (Here < 0.0 && !(Above < 0.0))
		{
			// The crossing the mesher places on this lattice edge.
			return TOptional<double>((double(K) + Here / (Here - Above)) * Step);
		}
		Above = Here;
	}
	return TOptional<double>();
}

TOptional<double> AVoxelWorld::GetSurfaceHeightSampled(double X, double Y, double Step) const
{
	// Written as a negated comparison so that NaN is refused along with zero and negative steps.
	if (!Terrain.IsValid() || !(Step > 0.0) || !std::isfinite(Step))
	{
		return TOptional<double>();
	}
	// The points of the Step lattice within the height the region's lattice spans.
	const double RegionTop = double((int64(RuntimeRegion.MaxChunk.Z) + 1) * RuntimeParams.ChunkSize) * RuntimeParams.VoxelSize;
	const double RegionBottom = double(int64(RuntimeRegion.MinChunk.Z) * RuntimeParams.ChunkSize) * RuntimeParams.VoxelSize;
	// Rounds inwards to stay within the region; the small slack keeps a boundary point whose
	// quotient misses a whole number by rounding error. Heights -3200 to 6400 with Step 300 give
	// Bottom = -10 and Top = 21.
	const int64 Top = int64(std::floor(RegionTop / Step + 1e-9));
	const int64 Bottom = int64(std::ceil(RegionBottom / Step - 1e-9));
	return FindSurfaceCrossing(X, Y, Top, Bottom, Step);
}

TOptional<double> AVoxelWorld::GetBaseHeight(double X, double Y) const
{
	return Terrain.IsValid() ? TOptional<double>(Terrain->GetBaseHeight(X, Y)) : TOptional<double>();
}

// Unset both without a runtime and when the terrain has no layer of that name.
TOptional<float> AVoxelWorld::GetMetadataValue(FName Name, double X, double Y) const
{
	return Terrain.IsValid() ? Terrain->GetMetadataValue(Name, X, Y) : TOptional<float>();
}

void AVoxelWorld::AddChunkCollision(TArray<FVoxelChunkMesh>& Chunks)
{
	TArray<TWeakObjectPtr<UPhysicalMaterial>> Materials;
	// Null entries are kept too, since dropping one would shift the indices that the triangles
	// use.
	for (UPhysicalMaterial* Material : MaterialPhysicalMaterials)
	{
		Materials.Add(TWeakObjectPtr<UPhysicalMaterial>(Material));
	}
	for (FVoxelChunkMesh& Chunk : Chunks)
	{
		if (Chunk.IsEmpty())
		{
			continue;
		}
		// Components of a destroyed runtime keep their names until they are collected: number the runtimes.
		const FName Name(*FString::Printf(TEXT("VoxelChunk%d_%d_%d_%d"), RuntimeSerial, Chunk.ChunkCoord.X, Chunk.ChunkCoord.Y,
			Chunk.ChunkCoord.Z));
		UCollisionMeshComponent* Component = NewObject<UCollisionMeshComponent>(this, UCollisionMeshComponent::StaticClass(), Name);
		if (Component == nullptr)
		{
			UE_LOG(LogVoxel, Error, TEXT("%s: could not make the collision component of chunk (%d,%d,%d)"), *GetName(),
				Chunk.ChunkCoord.X, Chunk.ChunkCoord.Y, Chunk.ChunkCoord.Z);
			continue;
		}
		Component->SetMobility(EComponentMobility::Static);
		Component->SetCollisionProfileName(FName(TEXT("BlockAll")));
		// Copied first, so the message below does not read from a chunk that was handed over.
		const FIntVector ChunkCoord = Chunk.ChunkCoord;
		if (!Component->SetCollisionMeshData(MakeVoxelCollisionMesh(MoveTemp(Chunk), Materials)))
		{
			UE_LOG(LogVoxel, Error, TEXT("%s: chunk (%d,%d,%d) gave a mesh the collision scene refuses"), *GetName(), ChunkCoord.X,
				ChunkCoord.Y, ChunkCoord.Z);
			// Only the refused chunk is dropped; the loop goes on, and the build still counts as
			// succeeded.
			Component->DestroyComponent();
			continue;
		}
		// Registered last, when mobility, collision profile and mesh are already in place.
		Component->RegisterComponent();
		ChunkComponents.Add(Component);
	}
}

void AVoxelWorld::RemoveChunkCollision()
{
	for (UCollisionMeshComponent* Component : ChunkComponents)
	{
		// A component may have been destroyed by other means since it was added.
		if (IsValid(Component))
		{
			Component->DestroyComponent();
		}
	}
	ChunkComponents.Reset();
}

// Depends only on the invokers registered in this actor's world, not on a runtime; without
// invokers the answer is false.
bool AVoxelWorld::IsCollisionWantedAt(const FVector& Location) const
{
	for (const UVoxelCollisionInvokerComponent* Invoker : UVoxelCollisionInvokerComponent::GetInvokers(GetWorld()))
	{
		if (Invoker->IsLocationInRange(Location))
		{
			return true;
		}
	}
	return false;
}
