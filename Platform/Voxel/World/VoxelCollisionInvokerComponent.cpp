/*
 * Keeps one process-wide list of weak references to invokers, filled on registration, and filters
 * it by world on each query.
 */
#include "Voxel/World/VoxelCollisionInvokerComponent.h"

#include "Object/UObject/WeakObjectPtr.h"

namespace
{
	// Every registered invoker of every world; game thread only.
	TArray<TWeakObjectPtr<UVoxelCollisionInvokerComponent>>& RegisteredInvokers()
	{
		static TArray<TWeakObjectPtr<UVoxelCollisionInvokerComponent>> Invokers;
		return Invokers;
	}
}

bool UVoxelCollisionInvokerComponent::IsLocationInRange(const FVector& Location) const
{
	// Comparing squares avoids a square root; a point exactly at Radius counts as inside.
	return FVector::DistSquared(GetComponentLocation(), Location) <= double(Radius) * double(Radius);
}

TArray<UVoxelCollisionInvokerComponent*> UVoxelCollisionInvokerComponent::GetInvokers(const UWorld* World)
{
	TArray<UVoxelCollisionInvokerComponent*> Result;
	if (!World)
	{
		return Result;
	}
	for (const TWeakObjectPtr<UVoxelCollisionInvokerComponent>& Invoker : RegisteredInvokers())
	{
		// A weak entry gives null once its component is gone, so stale entries are skipped here
		// and removed at the next registration.
		if (UVoxelCollisionInvokerComponent* Component = Invoker.Get(); Component && Component->GetWorld() == World)
		{
			Result.Add(Component);
		}
	}
	return Result;
}

void UVoxelCollisionInvokerComponent::OnRegister()
{
	Super::OnRegister();
	TArray<TWeakObjectPtr<UVoxelCollisionInvokerComponent>>& Invokers = RegisteredInvokers();
	// Drop the entries of invokers that went without unregistering.
	for (int32 Index = Invokers.Num() - 1; Index >= 0; --Index)
	{
		// Walking backwards keeps the indices still to be visited unchanged when an entry is
		// removed.
		if (!Invokers[Index].IsValid())
		{
			Invokers.RemoveAt(Index);
		}
	}
	// Registering again without unregistering leaves a single entry.
	Invokers.AddUnique(TWeakObjectPtr<UVoxelCollisionInvokerComponent>(this));
}

void UVoxelCollisionInvokerComponent::OnUnregister()
{
	RegisteredInvokers().Remove(TWeakObjectPtr<UVoxelCollisionInvokerComponent>(this));
	Super::OnUnregister();
}
