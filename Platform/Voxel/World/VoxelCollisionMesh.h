// Turning a voxel chunk mesh into collision geometry.
//
// Provides: the triangle mesh a chunk's collision body is made of, with one material index per triangle
// (its EVoxelMaterial) into the given physical materials. For tools and benchmarks that put voxel
// terrain into a collision scene without a voxel world actor.
// Leaves out: simple (convex) collision for chunks; voxel terrain is complex collision only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Templates/SharedPointer.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Physics/Shapes/CollisionGeometry.h"

struct FVoxelChunkMesh;
class UPhysicalMaterial;

// Moves the chunk's vertices and indices into the result (the chunk is left empty). Materials holds one
// entry per EVoxelMaterial. Any thread.
TSharedRef<FCollisionTriangleMesh> MakeVoxelCollisionMesh(FVoxelChunkMesh&& Chunk,
	const TArray<TWeakObjectPtr<UPhysicalMaterial>>& Materials);
