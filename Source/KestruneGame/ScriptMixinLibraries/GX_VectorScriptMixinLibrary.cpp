/*
 * Reads a vector component by number, narrowing it from the vector's own precision to float.
 */
#include "KestruneGame/ScriptMixinLibraries/GX_VectorScriptMixinLibrary.h"

#include "Core/Misc/AssertionMacros.h"

float UGX_VectorScriptMixinLibrary::Component(const FVector& InVector, int32 Index)
{
	switch (Index)
	{
	case 0:
		return static_cast<float>(InVector.X);
	case 1:
		return static_cast<float>(InVector.Y);
	case 2:
		return static_cast<float>(InVector.Z);
	default:
		// The ensure reports and execution continues, so index 3 or -1 still reaches the return.
		ensureMsgf(false, TEXT("%s index %d is not a vector component (0, 1 or 2)"), TEXT("UGX_VectorScriptMixinLibrary::Component"), Index);
		return 0.f;
	}
}
