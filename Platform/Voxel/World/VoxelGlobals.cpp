/*
 * Defines the process-wide switch, off until the game sets it.
 */
#include "Voxel/World/VoxelGlobals.h"

bool GVoxelDisablePCGRegen = false;
