#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "Net/UnrealNetwork.h"

KCLASS_DEFINE(UGX_ActivityContext,
	KPROPERTY(SmartObjectComponent, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(OwnerActor, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(ActivityDefinition, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(SlotHandle, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(ActivityContextState, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

FString LexToString(EActivityContextState State)
{
	return FString(TEXT("EActivityContextState::")) + StaticEnum<EActivityContextState>()->GetNameStringByValue(int64(State));
}

namespace
{
	FString NameOrNone(const UObject* Object)
	{
		return Object ? Object->GetName() : FString(TEXT("None"));
	}
}

void UGX_ActivityContext::GetLifetimeReplicatedProps(TArray<FLifetimeProperty>& OutLifetimeProps) const
{
	Super::GetLifetimeReplicatedProps(OutLifetimeProps);
	DOREPLIFETIME(UGX_ActivityContext, SmartObjectComponent);
	DOREPLIFETIME(UGX_ActivityContext, OwnerActor);
	DOREPLIFETIME(UGX_ActivityContext, ActivityDefinition);
	DOREPLIFETIME(UGX_ActivityContext, ActivityContextState);
	// Set once at creation; clients file the contexts under it.
	DOREPLIFETIME(UGX_ActivityContext, SlotHandle);
}

bool UGX_ActivityContext::Initialize(UGX_SmartObjectComponent* InSmartObjectComponent, AActor* InOwnerActor, const FSmartObjectSlotHandle& InSlotHandle,
	UGX_SmartObjectActivityDefinition* InActivityDefinition)
{
	if (!ensureMsgf(InSlotHandle.IsValid(), TEXT("%s %s was given an invalid slot handle"), TEXT("UGX_ActivityContext::Initialize"), *GetName()))
	{
		return false;
	}
	SmartObjectComponent = InSmartObjectComponent;
	OwnerActor = InOwnerActor;
	SlotHandle = InSlotHandle;
	ActivityDefinition = InActivityDefinition;
	OnInitialize(InOwnerActor, InActivityDefinition);
	return true;
}

void UGX_ActivityContext::SetActivityState(EActivityContextState NewState)
{
	ActivityContextState = NewState;
	OnActivityContextStateChange.Broadcast(this, NewState);
}

void UGX_ActivityContext::ActivityClaimed(UAITask* InTask, AActor* InTaskPerformer)
{
	const TCHAR* const Function = TEXT("UGX_ActivityContext::ActivityClaimed");
	ensureMsgf(TaskOwner == nullptr, TEXT("%s When %s claimed Activity %s, the task was not null"), Function, *NameOrNone(OwnerActor.Get()),
		*NameOrNone(TaskOwner.Get()));
	ensureMsgf(ActivityContextState == EActivityContextState::Ready, TEXT("%s When %s claimed Activity %s, the state was not Ready"), Function,
		*NameOrNone(OwnerActor.Get()), *NameOrNone(TaskOwner.Get()));
	SetActivityState(EActivityContextState::Continue);
	TaskOwner = InTask;
	TaskPerformer = InTaskPerformer;
	if (UGX_SmartObjectComponent* Component = SmartObjectComponent.Get(); IsValid(Component))
	{
		Component->ActivityContextClaimed(this);
	}
	OnActivityClaimed(TaskPerformer.Get());
}

void UGX_ActivityContext::ActivityUnclaimed(UAITask* InTask)
{
	ensureMsgf(TaskOwner == InTask, TEXT("%s When %s Unclaimed Activity %s, the InTask was not the same as the task in the context"),
		TEXT("UGX_ActivityContext::ActivityUnclaimed"), *NameOrNone(OwnerActor.Get()), *NameOrNone(TaskOwner.Get()));
	SetActivityState(EActivityContextState::Ready);
	if (UGX_SmartObjectComponent* Component = SmartObjectComponent.Get(); IsValid(Component))
	{
		Component->ActivityContextUnclaimed(this);
	}
	OnActivityUnclaimed(TaskPerformer.Get());
	TaskPerformer.Reset();
	TaskOwner.Reset();
	OptionalPayload.Reset();
}

bool UGX_ActivityContext::CanContinueActivity(const FActivityRequestContext& InRequestContext)
{
	return !OnCanContinueActivity.IsBound() || OnCanContinueActivity.Execute(this, InRequestContext);
}

TArray<FInstancedStruct> UGX_ActivityContext::GetActivityContextStateStructData()
{
	TArray<FInstancedStruct> StructData;
	OnGetActivityContextStateStructData.Broadcast(this, StructData);
	return StructData;
}

UWorld* UGX_ActivityContext::GetWorld() const
{
	if (const UGX_SmartObjectComponent* Component = SmartObjectComponent.Get(); IsValid(Component))
	{
		return Component->GetWorld();
	}
	if (const AActor* Owner = OwnerActor.Get(); IsValid(Owner))
	{
		return Owner->GetWorld();
	}
	const UObject* Outer = GetOuter();
	return IsValid(Outer) ? Outer->GetWorld() : nullptr;
}

void UGX_ActivityContext::GetActivityContextDebugData(FActivityContextDebugData& InOutDebugData)
{
	if (const UGX_SmartObjectActivityDefinition* Definition = ActivityDefinition.Get(); IsValid(Definition))
	{
		Definition->GetActivityDefinitionDebugData(InOutDebugData);
	}
	InOutDebugData.DebugStrings.Add(TEXT("--- Activity Context ---"));
	InOutDebugData.DebugStrings.Add(FString(TEXT("Activity Context Name: ")) + GetName());
	InOutDebugData.DebugStrings.Add(FString(TEXT("Activity Context State: ")) + LexToString(ActivityContextState));
	if (const UAITask* Task = TaskOwner.Get())
	{
		InOutDebugData.DebugStrings.Add(FString(TEXT("Task Performer: ")) + NameOrNone(Task->GetAvatarActor()));
	}
	else
	{
		InOutDebugData.DebugStrings.Add(TEXT("Task Performer: No one"));
	}
	OnGetActivityContextDebugData.Broadcast(InOutDebugData);
}
