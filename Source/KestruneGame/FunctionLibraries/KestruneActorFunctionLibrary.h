// UKestruneActorFunctionLibrary: actor helpers for scripts (category "Kestrune|Actor").
//
// This program has no skeletal meshes, so the visible bounding box is made of static meshes only.
#pragma once

#include "Core/Math/Box.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class AActor;
class UEnhancedInputComponent;
class UInputComponent;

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
	// The union of the bounds boxes of the actor's own visible static mesh components that have a mesh
	// (child actors' components are not included); an invalid box for an invalid actor or when none qualifies.
	static FBox GetVisibleBoundingBox(const AActor* InActor);
	// The actor's input component when it is an enhanced input component; null otherwise.
	static UEnhancedInputComponent* GetEnhancedInputComponent(const AActor* Actor);
	// The actor's input component; null for an invalid actor or one without.
	static UInputComponent* GetInputComponent(const AActor* Actor);
};
