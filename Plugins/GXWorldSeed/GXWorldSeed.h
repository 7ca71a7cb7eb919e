// The seed of the current world. The world generation sets it when it chooses the seed of a new
// world; the game save object records it. Game thread only.
#pragma once

#include "Core/CoreTypes.h"

extern int32 GGX_WorldSeed;
