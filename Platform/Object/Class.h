// The engine's include name for Object/UObject/Class.h.
#pragma once

#include "Object/UObject/Class.h"
