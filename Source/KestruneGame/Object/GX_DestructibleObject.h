// AGX_DestructibleObject: an actor with a replicated destroyed flag; every machine raises
// OnObjectDestroyed when the flag changes (the server when it sets it, clients on replication).
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/GameFramework/Actor.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FGX_OnObjectDestroyed, bool, IsDestroyed);

class AGX_DestructibleObject : public AActor
{
	KCLASS(AGX_DestructibleObject, AActor,
		KPROPERTY_REPNOTIFY(IsDestroyed, OnRep_IsDestroyed))

public:
	AGX_DestructibleObject();

	FGX_OnObjectDestroyed OnObjectDestroyed;

	bool GetIsDestroyed() const { return IsDestroyed; }
	void SetIsDestroyed(bool bNewValue);

	void OnRep_IsDestroyed();

protected:
	bool IsDestroyed = false;
};
