// The seed a voxel world's generator runs with.
//
// Provides: the value type that seed functions return. The terrain widens it to the 64-bit noise seed
// (sign-extended, so every 32-bit seed, negative ones included, gives its own world).
// Leaves out: seed mixing helpers (the terrain derives its streams itself).
#pragma once

#include "Core/CoreTypes.h"

struct FVoxelSeed
{
	int32 Seed = 0;

	FVoxelSeed() = default;
	explicit FVoxelSeed(int32 InSeed) : Seed(InSeed) {}

	uint64 ToNoiseSeed() const { return uint64(int64(Seed)); }

	bool operator==(const FVoxelSeed& Other) const { return Seed == Other.Seed; }
};
