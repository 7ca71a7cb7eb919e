// UGX_ActorComponentScriptMixinLibrary: script methods on UActorComponent (first argument Self). Each
// function checks that the component is valid and of the class it needs, and otherwise does nothing and
// answers the neutral value.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "Object/UObject/SubclassOf.h"
#include "Physics/CollisionTypes.h"

class AController;
class UActorComponent;
class UCharacterComponentDataAsset;

class UGX_ActorComponentScriptMixinLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_ActorComponentScriptMixinLibrary, UBlueprintFunctionLibrary, KCLASS_META("ScriptMixin", "UActorComponent"))

public:
	// Hierarchical instanced static mesh components: rebuilds the instance tree when it is out of date
	// (always with Force).
	static void BuildTreeIfOutdated(UActorComponent* Self, bool Async = true, bool Force = true);
	// Primitive components: sets the collision of the body of instance Index (no bone, not welded) and
	// updates its filter in the scene; nothing when there is no such body.
	static void ForceSetCollision(UActorComponent* Self, int32 Index, ECollisionEnabled::Type CollisionType);
	// Primitive components: their responses; the default response container otherwise.
	static FCollisionResponseContainer GetCollisionResponseToChannels(const UActorComponent* Self);
	// The owning character's component data asset of that class (the character library's answer); null
	// when the owner is no character base.
	static UCharacterComponentDataAsset* GetComponentDataAssetByType(const UActorComponent* Self, TSubclassOf<UCharacterComponentDataAsset> InType);
	// The controller of the owning pawn.
	static AController* GetController(const UActorComponent* Self);
	// Primitive components: whether the body for the bone, welded flag and instance index is in the scene
	// with collision enabled; an index without a body falls back to the component's own body.
	static bool HasPhysicsBody(const UActorComponent* Self, int32 Index, FName BoneName, bool bGetWelded);
	// Instanced static mesh components: gives an empty slot of the instance-body list inside the list a
	// new body for instance Index; nothing for a filled slot or an index outside the list.
	static void InitInstanceBody(UActorComponent* Self, int32 Index);
	// The owner is a character that is controlled locally.
	static bool IsLocalPlayerController(const UActorComponent* Self);
	// Primitive components: whether their physics state exists (other components have none).
	static bool IsPhysicsStateCreated(const UActorComponent* Self);
	// The owner is a pawn controlled by a player.
	static bool IsPlayerControlled(const UActorComponent* Self);
	static bool IsRegistered(const UActorComponent* Self);
	// Primitive components: destroys the physics state and creates it again while registered.
	static void RecreatePhysicsState(UActorComponent* Self);
	static void SetCollisionResponseToChannels(UActorComponent* Self, const FCollisionResponseContainer& InContainer);
	// Primitive components: whether the simulation would report their hits.
	static void SetGenerateHitEvents(UActorComponent* Self, bool NewState);
	// Instanced static mesh components: their own answer; false for any other component.
	static bool ShouldCreatePhysicsState(const UActorComponent* Self);
	// Primitive components: recomputes their bounds.
	static void UpdateBounds(UActorComponent* Self);
};
