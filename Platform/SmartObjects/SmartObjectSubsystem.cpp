/*
 * Keeps the runtime state of every registered smart object, one entry per object with a slot array
 * parallel to the definition's slots, and hands out handles that are looked up again on each call.
 * A slot goes from Free to Claimed to Occupied and back to Free; a claim handle pairs the slot
 * with a user ID issued at claim time, and the calls that change a held slot first check that pair
 * through FindHeldSlot. Unregistering an object notifies the holders of its slots, then drops the
 * entry, after which handles to it find nothing. Entrance queries run over the transform stored at
 * registration.
 */
#include "SmartObjects/SmartObjectSubsystem.h"

#include "Engine/Engine/EngineGlobals.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectDefinition.h"

namespace
{
	FString SmartObjectNameSafe(const UObject* Object)
	{
		return Object ? Object->GetName() : FString(TEXT("None"));
	}
}

USmartObjectSubsystem* USmartObjectSubsystem::GetCurrent(const UWorld* World)
{
	return UWorld::GetSubsystem<USmartObjectSubsystem>(World);
}

// Creates the subsystem only for a UWorld that is not a network client, as claims are kept on the
// authoritative side; a dedicated server process skips the net mode test.
bool USmartObjectSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	const UWorld* World = Cast<UWorld>(Outer);
	if (!World || !Super::ShouldCreateSubsystem(Outer))
	{
		return false;
	}
	if (!IsRunningDedicatedServer() && World->GetNetMode() == NM_Client)
	{
		return false;
	}
	// Only the most-derived class: a subclass that can be created takes this class's place.
	TArray<UClass*> Derived;
	GetDerivedClasses(GetClass(), Derived, false);
	for (const UClass* Class : Derived)
	{
		// Abstract subclasses cannot be created themselves, so they do not displace this class;
		// one concrete subclass is enough to do so.
		if (!Class->HasAnyClassFlags(CLASS_Abstract))
		{
			return false;
		}
	}
	return true;
}

void USmartObjectSubsystem::Deinitialize()
{
	Objects.Empty();
	Super::Deinitialize();
}

// Fails without changing anything when the component is null, has no definition or is already in
// the map. On success the component holds the new handle, which UnregisterSmartObject later reads
// back from it.
bool USmartObjectSubsystem::RegisterSmartObject(USmartObjectComponent* Component)
{
	if (!Component || !Component->GetDefinition())
	{
		UE_LOG(LogSmartObject, Warning, TEXT("RegisterSmartObject: %s has no smart-object definition."), *SmartObjectNameSafe(Component));
		return false;
	}
	// Both tests are needed: a component may still carry a handle that the map no longer knows,
	// for instance after Deinitialize emptied it, and that does not block registration.
	if (Component->GetRegisteredHandle().IsValid() && Objects.Contains(Component->GetRegisteredHandle()))
	{
		UE_LOG(LogSmartObject, Warning, TEXT("RegisterSmartObject: %s is already registered as %s."), *Component->GetName(),
			*Component->GetRegisteredHandle().ToString());
		return false;
	}
	const USmartObjectDefinition* Definition = Component->GetDefinition();
	// The ID advances with each registration, so a component that is unregistered and registered
	// again gets a different handle and its earlier slot handles do not reach the new entry.
	const FSmartObjectHandle Handle(NextObjectID++);
	FRuntimeObject& Object = Objects.Add(Handle, FRuntimeObject());
	Object.Component = Component;
	Object.Definition = Definition;
	// A copy taken now. GetSlotTransform and FindEntranceLocationForSlot work from this copy, not
	// from the component's current transform.
	Object.Transform = Component->GetComponentTransform();
	for (const FSmartObjectSlotDefinition& SlotDefinition : Definition->GetSlots())
	{
		// One runtime slot per definition slot, in the same order, because a slot index is used on
		// both arrays. A definition with slots enabled, disabled, enabled gives states Free,
		// Disabled, Free at indices 0, 1, 2.
		FRuntimeSlot& Slot = Object.Slots.AddDefaulted_GetRef();
		Slot.State = SlotDefinition.bEnabled ? ESmartObjectSlotState::Free : ESmartObjectSlotState::Disabled;
		for (const FInstancedStruct& Record : SlotDefinition.Data)
		{
			// Only state records are taken into the runtime slot, giving each registered object
			// its own set; other records are read from the shared definition.
			if (Record.IsA<FSmartObjectSlotStateData>())
			{
				Slot.StateData.Add(Record);
			}
		}
	}
	Component->SetRegisteredHandle(Handle);
	UE_LOG(LogSmartObject, Verbose, TEXT("Registered %s (%s) with %d slots."), *Handle.ToString(), *SmartObjectNameSafe(Component->GetOwner()),
		Object.Slots.Num());
	return true;
}

bool USmartObjectSubsystem::UnregisterSmartObject(USmartObjectComponent* Component)
{
	if (!Component || !Objects.Contains(Component->GetRegisteredHandle()))
	{
		UE_LOG(LogSmartObject, Warning, TEXT("UnregisterSmartObject: %s is not registered."), *SmartObjectNameSafe(Component));
		return false;
	}
	const FSmartObjectHandle Handle = Component->GetRegisteredHandle();
	// Callbacks may call back into the subsystem (free the slot, ask its state): the object stays
	// registered while they run, then each held slot is freed.
	const int32 NumSlots = Objects.Find(Handle)->Slots.Num();
	for (int32 SlotIndex = 0; SlotIndex < NumSlots; ++SlotIndex)
	{
		// Looked up afresh on each turn, since the previous callback may have unregistered this
		// object or changed the map, leaving an older pointer dangling.
		FRuntimeObject* Object = Objects.Find(Handle);
		if (!Object || !Object->Slots.IsValidIndex(SlotIndex))
		{
			break;
		}
		FRuntimeSlot& Slot = Object->Slots[SlotIndex];
		if (Slot.State != ESmartObjectSlotState::Claimed && Slot.State != ESmartObjectSlotState::Occupied)
		{
			continue;
		}
		// Rebuilt from the slot's current user, so it equals the handle that Claim returned to the
		// holder.
		const FSmartObjectClaimHandle Claim(FSmartObjectSlotHandle(Handle, SlotIndex), Slot.User);
		const ESmartObjectSlotState State = Slot.State;
		// State and delegate are copied before the call because the callback may release the
		// claim, and MarkSlotAsFree then resets the state and unbinds the delegate stored in the
		// slot.
		const FOnSlotInvalidated Callback = Slot.OnInvalidated;
		Callback.ExecuteIfBound(Claim, State);
	}
	Objects.Remove(Handle);
	Component->SetRegisteredHandle(FSmartObjectHandle());
	return true;
}

bool USmartObjectSubsystem::IsSmartObjectValid(FSmartObjectHandle Handle) const
{
	return Handle.IsValid() && Objects.Contains(Handle);
}

// Null for an invalid handle, an unknown object or an index outside its slots. The pointer leads
// into the object's entry, so it must not be kept across a call that may unregister the object.
const USmartObjectSubsystem::FRuntimeSlot* USmartObjectSubsystem::FindSlot(FSmartObjectSlotHandle SlotHandle) const
{
	if (!SlotHandle.IsValid())
	{
		return nullptr;
	}
	const FRuntimeObject* Object = Objects.Find(SlotHandle.SmartObjectHandle);
	return Object && Object->Slots.IsValidIndex(SlotHandle.SlotIndex) ? &Object->Slots[SlotHandle.SlotIndex] : nullptr;
}

bool USmartObjectSubsystem::IsSlotValid(FSmartObjectSlotHandle SlotHandle) const
{
	return FindSlot(SlotHandle) != nullptr;
}

// The user ID must match as well as the state. If user 7 releases a slot and user 8 then claims
// it, the slot is Claimed again, but the handle of user 7 is no longer valid.
bool USmartObjectSubsystem::IsClaimedSmartObjectValid(const FSmartObjectClaimHandle& ClaimHandle) const
{
	const FRuntimeSlot* Slot = ClaimHandle.IsValid() ? FindSlot(ClaimHandle.SlotHandle) : nullptr;
	return Slot && Slot->User == ClaimHandle.UserHandle &&
		(Slot->State == ESmartObjectSlotState::Claimed || Slot->State == ESmartObjectSlotState::Occupied);
}

// Lists slots in any state, including disabled and claimed ones. An unknown object gives an empty
// array, because the output is reset before the lookup.
void USmartObjectSubsystem::GetAllSlots(FSmartObjectHandle Handle, TArray<FSmartObjectSlotHandle>& OutSlots) const
{
	OutSlots.Reset();
	if (const FRuntimeObject* Object = Objects.Find(Handle))
	{
		for (int32 SlotIndex = 0; SlotIndex < Object->Slots.Num(); ++SlotIndex)
		{
			OutSlots.Add(FSmartObjectSlotHandle(Handle, SlotIndex));
		}
	}
}

ESmartObjectSlotState USmartObjectSubsystem::GetSlotState(FSmartObjectSlotHandle SlotHandle) const
{
	const FRuntimeSlot* Slot = FindSlot(SlotHandle);
	return Slot ? Slot->State : ESmartObjectSlotState::Invalid;
}

TOptional<FTransform> USmartObjectSubsystem::GetSlotTransform(FSmartObjectSlotHandle SlotHandle) const
{
	const FRuntimeObject* Object = Objects.Find(SlotHandle.SmartObjectHandle);
	const USmartObjectDefinition* Definition = Object ? Object->Definition.Get() : nullptr;
	return Definition ? Definition->GetSlotWorldTransform(SlotHandle.SlotIndex, Object->Transform) : TOptional<FTransform>();
}

const USmartObjectDefinition* USmartObjectSubsystem::GetDefinition(FSmartObjectHandle Handle) const
{
	const FRuntimeObject* Object = Objects.Find(Handle);
	return Object ? Object->Definition.Get() : nullptr;
}

USmartObjectComponent* USmartObjectSubsystem::GetSmartObjectComponent(FSmartObjectHandle Handle) const
{
	const FRuntimeObject* Object = Objects.Find(Handle);
	return Object ? Object->Component.Get() : nullptr;
}

USmartObjectComponent* USmartObjectSubsystem::GetSmartObjectComponent(const FSmartObjectClaimHandle& ClaimHandle) const
{
	return GetSmartObjectComponent(ClaimHandle.SmartObjectHandle);
}

// Null does not prove that the slot is free: Claim accepts a null user. Use GetSlotState for that
// question.
AActor* USmartObjectSubsystem::GetSlotUser(FSmartObjectSlotHandle SlotHandle) const
{
	const FRuntimeSlot* Slot = FindSlot(SlotHandle);
	return Slot && Slot->State != ESmartObjectSlotState::Free ? Slot->UserActor.Get() : nullptr;
}

// The slot is changed only after all checks have passed, so a refused claim returns a default
// handle and leaves it as it was. Priority is recorded but not compared: a slot that is already
// held is refused whatever the priority.
FSmartObjectClaimHandle USmartObjectSubsystem::Claim(FSmartObjectSlotHandle SlotHandle, AActor* User, const FSmartObjectRequestFilter& Filter,
	ESmartObjectClaimPriority Priority)
{
	FRuntimeSlot* Slot = FindSlot(SlotHandle);
	if (!Slot)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("Claim: %s refers to an object that is no longer available."), *SlotHandle.ToString());
		return {};
	}
	if (Slot->State != ESmartObjectSlotState::Free)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("Claim: %s for %s failed: the slot is %s, not free."), *SlotHandle.ToString(), *SmartObjectNameSafe(User),
			*StaticEnum<ESmartObjectSlotState>()->GetNameStringByValue(int64(Slot->State)));
		return {};
	}
	// An empty class list accepts any slot. Otherwise one match is enough: with classes A and B
	// asked for, a slot that offers only B can be claimed.
	if (!Filter.BehaviorDefinitionClasses.IsEmpty())
	{
		const USmartObjectDefinition* Definition = GetDefinition(SlotHandle.SmartObjectHandle);
		bool bOffered = false;
		for (const UClass* Class : Filter.BehaviorDefinitionClasses)
		{
			bOffered = bOffered || (Definition && Definition->GetBehaviorDefinition(SlotHandle.SlotIndex, Class) != nullptr);
		}
		if (!bOffered)
		{
			UE_LOG(LogSmartObject, Warning, TEXT("Claim: %s offers no behaviour definition that %s asks for."), *SlotHandle.ToString(),
				*SmartObjectNameSafe(User));
			return {};
		}
	}
	FSmartObjectUserHandle UserHandle;
	// The ID belongs to the claim, not to the actor, so the same actor claiming twice gets two
	// different IDs and its first handle cannot act on the second claim.
	UserHandle.ID = NextUserID++;
	Slot->State = ESmartObjectSlotState::Claimed;
	Slot->User = UserHandle;
	Slot->UserActor = User;
	Slot->Priority = Priority;
	return FSmartObjectClaimHandle(SlotHandle, UserHandle);
}

// The common gate for operations on a claim: returns the slot only while this very claim holds it,
// Claimed or Occupied. Operation is the caller's name, used to begin the log line.
USmartObjectSubsystem::FRuntimeSlot* USmartObjectSubsystem::FindHeldSlot(const FSmartObjectClaimHandle& ClaimHandle, const TCHAR* Operation)
{
	FRuntimeSlot* Slot = ClaimHandle.IsValid() ? FindSlot(ClaimHandle.SlotHandle) : nullptr;
	if (!Slot)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("%s: claim %s refers to an object that is no longer available."), Operation, *ClaimHandle.ToString());
		return nullptr;
	}
	if (Slot->User != ClaimHandle.UserHandle || (Slot->State != ESmartObjectSlotState::Claimed && Slot->State != ESmartObjectSlotState::Occupied))
	{
		UE_LOG(LogSmartObject, Warning, TEXT("%s: claim %s does not hold the slot (it is %s)."), Operation, *ClaimHandle.ToString(),
			*StaticEnum<ESmartObjectSlotState>()->GetNameStringByValue(int64(Slot->State)));
		return nullptr;
	}
	return Slot;
}

// Moves a slot from Claimed to Occupied, once per claim. On failure the state is untouched, so a
// slot that was claimed stays claimed and its holder still has to release it.
const USmartObjectBehaviorDefinition* USmartObjectSubsystem::MarkSlotAsOccupied(const FSmartObjectClaimHandle& ClaimHandle, const UClass* DefinitionClass)
{
	FRuntimeSlot* Slot = FindHeldSlot(ClaimHandle, TEXT("MarkSlotAsOccupied"));
	if (!Slot)
	{
		return nullptr;
	}
	if (Slot->State != ESmartObjectSlotState::Claimed)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("MarkSlotAsOccupied: %s is already occupied."), *ClaimHandle.ToString());
		return nullptr;
	}
	const USmartObjectDefinition* Definition = GetDefinition(ClaimHandle.SmartObjectHandle);
	const USmartObjectBehaviorDefinition* Behavior = Definition ? Definition->GetBehaviorDefinition(ClaimHandle.SlotHandle.SlotIndex, DefinitionClass) : nullptr;
	if (!Behavior)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("MarkSlotAsOccupied: %s offers no behaviour definition of class %s."), *ClaimHandle.ToString(),
			DefinitionClass ? *DefinitionClass->GetName() : TEXT("None"));
		return nullptr;
	}
	Slot->State = ESmartObjectSlotState::Occupied;
	Slot->ActiveDefinition = Behavior;
	return Behavior;
}

// Ends a claim from either held state. The invalidation callback is not called here, as the holder
// itself is giving the slot up.
bool USmartObjectSubsystem::MarkSlotAsFree(const FSmartObjectClaimHandle& ClaimHandle)
{
	FRuntimeSlot* Slot = FindHeldSlot(ClaimHandle, TEXT("MarkSlotAsFree"));
	if (!Slot)
	{
		return false;
	}
	Slot->State = ESmartObjectSlotState::Free;
	Slot->User = FSmartObjectUserHandle();
	Slot->UserActor.Reset();
	Slot->Priority = ESmartObjectClaimPriority::None;
	Slot->ActiveDefinition.Reset();
	// Without this the next claimant's slot would still notify the previous holder. StateData is
	// not reset and carries over to the next claim.
	Slot->OnInvalidated.Unbind();
	return true;
}

bool USmartObjectSubsystem::Release(const FSmartObjectClaimHandle& ClaimHandle)
{
	return MarkSlotAsFree(ClaimHandle);
}

bool USmartObjectSubsystem::RegisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle, const FOnSlotInvalidated& Callback)
{
	FRuntimeSlot* Slot = FindHeldSlot(ClaimHandle, TEXT("RegisterSlotInvalidationCallback"));
	if (!Slot)
	{
		return false;
	}
	// A slot has a single callback, so registering again replaces the earlier one. It lasts until
	// it is unregistered or the slot is freed.
	Slot->OnInvalidated = Callback;
	return true;
}

bool USmartObjectSubsystem::UnregisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle)
{
	FRuntimeSlot* Slot = FindHeldSlot(ClaimHandle, TEXT("UnregisterSlotInvalidationCallback"));
	if (!Slot)
	{
		return false;
	}
	Slot->OnInvalidated.Unbind();
	return true;
}

// Needs only an existing slot, not a claim, and works in any slot state. Function runs before this
// call returns and must not unregister the object, since the view is built from its live slot.
bool USmartObjectSubsystem::MutateSlotData(FSmartObjectSlotHandle SlotHandle, const TFunction<void(const FSmartObjectSlotView&)>& Function)
{
	FRuntimeSlot* Slot = FindSlot(SlotHandle);
	const USmartObjectDefinition* Definition = Slot ? GetDefinition(SlotHandle.SmartObjectHandle) : nullptr;
	const FSmartObjectSlotDefinition* SlotDefinition = Definition ? Definition->GetSlot(SlotHandle.SlotIndex) : nullptr;
	if (!SlotDefinition)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("MutateSlotData: %s refers to an object that is no longer available."), *SlotHandle.ToString());
		return false;
	}
	Function(FSmartObjectSlotView(SlotHandle, *SlotDefinition, Slot->StateData));
	return true;
}

// OutResult is written only when a valid entrance is found; on false it keeps what the caller put
// there.
bool USmartObjectSubsystem::FindEntranceLocationForSlot(FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotEntranceLocationRequest& Request,
	FSmartObjectSlotEntranceLocationResult& OutResult) const
{
	const FRuntimeObject* Object = Objects.Find(SlotHandle.SmartObjectHandle);
	const USmartObjectDefinition* Definition = Object ? Object->Definition.Get() : nullptr;
	const FSmartObjectSlotDefinition* SlotDefinition = Definition ? Definition->GetSlot(SlotHandle.SlotIndex) : nullptr;
	const UWorld* World = GetWorld();
	if (!SlotDefinition || !World)
	{
		UE_LOG(LogSmartObject, Warning, TEXT("FindEntranceLocationForSlot: %s refers to an object that is no longer available."), *SlotHandle.ToString());
		return false;
	}
	const USmartObjectComponent* Component = Object->Component.Get();
	FSmartObjectValidationContext Context;
	// Init logs its own reason for a refusal, so none is added here. The owner is passed as the
	// actor to skip, or null when the component is gone.
	if (!Context.Init(World, Request, Component ? Component->GetOwner() : nullptr))
	{
		return false;
	}
	const TOptional<FTransform> SlotTransform = Definition->GetSlotWorldTransform(SlotHandle.SlotIndex, Object->Transform);
	bool bFound = false;
	SmartObjectEntranceValidation::QueryValidatedSlotEntranceLocations(*World, Context, Request, SlotHandle, *SlotDefinition, *SlotTransform,
		FSmartObjectSlotEntranceHandle(), [&OutResult, &bFound](const FSmartObjectSlotEntranceLocationResult& Result)
		{
			// Returning true asks for the next candidate, false ends the query. With three
			// candidates of which the first is rejected and the second valid, the second is stored
			// and the third is not reported. Since candidates arrive sorted, the first valid one
			// is also the preferred one.
			if (!Result.bIsValid)
			{
				return true;
			}
			OutResult = Result;
			bFound = true;
			return false;
		});
	return bFound;
}
