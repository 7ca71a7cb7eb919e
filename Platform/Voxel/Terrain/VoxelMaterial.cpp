/*
 * Turns a material into its fixed display name, with Count and out-of-range values falling to the
 * default.
 */
#include "Voxel/Terrain/VoxelMaterial.h"

const TCHAR* LexToString(EVoxelMaterial Material)
{
	switch (Material)
	{
	case EVoxelMaterial::Grass: return TEXT("Grass");
	case EVoxelMaterial::Dirt: return TEXT("Dirt");
	case EVoxelMaterial::Rock: return TEXT("Rock");
	case EVoxelMaterial::Sand: return TEXT("Sand");
	default: return TEXT("Invalid");
	}
}
