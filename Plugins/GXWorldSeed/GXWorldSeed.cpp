/*
 * Defines the shared seed variable, zero until something assigns it.
 */
#include "GXWorldSeed/GXWorldSeed.h"

int32 GGX_WorldSeed = 0;
