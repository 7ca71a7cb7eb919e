// UKestruneAIFunctionLibrary: static helpers for AI scripts and native AI code. Holds what the
// navigation grid asks of it: whether a walkable tile lies in an open area.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UKestruneAIFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneAIFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// A tile with this many open directions or more counts as an open area.
	static constexpr int32 OpenAreaDirections = 5;

	// Whether a tile with NumberOfDirections open directions lies in an open area. No side effects.
	static bool IsConsideredOpenArea(int32 NumberOfDirections) { return NumberOfDirections >= OpenAreaDirections; }
};
