// The engine's include name for Object/UObject/WeakObjectPtr.h.
#pragma once

#include "Object/UObject/WeakObjectPtr.h"
