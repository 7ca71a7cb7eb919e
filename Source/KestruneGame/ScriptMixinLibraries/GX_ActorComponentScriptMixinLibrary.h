// UGX_ActorComponentScriptMixinLibrary: script methods on UActorComponent (first argument Self). Each
// function checks that the component is valid and of the class it needs, and otherwise does nothing and
// answers the neutral value.
//
// This program has no instanced or hierarchical static meshes and no hit events or cached bounds on
// components, so the instance-body, tree, hit-event and bounds functions are not offered here; a
// primitive component has exactly one body, its own.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "Physics/CollisionTypes.h"

class AController;
class UActorComponent;

class UGX_ActorComponentScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_ActorComponentScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "UActorComponent"))

public:
	// Primitive components: sets the collision of the body of instance Index (the component's own body).
	static void ForceSetCollision(UActorComponent* Self, int32 Index, ECollisionEnabled::Type CollisionType);
	// Primitive components: their responses; the default response container otherwise.
	static FCollisionResponseContainer GetCollisionResponseToChannels(const UActorComponent* Self);
	// The controller of the owning pawn.
	static AController* GetController(const UActorComponent* Self);
	// Primitive components: whether the body for the bone, welded flag and instance index is valid; an
	// index without a body falls back to the component's own body.
	static bool HasPhysicsBody(const UActorComponent* Self, int32 Index, FName BoneName, bool bGetWelded);
	// The owner is a character that is controlled locally.
	static bool IsLocalPlayerController(const UActorComponent* Self);
	static bool IsPhysicsStateCreated(const UActorComponent* Self);
	// The owner is a pawn controlled by a player.
	static bool IsPlayerControlled(const UActorComponent* Self);
	static bool IsRegistered(const UActorComponent* Self);
	// Primitive components: destroys the physics state and creates it again while registered.
	static void RecreatePhysicsState(UActorComponent* Self);
	static void SetCollisionResponseToChannels(UActorComponent* Self, const FCollisionResponseContainer& InContainer);
};
