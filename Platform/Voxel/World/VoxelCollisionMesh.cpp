/*
 * Converts a chunk mesh to collision geometry by taking over its vertex and index arrays and
 * widening its per-triangle materials to 16-bit indices.
 */
#include "Voxel/World/VoxelCollisionMesh.h"

#include "Core/Templates/Utility.h"
#include "Voxel/Meshing/VoxelChunkMesh.h"

TSharedRef<FCollisionTriangleMesh> MakeVoxelCollisionMesh(FVoxelChunkMesh&& Chunk, const TArray<TWeakObjectPtr<UPhysicalMaterial>>& Materials)
{
	const TSharedRef<FCollisionTriangleMesh> Mesh = MakeShared<FCollisionTriangleMesh>();
	Mesh->Vertices = MoveTemp(Chunk.Vertices);
	Mesh->Indices = MoveTemp(Chunk.Indices);
	Mesh->MaterialIndices.SetNum(Chunk.TriangleMaterials.Num());
	for (int32 Triangle = 0; Triangle < Chunk.TriangleMaterials.Num(); ++Triangle)
	{
		Mesh->MaterialIndices[Triangle] = uint16(Chunk.TriangleMaterials[Triangle]);
	}
	Mesh->Materials = Materials;
	// The triangle materials were copied, not moved, so the chunk ends up empty only through these
	// resets.
	Chunk.Vertices.Reset();
	Chunk.Indices.Reset();
	Chunk.TriangleMaterials.Reset();
	return Mesh;
}
