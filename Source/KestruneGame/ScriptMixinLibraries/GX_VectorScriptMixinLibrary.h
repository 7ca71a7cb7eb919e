// UGX_VectorScriptMixinLibrary: script methods on FVector.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UGX_VectorScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_VectorScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "FVector"))

public:
	// X, Y or Z for index 0, 1 or 2, in single precision. Any other index is a caller error: it is
	// reported and answers 0.
	static float Component(const FVector& InVector, int32 Index);
};
