// UGX_ReplicatedObject: the base of objects that replicate as subobjects of an actor (through a
// UGX_ObjectReplicationManager or the actor's own subobject list), with their replicated properties
// and remote calls. Its outer chain leads to the actor.
//
// Game thread only.
#pragma once

#include "Object/UObject/Object.h"

class AActor;

class UGX_ReplicatedObject : public UObject
{
	KCLASS(UGX_ReplicatedObject, UObject)

public:
	// The world of the actor this object belongs to; none for a class default object.
	UWorld* GetWorld() const override;
	bool IsSupportedForNetworking() const override { return true; }

	// The actor this object replicates with (its first actor outer), or null.
	AActor* GetOwningActor() const;
	// Whether this machine has authority over the owning actor.
	bool HasAuthority() const;

	// Stops replicating the object (it leaves every subobject list of its outers) and destroys it.
	// Clients lose their copy with the next update.
	void DestroyObject();
};
