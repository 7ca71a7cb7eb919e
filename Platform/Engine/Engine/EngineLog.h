// Log categories of the engine layer.
#pragma once

#include "Core/Logging/Log.h"

// Declares the log categories shared by the engine layer's sources, each with default verbosity
// Log and every level compiled in.
DECLARE_LOG_CATEGORY_EXTERN(LogEngine, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogWorld, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogActor, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogSubsystemCollection, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogAssets, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogDeveloperSettings, Log, All);
