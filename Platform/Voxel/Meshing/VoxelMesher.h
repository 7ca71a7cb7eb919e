// Meshing of one voxel chunk into a collision mesh.
//
// Provides: a smooth variant (surface nets on the signed distance field: one vertex per cell that the
// surface crosses, one quad per crossed lattice edge) and a blocky variant (one square face between every
// solid voxel and every empty neighbour). A chunk owns the lattice points ChunkCoord * ChunkSize .. + ChunkSize - 1
// on each axis and emits the faces of the edges that start at (smooth) or the voxels that are (blocky)
// its own points, so neighbouring chunks meet without gaps or doubled triangles.
// Leaves out: level of detail, seam stitching between different voxel sizes, vertex normals.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/IntVector.h"
#include "Core/String/String.h"
#include "Voxel/Meshing/VoxelChunkMesh.h"

class FVoxelTerrain;

enum class EVoxelMeshingMode : uint8
{
	// Surface nets: a continuous surface following the field between lattice points.
	Smooth,
	// Voxel-face cubes: every solid lattice point is a cube of VoxelSize centred on it.
	Blocky
};

struct FVoxelMeshingParams
{
	double VoxelSize = 100.0;
	int32 ChunkSize = 32;
	EVoxelMeshingMode Mode = EVoxelMeshingMode::Smooth;
};

class FVoxelMesher
{
public:
	static constexpr int32 MaxChunkSize = 128;

	// Empty when the params can be meshed, else a sentence naming the bad value.
	static FString ValidateParams(const FVoxelMeshingParams& Params);

	// A pure function of its inputs: the same terrain, chunk and params give a bit-identical mesh on any
	// thread. Called on pool threads; the terrain is only read. Params must be valid.
	static void MeshChunk(const FVoxelTerrain& Terrain, const FIntVector& ChunkCoord, const FVoxelMeshingParams& Params,
		FVoxelChunkMesh& Out);
};
