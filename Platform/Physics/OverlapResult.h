// The result of an overlap query: the overlapped component, its actor, and whether it blocks.
#pragma once

#include "Core/CoreTypes.h"
#include "Physics/HitResult.h"

struct FOverlapResult
{
	FActorInstanceHandle OverlapObjectHandle;
	TWeakObjectPtr<UPrimitiveComponent> Component;
	/** Index of the overlapped shape inside its body (simple element), INDEX_NONE for complex geometry. */
	int32 ItemIndex = INDEX_NONE;
	bool bBlockingHit = false;

	template <typename ActorType = AActor>
	ActorType* GetActor() const
	{
		return OverlapObjectHandle.template FetchActor<ActorType>();
	}
	template <typename ComponentType = UPrimitiveComponent>
	ComponentType* GetComponent() const
	{
		return Component.Get();
	}

	static bool HasBlockingHit(const TArray<FOverlapResult>& Overlaps)
	{
		for (const FOverlapResult& Overlap : Overlaps)
		{
			if (Overlap.bBlockingHit)
			{
				return true;
			}
		}
		return false;
	}
};
