/*
 * Runs one AI move request as a gameplay task, from waiting for navigation data to reporting the
 * end. Activate leads through ConditionalPerformMove to PerformMove, which subscribes to the
 * path-following component and asks the controller to move. The component's broadcast comes back
 * to OnRequestFinished, which ignores ends of other moves and of replaced ones, moves again when
 * tracking a goal actor, or finishes the task. MoveRequestID ties these steps together: it is
 * valid only while the task counts a move as its own. Each tick compares the goal actor with the
 * path's end and moves again when they have drifted apart.
 */
#include "Engine/AI/Tasks/AITask_MoveTo.h"

#include "Engine/AI/AIResources.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"

UAITask_MoveTo::UAITask_MoveTo()
{
	bIsPausable = false;
	// Goal tracking runs from TickTask, so without ticking a moving goal would go unnoticed.
	bTickingTask = true;
	AddRequiredResource(UAIResource_Movement::StaticClass());
	AddClaimedResource(UAIResource_Movement::StaticClass());
}

UAITask_MoveTo* UAITask_MoveTo::AIMoveTo(AAIController* Controller, const FAIMoveRequest& Request, bool bUseContinuousGoalTracking)
{
	if (Controller == nullptr)
	{
		return nullptr;
	}
	UAITask_MoveTo* Task = NewAITask<UAITask_MoveTo>(*Controller, Controller, EAITaskPriority::High);
	if (Task)
	{
		// SetUp has to come before Activate, which reads MoveRequest to start the move.
		Task->SetUp(Controller, Request);
		Task->SetContinuousGoalTracking(bUseContinuousGoalTracking);
	}
	return Task;
}

void UAITask_MoveTo::SetUp(AAIController* Controller, const FAIMoveRequest& InMoveRequest)
{
	OwnerController = Controller;
	MoveRequest = InMoveRequest;
}

void UAITask_MoveTo::Activate()
{
	Super::Activate();
	// The base class ends the task when its controller is gone; no move may start then.
	if (IsActive())
	{
		ConditionalPerformMove();
	}
}

void UAITask_MoveTo::ConditionalPerformMove()
{
	AAIController* Controller = OwnerController.Get();
	if (Controller == nullptr)
	{
		FinishMoveTask(EPathFollowingResult::Invalid);
		return;
	}
	if (MoveRequest.IsUsingPathfinding())
	{
		const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(Controller->GetWorld());
		const ANavigationData* NavData = NavSys ? NavSys->GetNavDataForProps(Controller->GetNavAgentPropertiesRef()) : nullptr;
		// Waits only when a navigation system exists but its data is absent or unbuilt. With no
		// system at all the request goes on to PerformMove. The timer fires once and re-enters
		// this method, which sets it again until the data is built.
		if (NavSys && (NavData == nullptr || !NavData->IsBuilt()))
		{
			// The data is still being built: ask again soon.
			UE_VLOG(Controller, LogGameplayTasks, Log, TEXT("%s> waiting for navigation data"), *GetDebugString());
			if (UWorld* World = Controller->GetWorld())
			{
				World->GetTimerManager().SetTimer(MoveRetryTimerHandle, this, &UAITask_MoveTo::ConditionalPerformMove, RetryInterval, false);
			}
			return;
		}
	}
	PerformMove();
}

UPathFollowingComponent* UAITask_MoveTo::GetPathFollowingComponent() const
{
	const AAIController* Controller = OwnerController.Get();
	return Controller ? Controller->GetPathFollowingComponent() : nullptr;
}

void UAITask_MoveTo::ResetObservers()
{
	if (UPathFollowingComponent* Observed = ObservedPathFollowing.Get(); Observed && PathFinishDelegateHandle.IsValid())
	{
		Observed->OnRequestFinished.Remove(PathFinishDelegateHandle);
	}
	// Cleared even when the component is already gone, so a repeated call does nothing and the
	// next PerformMove subscribes afresh.
	PathFinishDelegateHandle.Reset();
	ObservedPathFollowing.Reset();
}

void UAITask_MoveTo::ResetTimers()
{
	const AAIController* Controller = OwnerController.Get();
	if (UWorld* World = Controller ? Controller->GetWorld() : nullptr)
	{
		World->GetTimerManager().ClearTimer(MoveRetryTimerHandle);
		World->GetTimerManager().ClearTimer(PathRetryTimerHandle);
	}
}

void UAITask_MoveTo::PerformMove()
{
	AAIController* Controller = OwnerController.Get();
	UPathFollowingComponent* PFComp = GetPathFollowingComponent();
	if (Controller == nullptr || PFComp == nullptr)
	{
		UE_VLOG(Controller, LogGameplayTasks, Error, TEXT("%s> no path-following component to move with"), *GetDebugString());
		FinishMoveTask(EPathFollowingResult::Invalid);
		return;
	}
	// A retry still pending would otherwise start a second move on top of this one.
	ResetTimers();
	// Listen before the move starts: the replaced move of this task ends inside MoveTo and must not
	// end the task (it carries the new-request flag, which OnRequestFinished ignores).
	if (ObservedPathFollowing.Get() != PFComp)
	{
		// Skipped when the same component is already observed, so repeated moves keep a single
		// binding and each end is heard once.
		ResetObservers();
		PathFinishDelegateHandle = PFComp->OnRequestFinished.AddUObject(this, &UAITask_MoveTo::OnRequestFinished);
		ObservedPathFollowing = PFComp;
	}

	FNavPathSharedPtr FollowedPath;
	const FPathFollowingRequestResult Result = Controller->MoveTo(MoveRequest, &FollowedPath);
	switch (Result.Code)
	{
	case EPathFollowingRequestResult::Failed:
		FinishMoveTask(EPathFollowingResult::Invalid);
		break;
	case EPathFollowingRequestResult::AlreadyAtGoal:
		// The component ended that move at once, before the task knew its id: take the end now.
		MoveRequestID = Result.MoveId;
		// Goes through the normal handler, so continuous tracking applies here too: with an actor
		// goal the task stays alive and tries again next tick.
		OnRequestFinished(Result.MoveId, FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::AlreadyAtGoal));
		break;
	case EPathFollowingRequestResult::RequestSuccessful:
		MoveRequestID = Result.MoveId;
		Path = FollowedPath;
		break;
	}
}

void UAITask_MoveTo::OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result)
{
	// While MoveTo replaces this task's own move, MoveRequestID still holds the old id, so that
	// end passes this test and is caught by the flag test below.
	if (RequestID != MoveRequestID)
	{
		// Only a task with a move of its own running expects to hear of it.
		if (IsActive() && MoveRequestID.IsValid())
		{
			UE_VLOG(GetAIController(), LogGameplayTasks, Warning, TEXT("%s> received OnRequestFinished with not matching RequestID!"),
				*GetDebugString());
		}
		return;
	}
	// UserAbort with NewRequest (8 + 128 = 136) is ignored and the id stays. With ForcedScript
	// added (136 + 256 = 392) the end counts and the task finishes as Aborted.
	if (Result.HasFlag(FPathFollowingResultFlags::UserAbort) && Result.HasFlag(FPathFollowingResultFlags::NewRequest)
		&& !Result.HasFlag(FPathFollowingResultFlags::ForcedScript))
	{
		UE_VLOG(GetAIController(), LogGameplayTasks, Log, TEXT("%s> ignoring OnRequestFinished, move was aborted by new request"),
			*GetDebugString());
		return;
	}
	// Cleared before FinishMoveTask, which would otherwise take the move as still its own to
	// abort.
	MoveRequestID = FAIRequestID::InvalidRequest;
	if (bUseContinuousTracking && MoveRequest.IsMoveToActorRequest() && Result.IsSuccess())
	{
		UE_VLOG(GetAIController(), LogGameplayTasks, Log, TEXT("%s> received OnRequestFinished and goal tracking is active! Moving again in next tick"),
			*GetDebugString());
		if (const AAIController* Controller = GetAIController(); Controller && Controller->GetWorld())
		{
			// Deferred because this may run inside the component's broadcast, and because a pawn
			// already at its goal would make PerformMove and this method call each other without
			// end.
			Controller->GetWorld()->GetTimerManager().SetTimerForNextTick(this, &UAITask_MoveTo::PerformMove);
		}
		return;
	}
	FinishMoveTask(Result.Code);
}

void UAITask_MoveTo::FinishMoveTask(EPathFollowingResult Code)
{
	if (MoveRequestID.IsValid())
	{
		if (UPathFollowingComponent* PFComp = GetPathFollowingComponent(); PFComp && PFComp->GetStatus() != EPathFollowingStatus::Idle)
		{
			// Unsubscribe first: AbortMove broadcasts the end, which would re-enter
			// OnRequestFinished and finish the task a second time.
			ResetObservers();
			PFComp->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, MoveRequestID);
		}
	}
	// The result is stored before the task ends and listeners are told after, so a listener finds
	// the task ended with MoveResult set. Invalid goes to OnRequestFailed; other codes, Aborted
	// included, go to OnMoveFinished.
	MoveResult = Code;
	AAIController* Controller = GetAIController();
	EndTask();
	if (Code == EPathFollowingResult::Invalid)
	{
		OnRequestFailed.Broadcast();
	}
	else
	{
		OnMoveFinished.Broadcast(Code, Controller);
	}
}

void UAITask_MoveTo::ExternalCancel()
{
	FinishMoveTask(EPathFollowingResult::Aborted);
}

void UAITask_MoveTo::TickTask(float DeltaTime)
{
	Super::TickTask(DeltaTime);
	UpdateGoalTracking();
}

void UAITask_MoveTo::UpdateGoalTracking()
{
	const AActor* Goal = MoveRequest.GetGoalActor();
	if (Goal == nullptr || !MoveRequestID.IsValid() || !Path.IsValid() || Path->GetNumPoints() == 0)
	{
		return;
	}
	const UPathFollowingComponent* PFComp = GetPathFollowingComponent();
	// Another request may have taken over the component, so the id has to match before this task
	// replaces the move.
	if (PFComp == nullptr || PFComp->GetStatus() != EPathFollowingStatus::Moving || PFComp->GetCurrentRequestId() != MoveRequestID)
	{
		return;
	}
	// Height is ignored, so a jumping goal causes no new path. With a tracking distance of 100, a
	// goal 60 and 80 units off gives 3600 + 6400 = 10000, not above 100 squared, and the path is
	// kept.
	if (FVector::DistSquared2D(Goal->GetActorLocation(), Path->GetEndLocation()) <= double(GoalTrackingDistance) * double(GoalTrackingDistance))
	{
		return;
	}
	AAIController* Controller = GetAIController();
	FPathFindingQuery Query;
	FNavPathSharedPtr NewPath;
	if (Controller == nullptr || !Controller->BuildPathfindingQuery(MoveRequest, Query) || !Controller->FindPathForMoveRequest(MoveRequest, Query, NewPath))
	{
		UE_VLOG(Controller, LogGameplayTasks, Warning, TEXT("%s> the goal moved and no new path was found"), *GetDebugString());
		FAIMessage::Send(Controller, FAIMessage(UBrainComponent::AIMessage_RepathFailed, this, MoveRequestID, FAIMessage::Failure));
		FinishMoveTask(EPathFollowingResult::Invalid);
		return;
	}
	UE_VLOG(Controller, LogGameplayTasks, Log, TEXT("%s> the goal moved: following a new path"), *GetDebugString());
	// The move this replaces ends with the new-request flag, which OnRequestFinished ignores, so
	// the task lives on under the new id.
	PerformMove();
}

// Also covers ends that bypass FinishMoveTask, such as the owner finishing. After FinishMoveTask
// has aborted the move the component is idle and the abort is not repeated. Observers go before
// AbortMove so its broadcast cannot call back into a task being destroyed.
void UAITask_MoveTo::OnDestroy(bool bInOwnerFinished)
{
	ResetTimers();
	if (MoveRequestID.IsValid())
	{
		if (UPathFollowingComponent* PFComp = GetPathFollowingComponent(); PFComp && PFComp->GetStatus() != EPathFollowingStatus::Idle)
		{
			ResetObservers();
			PFComp->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, MoveRequestID);
		}
	}
	ResetObservers();
	Super::OnDestroy(bInOwnerFinished);
}
