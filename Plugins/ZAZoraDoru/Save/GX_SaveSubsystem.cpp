/*
 * Finds the save subsystem for a context object and keeps the table that maps object classes to
 * handler classes. The table is one static shared by the whole process and guarded by its lock, so
 * registrations do not belong to a game instance and outlast Deinitialize.
 */
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include "Core/Containers/Map.h"
#include "Core/HAL/CriticalSection.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/World/World.h"
#include "Object/UObject/Class.h"
#include "ZAZoraDoru/Save/GX_SaveLoadHandler.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"

namespace
{
	struct FHandlerRegistry
	{
		FCriticalSection Lock;
		TMap<const UClass*, UClass*> HandlerByClass;
	};
	FHandlerRegistry& Registry()
	{
		// Built on first use, so registering works even during static initialization.
		static FHandlerRegistry Instance;
		return Instance;
	}
}

UGX_SaveSubsystem* UGX_SaveSubsystem::Get(const UObject* WorldContextObject)
{
	if (WorldContextObject == nullptr)
	{
		return nullptr;
	}
	// Tested separately because the search through the outers below does not consider the object
	// itself.
	if (const UGameInstance* GameInstance = Cast<UGameInstance>(WorldContextObject))
	{
		return GameInstance->GetSubsystem<UGX_SaveSubsystem>();
	}
	if (const UGameInstance* GameInstance = WorldContextObject->GetTypedOuter<UGameInstance>())
	{
		return GameInstance->GetSubsystem<UGX_SaveSubsystem>();
	}
	const UWorld* World = WorldContextObject->GetWorld();
	return World ? UGameInstance::GetSubsystem<UGX_SaveSubsystem>(World->GetGameInstance()) : nullptr;
}

void UGX_SaveSubsystem::RegisterSaveLoadHandler(const UClass* ObjectClass, TSubclassOf<UGX_SaveLoadHandler> HandlerClass)
{
	if (ObjectClass == nullptr)
	{
		return;
	}
	FHandlerRegistry& Handlers = Registry();
	FScopeLock Guard(&Handlers.Lock);
	if (HandlerClass.Get() == nullptr)
	{
		// Once its entry is removed, a class falls back to the handler of its nearest registered
		// base class.
		Handlers.HandlerByClass.Remove(ObjectClass);
	}
	else
	{
		Handlers.HandlerByClass.Add(ObjectClass, HandlerClass.Get());
	}
}

UClass* UGX_SaveSubsystem::FindSaveLoadHandlerClass(const UClass* ObjectClass)
{
	FHandlerRegistry& Handlers = Registry();
	FScopeLock Guard(&Handlers.Lock);
	if (Handlers.HandlerByClass.IsEmpty())
	{
		return nullptr;
	}
	// The nearest registered class wins: with handlers for a base and its subclass, an object of
	// the subclass gets only the subclass's handler.
	for (const UClass* Class = ObjectClass; Class != nullptr; Class = Class->GetSuperClass())
	{
		if (UClass* const* Found = Handlers.HandlerByClass.Find(Class))
		{
			return *Found;
		}
	}
	return nullptr;
}

void UGX_SaveSubsystem::Deinitialize()
{
	// The autosave is stopped before the reference is reset, since the object cannot be reached
	// through it afterwards.
	if (UGX_SaveLoadObject* Outermost = OutermostSaveGameObject.Get())
	{
		Outermost->StopAutoSave();
	}
	OutermostSaveGameObject.Reset();
	Super::Deinitialize();
}
