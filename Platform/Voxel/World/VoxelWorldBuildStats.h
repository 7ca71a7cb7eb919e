// What one build of a voxel world produced, for logs and tools.
// Leaves out: per-chunk timings and memory figures.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

struct FVoxelWorldBuildStats
{
	// The build ran to the end and its collision is in the scene.
	bool bSucceeded = false;
	int32 Seed = 0;
	// Chunks in the region, and those of them that hold any surface.
	int32 NumChunks = 0;
	int32 NumChunksWithSurface = 0;
	int64 NumTriangles = 0;
	int64 NumVertices = 0;
	// From the creation of the runtime to its collision being in the scene.
	double BuildSeconds = 0.0;
	// The worker-pool part of it.
	double MeshingSeconds = 0.0;
	int32 NumMeshingThreads = 0;
	// HashVoxelChunkMeshes over the region in order: equal builds give equal hashes.
	uint64 MeshHash = 0;

	// "seed 1234: 128 chunks (57 with surface), 201344 triangles, built in 0.84 s (meshing 0.71 s on 14 threads)"
	FString ToString() const;
};
