/*
 * Measures an inclusive box of chunks by its 64-bit spans, on which its validity, count and index
 * order rest.
 */
#include "Voxel/Meshing/VoxelChunkRegion.h"

namespace
{
	int64 Span(int32 Min, int32 Max)
	{
		return int64(Max) - int64(Min) + 1;
	}
}

bool FVoxelChunkRegion::IsValid() const
{
	const int64 SX = Span(MinChunk.X, MaxChunk.X);
	const int64 SY = Span(MinChunk.Y, MaxChunk.Y);
	const int64 SZ = Span(MinChunk.Z, MaxChunk.Z);
	if (SX < 1 || SY < 1 || SZ < 1)
	{
		return false;
	}
	// Each span is capped before the product, which then stays within 2^60 and fits int64.
	return SX <= MaxChunks && SY <= MaxChunks && SZ <= MaxChunks && SX * SY * SZ <= MaxChunks;
}

int32 FVoxelChunkRegion::NumChunks() const
{
	return IsValid() ? int32(Span(MinChunk.X, MaxChunk.X) * Span(MinChunk.Y, MaxChunk.Y) * Span(MinChunk.Z, MaxChunk.Z)) : 0;
}

FIntVector FVoxelChunkRegion::GetChunk(int32 Index) const
{
	const int32 SX = int32(Span(MinChunk.X, MaxChunk.X));
	const int32 SY = int32(Span(MinChunk.Y, MaxChunk.Y));
	// Needs a valid region, as a span of 0 would divide by zero. Spans 4 and 3 with Index 17 give
	// offsets 17 % 4 = 1, (17 / 4) % 3 = 1 and 17 / 12 = 1.
	return FIntVector(MinChunk.X + Index % SX, MinChunk.Y + (Index / SX) % SY, MinChunk.Z + Index / (SX * SY));
}

bool FVoxelChunkRegion::FitsLattice(int32 ChunkSize) const
{
	const int64 Low = int64(MIN_int32) + 1;
	const int64 High = int64(MAX_int32) - 1;
	const int64 Size = ChunkSize;
	for (const int32 Min : {MinChunk.X, MinChunk.Y, MinChunk.Z})
	{
		if (int64(Min) * Size - 1 < Low)
		{
			return false;
		}
	}
	for (const int32 Max : {MaxChunk.X, MaxChunk.Y, MaxChunk.Z})
	{
		// Max is inclusive, hence the first + 1: chunk 3 of size 16 gives 4 * 16 + 1 = 65.
		if ((int64(Max) + 1) * Size + 1 > High)
		{
			return false;
		}
	}
	return true;
}
