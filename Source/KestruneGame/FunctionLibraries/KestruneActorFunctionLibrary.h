// UKestruneActorFunctionLibrary: actor helpers for scripts (category "Kestrune|Actor").
//
// This program's actors have no life span, visibility or input components, so the delayed destroy, the
// visible bounding box and the input-component queries are not offered here.
#pragma once

#include "Core/Math/Box.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;

class UKestruneActorFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneActorFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The world bounds (origin +- box extent) of the actor's first capsule component; an invalid box for
	// an invalid actor or one without a capsule.
	static FBox GetCapsuleBoundingBox(const AActor* InActor);
};
