// UGX_ObjectReplicationManager: a replicated component that replicates the objects registered with it
// as subobjects of its actor, and the list of them (ReplicatedObjects), so clients see the same objects
// in the same order.
//
// Registering and unregistering need authority; an object must have this component or its actor as
// its outer (that is how the client creates its copy).
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Components/ActorComponent.h"

class UGX_ReplicatedObject;

class UGX_ObjectReplicationManager : public UActorComponent
{
	KCLASS(UGX_ObjectReplicationManager, UActorComponent, KPROPERTY(ReplicatedObjects, CPF_Net))

public:
	UGX_ObjectReplicationManager();

	// Starts replicating Object. False for a null or dying object, without authority, or for an object
	// whose outer is neither this component nor its actor. Registering twice is harmless.
	virtual bool RegisterReplicatedObject(UGX_ReplicatedObject* Object);
	// Stops replicating Object and destroys it when bDestroy. False for a null object, without authority,
	// or when Object is not registered.
	virtual bool UnregisterReplicatedObject(UGX_ReplicatedObject* Object, bool bDestroy);

	// The registered objects, in registration order (on clients: as received).
	const TArray<UGX_ReplicatedObject*>& GetReplicatedObjects() const { return ReplicatedObjects; }

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

protected:
	TArray<UGX_ReplicatedObject*> ReplicatedObjects;

private:
	bool HasOwnerAuthority() const;
};
