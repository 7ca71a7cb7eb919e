// The ability system's log categories.
#pragma once

#include "Core/Logging/Log.h"

DECLARE_LOG_CATEGORY_EXTERN(LogAbilitySystem, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogAbilitySystemComponent, Log, All);
DECLARE_LOG_CATEGORY_EXTERN(LogGameplayEffects, Log, All);
