// USmartObjectSubsystem: the registry of a world's smart objects and the state of their slots.
//
// Created in server and standalone worlds (never on a client), and only for the most-derived class: a
// world whose program also registers a subclass gets the subclass alone. Components register their object
// (with its definition, at the component's transform) and unregister it; each slot of a registered object
// is Free, Claimed (a user reserved it) or Occupied (the user is using it):
//     Free --Claim--> Claimed --MarkSlotAsOccupied--> Occupied --MarkSlotAsFree / Release--> Free
// A claim names a user actor, a filter (the behaviour definition classes the user can use) and a priority,
// and answers a claim handle; the later steps take that handle. A slot keeps per-slot copies of its
// definition's state-data records, which MutateSlotData lets users change. When an object unregisters,
// each slot that is held calls its claim's slot-invalidated callback (with the state it had) and is freed.
//
// Claiming a slot that is not free, occupying or freeing a slot with a handle that does not hold it, and a
// handle of an object that is gone answer failure with a line in LogSmartObject.
//
// Game thread only.
// Leaves out: spatial search for objects (FindSmartObjects), slot enabling and tags at run time, claim
// preemption by priority (the priority is kept with the claim).
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Transform.h"
#include "Core/Templates/Function.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Object/UObject/InstancedStruct.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "SmartObjects/SmartObjectDefinition.h"
#include "SmartObjects/SmartObjectEntranceValidation.h"
#include "SmartObjects/SmartObjectTypes.h"

class AActor;
class UClass;
class USmartObjectBehaviorDefinition;
class USmartObjectComponent;
class USmartObjectDefinition;


DECLARE_DELEGATE_TwoParams(FOnSlotInvalidated, const FSmartObjectClaimHandle& /*ClaimHandle*/, ESmartObjectSlotState /*State*/);

// What a claim asks of a slot: that it offers a behaviour definition of one of these classes (any slot
// when empty).
struct FSmartObjectRequestFilter
{
	TArray<const UClass*> BehaviorDefinitionClasses;
};

// One slot as MutateSlotData hands it over: its definition and its state-data records.
class FSmartObjectSlotView
{
public:
	FSmartObjectSlotView(FSmartObjectSlotHandle InSlotHandle, const FSmartObjectSlotDefinition& InDefinition, TArray<FInstancedStruct>& InStateData)
		: SlotHandle(InSlotHandle), Definition(InDefinition), StateData(InStateData)
	{
	}

	FSmartObjectSlotHandle GetSlotHandle() const { return SlotHandle; }
	const FSmartObjectSlotDefinition& GetDefinition() const { return Definition; }
	// The slot's first state record that is a T (or derived); null for none.
	template <typename T>
	T* GetStateDataPtr() const
	{
		for (FInstancedStruct& Record : StateData)
		{
			if (T* Value = Record.GetMutablePtr<T>())
			{
				return Value;
			}
		}
		return nullptr;
	}
	// The definition's first data record that is a T; null for none.
	template <typename T>
	const T* GetDefinitionDataPtr() const;

private:
	FSmartObjectSlotHandle SlotHandle;
	const FSmartObjectSlotDefinition& Definition;
	TArray<FInstancedStruct>& StateData;
};

class USmartObjectSubsystem : public UWorldSubsystem
{
	KCLASS(USmartObjectSubsystem, UWorldSubsystem, KCLASS_PACKAGE("SmartObjects"))

public:
	USmartObjectSubsystem() = default;

	// The world's smart-object subsystem (a subclass's when that was created); null without one.
	static USmartObjectSubsystem* GetCurrent(const UWorld* World);

	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void Deinitialize() override;

	// Registration, by the components. False (logged) for a component without definition or already
	// registered.
	bool RegisterSmartObject(USmartObjectComponent* Component);
	// Invalidates the held slots (callbacks first) and forgets the object. False when it is not registered.
	bool UnregisterSmartObject(USmartObjectComponent* Component);

	bool IsSmartObjectValid(FSmartObjectHandle Handle) const;
	bool IsSlotValid(FSmartObjectSlotHandle SlotHandle) const;
	// The claim still holds its slot (the object is registered and the slot held by this claim).
	bool IsClaimedSmartObjectValid(const FSmartObjectClaimHandle& ClaimHandle) const;

	// Every slot of a registered object, in definition order (none for a gone object).
	void GetAllSlots(FSmartObjectHandle Handle, TArray<FSmartObjectSlotHandle>& OutSlots) const;
	ESmartObjectSlotState GetSlotState(FSmartObjectSlotHandle SlotHandle) const;
	TOptional<FTransform> GetSlotTransform(FSmartObjectSlotHandle SlotHandle) const;
	const USmartObjectDefinition* GetDefinition(FSmartObjectHandle Handle) const;
	USmartObjectComponent* GetSmartObjectComponent(FSmartObjectHandle Handle) const;
	USmartObjectComponent* GetSmartObjectComponent(const FSmartObjectClaimHandle& ClaimHandle) const;
	// The actor that holds the slot's claim; null when free.
	AActor* GetSlotUser(FSmartObjectSlotHandle SlotHandle) const;

	// Claims a free slot for User; an invalid handle (logged) when the slot is gone, not free, disabled, or
	// offers nothing the filter asks for.
	FSmartObjectClaimHandle Claim(FSmartObjectSlotHandle SlotHandle, AActor* User, const FSmartObjectRequestFilter& Filter = {},
		ESmartObjectClaimPriority Priority = ESmartObjectClaimPriority::Normal);
	// The slot's behaviour definition of DefinitionClass (any with null), now in use; null (logged, the slot
	// unchanged) when the claim does not hold the slot as Claimed or the slot offers no such definition.
	const USmartObjectBehaviorDefinition* MarkSlotAsOccupied(const FSmartObjectClaimHandle& ClaimHandle, const UClass* DefinitionClass);
	// Frees the slot the claim holds (Claimed or Occupied). False (logged) when it holds nothing.
	bool MarkSlotAsFree(const FSmartObjectClaimHandle& ClaimHandle);
	// Gives up the claim: the same as MarkSlotAsFree.
	bool Release(const FSmartObjectClaimHandle& ClaimHandle);

	// Called when the claimed slot goes away while held. False when the claim holds nothing.
	bool RegisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle, const FOnSlotInvalidated& Callback);
	bool UnregisterSlotInvalidationCallback(const FSmartObjectClaimHandle& ClaimHandle);

	// Runs Function on the slot's view; false (logged) for a gone slot.
	bool MutateSlotData(FSmartObjectSlotHandle SlotHandle, const TFunction<void(const FSmartObjectSlotView&)>& Function);

	// The first valid entrance (or exit) of the slot for the request, checked as SmartObjectEntranceValidation
	// describes (the object's own actor is ignored by the collision tests). False, OutResult unchanged, when
	// the slot is gone, the request cannot be answered or no candidate passes.
	bool FindEntranceLocationForSlot(FSmartObjectSlotHandle SlotHandle, const FSmartObjectSlotEntranceLocationRequest& Request,
		FSmartObjectSlotEntranceLocationResult& OutResult) const;

	int32 GetNumRegisteredObjects() const { return Objects.Num(); }

protected:
	struct FRuntimeSlot
	{
		ESmartObjectSlotState State = ESmartObjectSlotState::Free;
		FSmartObjectUserHandle User;
		TWeakObjectPtr<AActor> UserActor;
		ESmartObjectClaimPriority Priority = ESmartObjectClaimPriority::None;
		TWeakObjectPtr<const USmartObjectBehaviorDefinition> ActiveDefinition;
		FOnSlotInvalidated OnInvalidated;
		TArray<FInstancedStruct> StateData;
	};
	struct FRuntimeObject
	{
		TWeakObjectPtr<USmartObjectComponent> Component;
		TWeakObjectPtr<const USmartObjectDefinition> Definition;
		FTransform Transform;
		TArray<FRuntimeSlot> Slots;
	};

	const FRuntimeSlot* FindSlot(FSmartObjectSlotHandle SlotHandle) const;
	FRuntimeSlot* FindSlot(FSmartObjectSlotHandle SlotHandle) { return const_cast<FRuntimeSlot*>(std::as_const(*this).FindSlot(SlotHandle)); }
	// The slot the claim holds; null (logged with Operation) otherwise.
	FRuntimeSlot* FindHeldSlot(const FSmartObjectClaimHandle& ClaimHandle, const TCHAR* Operation);

	TMap<FSmartObjectHandle, FRuntimeObject> Objects;
	uint64 NextObjectID = 1;
	uint32 NextUserID = 1;
};

template <typename T>
const T* FSmartObjectSlotView::GetDefinitionDataPtr() const
{
	for (const FInstancedStruct& Record : Definition.Data)
	{
		if (const T* Value = Record.GetPtr<T>())
		{
			return Value;
		}
	}
	return nullptr;
}
