// UKestruneActorFunctionLibrary: actor helpers for scripts (category "Kestrune|Actor").
//
// This program's actors have no meshes to draw and no input components, so the visible bounding box and
// the input-component queries are not offered here.
#pragma once

#include "Core/Math/Box.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;

class UKestruneActorFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestruneActorFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// Sets lifespan, disables collision and turns invisible: on a valid actor, switches the collision of
	// its primitive components off, hides it in game and sets its life span to Delay.
	static void DelayedDestroyActor(AActor* Actor, float Delay = 1.5f);
	// True when the actor is valid and more than 0.0001 s of its life span remain.
	static bool IsBeingDelayedDestroyed(const AActor* Actor);
	// The world bounds (origin +- box extent) of the actor's first capsule component; an invalid box for
	// an invalid actor or one without a capsule.
	static FBox GetCapsuleBoundingBox(const AActor* InActor);
};
