// The engine's include name for GameplayTags/Tags/GameplayTagsManager.h.
#pragma once

#include "GameplayTags/Tags/GameplayTagsManager.h"
