/*
 * Keeps the record of one activity at one slot: who offers it, who is using it and whether a user
 * can get to it. Initialize fills in the identity, after which a task claims and later releases
 * the context; both steps go through SetActivityState, then tell the component, then the script
 * event. Questions about continuing and about extra state records are passed to bound delegates.
 * CanBeReached and the debug output share QueryReachability, which asks the smart-object subsystem
 * for entrances and keeps those of this slot. The links to other objects are weak, so they are
 * tested before use.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectSubsystem.h"
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"
#include "Net/UnrealNetwork.h"

// The same five properties are registered in GetLifetimeReplicatedProps; keep the two lists in
// step. TaskOwner and TaskPerformer are in neither, so this class sends clients the state but not
// who holds the activity.
KCLASS_DEFINE(UGX_ActivityContext,
	KPROPERTY(SmartObjectComponent, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(OwnerActor, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(ActivityDefinition, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(SlotHandle, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(ActivityContextState, CPF_Net | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

FString LexToString(EActivityContextState State)
{
	// The enum lookup gives the short name, so the prefix is added by hand: Ready becomes
	// "EActivityContextState::Ready".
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
	// Only the slot handle is checked. The component, owner and definition may be null here, and
	// the methods that use them test them again.
	if (!ensureMsgf(InSlotHandle.IsValid(), TEXT("%s %s was given an invalid slot handle"), TEXT("UGX_ActivityContext::Initialize"), *GetName()))
	{
		return false;
	}
	SmartObjectComponent = InSmartObjectComponent;
	OwnerActor = InOwnerActor;
	SlotHandle = InSlotHandle;
	ActivityDefinition = InActivityDefinition;
	// Raised after the fields are stored, so a script handler can already read them through the
	// getters.
	OnInitialize(InOwnerActor, InActivityDefinition);
	return true;
}

UGX_UseActivityDefinitionStateTree* UGX_ActivityContext::GetTaskOwner() const
{
	return TaskOwner.Get();
}

void UGX_ActivityContext::SetActivityState(EActivityContextState NewState)
{
	// Assigned before the broadcast, so a listener that calls GetActivityState sees the new value.
	ActivityContextState = NewState;
	OnActivityContextStateChange.Broadcast(this, NewState);
}

void UGX_ActivityContext::ActivityClaimed(UGX_UseActivityDefinitionStateTree* InTask, AActor* InTaskPerformer)
{
	const TCHAR* const Function = TEXT("UGX_ActivityContext::ActivityClaimed");
	ensureMsgf(TaskOwner == nullptr, TEXT("%s When %s claimed Activity %s, the task was not null"), Function, *NameOrNone(OwnerActor.Get()),
		*NameOrNone(TaskOwner.Get()));
	ensureMsgf(ActivityContextState == EActivityContextState::Ready, TEXT("%s When %s claimed Activity %s, the state was not Ready"), Function,
		*NameOrNone(OwnerActor.Get()), *NameOrNone(TaskOwner.Get()));
	// The state is broadcast before the new task and performer are stored: listeners to this
	// change still see the previous holder, normally none. The component and the script event
	// below see the new one.
	SetActivityState(EActivityContextState::Continue);
	TaskOwner = InTask;
	TaskPerformer = InTaskPerformer;
	if (UGX_SmartObjectComponent* Component = SmartObjectComponent.Get(); IsValid(Component))
	{
		Component->ActivityContextClaimed(this);
	}
	OnActivityClaimed(TaskPerformer.Get());
}

void UGX_ActivityContext::ActivityUnclaimed(UGX_UseActivityDefinitionStateTree* InTask)
{
	ensureMsgf(TaskOwner == InTask, TEXT("%s When %s Unclaimed Activity %s, the InTask was not the same as the task in the context"),
		TEXT("UGX_ActivityContext::ActivityUnclaimed"), *NameOrNone(OwnerActor.Get()), *NameOrNone(TaskOwner.Get()));
	// The reverse of claiming: the state change, the component and the script event all come while
	// the task, performer and payload are still in place, so each can see who is leaving.
	SetActivityState(EActivityContextState::Ready);
	if (UGX_SmartObjectComponent* Component = SmartObjectComponent.Get(); IsValid(Component))
	{
		Component->ActivityContextUnclaimed(this);
	}
	OnActivityUnclaimed(TaskPerformer.Get());
	// Cleared last, since the script event above is passed the performer from this very field and
	// would otherwise get null.
	TaskPerformer.Reset();
	TaskOwner.Reset();
	OptionalPayload.Reset();
}

bool UGX_ActivityContext::CanContinueActivity(const FActivityRequestContext& InRequestContext)
{
	// IsBound must be tested first, because executing an unbound delegate that returns a value is
	// an error.
	return !OnCanContinueActivity.IsBound() || OnCanContinueActivity.Execute(this, InRequestContext);
}

TArray<FInstancedStruct> UGX_ActivityContext::GetActivityContextStateStructData()
{
	TArray<FInstancedStruct> StructData;
	// Every listener appends to the same array, so one must not empty it; without listeners the
	// result is empty.
	OnGetActivityContextStateStructData.Broadcast(this, StructData);
	return StructData;
}

UWorld* UGX_ActivityContext::GetWorld() const
{
	// Tries the component, then the owner actor, then the outer object. The outer is what answers
	// before Initialize has run, when the first two are still unset.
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
	// The name comes from the task's avatar actor, not from TaskPerformer, so the line reads "No
	// one" once the task is gone even if the performer still exists.
	if (const UGX_UseActivityDefinitionStateTree* Task = TaskOwner.Get())
	{
		InOutDebugData.DebugStrings.Add(FString(TEXT("Task Performer: ")) + NameOrNone(Task->GetAvatarActor()));
	}
	else
	{
		InOutDebugData.DebugStrings.Add(TEXT("Task Performer: No one"));
	}

	// The entrance, raised above the ground: green when it can be reached, red when not. Without a
	// definition there is no capsule or filter to ask with, and nothing to draw.
	FSmartObjectSlotEntranceLocationResult Entrance;
	const bool bReachable = QueryReachability(Entrance);
	if (IsValid(ActivityDefinition.Get()))
	{
		const UWorld* World = GetWorld();
		// The sphere lives for one frame's delta time, so calling this every frame shows a steady
		// sphere without piling up old ones.
		DrawDebugSphere(World, Entrance.Location + FVector::UpVector * 50.0, 50.f, 8, bReachable ? FColor::Green : FColor::Red, false,
			World ? World->GetDeltaSeconds() : 0.f, 0, 2.f);
	}
	InOutDebugData.DrawLocation = Entrance.Location;
	InOutDebugData.DebugStrings.Add(FString(TEXT("Is Slot Reachable: ")) + (bReachable ? TEXT("true") : TEXT("false")));
	// Listeners come last and receive the whole structure, so they can add to the lines and the
	// draw location set above.
	OnGetActivityContextDebugData.Broadcast(InOutDebugData);
}

FSmartObjectSlotEntranceLocationResult UGX_ActivityContext::CanBeReached() const
{
	FSmartObjectSlotEntranceLocationResult Result;
	// The yes or no answer is dropped, so callers have only the entrance result to judge by.
	QueryReachability(Result);
	return Result;
}

bool UGX_ActivityContext::QueryReachability(FSmartObjectSlotEntranceLocationResult& OutResult) const
{
	// Reset first, so each early return below hands back an empty result and not what the caller's
	// variable held before.
	OutResult = FSmartObjectSlotEntranceLocationResult();
	const UGX_SmartObjectActivityDefinition* Definition = ActivityDefinition.Get();
	if (!IsValid(Definition))
	{
		return false;
	}
	UWorld* World = GetWorld();
	const UGX_SmartObjectSubsystem* Subsystem = Cast<UGX_SmartObjectSubsystem>(USmartObjectSubsystem::GetCurrent(World));
	const AActor* Owner = OwnerActor.Get();
	if (!IsValid(Subsystem) || !IsValid(Owner))
	{
		return false;
	}

	// The request asks for an entry location that passes the navigation, ground, trajectory and
	// overlap checks. The slot's own location is not accepted as a fallback, so a slot without a
	// usable entrance is not reported as reachable merely because it exists.
	FSmartObjectSlotEntranceLocationRequest Request;
	Request.ValidationFilter = Definition->GetSmartObjectSlotValidationFilter();
	Request.UserCapsuleParams = Definition->GetSmartObjectUserCapsuleParams();
	if (const UNavigationSystemV1* Navigation = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World); IsValid(Navigation))
	{
		Request.NavigationData = Navigation->GetDefaultNavDataInstance();
	}
	const USceneComponent* Root = Owner->GetRootComponent();
	Request.SearchLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	Request.SelectMethod = FSmartObjectSlotEntrySelectionMethod::First;
	Request.LocationType = ESmartObjectSlotNavigationLocationType::Entry;
	Request.bProjectNavigationLocation = true;
	Request.bTraceGroundLocation = true;
	Request.bCheckTransitionTrajectory = true;
	Request.bCheckEntranceLocationOverlap = true;
	Request.bCheckSlotLocationOverlap = true;
	Request.bUseSlotLocationAsFallback = false;

	const UGX_SmartObjectComponent* Component = SmartObjectComponent.Get();
	const USmartObjectDefinition* SmartObjectDefinition = IsValid(Component) ? Component->GetDefinition() : nullptr;
	if (!SmartObjectDefinition)
	{
		return false;
	}

	TArray<FSmartObjectSlotEntranceLocationResult> Entrances;
	// The query takes the smart object's handle, not the slot's, so entrances of its other slots
	// can come back too and the loop below has to sort them out.
	UGX_SmartObjectSubsystem::QueryAllValidatedEntranceLocationsByHandle(World, *SmartObjectDefinition,
		Root ? Root->GetComponentTransform() : FTransform::Identity, Owner, Request, SlotHandle.GetSmartObjectHandle(), Entrances);

	// The slot's first valid entrance, else its first one: a slot whose first candidate is rejected may
	// still be reached through a later one.
	const FSmartObjectSlotEntranceLocationResult* First = nullptr;
	for (const FSmartObjectSlotEntranceLocationResult& Entrance : Entrances)
	{
		const FSmartObjectSlotHandle& EntranceSlot = Entrance.EntranceHandle.SlotHandle;
		if (!ensureMsgf(EntranceSlot.IsValid(), TEXT("%s an entrance of %s has no valid slot handle"), TEXT("UGX_ActivityContext::CanBeReached"),
				*GetName()))
		{
			continue;
		}
		// Without this test a valid entrance of a neighbouring slot would make this one look
		// reachable.
		if (EntranceSlot != SlotHandle)
		{
			continue;
		}
		// The first valid entrance ends the search. For this slot's entrances rejected, valid,
		// valid, the second is returned with true; for rejected, rejected, the loop runs out and
		// the first is returned with false.
		if (Entrance.bIsValid)
		{
			OutResult = Entrance;
			return true;
		}
		if (!First)
		{
			// Points into Entrances, which must not change while the loop runs; the entry is
			// copied out before the array goes away.
			First = &Entrance;
		}
	}
	if (First)
	{
		OutResult = *First;
		return false;
	}
	// Reached only when the list held no entrance at all for this slot; a rejected one has already
	// returned false above.
	return Subsystem->FindEntranceLocationForSlot(SlotHandle, Request, OutResult);
}
