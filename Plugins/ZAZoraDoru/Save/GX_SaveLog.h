// Log category of the save plugin.
#pragma once

#include "Core/Logging/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogGXSave, Log, All);
