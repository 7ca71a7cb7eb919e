/*
 * Takes the object's world and authority from the first actor in its outer chain. DestroyObject
 * climbs the same chain to withdraw the object from the subobject lists it meets, and only then
 * marks it as garbage.
 */
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ReplicatedObject.h"

#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "VURadudeDorozuvadov/ReplicatedObjects/GX_ObjectReplicationManager.h"

UWorld* UGX_ReplicatedObject::GetWorld() const
{
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		return nullptr;
	}
	const AActor* Actor = GetOwningActor();
	return Actor ? Actor->GetWorld() : UObject::GetWorld();
}

AActor* UGX_ReplicatedObject::GetOwningActor() const
{
	return GetTypedOuter<AActor>();
}

bool UGX_ReplicatedObject::HasAuthority() const
{
	const AActor* Actor = GetOwningActor();
	return Actor && Actor->HasAuthority();
}

void UGX_ReplicatedObject::DestroyObject()
{
	if (IsGarbage())
	{
		return;
	}
	for (UObject* Outer = GetOuter(); Outer; Outer = Outer->GetOuter())
	{
		// The manager is tested before UActorComponent because it is one too: the general branch
		// would match it and leave the object in the manager's ReplicatedObjects array.
		if (UGX_ObjectReplicationManager* Manager = Cast<UGX_ObjectReplicationManager>(Outer))
		{
			Manager->UnregisterReplicatedObject(this, false);
		}
		else if (UActorComponent* Component = Cast<UActorComponent>(Outer))
		{
			Component->RemoveReplicatedSubObject(this);
		}
		else if (AActor* Actor = Cast<AActor>(Outer))
		{
			Actor->RemoveReplicatedSubObject(this);
			break;
		}
	}
	MarkAsGarbage();
}
