/*
 * Builds and looks up the activity contexts of one smart object. On the authority,
 * RegisterToSubsystem registers the object and then CreateContextObjects fills ActivityContexts,
 * the replicated list from which SlotActivityContexts is derived; a client rebuilds that map when
 * the list arrives. Context lookups by slot read the map and those by tag read the list, while
 * definition lookups go to the smart-object definition and need no contexts. EndPlay undoes the
 * debug subscription and, on the authority, destroys the contexts. Any code that changes
 * ActivityContexts has to call PopulateContextActivityObjects afterwards, or slot lookups answer
 * from the old map.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"

#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/String/Text.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityTypes.h"
#include "KestruneGame/DebugSystem/DebugTextInWorld/GX_DebugTextInWorldSubsystem.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "Net/UnrealNetwork.h"
#include "Object/UObject/DataValidation.h"
#include "SmartObjects/SmartObjectSubsystem.h"

KCLASS_DEFINE(UGX_SmartObjectComponent, KPROPERTY(ValidationFilter, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(UserCapsuleParams, CPF_Edit | CPF_BlueprintVisible), KPROPERTY_REPNOTIFY(ActivityContexts, OnRep_ActivityContexts))

UGX_SmartObjectComponent::UGX_SmartObjectComponent()
{
	// Ticking must be permitted here, or SetComponentTickEnabled could not turn it on later; it
	// stays off until the debug variable asks for it.
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	// The contexts travel as subobjects of this component, so the component itself has to
	// replicate.
	SetIsReplicated(true);
}

void UGX_SmartObjectComponent::BeginPlay()
{
	Super::BeginPlay();
	const AActor* Owner = GetOwner();
	// GetIsOwnerActive answers false unless overridden, so by default the debug wiring below is
	// not reached.
	if (!Owner || !Owner->HasAuthority() || !GetIsOwnerActive())
	{
		return;
	}
	SetComponentTickEnabled(false);
	IConsoleVariable* ShowVariable = KestruneConsoleVariables::CVarShowSmartObject.AsVariable();
	// The handle check keeps a second BeginPlay from binding twice, which would leave one binding
	// that EndPlay has no handle for.
	if (ShowVariable && !ShowSmartObjectHandle.IsValid())
	{
		ShowSmartObjectHandle = ShowVariable->OnChangedDelegate().AddUObject(this, &UGX_SmartObjectComponent::OnShowSmartObject);
	}
	// The delegate reports only later changes, so the value already in force is read once here.
	bShowDebug = KestruneConsoleVariables::CVarShowSmartObject.GetValueOnGameThread();
	SetComponentTickEnabled(bShowDebug);
}

void UGX_SmartObjectComponent::OnShowSmartObject(IConsoleVariable* Variable)
{
	bShowDebug = Variable && Variable->GetBool();
	SetComponentTickEnabled(bShowDebug);
}

void UGX_SmartObjectComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	DrawDebug();
}

void UGX_SmartObjectComponent::DrawDebug() const
{
	if (!bShowDebug)
	{
		return;
	}
	UWorld* World = GetWorld();
	UGX_DebugTextInWorldSubsystem* DebugText = World ? World->GetSubsystem<UGX_DebugTextInWorldSubsystem>() : nullptr;
	const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
	APlayerController* Player = GameInstance ? GameInstance->GetFirstLocalPlayerController(World) : nullptr;
	if (!DebugText || !Player)
	{
		return;
	}
	const APawn* Viewer = Player->GetPawn();
	if (!Viewer)
	{
		// A player without a pawn may be spectating, and then the distance is measured from the
		// spectator pawn.
		Viewer = Player->GetSpectatorPawn();
	}
	AActor* Owner = GetOwner();
	if (!Viewer || !Owner)
	{
		return;
	}
	const auto RootLocation = [](const AActor* Actor) {
		const USceneComponent* Root = Actor->GetRootComponent();
		// An actor without a root component counts as standing at the world origin.
		return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	};
	const float Distance = float(FVector::Dist(RootLocation(Owner), RootLocation(Viewer)));
	// With a limit of 1000, a viewer at exactly 1000 still gets the text and one at 1001 does not.
	if (Distance > KestruneConsoleVariables::CVarShowSmartObjectDistance.GetValueOnGameThread())
	{
		return;
	}
	TArray<FActivityContextDebugData> Entries;
	for (UGX_ActivityContext* Context : ActivityContexts)
	{
		if (IsValid(Context))
		{
			Context->GetActivityContextDebugData(Entries.AddDefaulted_GetRef());
		}
	}
	for (const FActivityContextDebugData& Entry : Entries)
	{
		FString Text;
		for (int32 Index = 0; Index < Entry.DebugStrings.Num(); ++Index)
		{
			// Line breaks go between the strings only: three strings give two breaks and none at
			// the end.
			if (Index > 0)
			{
				Text += TEXT("\n");
			}
			Text += Entry.DebugStrings[Index];
		}
		DebugText->AddDebugTextInLocation(Player, Owner, Entry.DrawLocation, Text, FColor::Yellow);
	}
}

EDataValidationResult UGX_SmartObjectComponent::IsDataValid(FDataValidationContext& Context) const
{
	if (ValidationFilter.Get() == nullptr)
	{
		const AActor* Owner = GetOwner();
		Context.AddError(FText::FromString(FString(TEXT("UGX_SmartObjectComponent::IsDataValid")) + TEXT(" The smart object component on ")
			+ (Owner ? Owner->GetName() : FString(TEXT("None"))) + TEXT(" need a valid ValidationFilter.")));
	}
	return Super::IsDataValid(Context);
}

bool UGX_SmartObjectComponent::RegisterReplicatedObject(UGX_ActivityContext* InContext)
{
	const AActor* Owner = GetOwner();
	if (!IsValid(InContext) || !Owner || !Owner->HasAuthority())
	{
		return false;
	}
	// Only the subobject list changes here. The context does not enter ActivityContexts, so the
	// lookups do not find it through this call.
	AddReplicatedSubObject(InContext);
	return true;
}

bool UGX_SmartObjectComponent::UnregisterReplicatedObject(UGX_ActivityContext* InContext, bool bDestroy)
{
	const AActor* Owner = GetOwner();
	if (!IsValid(InContext) || !Owner || !Owner->HasAuthority())
	{
		return false;
	}
	// The context leaves the subobject list before it may be destroyed, so replication is not left
	// with a destroyed object.
	RemoveReplicatedSubObject(InContext);
	if (bDestroy)
	{
		InContext->DestroyObject();
	}
	return true;
}

void UGX_SmartObjectComponent::RegisterToSubsystem()
{
	const AActor* Owner = GetOwner();
	// Without a definition there are no slots to offer, so the call does nothing and
	// bRegisteredToSubsystem stays false, leaving a later call free to register.
	if (!Owner || Owner->GetLocalRole() < ROLE_Authority || bRegisteredToSubsystem || !GetDefinition())
	{
		return;
	}
	UWorld* World = GetWorld();
	if (!World || !IsValid(World) || World->WorldType == EWorldType::EditorPreview || !World->IsGameWorld())
	{
		return;
	}
	// Registration has to precede CreateContextObjects, which asks the subsystem for the slots of
	// the registered handle.
	if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(World))
	{
		bRegisteredToSubsystem = Subsystem->RegisterSmartObject(this);
	}
	// Contexts left from an earlier registration stop the work here; creating more would give a
	// slot two contexts for the same definition.
	if (!ensureMsgf(ActivityContexts.IsEmpty(), TEXT("%s had already created ContextObjects, no need to create them again"),
			TEXT("UGX_SmartObjectComponent::RegisterToSubsystem")))
	{
		return;
	}
	CreateContextObjects();
}

void UGX_SmartObjectComponent::RegisterSmartObjectDefinitionToSubsystem(USmartObjectDefinition* InDefinition)
{
	// The first definition wins. RegisterToSubsystem refuses to run without one, so a definition
	// chosen at run time has to be set before that call.
	if (GetDefinition() || !InDefinition || InDefinition->IsGarbage())
	{
		return;
	}
	SetDefinition(InDefinition);
}

void UGX_SmartObjectComponent::CreateContextObjects()
{
	const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
	TArray<FSmartObjectSlotHandle> SlotHandles;
	// Without a subsystem the handle list stays empty, so no context is made and the slot map ends
	// up empty too.
	if (Subsystem)
	{
		Subsystem->GetAllSlots(GetRegisteredHandle(), SlotHandles);
	}
	AActor* Owner = GetOwner();
	for (const FSmartObjectSlotHandle& SlotHandle : SlotHandles)
	{
		// There is one context per pair of slot and definition: three slots offering two, one and
		// no activities give 2 + 1 + 0 = 3 contexts.
		for (UGX_SmartObjectActivityDefinition* Definition : GetActivityDefinitionsBySlotHandle(SlotHandle))
		{
			UGX_ActivityContext* Context = Definition->CreateContext(this, Owner, SlotHandle);
			if (!IsValid(Context))
			{
				continue;
			}
			ActivityContexts.Add(Context);
			if (Owner && Owner->HasAuthority())
			{
				AddReplicatedSubObject(Context);
			}
		}
	}
	// The authority fills its slot map here; clients do it in OnRep_ActivityContexts.
	PopulateContextActivityObjects();
}

void UGX_SmartObjectComponent::PopulateContextActivityObjects()
{
	// The map is rebuilt from nothing, so repeated calls neither double entries nor keep contexts
	// that have left the list. The reserved size is an upper bound, since contexts of one slot
	// share a key.
	SlotActivityContexts.Reset();
	SlotActivityContexts.Reserve(ActivityContexts.Num());
	for (UGX_ActivityContext* Context : ActivityContexts)
	{
		if (IsValid(Context))
		{
			SlotActivityContexts.FindOrAdd(Context->GetSlotHandle()).Add(Context);
		}
	}
}

void UGX_SmartObjectComponent::OnRep_ActivityContexts()
{
	PopulateContextActivityObjects();
}

void UGX_SmartObjectComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	// The subscription is dropped ahead of the authority check, so its release does not depend on
	// the owner still being there.
	if (ShowSmartObjectHandle.IsValid())
	{
		if (IConsoleVariable* ShowVariable = KestruneConsoleVariables::CVarShowSmartObject.AsVariable())
		{
			ShowVariable->OnChangedDelegate().Remove(ShowSmartObjectHandle);
		}
		ShowSmartObjectHandle.Reset();
	}
	const AActor* Owner = GetOwner();
	if (!Owner || !Owner->HasAuthority())
	{
		return;
	}
	for (UGX_ActivityContext* Context : ActivityContexts)
	{
		if (IsValid(Context))
		{
			RemoveReplicatedSubObject(Context);
			Context->DestroyObject();
		}
	}
}

TArray<UGX_SmartObjectActivityDefinition*> UGX_SmartObjectComponent::GetActivityDefinitions() const
{
	TArray<UGX_SmartObjectActivityDefinition*> Out;
	if (const USmartObjectDefinition* Definition = GetDefinition())
	{
		for (int32 SlotIndex = 0; SlotIndex < Definition->GetSlots().Num(); ++SlotIndex)
		{
			// Only the slot index matters to the lookup. A definition offered in two slots appears
			// twice in the result, in slot order.
			Out.Append(GetActivityDefinitionsBySlotHandle(FSmartObjectSlotHandle(GetRegisteredHandle(), SlotIndex)));
		}
	}
	return Out;
}

TArray<UGX_SmartObjectActivityDefinition*> UGX_SmartObjectComponent::GetActivityDefinitionsBySlotHandle(const FSmartObjectSlotHandle& SlotHandle) const
{
	TArray<UGX_SmartObjectActivityDefinition*> Out;
	const USmartObjectDefinition* Definition = GetDefinition();
	const FSmartObjectSlotDefinition* Slot = Definition ? Definition->GetSlot(SlotHandle.GetSlotIndex()) : nullptr;
	if (Slot)
	{
		// Behaviours of other kinds fail the cast and are passed over, so a slot can mix
		// activities with unrelated behaviours.
		for (const TObjectPtr<USmartObjectBehaviorDefinition>& Behavior : Slot->BehaviorDefinitions)
		{
			if (UGX_SmartObjectActivityDefinition* Activity = Cast<UGX_SmartObjectActivityDefinition>(Behavior.Get()); IsValid(Activity))
			{
				Out.Add(Activity);
			}
		}
	}
	return Out;
}

TArray<UGX_SmartObjectActivityDefinition*> UGX_SmartObjectComponent::GetActivityDefinitionsByTag(const FGameplayTag& InActivityTag) const
{
	TArray<UGX_SmartObjectActivityDefinition*> Out;
	for (UGX_SmartObjectActivityDefinition* Definition : GetActivityDefinitions())
	{
		// Matching follows the tag hierarchy: asking for "Activity.Sit" also finds
		// "Activity.Sit.Bench", but asking for the longer tag does not find the shorter one.
		if (Definition->GetActivityTag().MatchesTag(InActivityTag))
		{
			Out.Add(Definition);
		}
	}
	return Out;
}

bool UGX_SmartObjectComponent::GetActivityDefinitionsByTagAndSlotHandle(TArray<UGX_SmartObjectActivityDefinition*>& OutArray,
	const FSmartObjectSlotHandle& SlotHandle, const FGameplayTagContainer& InTagContainer) const
{
	// The caller's array is emptied first, so the returned bool speaks for this slot alone.
	OutArray.Reset();
	for (UGX_SmartObjectActivityDefinition* Definition : GetActivityDefinitionsBySlotHandle(SlotHandle))
	{
		if (Definition->GetActivityTag().MatchesAny(InTagContainer))
		{
			OutArray.Add(Definition);
		}
	}
	return !OutArray.IsEmpty();
}

UGX_ActivityContext* UGX_SmartObjectComponent::GetActivityContext(const FSmartObjectSlotHandle& SlotHandle,
	const UGX_SmartObjectActivityDefinition* SmartObjectTaskDefinition) const
{
	if (const TArray<TWeakObjectPtr<UGX_ActivityContext>>* Contexts = SlotActivityContexts.Find(SlotHandle))
	{
		for (const TWeakObjectPtr<UGX_ActivityContext>& Weak : *Contexts)
		{
			UGX_ActivityContext* Context = Weak.Get();
			// Definitions are compared by pointer, and the first live match in the slot is
			// returned. The map holds weak pointers, so a context that is gone is skipped.
			if (IsValid(Context) && Context->GetActivityDefinition() == SmartObjectTaskDefinition)
			{
				return Context;
			}
		}
	}
	return nullptr;
}

TArray<UGX_ActivityContext*> UGX_SmartObjectComponent::GetActivityContextsByTag(const FGameplayTag& InActivityTag) const
{
	TArray<UGX_ActivityContext*> Out = GetAllActivityContexts();
	auto Keeps = [&InActivityTag](const UGX_ActivityContext* Context)
	{
		const UGX_SmartObjectActivityDefinition* Definition = IsValid(Context) ? Context->GetActivityDefinition() : nullptr;
		return IsValid(Definition) && Definition->GetActivityTag().MatchesTag(InActivityTag);
	};
	// Removal takes the last staying entry into a removed one's place (the order is not kept).
	int32 Count = Out.Num();
	int32 Index = 0;
	// Entries before Index are kept ones and entries from Count on are dropped. With K kept and X
	// not, [K1, X, K2, X, K3] becomes [K1, K3, K2]: K3 fills the first gap, and the second X, now
	// last, is cut off.
	while (Index < Count)
	{
		if (Keeps(Out[Index]))
		{
			++Index;
			continue;
		}
		while (Count - 1 > Index && !Keeps(Out[Count - 1]))
		{
			--Count;
		}
		if (Count - 1 == Index)
		{
			--Count;
			break;
		}
		Out[Index] = Out[Count - 1];
		--Count;
		++Index;
	}
	Out.SetNum(Count);
	return Out;
}

bool UGX_SmartObjectComponent::GetSmartObjectSlotHandles(TArray<FSmartObjectSlotHandle>& OutHandles) const
{
	const USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(GetWorld());
	if (!Subsystem)
	{
		// False means that no subsystem could be asked, and OutHandles is left as the caller
		// passed it.
		return false;
	}
	Subsystem->GetAllSlots(GetRegisteredHandle(), OutHandles);
	return true;
}

int32 UGX_SmartObjectComponent::GetTotalSlots() const
{
	int32 Count = 0;
	for (const auto& Pair : SlotActivityContexts)
	{
		// Slots are counted, not contexts: one slot with two contexts and another with one give 2.
		Count += Pair.Value.IsEmpty() ? 0 : 1;
	}
	return Count;
}

void UGX_SmartObjectComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	// Subobject registration sends the contexts themselves; this sends the list that names them,
	// whose arrival triggers OnRep_ActivityContexts.
	DOREPLIFETIME(UGX_SmartObjectComponent, ActivityContexts);
}
