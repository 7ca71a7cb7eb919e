// The engine's include name for GameplayTags/Tags/GameplayTagCountContainer.h.
#pragma once

#include "GameplayTags/Tags/GameplayTagCountContainer.h"
