/*
 * Lets a state tree wander in two steps that share no data directly. One task picks a goal on
 * entry and stays running; the other notes the controller's current move request, records that
 * request's result from a delegate, and polls until path following is idle. The move must
 * therefore be requested before the waiting task is entered.
 */
#include "KestruneContent/AI/STT_WanderGoal.h"

#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneContent/AI/WanderGoals.h"

KCLASS_DEFINE(USTT_PickWanderGoal, KPROPERTY(Goal, CPF_Edit), KPROPERTY(bOnGrid, CPF_Edit), KPROPERTY(MinDistance, CPF_Edit),
	KPROPERTY(MaxDistance, CPF_Edit))
KCLASS_DEFINE(USTT_WaitForArrival)

namespace
{
	// The tree's owner may be the controller itself or its pawn; null when neither leads to an AI
	// controller.
	AAIController* ControllerOf(const UObject* Owner)
	{
		if (AAIController* Controller = Cast<AAIController>(const_cast<UObject*>(Owner)))
		{
			return Controller;
		}
		const APawn* Pawn = Cast<APawn>(Owner);
		return Pawn ? Cast<AAIController>(Pawn->GetController()) : nullptr;
	}
}

USTT_PickWanderGoal::USTT_PickWanderGoal()
{
	// The goal is picked once per entry; the task only holds its state while the children walk.
	bShouldCallTick = false;
}

EStateTreeRunStatus USTT_PickWanderGoal::ReceiveEnterState(const FStateTreeTransitionResult& Transition)
{
	const AAIController* Controller = ControllerOf(GetOwner());
	const TOptional<FVector> Picked = Controller == nullptr ? TOptional<FVector>()
		: bOnGrid ? WanderGoals::OnGrid(*Controller, MinDistance, MaxDistance)
				  : WanderGoals::OnNavigationMesh(*Controller, MaxDistance);
	if (!Picked.IsSet())
	{
		return EStateTreeRunStatus::Failed;
	}
	Goal = Picked.GetValue();
	return EStateTreeRunStatus::Running;
}

USTT_WaitForArrival::USTT_WaitForArrival()
{
	TickInterval.Interval = 0.2f;
}

EStateTreeRunStatus USTT_WaitForArrival::ReceiveEnterState(const FStateTreeTransitionResult& Transition)
{
	const AAIController* Controller = ControllerOf(GetOwner());
	UPathFollowingComponent* PathFollowing = Controller ? Controller->GetPathFollowingComponent() : nullptr;
	if (PathFollowing == nullptr)
	{
		return EStateTreeRunStatus::Failed;
	}
	WatchedRequest = PathFollowing->GetCurrentRequestId();
	// Both starting values count as failure: only a finish reported for the watched request can
	// turn LastResult into Success, so entering while already idle fails at the first tick.
	LastResult = PathFollowing->GetStatus() == EPathFollowingStatus::Idle ? EPathFollowingResult::Invalid : EPathFollowingResult::Aborted;
	// The handle outlives the state, so re-entering does not bind a second callback.
	if (!Listener.IsValid())
	{
		Listener = PathFollowing->OnRequestFinished.AddUObject(this, &USTT_WaitForArrival::OnMoveFinished);
	}
	return EStateTreeRunStatus::Running;
}

void USTT_WaitForArrival::OnMoveFinished(FAIRequestID RequestID, const FPathFollowingResult& Result)
{
	// Finishes of other requests are ignored: while watching request 7, a success of 8 leaves
	// LastResult at Aborted.
	if (RequestID == WatchedRequest)
	{
		LastResult = Result.Code;
	}
}

void USTT_WaitForArrival::ReceiveTick(float DeltaTime)
{
	const AAIController* Controller = ControllerOf(GetOwner());
	const UPathFollowingComponent* PathFollowing = Controller ? Controller->GetPathFollowingComponent() : nullptr;
	if (PathFollowing == nullptr)
	{
		FinishTask(false);
		return;
	}
	// Idle says only that movement ended; LastResult tells whether it arrived.
	if (PathFollowing->GetStatus() == EPathFollowingStatus::Idle)
	{
		FinishTask(LastResult == EPathFollowingResult::Success);
	}
}
