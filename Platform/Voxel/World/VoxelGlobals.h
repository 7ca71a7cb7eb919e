// Process-wide switches of the voxel layer.
// Leaves out: console variables for them (the game sets them from code).
#pragma once

// Set by a game that drives procedural content itself while its world is generated: while it is true,
// procedural content that a voxel world would otherwise regenerate after a rebuild is left alone. This
// layer regenerates no procedural content of its own, so the switch only records the game's request.
// Game thread only.
extern bool GVoxelDisablePCGRegen;
