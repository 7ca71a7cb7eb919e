// The collision mesh of one chunk of a voxel world.
//
// Provides: world-space vertices, triangle indices and one material per triangle, plus a content hash
// that tests and tools use to compare builds. Triangles are wound so that (V1 - V0) ^ (V2 - V0) points out
// of the ground into the air.
// Leaves out: normals, UVs and render data (the world is headless; collision needs none of them).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/IntVector.h"
#include "Core/Math/Vector.h"
#include "Voxel/Terrain/VoxelMaterial.h"

struct FVoxelChunkMesh
{
	FIntVector ChunkCoord = FIntVector(0, 0, 0);
	TArray<FVector3f> Vertices;
	// Three per triangle, into Vertices.
	TArray<int32> Indices;
	// One EVoxelMaterial per triangle.
	TArray<uint8> TriangleMaterials;

	int32 NumTriangles() const { return TriangleMaterials.Num(); }
	bool IsEmpty() const { return TriangleMaterials.IsEmpty(); }

	// Hash of the chunk coordinate and the exact bits of every vertex, index and material, in order.
	uint64 ComputeHash() const;
};

// Hash of many chunks in the order given; equal for two builds exactly when every chunk is bit-identical.
uint64 HashVoxelChunkMeshes(const TArray<FVoxelChunkMesh>& Chunks);
