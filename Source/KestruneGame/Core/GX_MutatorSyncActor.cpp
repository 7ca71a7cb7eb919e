/*
 * Replicates one set of mutators from a dormant actor. SetMutators stores the value before it
 * flushes dormancy, then calls the notify by hand, because replication calls it only on the
 * receiving side.
 */
#include "KestruneGame/Core/GX_MutatorSyncActor.h"

AGX_MutatorSyncActor::AGX_MutatorSyncActor()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetDormancy = DORM_DormantAll;
}

void AGX_MutatorSyncActor::BeginPlay()
{
	Super::BeginPlay();
}

void AGX_MutatorSyncActor::SetMutators(const FGX_Mutators& NewMutators)
{
	Mutators = NewMutators;
	FlushNetDormancy();
	OnRep_Mutators(NewMutators);
}

void AGX_MutatorSyncActor::OnRep_Mutators(const FGX_Mutators& PreviousMutators)
{
	OnMutatorsChanged.Broadcast(PreviousMutators, Mutators);
}
