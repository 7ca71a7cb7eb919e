// The net layer's log category.
#pragma once

#include "Core/Logging/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogNet, Log, All);
