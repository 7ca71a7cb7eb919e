/*
 * Keeps two registrations in step: the ReplicatedObjects array, which replicates as a property,
 * and the component's subobject list, through which the objects themselves replicate. Registering
 * and unregistering change both together, and only where the owner has authority; elsewhere the
 * array is filled by replication.
 */
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ObjectReplicationManager.h"

#include "Engine/GameFramework/Actor.h"
#include "Net/NetLog.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ReplicatedObject.h"

UGX_ObjectReplicationManager::UGX_ObjectReplicationManager()
{
	SetIsReplicated(true);
}

bool UGX_ObjectReplicationManager::HasOwnerAuthority() const
{
	const AActor* Owner = GetOwner();
	return Owner && Owner->HasAuthority();
}

bool UGX_ObjectReplicationManager::RegisterReplicatedObject(UGX_ReplicatedObject* Object)
{
	if (!IsValid(Object) || !HasOwnerAuthority())
	{
		return false;
	}
	if (Object->GetOuter() != this && Object->GetOuter() != GetOwner())
	{
		UE_LOG(LogNet, Warning, TEXT("%s: cannot replicate %s, whose outer is neither the component nor its actor"), *GetName(),
			*Object->GetName());
		return false;
	}
	if (!ReplicatedObjects.Contains(Object))
	{
		ReplicatedObjects.Add(Object);
		AddReplicatedSubObject(Object);
	}
	return true;
}

bool UGX_ObjectReplicationManager::UnregisterReplicatedObject(UGX_ReplicatedObject* Object, bool bDestroy)
{
	if (!Object || !HasOwnerAuthority() || !ReplicatedObjects.Contains(Object))
	{
		return false;
	}
	// Both removals come before DestroyObject, which calls back into this method when the
	// component is an outer of Object. That nested call no longer finds Object in the array and
	// returns false, so the recursion ends there.
	ReplicatedObjects.Remove(Object);
	RemoveReplicatedSubObject(Object);
	if (bDestroy)
	{
		Object->DestroyObject();
	}
	return true;
}

void UGX_ObjectReplicationManager::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// Garbage entries must not linger in the replicated list.
	ReplicatedObjects.RemoveAll([](const UGX_ReplicatedObject* Object) { return !IsValid(Object); });
}
