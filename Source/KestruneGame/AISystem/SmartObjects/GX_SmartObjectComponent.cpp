#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"

#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Net/UnrealNetwork.h"
#include "SmartObjects/SmartObjectSubsystem.h"

KCLASS_DEFINE(UGX_SmartObjectComponent, KPROPERTY(ValidationFilter, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(UserCapsuleParams, CPF_Edit | CPF_BlueprintVisible), KPROPERTY_REPNOTIFY(ActivityContexts, OnRep_ActivityContexts))

UGX_SmartObjectComponent::UGX_SmartObjectComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = false;
	SetIsReplicated(true);
}

void UGX_SmartObjectComponent::BeginPlay()
{
	Super::BeginPlay();
}

void UGX_SmartObjectComponent::RegisterToSubsystem()
{
	const AActor* Owner = GetOwner();
	if (!Owner || Owner->GetLocalRole() < ROLE_Authority || bRegisteredToSubsystem || !GetDefinition())
	{
		return;
	}
	UWorld* World = GetWorld();
	if (!World || !IsValid(World) || World->WorldType == EWorldType::EditorPreview || !World->IsGameWorld())
	{
		return;
	}
	if (USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(World))
	{
		bRegisteredToSubsystem = Subsystem->RegisterSmartObject(this);
	}
	if (!ensureMsgf(ActivityContexts.IsEmpty(), TEXT("%s had already created ContextObjects, no need to create them again"),
			TEXT("UGX_SmartObjectComponent::RegisterToSubsystem")))
	{
		return;
	}
	CreateContextObjects();
}

void UGX_SmartObjectComponent::RegisterSmartObjectDefinitionToSubsystem(USmartObjectDefinition* InDefinition)
{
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
	if (Subsystem)
	{
		Subsystem->GetAllSlots(GetRegisteredHandle(), SlotHandles);
	}
	AActor* Owner = GetOwner();
	for (const FSmartObjectSlotHandle& SlotHandle : SlotHandles)
	{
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
	PopulateContextActivityObjects();
}

void UGX_SmartObjectComponent::PopulateContextActivityObjects()
{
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
		Count += Pair.Value.IsEmpty() ? 0 : 1;
	}
	return Count;
}

void UGX_SmartObjectComponent::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UGX_SmartObjectComponent, ActivityContexts);
}
