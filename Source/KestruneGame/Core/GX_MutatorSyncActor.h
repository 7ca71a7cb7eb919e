// AGX_MutatorSyncActor: carries the server's mutators to the clients. The server spawns one after
// every map load; it is dormant and sends its mutators only when they change (flushed).
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/Core/GX_Mutators.h"

DECLARE_MULTICAST_DELEGATE_TwoParams(FGX_OnMutatorsChanged, const FGX_Mutators& /*Previous*/, const FGX_Mutators& /*Current*/);

class AGX_MutatorSyncActor : public AActor
{
	KCLASS(AGX_MutatorSyncActor, AActor,
		KPROPERTY_REPNOTIFY(Mutators, OnRep_Mutators))

public:
	AGX_MutatorSyncActor();

	void BeginPlay() override;

	// Stores the mutators, flushes dormancy so that they are sent, and raises the change event.
	void SetMutators(const FGX_Mutators& NewMutators);
	const FGX_Mutators& GetMutators() const { return Mutators; }

	// The actor is found by the same name on every machine.
	bool IsNameStableForNetworking() const { return true; }
	bool IsFullNameStableForNetworking() const { return true; }

	FGX_OnMutatorsChanged OnMutatorsChanged;

	// Raises OnMutatorsChanged with (previous, current).
	void OnRep_Mutators(const FGX_Mutators& PreviousMutators);

protected:
	FGX_Mutators Mutators;
};
