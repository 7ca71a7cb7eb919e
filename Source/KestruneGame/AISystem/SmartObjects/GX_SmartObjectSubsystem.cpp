/*
 * Decides whether this subsystem class is created for a world, and gathers entrance locations for
 * a definition that is placed by a transform alone. The gathering prepares one validation context,
 * then walks the slots by index and hands each slot's world transform to the protected per-slot
 * step, which passes it on to the platform's search. Results come back through a callback that
 * appends them to the caller's array and decides whether that slot's search goes on.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectSubsystem.h"

#include "Engine/Engine/EngineGlobals.h"
#include "Engine/World/World.h"
#include "SmartObjects/SmartObjectDefinition.h"

KCLASS_DEFINE(UGX_SmartObjectSubsystem)

bool UGX_SmartObjectSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	if (const UWorld* World = Cast<UWorld>(Outer); World && !IsRunningDedicatedServer() && World->GetNetMode() == NM_Client)
	{
		return false;
	}
	// Only the most-derived class. An abstract subclass is never created, so it does not take this class's
	// place; a class that can be created below it (at any depth) does.
	TArray<UClass*> Derived;
	// Asks for the classes below the object's own class, so a subclass that inherits this function
	// checks its own descendants.
	GetDerivedClasses(GetClass(), Derived, true);
	for (const UClass* Class : Derived)
	{
		if (!Class->HasAnyClassFlags(CLASS_Abstract))
		{
			return false;
		}
	}
	return true;
}

bool UGX_SmartObjectSubsystem::QueryAllValidatedEntranceLocationsByHandle(const UWorld* World, const USmartObjectDefinition& Definition,
	const FTransform& Transform, const AActor* SkipActor, const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectHandle Handle,
	TArray<FSmartObjectSlotEntranceLocationResult>& OutResults)
{
	FSmartObjectValidationContextData Context;
	if (!World || !Context.Init(World, Request, SkipActor))
	{
		return false;
	}
	const int32 NumSlots = Definition.GetSlots().Num();
	for (int32 SlotIndex = 0; SlotIndex < NumSlots; ++SlotIndex)
	{
		const TOptional<FTransform> SlotTransform = Definition.GetSlotWorldTransform(SlotIndex, Transform);
		if (!SlotTransform.IsSet())
		{
			continue;
		}
		// Every rejected candidate, then the first valid one.
		GX_QueryValidatedSlotEntranceLocationsInternal(World, Context, Request, FSmartObjectSlotHandle(Handle, SlotIndex), Definition.GetSlots()[SlotIndex],
			*SlotTransform, FSmartObjectSlotEntranceHandle(), [&OutResults](const FSmartObjectSlotEntranceLocationResult& Result)
			{
				// True asks for the next candidate: with refused, refused, valid, valid, the slot
				// adds three results.
				OutResults.Add(Result);
				return !Result.bIsValid;
			});
	}
	// Entries the caller already had, or refused candidates alone, also make this true, so
	// validity must be read from each result.
	return !OutResults.IsEmpty();
}

void UGX_SmartObjectSubsystem::GX_QueryValidatedSlotEntranceLocationsInternal(const UWorld* World, FSmartObjectValidationContextData& Context,
	const FSmartObjectSlotEntranceLocationRequest& Request, FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotDefinition& SlotDefinition,
	const FTransform& SlotTransform, const FSmartObjectSlotEntranceHandle& SlotEntranceHandle, const FSmartObjectEntranceResultCallback& Callback)
{
	if (!World)
	{
		return;
	}
	SmartObjectEntranceValidation::QueryValidatedSlotEntranceLocations(*World, Context, Request, SlotHandle, SlotDefinition, SlotTransform,
		SlotEntranceHandle, Callback);
}
