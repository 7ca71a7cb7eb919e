#include "Engine/Engine/TickableGameObject.h"

#include "Engine/Engine/EngineTypes.h"
#include "Engine/World/World.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace
{
	struct FTickableRegistry
	{
		// Class default objects may be constructed on any thread, so the list takes a lock; it is
		// recursive because a tickable may create or destroy others while it ticks.
		std::recursive_mutex Mutex;
		std::vector<FTickableGameObject*> Objects;
		// Passes of TickObjects under way; holes are compacted only when none is.
		int32 WalkDepth = 0;
	};

	FTickableRegistry& GetRegistry()
	{
		static FTickableRegistry Registry;
		return Registry;
	}
}

FTickableGameObject::FTickableGameObject()
{
	FTickableRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	Registry.Objects.push_back(this);
}

FTickableGameObject::~FTickableGameObject()
{
	FTickableRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	std::vector<FTickableGameObject*>& Objects = Registry.Objects;
	// Leave a hole rather than shifting: TickObjects may be walking the list right now.
	auto It = std::find(Objects.begin(), Objects.end(), this);
	if (It != Objects.end())
	{
		*It = nullptr;
	}
}

void FTickableGameObject::TickObjects(UWorld* World, bool bIsPaused, float DeltaSeconds)
{
	FTickableRegistry& Registry = GetRegistry();
	std::lock_guard Lock(Registry.Mutex);
	const bool bEditorWorld = World && World->WorldType == EWorldType::Editor;
	// Objects created during this pass wait for the next frame.
	const size_t Count = Registry.Objects.size();
	++Registry.WalkDepth;
	for (size_t Index = 0; Index < Count; ++Index)
	{
		FTickableGameObject* Object = Registry.Objects[Index];
		if (!Object)
		{
			continue;
		}
		const ETickableTickType TickType = Object->GetTickableTickType();
		if (TickType == ETickableTickType::Never || Object->GetTickableGameObjectWorld() != World)
		{
			continue;
		}
		if (TickType == ETickableTickType::Conditional && !Object->IsTickable())
		{
			continue;
		}
		if ((bIsPaused && !Object->IsTickableWhenPaused()) || (bEditorWorld && !Object->IsTickableInEditor()))
		{
			continue;
		}
		Object->Tick(DeltaSeconds);
	}
	// Compact the holes left by destroyed objects once nobody walks the list.
	if (--Registry.WalkDepth == 0)
	{
		Registry.Objects.erase(std::remove(Registry.Objects.begin(), Registry.Objects.end(), nullptr), Registry.Objects.end());
	}
}
