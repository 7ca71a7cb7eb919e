/*
 * Decides what the end of a path-following request means for the move task: ignore it, move again,
 * or finish. OnRequestFinished sorts the cases and FinishMoveTask cleans up and notifies
 * listeners.
 */
#include "KestruneGame/AISystem/BehaviourTree/GX_AITask_MoveTo.h"

#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"

void UGX_AITask_MoveTo::OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result)
{
	if (RequestID != MoveRequestID)
	{
		if (IsActive())
		{
			UE_VLOG(GetAIController(), LogGameplayTasks, Warning, TEXT("%s> received OnRequestFinished with not matching RequestID!"), *GetName());
		}
		return;
	}
	// Example: UserAbort with NewRequest returns here and the task stays active; add ForcedScript
	// and it goes on to finish with Result.Code.
	if (Result.HasFlag(FPathFollowingResultFlags::UserAbort) && Result.HasFlag(FPathFollowingResultFlags::NewRequest)
		&& !Result.HasFlag(FPathFollowingResultFlags::ForcedScript))
	{
		UE_VLOG(GetAIController(), LogGameplayTasks, Log, TEXT("%s> ignoring OnRequestFinished, move was aborted by new request"), *GetName());
		return;
	}
	// Cleared before either outcome below, so a repeated notice for the same request fails the id
	// check above.
	MoveRequestID = FAIRequestID::InvalidRequest;
	if (bUseContinuousTracking && MoveRequest.IsMoveToActorRequest() && Result.IsSuccess())
	{
		UE_VLOG(GetAIController(), LogGameplayTasks, Log, TEXT("%s> received OnRequestFinished and goal tracking is active! Moving again in next tick"),
			*GetName());
		if (const AAIController* Controller = GetAIController(); Controller && Controller->GetWorld())
		{
			Controller->GetWorld()->GetTimerManager().SetTimerForNextTick(static_cast<UAITask_MoveTo*>(this), &UAITask_MoveTo::PerformMove);
		}
		return;
	}
	FinishMoveTask(RequestID, Result.Code);
}

void UGX_AITask_MoveTo::FinishMoveTask(FAIRequestID RequestID, EPathFollowingResult Code)
{
	AAIController* Controller = GetAIController();
	if (RequestID.IsValid() && Controller)
	{
		if (UPathFollowingComponent* PFComp = Controller->GetPathFollowingComponent(); PFComp && PFComp->GetStatus() != EPathFollowingStatus::Idle)
		{
			// Observers are dropped before the abort so that it does not report back to this task.
			ResetObservers();
			// The request that ended, not the task's own id (already invalid here): a move that still
			// runs under that id stops, a newer one is left alone.
			PFComp->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, RequestID, EPathFollowingVelocityMode::Reset);
		}
	}
	// Result and end of task come before the broadcasts, so listeners see a finished task. Only
	// Invalid counts as a failed request; a blocked or aborted move reaches OnMoveFinished with
	// its code.
	MoveResult = Code;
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
