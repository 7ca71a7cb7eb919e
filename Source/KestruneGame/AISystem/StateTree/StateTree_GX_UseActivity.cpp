/*
 * Ties a task object that reports its end by events to a state that is polled. EnterState makes
 * the task, lets its two end events write to a shared result cell and starts it; Tick only reads
 * that cell; ExitState aborts a task that is still running. Cell and task pointer live in the
 * instance data, because these methods are const and keep nothing in the node.
 */
#include "KestruneGame/AISystem/StateTree/StateTree_GX_UseActivity.h"

#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectComponent.h"
#include "KestruneGame/AISystem/SmartObjects/GX_UseActivityDefinitionStateTree.h"
#include "StateTree/StateTreeExecutionContext.h"

EStateTreeRunStatus FGX_StateTree_UseActivity::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FGX_StateTree_UseActivity_InstanceData& Data = Context.GetInstanceData<FGX_StateTree_UseActivity_InstanceData>(*this);
	if (Data.AIController == nullptr)
	{
		UE_VLOG(Context.GetOwner(), LogStateTree, Error, TEXT("FGX_StateTree_UseActivity failed since AIController is missing."));
		return EStateTreeRunStatus::Failed;
	}
	// The creator logs a missing controller or claim.
	UGX_UseActivityDefinitionStateTree* Task =
		UGX_UseActivityDefinitionStateTree::UseActivityDefinitionStateTree(Data.AIController, Data.ClaimedHandle, Data.ActivityDefinitionClass);
	if (Task == nullptr)
	{
		return EStateTreeRunStatus::Failed;
	}
	// The handlers share ownership of this cell, so an event that comes after the instance data is
	// gone or refilled still writes to live memory, and to its own run's result.
	const std::shared_ptr<EStateTreeRunStatus> Outcome = std::make_shared<EStateTreeRunStatus>(EStateTreeRunStatus::Running);
	Task->OnSucceeded.AddLambda([Outcome]() { *Outcome = EStateTreeRunStatus::Succeeded; });
	Task->OnFailed.AddLambda([Outcome]() { *Outcome = EStateTreeRunStatus::Failed; });
	// Handlers and instance data must be in place before activation: a task that ends inside that
	// call would otherwise report to nobody.
	Data.Task = Task;
	Data.Outcome = Outcome;
	// A start that fails ends the task at once, and with it the state.
	Task->ReadyForActivation();
	return *Outcome;
}

EStateTreeRunStatus FGX_StateTree_UseActivity::Tick(FStateTreeExecutionContext& Context, float DeltaTime) const
{
	const FGX_StateTree_UseActivity_InstanceData& Data = Context.GetInstanceData<FGX_StateTree_UseActivity_InstanceData>(*this);
	if (!Data.Outcome)
	{
		return EStateTreeRunStatus::Failed;
	}
	// A task that went away without a word (its owner ended it) counts as failed.
	if (*Data.Outcome == EStateTreeRunStatus::Running && !Data.Task.IsValid())
	{
		return EStateTreeRunStatus::Failed;
	}
	return *Data.Outcome;
}

void FGX_StateTree_UseActivity::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FGX_StateTree_UseActivity_InstanceData& Data = Context.GetInstanceData<FGX_StateTree_UseActivity_InstanceData>(*this);
	UGX_UseActivityDefinitionStateTree* Task = Data.Task.Get();
	// When the activity's own end caused the exit, there is nothing left to abort.
	if (Task != nullptr && !Task->IsFinished())
	{
		Task->RequestAbort();
	}
	Data.Task.Reset();
}
