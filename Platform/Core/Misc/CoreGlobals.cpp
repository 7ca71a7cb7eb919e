/*
 * Defines the process-wide editor flag, which starts out false.
 */
#include "Core/Misc/CoreGlobals.h"

bool GIsEditor = false;
