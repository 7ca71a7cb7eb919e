// The surface materials a voxel can carry.
//
// Provides: the material enum stored per voxel and per collision triangle, and its display names.
// Leaves out: blending weights between materials (one material per voxel).
#pragma once

#include "Core/CoreTypes.h"

enum class EVoxelMaterial : uint8
{
	Grass,
	Dirt,
	Rock,
	Sand,
	Count
};

inline constexpr int32 VoxelMaterialCount = int32(EVoxelMaterial::Count);

// "Grass", "Dirt", "Rock", "Sand"; "Invalid" for anything else.
const TCHAR* LexToString(EVoxelMaterial Material);
