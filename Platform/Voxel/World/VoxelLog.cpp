/*
 * Defines the category that the voxel world logs under.
 */
#include "Voxel/World/VoxelLog.h"

DEFINE_LOG_CATEGORY(LogVoxel)
