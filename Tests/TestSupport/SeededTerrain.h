// The seeded voxel terrain the benchmarks walk and analyse: the terrain generator's heights of 600 +- 400
// over 4 x 4 x 2 chunks of 800 units (X and Y from -800 to 2400, Z from 0 to 1600), which is the
// navigation grid's partition (0, 0, 0) of 1600 units and one chunk around it.
#pragma once

#include "TestSupport/TestSceneBuilder.h"

namespace SeededTerrain
{
	constexpr int32 Seed = 1234;
	constexpr double BaseHeight = 600.0;
	constexpr double Amplitude = 400.0;
	constexpr double MinXY = -800.0;
	constexpr double MaxXY = 2400.0;

	inline FVoxelChunkRegion Region() { return FVoxelChunkRegion(FIntVector(-1, -1, 0), FIntVector(2, 2, 1)); }

	// Adds the terrain to Scene (its piece is Scene.Last(), the voxel world Scene.Last().VoxelWorld).
	inline FTestSceneBuilder& Add(FTestSceneBuilder& Scene, EVoxelMeshingMode Mode = EVoxelMeshingMode::Smooth)
	{
		return Scene.VoxelTerrain(Seed, Region(), BaseHeight, Amplitude, Mode);
	}
}
