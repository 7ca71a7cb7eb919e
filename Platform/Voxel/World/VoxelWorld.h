// AVoxelWorld: a voxel terrain in a world, generated from a seed, meshed on a worker pool and put into
// the world's collision scene.
//
// Provides: creation and destruction of the runtime at any time (game thread), a processing flag that is
// set from the creation of a runtime until its collision is in the scene, a ready event fired once per
// created runtime, queries of density, material and surface height, the build's numbers, and a blocking
// one-call build for programs that generate their world at start-up.
//
// The runtime is made of one collision mesh component per chunk with any surface, its triangles carrying
// the physical material of their voxel material (MaterialPhysicalMaterials). The terrain lives in world
// space: lattice point (I, J, K) is at (I, J, K) * VoxelSize whatever the actor's transform.
//
// Leaves out: rendering, streaming around a viewer, edits after creation (change the settings and create
// the runtime again), level of detail.
//
// Game thread only, except where a method says otherwise.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"
#include "Core/Templates/UniquePtr.h"
#include "Engine/GameFramework/Actor.h"
#include "Object/UObject/Class.h"
#include "Voxel/Meshing/VoxelChunkRegion.h"
#include "Voxel/Meshing/VoxelMesher.h"
#include "Voxel/Terrain/VoxelMaterial.h"
#include "Voxel/Terrain/VoxelTerrainSettings.h"
#include "Voxel/World/VoxelWorldBuildStats.h"

class AVoxelWorld;
class FQueuedThreadPool;
class FVoxelMeshingJob;
class FVoxelTerrain;
class UPhysicalMaterial;
class UCollisionMeshComponent;
class UVoxelLayerStack;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnVoxelWorldRuntimeReady, AVoxelWorld* /*VoxelWorld*/);

class AVoxelWorld : public AActor
{
	KCLASS_DECLARE(AVoxelWorld, AActor)

public:
	AVoxelWorld();
	~AVoxelWorld() override;

	// The generator's seed when no seed function is registered under SeedFunction.
	int32 Seed = 0;
	// A registered seed function (FVoxelFunctionRegistry) that gives the seed when the runtime is created.
	FName SeedFunction;
	// Create the runtime when the actor begins play. A game that creates it itself switches this off.
	bool bCreateRuntimeOnBeginPlay = true;
	// Threads of the meshing pool; 0 uses one per worker core.
	int32 NumMeshingThreads = 0;

	FVoxelTerrainSettings TerrainSettings;
	// The layer stack the world is built from: queries of the stack find this world, and its metadata
	// layers join TerrainSettings' when the runtime is created. Optional.
	UVoxelLayerStack* LayerStack = nullptr;
	FVoxelMeshingParams MeshingParams;
	// The chunks a runtime builds.
	FVoxelChunkRegion Region = FVoxelChunkRegion(FIntVector(-4, -4, -1), FIntVector(3, 3, 0));

	// Per EVoxelMaterial, the physical material its triangles carry (made by the constructor with surface
	// types Grass SurfaceType1, Dirt SurfaceType2, Rock SurfaceType3, Sand SurfaceType4; may be replaced
	// before the runtime is created).
	TArray<UPhysicalMaterial*> MaterialPhysicalMaterials;

	// Fired once per created runtime, when its collision is in the scene and the processing flag is clear.
	FOnVoxelWorldRuntimeReady OnRuntimeReady;

	// Starts building a runtime from the current settings. False, with an Error line on LogVoxel, when a
	// runtime exists already (destroy it first) or a setting is invalid; nothing changes then.
	bool CreateRuntime();
	// Cancels a build in progress and removes the runtime's collision from the scene. Does nothing
	// without a runtime.
	void DestroyRuntime();
	// CreateRuntime, then waits for the meshing and finishes the build at once instead of on a later
	// tick; the ready event fires before it returns. The numbers of the build (bSucceeded false when the
	// runtime could not be created).
	FVoxelWorldBuildStats CreateRuntimeAndWait();

	bool IsRuntimeCreated() const { return Terrain.IsValid(); }
	// True from CreateRuntime until the build's collision is in the scene.
	bool IsProcessingNewState() const { return bProcessing; }

	// The seed the current runtime was built with (unset without a runtime).
	TOptional<int32> GetRuntimeSeed() const;
	const FVoxelWorldBuildStats& GetBuildStats() const { return BuildStats; }
	// One per chunk with any surface, in region order.
	const TArray<UCollisionMeshComponent*>& GetChunkComponents() const { return ChunkComponents; }

	// Queries of the current runtime's terrain; unset without a runtime. Any thread while the runtime
	// exists (the terrain is immutable; creation and destruction happen on the game thread).
	// The signed distance field: negative in the ground, positive in the air.
	TOptional<double> GetDensity(const FVector& Point) const;
	// The material of the voxel nearest to Point.
	TOptional<EVoxelMaterial> GetMaterial(const FVector& Point) const;
	// Height of the topmost surface over (X, Y) inside the region, where the collision mesh has it: the
	// field's zero crossing between lattice points for smooth meshing, the top face of the voxel column
	// for blocky meshing. Unset when the column has no surface inside the region.
	TOptional<double> GetSurfaceHeight(double X, double Y) const;
	// The topmost crossing into the ground over (X, Y) found walking down the points of a lattice of spacing
	// Step within the region's height, placed linearly between the two points around it (with the smooth
	// mesher's voxel size this is GetSurfaceHeight). Unset without a runtime, for a Step that is not
	// positive, or when the column has no ground inside the region.
	TOptional<double> GetSurfaceHeightSampled(double X, double Y, double Step) const;
	// The base height layer's surface over (X, Y), before any stamp.
	TOptional<double> GetBaseHeight(double X, double Y) const;
	// The value of the terrain's metadata layer Name at (X, Y); unset without a runtime or such a layer.
	TOptional<float> GetMetadataValue(FName Name, double X, double Y) const;

	// Whether a collision invoker of this world (UVoxelCollisionInvokerComponent) wants terrain collision
	// at Location: it lies within the radius of at least one registered invoker.
	bool IsCollisionWantedAt(const FVector& Location) const;

	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void FinishBuild();
	void AddChunkCollision(TArray<struct FVoxelChunkMesh>& Chunks);
	void RemoveChunkCollision();
	int32 ResolveSeed() const;
	// The topmost crossing into the ground between the Step lattice points Top and Bottom (indices, Top above).
	TOptional<double> FindSurfaceCrossing(double X, double Y, int64 Top, int64 Bottom, double Step) const;

	TSharedPtr<const FVoxelTerrain> Terrain;
	TSharedPtr<FVoxelMeshingJob> Job;
	TUniquePtr<FQueuedThreadPool> MeshingPool;
	int32 MeshingPoolThreads = 0;
	TArray<UCollisionMeshComponent*> ChunkComponents;
	FVoxelMeshingParams RuntimeParams;
	FVoxelChunkRegion RuntimeRegion;
	FVoxelWorldBuildStats BuildStats;
	double BuildStartSeconds = 0.0;
	int32 RuntimeSerial = 0;
	bool bProcessing = false;
};
