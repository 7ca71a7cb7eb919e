/*
 * Broadcasts the destroyed flag's new value from two places: the setter, which ignores an
 * unchanged value, and the replication notify.
 */
#include "KestruneGame/Object/GX_DestructibleObject.h"

AGX_DestructibleObject::AGX_DestructibleObject()
{
	PrimaryActorTick.bCanEverTick = false;
	bReplicates = true;
}

void AGX_DestructibleObject::SetIsDestroyed(bool bNewValue)
{
	if (bNewValue == IsDestroyed)
	{
		return;
	}
	IsDestroyed = bNewValue;
	OnObjectDestroyed.Broadcast(IsDestroyed);
}

void AGX_DestructibleObject::OnRep_IsDestroyed()
{
	OnObjectDestroyed.Broadcast(IsDestroyed);
}
