// A box of chunks, by chunk coordinate.
//
// Provides: the inclusive chunk range a voxel world builds, its count and a fixed order of its chunks
// (X fastest, then Y, then Z) that every build and hash uses.
// Leaves out: regions of other shapes and streaming around a viewer.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/IntVector.h"

struct FVoxelChunkRegion
{
	FIntVector MinChunk = FIntVector(0, 0, 0);
	// Inclusive.
	FIntVector MaxChunk = FIntVector(0, 0, 0);

	FVoxelChunkRegion() = default;
	FVoxelChunkRegion(const FIntVector& InMin, const FIntVector& InMax) : MinChunk(InMin), MaxChunk(InMax) {}

	// Holds at least one chunk, and no more than MaxChunks.
	bool IsValid() const;

	int32 NumChunks() const;

	// Every lattice point the region's chunks sample (one beyond each side) has an int32 coordinate.
	bool FitsLattice(int32 ChunkSize) const;

	// The chunk at Index in region order; Index in 0 .. NumChunks() - 1.
	FIntVector GetChunk(int32 Index) const;

	static constexpr int64 MaxChunks = 1 << 20;
};
