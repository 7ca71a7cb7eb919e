// UGX_SubsystemBackedByRepActor: a world subsystem whose replicated state lives on one actor of the
// class GetSubsystemActorClass names.
//
// The server (and standalone play) spawns the actor once the world's subsystems are initialised, or,
// when IsDeferredSpawning answers true, when SpawnSubsystemActor is called. Clients never spawn it: the
// server's actor arrives by replication, and GetActor returns it from then on (null before). A world
// that joins a server after it started (and so spawned an actor of its own) drops its own for the
// server's as that arrives.
//
// Game thread only.
#pragma once

#include "Engine/Subsystems/WorldSubsystem.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class AGX_SubsystemActor;

class UGX_SubsystemBackedByRepActor : public UWorldSubsystem
{
	KCLASS(UGX_SubsystemBackedByRepActor, UWorldSubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	void PostInitialize() override;
	void Deinitialize() override;

	// The class of the backing actor.
	virtual TSubclassOf<AGX_SubsystemActor> GetSubsystemActorClass() const;
	// True: the actor is spawned only when SpawnSubsystemActor is called.
	virtual bool IsDeferredSpawning() const { return false; }

	// Spawns the backing actor on the server or in standalone play (once); on clients it does nothing.
	// Returns the actor, or null.
	AGX_SubsystemActor* SpawnSubsystemActor();

	// The backing actor, or null while there is none (yet) on this machine.
	AGX_SubsystemActor* GetActor() const;
	template <class T>
	T* GetActor() const
	{
		return Cast<T>(GetActor());
	}

	// Called by the actor as it begins play; adopted when it is of the class this subsystem asks for.
	void OfferSubsystemActor(AGX_SubsystemActor* Actor);

protected:
	// After the actor was spawned here or arrived by replication.
	virtual void OnSubsystemActorReady(AGX_SubsystemActor* Actor) {}

private:
	TWeakObjectPtr<AGX_SubsystemActor> SubsystemActor;
};
