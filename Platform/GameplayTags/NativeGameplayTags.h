// The engine's include name for GameplayTags/Tags/NativeGameplayTags.h.
#pragma once

#include "GameplayTags/Tags/NativeGameplayTags.h"
