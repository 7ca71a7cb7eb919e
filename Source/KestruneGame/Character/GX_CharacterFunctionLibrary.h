// UGX_CharacterFunctionLibrary: character helpers that other systems call. Only the queries the framework
// uses so far are here; the character data-asset queries come with the character base.
#pragma once

#include "Core/Math/Transform.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;

class UGX_CharacterFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_CharacterFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The actor's transform moved down to the bottom of its capsule (unchanged without a capsule); the
	// identity transform for a null or invalid actor.
	static FTransform GetFeetTransform(const AActor* Actor);
	// True when the actor is a valid pawn that is controlled locally; false for null.
	static bool IsLocallyControlled(const AActor* Actor);
};
