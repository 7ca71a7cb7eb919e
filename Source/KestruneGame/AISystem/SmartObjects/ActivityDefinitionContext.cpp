/*
 * Drives one activity's state tree from start to stop, rebuilding a short-lived execution context
 * on top of the stored StateTreeInstanceData in each call. Activation stores the activity context,
 * checks the tree and its data, names the slot's user and only then starts the tree. Ticking and
 * stopping resolve the tree again through the activity context's definition and supply the context
 * data again before touching it. The performer, the smart object's actor and the claim must
 * therefore be set before activation, and the instance data must survive between calls because it
 * carries the run.
 */
#include "KestruneGame/AISystem/SmartObjects/ActivityDefinitionContext.h"

#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/GameplayInteractionContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_ActivityStateTreeSchema.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSubsystem.h"
#include "StateTree/StateTree.h"
#include "StateTree/StateTreeSchema.h"

namespace
{
	FString NameSafe(const UObject* Object)
	{
		return Object ? Object->GetName() : FString(TEXT("None"));
	}
	FString FullNameSafe(const UObject* Object)
	{
		return Object ? Object->GetFullName() : FString(TEXT("None"));
	}
}

// Either link may be missing: no activity context or no definition gives null, which callers treat
// as having nothing to run.
UStateTree* FActivityDefinitionContext::GetActivityStateTree() const
{
	const UGX_SmartObjectActivityDefinition* Definition = ActivityContext ? ActivityContext->GetActivityDefinition() : nullptr;
	return Definition ? Definition->GetStateTree() : nullptr;
}

bool FActivityDefinitionContext::ValidateStateTreeSchema(const FStateTreeExecutionContext& Context) const
{
	return FGameplayInteractionContext::ValidateStateTreeSchema(Context, ContextActor.Get(), SmartObjectActor.Get());
}

bool FActivityDefinitionContext::SetStateTreeExecutionContextRequirements(FStateTreeExecutionContext& Context)
{
	// This test comes first because the code below reads the schema through the context's state
	// tree.
	if (!Context.IsValid())
	{
		return false;
	}
	AActor* Actor = ContextActor.Get();
	if (!Actor)
	{
		UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to set the context data of StateTree asset %s: the activity has no context actor."),
			*FullNameSafe(Context.GetStateTree()));
		return false;
	}
	FGameplayInteractionContext::SetInteractionContextData(Context, Actor, SmartObjectActor.Get(), ClaimedHandle, SlotEntranceHandle, AbortContext);
	// Trees of the plain interaction schema run too; only the activity schema offers the item.
	const UStateTreeSchema* Schema = Context.GetStateTree()->GetSchema();
	// The name is looked up first, so a tree whose schema does not declare the item is not handed
	// one it never asked for.
	if (Schema && Schema->FindContextData(UGX_ActivityStateTreeSchema::ActivityContextName))
	{
		Context.SetContextDataByName(UGX_ActivityStateTreeSchema::ActivityContextName, FStateTreeDataView(ActivityContext.Get()));
	}
	// Supplying the items is not enough: an item that the schema needs and that is still without a
	// valid view makes this false, and the callers then neither start, tick nor stop the tree.
	return Context.AreContextDataViewsValid();
}

bool FActivityDefinitionContext::ActivateByActivityContext(UGX_ActivityContext* InActivityContext)
{
	// Stored before any check, because GetActivityStateTree reads it; a failed activation leaves
	// it set. IsValid does not cover it, so a null context is caught below as a missing tree.
	ActivityContext = InActivityContext;
	if (!IsValid())
	{
		UE_LOG(LogGameplayInteractions, Error, TEXT("Failed to activate interaction. Context is not properly setup."));
		return false;
	}
	AActor* Actor = ContextActor.Get();
	UStateTree* Tree = GetActivityStateTree();
	if (!Tree)
	{
		FGameplayInteractionContext::ReportError(Actor,
			FString::Printf(TEXT("Failed to activate interaction for %s. Definition %s doesn't point to a valid StateTree asset."), *NameSafe(Actor),
				*FullNameSafe(ActivityContext ? ActivityContext->GetActivityDefinition() : nullptr)));
		return false;
	}
	FStateTreeExecutionContext Context(*Actor, *Tree, StateTreeInstanceData);
	if (!Context.IsValid())
	{
		FGameplayInteractionContext::ReportError(Actor,
			FString::Printf(TEXT("Failed to activate interaction for %s. Unable to initialize StateTree execution context for StateTree asset: %s."),
				*NameSafe(Actor), *Tree->GetFullName()));
		return false;
	}
	// Runs before the context data is set, so actors of the wrong classes are turned down before
	// they are handed to the tree.
	if (!ValidateStateTreeSchema(Context))
	{
		return false;
	}
	if (!SetStateTreeExecutionContextRequirements(Context))
	{
		FGameplayInteractionContext::ReportError(Actor,
			FString::Printf(TEXT("Failed to activate interaction for %s. Unable to provide all external data views for StateTree asset: %s."),
				*NameSafe(Actor), *Tree->GetFullName()));
		return false;
	}
	USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(Actor->GetWorld());
	if (!Subsystem)
	{
		FGameplayInteractionContext::ReportError(Actor,
			FString::Printf(TEXT("Failed to retrieve %s. The subsystem should exist at this point."), *NameSafe(Subsystem)));
		return false;
	}
	// The slot's user is named before the tree starts, so a slot that cannot record one fails here
	// with no run to undo.
	if (!FGameplayInteractionContext::SetSlotUserActor(*Subsystem, ClaimedHandle, Actor))
	{
		FGameplayInteractionContext::ReportMissingSlotUserData(Actor, ClaimedHandle);
		return false;
	}
	FGameplayInteractionContext::StartTree(Context, *Tree);
	return true;
}

bool FActivityDefinitionContext::TickStateTree(float DeltaTime)
{
	// The early returns here and below leave LastRunStatus at its previous value, so false from
	// this method does not by itself mean that a new status was stored.
	if (!ActivityContext || !IsValid())
	{
		return false;
	}
	UStateTree* Tree = GetActivityStateTree();
	if (!Tree)
	{
		return false;
	}
	FStateTreeExecutionContext Context(*ContextActor.Get(), *Tree, StateTreeInstanceData);
	// Stays Unset when the context data cannot be supplied: the tree is then not ticked, Unset is
	// recorded and the caller gets false.
	EStateTreeRunStatus RunStatus = EStateTreeRunStatus::Unset;
	if (SetStateTreeExecutionContextRequirements(Context))
	{
		RunStatus = Context.Tick(DeltaTime);
	}
	LastRunStatus = RunStatus;
	return RunStatus == EStateTreeRunStatus::Running;
}

void FActivityDefinitionContext::DeactivateActivity(EStateTreeRunStatus CompletionStatus)
{
	AActor* Actor = ContextActor.Get();
	// Asks for less than IsValid: neither the claim nor the smart object's actor is tested, so
	// stopping is still attempted after that actor is gone.
	if (!ActivityContext || !Actor)
	{
		return;
	}
	UStateTree* Tree = GetActivityStateTree();
	if (!Tree)
	{
		FGameplayInteractionContext::ReportError(Actor,
			FString::Printf(TEXT("Failed to deactivate interaction for %s. Definition %s doesn't point to a valid StateTree asset."), *NameSafe(Actor),
				*FullNameSafe(ActivityContext->GetActivityDefinition())));
		return;
	}
	FStateTreeExecutionContext Context(*Actor, *Tree, StateTreeInstanceData);
	// If the data cannot be supplied, Stop is skipped, but the code goes on to clear the slot's
	// user.
	if (SetStateTreeExecutionContextRequirements(Context))
	{
		Context.Stop(CompletionStatus);
	}
	USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(Actor->GetWorld());
	if (!Subsystem)
	{
		FGameplayInteractionContext::ReportError(Actor,
			FString::Printf(TEXT("Failed to retrieve %s. The subsystem should exist at this point."), *NameSafe(Subsystem)));
		return;
	}
	// A slot without the user record had no user named at activation: nothing to clear.
	FGameplayInteractionContext::SetSlotUserActor(*Subsystem, ClaimedHandle, nullptr);
}
