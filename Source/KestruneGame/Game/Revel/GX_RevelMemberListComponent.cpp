/*
 * Keeps the member list in step on both sides of the network. On the server, registering creates a
 * data object and enters it in a map by component, a map by id and the replicated array;
 * unregistering takes it out of all three. Only the array is replicated, so on clients its
 * rep-notify compares the old and new contents and updates the id map from the difference. The map
 * by component is filled only by registration, which is why lookups by component go through the
 * component's id instead.
 */
#include "KestruneGame/Game/Revel/GX_RevelMemberListComponent.h"

#include "Core/Containers/Set.h"
#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberComponent.h"
#include "KestruneGame/Game/Revel/GX_RevelMemberDataObject.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Net/UnrealNetwork.h"
#include "Object/UObject/UObjectGlobals.h"

KCLASS_DEFINE(UGX_RevelMemberListComponent,
	KPROPERTY_REPNOTIFY(RevelMemberDataObjects, OnRep_RevelMemberDataObjects, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

UGX_RevelMemberListComponent::UGX_RevelMemberListComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
}

void UGX_RevelMemberListComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// The two maps and the id counter stay local; a client derives its id map from this array.
	DOREPLIFETIME(UGX_RevelMemberListComponent, RevelMemberDataObjects);
}

FRevelId UGX_RevelMemberListComponent::RegisterRevelMember(UGX_RevelMemberComponent* InRevelMemberComponent,
	TSubclassOf<UGX_RevelMemberDataObject> InRevelMemberDataClass)
{
	UClass* DataClass = InRevelMemberDataClass.Get();
	// NewObject cannot instantiate an abstract class, so one is refused here along with null,
	// before any state changes.
	if (!DataClass || DataClass->HasAnyClassFlags(CLASS_Abstract))
	{
		UE_LOG(LogKestrune, Error, TEXT("UGX_RevelMemberListComponent::RegisterRevelMember: InRevelMemberDataClass is not valid"));
		return FRevelId();
	}
	// A second registration hands back the first id. If the stored object is no longer valid, the
	// returned id is -1 and the old entry stays in place.
	if (UGX_RevelMemberDataObject** Existing = RevelMemberObjectMap.Find(InRevelMemberComponent))
	{
		const FRevelId Id = IsValid(*Existing) ? (*Existing)->GetRevelId() : FRevelId();
		UE_LOG(LogKestrune, Warning, TEXT("UGX_RevelMemberListComponent::RegisterRevelMember: %s is registered already (revel id %d); nothing new was registered."),
			IsValid(InRevelMemberComponent) ? *InRevelMemberComponent->GetPathName() : TEXT("None"), Id.Id);
		return Id;
	}
	UWorld* World = GetWorld();
	UGX_CallbackSubsystem* Callbacks = World ? World->GetSubsystem<UGX_CallbackSubsystem>() : nullptr;
	if (!IsValid(Callbacks))
	{
		UE_LOG(LogKestrune, Error, TEXT("UGX_RevelMemberListComponent::RegisterRevelMember: the world has no callback subsystem; %s was not registered."),
			IsValid(InRevelMemberComponent) ? *InRevelMemberComponent->GetPathName() : TEXT("None"));
		return FRevelId();
	}
	UGX_RevelMemberDataObject* DataObject = NewObject<UGX_RevelMemberDataObject>(this, DataClass);
	if (!DataObject)
	{
		return FRevelId();
	}
	// Incremented only after the failure exits above, so a failed registration uses up no id. The
	// counter starts at -1: the first member gets 0, the next 1, and if member 0 leaves, the
	// following one still gets 2.
	++IdCounter;
	const FRevelId Id(IdCounter);
	RegisterReplicatedObject(DataObject);
	RevelMemberObjectMap.Add(InRevelMemberComponent, DataObject);
	RevelIdToObjectMap.Add(Id, DataObject);
	RevelMemberDataObjects.Add(DataObject);
	// The object is in both maps and the array by now, so code run from here or from the
	// registered event can already look it up.
	DataObject->InitializeFrom(World, Id, InRevelMemberComponent);
	ReceiveRevelMemberRegistered(DataObject);
	return Id;
}

void UGX_RevelMemberListComponent::UnregisterRevelMember(UGX_RevelMemberComponent* InRevelMemberComponent)
{
	UGX_RevelMemberDataObject** Found = RevelMemberObjectMap.Find(InRevelMemberComponent);
	// The pointer is copied out of the map because Found points at the map's own slot, which the
	// Remove below invalidates.
	UGX_RevelMemberDataObject* DataObject = Found ? *Found : nullptr;
	if (!DataObject)
	{
		UE_LOG(LogKestrune, Error,
			TEXT("UGX_RevelMemberListComponent::UnregisterRevelMember: UGX_RevelMemberDataObject could not be found, hence, no object was removed when unregistering"));
		return;
	}
	UWorld* World = GetWorld();
	DataObject->Deinitialize(World);
	OnRevelMemberUnregistered(DataObject);
	UnregisterReplicatedObject(DataObject, false);
	RevelMemberObjectMap.Remove(InRevelMemberComponent);
	// The key is read from the object after Deinitialize, so this removal relies on the id
	// surviving that call.
	RevelIdToObjectMap.Remove(DataObject->GetRevelId());
	RevelMemberDataObjects.Remove(DataObject);
	ReceiveRevelMemberUnregistered(DataObject);
}

UGX_RevelMemberDataObject* UGX_RevelMemberListComponent::GetRevelMemberDataObjectByComponent(const UGX_RevelMemberComponent* InComponent) const
{
	if (!IsValid(InComponent) || InComponent->IsBeingDestroyed())
	{
		return nullptr;
	}
	return GetRevelMemberDataObjectByRevelId(InComponent->GetRevelId());
}

UGX_RevelMemberDataObject* UGX_RevelMemberListComponent::GetRevelMemberDataObjectByRevelId(FRevelId InRevelId) const
{
	UGX_RevelMemberDataObject* const* Found = RevelIdToObjectMap.Find(InRevelId);
	return Found ? *Found : nullptr;
}

void UGX_RevelMemberListComponent::OnRep_RevelMemberDataObjects(const TArray<UGX_RevelMemberDataObject*>& PreviousArray)
{
	// The sets serve only as fast membership tests; the loops below run over the arrays, so events
	// follow array order. If ids 0 and 1 were listed before and 1 and 2 are now, 2 is added and 0
	// is removed.
	TSet<UGX_RevelMemberDataObject*> Previous;
	for (UGX_RevelMemberDataObject* Object : PreviousArray)
	{
		Previous.Add(Object);
	}
	TSet<UGX_RevelMemberDataObject*> Current;
	for (UGX_RevelMemberDataObject* Object : RevelMemberDataObjects)
	{
		Current.Add(Object);
	}
	TArray<UGX_RevelMemberDataObject*> Added;
	for (UGX_RevelMemberDataObject* Object : RevelMemberDataObjects)
	{
		// A null entry is skipped on both sides. If a later array holds the object in that place,
		// it counts as added then.
		if (Object && !Previous.Contains(Object))
		{
			Added.Add(Object);
		}
	}
	TArray<UGX_RevelMemberDataObject*> Removed;
	for (UGX_RevelMemberDataObject* Object : PreviousArray)
	{
		if (Object && !Current.Contains(Object))
		{
			Removed.Add(Object);
		}
	}
	for (UGX_RevelMemberDataObject* Object : Added)
	{
		RevelIdToObjectMap.Add(Object->GetRevelId(), Object);
		ReceiveRevelMemberRegistered(Object);
	}
	for (UGX_RevelMemberDataObject* Object : Removed)
	{
		RevelIdToObjectMap.Remove(Object->GetRevelId());
		OnRevelMemberUnregistered(Object);
		ReceiveRevelMemberUnregistered(Object);
	}
}
