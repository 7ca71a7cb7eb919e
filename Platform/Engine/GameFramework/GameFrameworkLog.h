// Log categories of the game framework classes.
#pragma once

#include "Core/Logging/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogGameMode, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogGameState, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogGameSession, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogPlayerController, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogCharacterMovement, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogModularGameplay, Log, All);
