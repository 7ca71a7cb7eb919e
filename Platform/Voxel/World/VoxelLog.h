// The voxel world's log category (builds, refused settings, abandoned meshing).
// Leaves out: per-chunk lines (a build logs one summary line).
#pragma once

#include "Core/Logging/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogVoxel, Log, All)
