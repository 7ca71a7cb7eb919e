// The engine's include name for Object/UObject/Object.h.
#pragma once

#include "Object/UObject/Object.h"
