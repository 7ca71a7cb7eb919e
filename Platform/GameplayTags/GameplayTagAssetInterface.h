// The engine's include name for GameplayTags/Tags/GameplayTagAssetInterface.h.
#pragma once

#include "GameplayTags/Tags/GameplayTagAssetInterface.h"
