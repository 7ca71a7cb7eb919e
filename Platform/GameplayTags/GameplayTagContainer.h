// The engine's include name for GameplayTags/Tags/GameplayTagContainer.h.
#pragma once

#include "GameplayTags/Tags/GameplayTagContainer.h"
