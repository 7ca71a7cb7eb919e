// UGX_UObjectMixinLibrary: script methods on UObject.
#pragma once

#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UGX_UObjectMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_UObjectMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "UObject"))

public:
	// Marks a valid object as garbage. A rooted object is refused with a warning: the collector could
	// never free it, and everything that checks validity would stop seeing an object that stays alive.
	static void MarkAsGarbage(UObject* InObject);
};
