/*
 * Hashes a mesh by feeding its parts as 64-bit words through one running state, and a list of
 * meshes by doing the same with their hashes.
 */
#include "Voxel/Meshing/VoxelChunkMesh.h"

#include <cstring>

namespace
{
	// FNV-1a over 64-bit words: simple, order-sensitive and stable across machines.
	struct FMeshHasher
	{
		uint64 State = 0xCBF29CE484222325ull;

		void Add(uint64 Word)
		{
			for (int32 Byte = 0; Byte < 8; ++Byte)
			{
				// Shifting takes the lowest byte first, whatever the machine's byte order.
				State ^= (Word >> (Byte * 8)) & 0xFF;
				State *= 0x100000001B3ull;
			}
		}

		void AddFloat(float Value)
		{
			uint32 Bits;
			// The bits are hashed, not the value, so 0.0 and -0.0 differ.
			std::memcpy(&Bits, &Value, sizeof(Bits));
			Add(Bits);
		}
	};
}

uint64 FVoxelChunkMesh::ComputeHash() const
{
	FMeshHasher Hasher;
	// Through uint32 first, so -1 enters as 0xFFFFFFFF without sign extension.
	Hasher.Add(uint64(uint32(ChunkCoord.X)));
	Hasher.Add(uint64(uint32(ChunkCoord.Y)));
	Hasher.Add(uint64(uint32(ChunkCoord.Z)));
	Hasher.Add(uint64(Vertices.Num()));
	for (const FVector3f& Vertex : Vertices)
	{
		Hasher.AddFloat(Vertex.X);
		Hasher.AddFloat(Vertex.Y);
		Hasher.AddFloat(Vertex.Z);
	}
	Hasher.Add(uint64(Indices.Num()));
	for (int32 Index : Indices)
	{
		Hasher.Add(uint64(uint32(Index)));
	}
	for (uint8 Material : TriangleMaterials)
	{
		Hasher.Add(Material);
	}
	return Hasher.State;
}

uint64 HashVoxelChunkMeshes(const TArray<FVoxelChunkMesh>& Chunks)
{
	FMeshHasher Hasher;
	Hasher.Add(uint64(Chunks.Num()));
	for (const FVoxelChunkMesh& Chunk : Chunks)
	{
		Hasher.Add(Chunk.ComputeHash());
	}
	return Hasher.State;
}
