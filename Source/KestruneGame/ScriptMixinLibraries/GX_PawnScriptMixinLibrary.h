// UGX_PawnScriptMixinLibrary: script methods on APawn (first argument Pawn).
//
// This program's pawns have no client restart, no teleport and no character head offset yet, so those
// methods are not offered here.
#pragma once

#include "Core/Math/Transform.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class APawn;

class UGX_PawnScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_PawnScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "APawn"))

public:
	// The feet transform of a character; the identity transform for anything else.
	static FTransform GetFeetTransform(const APawn* Pawn);
	// A character that is controlled locally.
	static bool IsLocalPlayerController(const APawn* Pawn);
};
