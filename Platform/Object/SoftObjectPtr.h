// The engine's include name for Object/UObject/SoftObjectPtr.h.
#pragma once

#include "Object/UObject/SoftObjectPtr.h"
