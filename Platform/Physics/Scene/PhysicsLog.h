// Log category of the collision scene.
#pragma once

#include "Core/Logging/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogPhysics, Log, All);
