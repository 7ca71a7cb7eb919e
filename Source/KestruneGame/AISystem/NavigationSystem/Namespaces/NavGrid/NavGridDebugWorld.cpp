/*
 * Defines the shared debug world and draw duration; storing with release and loading with acquire
 * lets other threads read the world without a lock.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"

#include "Engine/World/World.h"

static_assert(std::atomic<FWeakObjectPtr>::is_always_lock_free, "the shared world reference must be published without a lock");

namespace NavGridDebug
{
	FSharedWorldReference DebugWorld;
	std::atomic<float> DrawDuration{0.f};

	FSharedWorldReference& FSharedWorldReference::operator=(UWorld* World)
	{
		Reference.store(FWeakObjectPtr(World), std::memory_order_release);
		return *this;
	}

	void FSharedWorldReference::Reset()
	{
		Reference.store(FWeakObjectPtr(), std::memory_order_release);
	}

	UWorld* FSharedWorldReference::Get() const
	{
		// The cast holds because operator= accepts nothing but UWorld pointers.
		return static_cast<UWorld*>(Reference.load(std::memory_order_acquire).Get());
	}
}
