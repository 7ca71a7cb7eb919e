// The engine's include name for Object/UObject/ScriptInterface.h.
#pragma once

#include "Object/UObject/ScriptInterface.h"
