/*
 * Carries one claimed smart-object slot from occupation to a running activity, and lets go of the
 * activity at the end. The static creator makes the task and stores the definition class;
 * StartInteraction later turns claim and class into a definition, a component and an activity
 * context, each step needing the one before. The context is then told who performs, and the
 * activity is activated through TaskDefinitionContext. ActivityContext, a weak pointer, is what
 * ReleaseInteraction uses to undo that claim on the activity.
 */
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSubsystem.h"

KCLASS_DEFINE(UGX_UseActivityDefinitionStateTree, KPROPERTY(TaskDefinitionContext), KPROPERTY(ActivityContext))

namespace
{
	FString NameOrNone(const UObject* Object)
	{
		return Object ? Object->GetName() : FString(TEXT("None"));
	}
}

UGX_UseActivityDefinitionStateTree::UGX_UseActivityDefinitionStateTree()
{
	UseName = TEXT("Task");
}

UGX_UseActivityDefinitionStateTree* UGX_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(AAIController* Controller,
	const FSmartObjectClaimHandle& ClaimHandle, TSubclassOf<UGX_SmartObjectActivityDefinition> InActivityDefinitionClass,
	ESmartObjectClaimPriority ClaimPriority)
{
	// The slot is claimed before the task exists: the priority has nothing left to decide.
	UGX_UseActivityDefinitionStateTree* Task = NewInteractionTask<UGX_UseActivityDefinitionStateTree>(Controller, ClaimHandle);
	if (Task)
	{
		Task->SetSmartObjectActivityDefinition(InActivityDefinitionClass);
	}
	return Task;
}

void UGX_UseActivityDefinitionStateTree::SetSmartObjectActivityDefinition(TSubclassOf<UGX_SmartObjectActivityDefinition> InActivityDefinitionClass)
{
	ActivityDefinitionClass = InActivityDefinitionClass ? InActivityDefinitionClass : TSubclassOf<UGX_SmartObjectActivityDefinition>(UGX_SmartObjectActivityDefinition::StaticClass());
}

bool UGX_UseActivityDefinitionStateTree::StartInteraction()
{
	static const TCHAR* const Function = TEXT("UGX_UseActivityDefinitionStateTree::StartInteraction");
	AAIController* Controller = GetAIController();
	if (!Controller)
	{
		UE_VLOG(GetOwnerActor(), LogGameplayInteractions, Error, TEXT("OwnerController is not set when trying to activate Task: %s."),
			*NameOrNone(GetOwnerActor()));
		return false;
	}
	USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(Controller->GetWorld());
	// Without a subsystem, or when the slot yields a definition of another type, the result is
	// null and the start fails here.
	const UGX_SmartObjectActivityDefinition* SmartObjectTaskDefinition =
		Subsystem ? Cast<UGX_SmartObjectActivityDefinition>(Subsystem->MarkSlotAsOccupied(ClaimedHandle, ActivityDefinitionClass)) : nullptr;
	if (!ensureMsgf(SmartObjectTaskDefinition != nullptr, TEXT("%s SmartObjectTaskDefinition was invalid when trying to mark handle as occupied."), Function))
	{
		return false;
	}
	// The uncast component is kept so that the message can name its owner even when the cast gives
	// null.
	USmartObjectComponent* FoundComponent = Subsystem->GetSmartObjectComponent(ClaimedHandle);
	UGX_SmartObjectComponent* SmartObjectComponent = Cast<UGX_SmartObjectComponent>(FoundComponent);
	if (!ensureMsgf(IsValid(SmartObjectComponent),
			TEXT("%s The SmartObjectComponent that is attached to %s is not a UGX_SmartObjectComponent, if the component was added through AngelScript, "
				 "please make sure the component is a \"USmartObjectComponent_AS\""),
			Function, *NameOrNone(FoundComponent ? FoundComponent->GetOwner() : nullptr)))
	{
		return false;
	}
	UGX_ActivityContext* Context = SmartObjectComponent->GetActivityContext(ClaimedHandle.SlotHandle, SmartObjectTaskDefinition);
	// Stored before the check and before activation, so a start that fails at activation still
	// leaves ReleaseInteraction a context to unclaim.
	ActivityContext = Context;
	if (!ensureMsgf(Context != nullptr, TEXT("%s ActivityContext was nullptr for %s, and it shouldn't be."), Function, *SmartObjectComponent->GetName()))
	{
		return false;
	}
	APawn* Pawn = Controller->GetPawn();
	// A controller without a pawn performs the activity itself.
	AActor* Performer = Pawn ? static_cast<AActor*>(Pawn) : Controller;
	// The performer, the object's actor and the claim are set before activation, which is given
	// only the activity context.
	TaskDefinitionContext.SetContextActor(Performer);
	TaskDefinitionContext.SetSmartObjectActor(SmartObjectComponent->GetOwner());
	TaskDefinitionContext.SetClaimedHandle(ClaimedHandle);
	Context->ActivityClaimed(this, Performer);
	return TaskDefinitionContext.ActivateByActivityContext(Context);
}

void UGX_UseActivityDefinitionStateTree::ReleaseInteraction()
{
	UGX_ActivityContext* Context = ActivityContext.Get();
	// The pointer is weak, so this catches a context destroyed since the start as well as a start
	// that never reached one.
	if (!ensureMsgf(Context != nullptr, TEXT("%s ActivityContext was nullptr, and it shouldn't be."), TEXT("UGX_UseActivityDefinitionStateTree::OnDestroy")))
	{
		return;
	}
	Context->ActivityUnclaimed(this);
	// Cleared so that a second call cannot unclaim twice; it meets the ensure above instead.
	ActivityContext.Reset();
}
