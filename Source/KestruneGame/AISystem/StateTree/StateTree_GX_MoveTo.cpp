/*
 * Drives a UGX_AITask_MoveTo from the state-tree callbacks. EnterState resolves the task owner and
 * calls PerformMoveTask, which builds the request, obtains a task from PrepareMoveToTask and
 * starts it. Tick polls that task and goes through PerformMoveTask again when the destination has
 * drifted, and ExitState cancels what still runs. The callbacks are const, so all state that lasts
 * between them lives in the instance data. TaskOwner has to be set before PerformMoveTask, since
 * PrepareMoveToTask reads it.
 */
#include "KestruneGame/AISystem/StateTree/StateTree_GX_MoveTo.h"

#include "Engine/AI/AISystem.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_AITask_MoveTo.h"
#include "KestruneGame/AISystem/StateTree/StateTreeGXTaskOwner.h"
#include "StateTree/StateTreeExecutionContext.h"

// Replaces the header's initial values with the project's AI settings. The single setting
// bFinishMoveOnGoalOverlap feeds both reach tests, agent and goal radius alike.
FStateTreeGXMoveToTaskInstanceData::FStateTreeGXMoveToTaskInstanceData()
{
	const UAISystem* Settings = UAISystem::Get();
	AcceptableRadius = Settings->AcceptanceRadius;
	bAllowStrafe = Settings->bAllowStrafing;
	bAllowPartialPath = Settings->bAcceptPartialPaths;
	bReachTestIncludesAgentRadius = Settings->bFinishMoveOnGoalOverlap;
	bReachTestIncludesGoalRadius = Settings->bFinishMoveOnGoalOverlap;
}

// Called from Tick when the task is gone, before a restart and at the end of the move, so the
// output is not rewritten on ticks where the move simply goes on. Destination is copied even when
// the goal was TargetActor, and a missing task gives the result Invalid.
void FStateTree_GX_MoveTo::RefreshOutput(FStateTreeGXMoveToTaskInstanceData& Data)
{
	Data.MoveToOutputData.Destination = Data.Destination;
	const UGX_AITask_MoveTo* Task = Data.MoveToTask.Get();
	Data.MoveToOutputData.MoveResult = Task ? Task->GetMoveResult() : EPathFollowingResult::Invalid;
	Data.MoveToOutputData.WasPartialPath = Data.IsPartial;
}

EStateTreeRunStatus FStateTree_GX_MoveTo::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FStateTreeGXMoveToTaskInstanceData& Data = Context.GetInstanceData<FStateTreeGXMoveToTaskInstanceData>(*this);
	AAIController* Controller = Data.AIController;
	if (Controller == nullptr)
	{
		UE_VLOG(Context.GetOwner(), LogStateTree, Error, TEXT("FStateTree_GX_MoveTo failed since AIController is missing."));
		return EStateTreeRunStatus::Failed;
	}
	UObject* OwnerObject = nullptr;
	StateTreeGXTasks::FindTaskOwner(*Controller, OwnerObject);
	Data.TaskOwner = OwnerObject;

	const EStateTreeRunStatus Status = PerformMoveTask(Context, *Controller);
	// Looked at after PerformMoveTask, once the task has been given its request. The flag does not
	// alter the status returned here; Tick uses it for ReportPartialAsFailed.
	if (const UGX_AITask_MoveTo* Task = Data.MoveToTask.Get(); Task && Task->GetPath().IsValid() && Task->GetPath()->IsPartial())
	{
		Data.IsPartial = true;
	}
	return Status;
}

UGX_AITask_MoveTo* FStateTree_GX_MoveTo::PrepareMoveToTask(FStateTreeExecutionContext& Context, AAIController& Controller,
	UGX_AITask_MoveTo* ExistingTask, const FAIMoveRequest& MoveRequest) const
{
	FStateTreeGXMoveToTaskInstanceData& Data = Context.GetInstanceData<FStateTreeGXMoveToTaskInstanceData>(*this);
	UGX_AITask_MoveTo* Task = ExistingTask;
	if (Task == nullptr)
	{
		// TaskOwner is a weak pointer, so the owner may have gone since EnterState. The cast then
		// gives null and the controller itself becomes the owner.
		IGameplayTaskOwnerInterface* Owner = Cast<IGameplayTaskOwnerInterface>(Data.TaskOwner.Get());
		if (Owner == nullptr)
		{
			Owner = &Controller;
		}
		Task = UAITask::NewAITask<UGX_AITask_MoveTo>(Controller, Owner, Owner->GetGameplayTaskDefaultPriority());
	}
	if (Task)
	{
		// Done for a reused task as well as a new one; this is how a restart gives the existing
		// task its new goal.
		Task->SetUp(&Controller, MoveRequest);
	}
	return Task;
}

EStateTreeRunStatus FStateTree_GX_MoveTo::PerformMoveTask(FStateTreeExecutionContext& Context, AAIController& Controller) const
{
	FStateTreeGXMoveToTaskInstanceData& Data = Context.GetInstanceData<FStateTreeGXMoveToTaskInstanceData>(*this);
	FAIMoveRequest MoveRequest;
	const UClass* Filter = Data.FilterClass.Get();
	// An unset filter, or a class that is not a navigation filter, falls back to the controller's
	// default instead of failing the move.
	MoveRequest.SetNavigationFilter(Filter && Filter->IsChildOf(UNavigationQueryFilter::StaticClass()) ? Data.FilterClass
																										  : Controller.GetDefaultNavigationFilterClass());
	MoveRequest.SetAllowPartialPath(Data.bAllowPartialPath);
	MoveRequest.SetAcceptanceRadius(Data.AcceptableRadius);
	MoveRequest.SetCanStrafe(Data.bAllowStrafe);
	MoveRequest.SetReachTestIncludesAgentRadius(Data.bReachTestIncludesAgentRadius);
	MoveRequest.SetReachTestIncludesGoalRadius(Data.bReachTestIncludesGoalRadius);
	MoveRequest.SetRequireNavigableEndLocation(Data.bRequireNavigableEndLocation);
	MoveRequest.SetProjectGoalLocation(Data.bProjectGoalLocation);
	MoveRequest.SetUsePathfinding(true);
	// A null or destroyed actor does not fail the move; the goal is then Destination.
	if (IsValid(Data.TargetActor))
	{
		if (Data.bTrackMovingGoal)
		{
			MoveRequest.SetGoalActor(Data.TargetActor);
		}
		else
		{
			// The location is read once, so the goal stays put if the actor moves later. An actor
			// without a root component gives the world origin.
			const USceneComponent* Root = Data.TargetActor->GetRootComponent();
			MoveRequest.SetGoalLocation(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
		}
	}
	else
	{
		MoveRequest.SetGoalLocation(Data.Destination);
	}

	if (MoveRequest.IsValid())
	{
		UGX_AITask_MoveTo* Task = PrepareMoveToTask(Context, Controller, Data.MoveToTask.Get(), MoveRequest);
		// Stored before the task is tested; if it turns out to be unusable, the reference is
		// cleared again below.
		Data.MoveToTask.Reset(Task);
		if (Task && !Task->IsGarbage())
		{
			// Activation is a one-time step, so a task that is already active is told to perform
			// the move with its new request instead.
			if (Task->IsActive())
			{
				Task->ConditionalPerformMove();
			}
			else
			{
				Task->ReadyForActivation();
			}
			// The move can end inside the calls above, for example when the pawn already stands at
			// the goal. Its result is then returned at once, without waiting for a Tick.
			if (Task->IsFinished())
			{
				return Task->WasMoveSuccessful() ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
			}
			return EStateTreeRunStatus::Running;
		}
		Data.MoveToTask.Reset();
	}
	// A goal that is not a finite location is refused like a missing one.
	UE_VLOG(Context.GetOwner(), LogStateTree, Error, TEXT("FStateTree_GX_MoveTo failed because it doesn't have a destination."));
	return EStateTreeRunStatus::Failed;
}

EStateTreeRunStatus FStateTree_GX_MoveTo::Tick(FStateTreeExecutionContext& Context, float DeltaTime) const
{
	FStateTreeGXMoveToTaskInstanceData& Data = Context.GetInstanceData<FStateTreeGXMoveToTaskInstanceData>(*this);
	UGX_AITask_MoveTo* Task = Data.MoveToTask.Get();
	if (Task == nullptr)
	{
		RefreshOutput(Data);
		return EStateTreeRunStatus::Failed;
	}
	if (!Task->IsFinished())
	{
		// Only a tracked Destination needs the drift check below. A target actor is followed by
		// the move itself, and without tracking the first goal stands.
		if (!Data.bTrackMovingGoal || Data.TargetActor != nullptr)
		{
			return EStateTreeRunStatus::Running;
		}
		const FVector MoveGoal = Task->GetMoveRequest().GetDestination();
		// Compares squares to avoid a root. With a tolerance of 50 the limit is 2500: a drift of
		// 50 gives 2500 and the move goes on, 51 gives 2601 and restarts it. The drift is measured
		// from the running move's goal, not from the last tick, so two shifts of 30 in one
		// direction add up to 60 and restart it too.
		if (FVector::DistSquared(MoveGoal, Data.Destination) > double(Data.DestinationMoveTolerance) * double(Data.DestinationMoveTolerance))
		{
			UE_VLOG(Context.GetOwner(), LogStateTree, Log, TEXT("FStateTree_GX_MoveTo destination has moved enough. Restarting task."));
			// Runs before the restart, so the output pairs the new Destination with the result the
			// task held until now.
			RefreshOutput(Data);
			AAIController* Controller = Data.AIController;
			if (Controller == nullptr)
			{
				return EStateTreeRunStatus::Failed;
			}
			return PerformMoveTask(Context, *Controller);
		}
		return EStateTreeRunStatus::Running;
	}
	EStateTreeRunStatus Result = Task->WasMoveSuccessful() ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Failed;
	// Only the returned status is overridden. MoveToOutputData still carries the task's own result
	// together with the partial flag, so bindings can tell this case from a failed move.
	if (Data.IsPartial && Data.ReportPartialAsFailed)
	{
		Result = EStateTreeRunStatus::Failed;
	}
	RefreshOutput(Data);
	return Result;
}

void FStateTree_GX_MoveTo::ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FStateTreeGXMoveToTaskInstanceData& Data = Context.GetInstanceData<FStateTreeGXMoveToTaskInstanceData>(*this);
	if (UGX_AITask_MoveTo* Task = Data.MoveToTask.Get(); Task && !Task->IsFinished())
	{
		UE_VLOG(Context.GetOwner(), LogStateTree, Log, TEXT("FStateTree_GX_MoveTo aborting move to because state finished."));
		Task->ExternalCancel();
	}
}
