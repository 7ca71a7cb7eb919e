// UGX_PawnScriptMixinLibrary: script methods on APawn (first argument Pawn). Each answers the neutral
// value (zero vector, identity, false) for a null pawn or one being destroyed.
#pragma once

#include "Core/Math/Rotator.h"
#include "Core/Math/Transform.h"
#include "Core/Math/Vector.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class APawn;

class UGX_PawnScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_PawnScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "APawn"))

public:
	// The head offset of a character base; the zero vector for other pawns.
	static FVector GetCharacterHeadOffset(const APawn* Pawn);
	// The feet transform of a character; the identity transform for anything else.
	static FTransform GetFeetTransform(const APawn* Pawn);
	// A character that is controlled locally.
	static bool IsLocalPlayerController(const APawn* Pawn);
	// The pawn's client restart (APawn::PawnClientRestart).
	static void PawnClientRestart(APawn* Pawn);
	// The pawn's teleport (AActor::TeleportTo with the same four arguments); false for an invalid pawn.
	static bool TryTeleportTo(APawn* Pawn, const FVector& InDestination, const FRotator& InRotation, bool IsATest = false, bool NoCheck = false);
};
