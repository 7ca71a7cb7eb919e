// UBlueprintFunctionLibrary: the base of classes that only gather static, script-callable functions.
// It has no state; its class default object is never used for anything.
#pragma once

#include "Object/UObject/Object.h"

class UBlueprintFunctionLibrary : public UObject
{
	KCLASS(UBlueprintFunctionLibrary, UObject, KCLASS_FLAGS(CLASS_Abstract))

public:
	UBlueprintFunctionLibrary() = default;
};
