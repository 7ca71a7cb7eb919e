// Memory of state-tree instance data: one struct value, made and destroyed with its UScriptStruct.
// Game thread only.
#pragma once

#include "Object/UObject/Class.h"

#include <memory>

namespace StateTreeMemory
{
	// A default-constructed value of Struct, destroyed when the last owner lets go.
	std::shared_ptr<uint8> MakeStruct(const UScriptStruct* Struct);
}
