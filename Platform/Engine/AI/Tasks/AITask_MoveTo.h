// UAITask_MoveTo: an AI task that moves its controller's pawn with the engine's navigation: the
// controller finds a path for the task's move request (AAIController::MoveTo) and its path-following
// component follows it.
//
// SetUp gives the task its controller and request. Activation (and ConditionalPerformMove) starts the
// move once the navigation data the request needs is there (a request that finds paths waits, retrying
// every RetryInterval seconds, while the world's navigation data for the pawn is not built); PerformMove
// asks the controller to move and listens to the path-following component. A request the controller
// refuses ends the task as Invalid (OnRequestFailed); a pawn already at the goal ends it as Success.
// The move's end comes back through OnRequestFinished (virtual): an end of another move id is ignored,
// a move aborted by a newer request (user-abort and new-request flags, not forced by script) is ignored
// and the task keeps running; with continuous goal tracking a move to an actor that succeeded starts
// again on the next tick; otherwise FinishMoveTask ends the task with the result code (Invalid:
// OnRequestFailed; any other: OnMoveFinished).
// Goal tracking: while the move to an actor runs, a goal that moved further than GoalTrackingDistance
// from the path's end gets a new path; a new path that cannot be found sends the AI message
// "RepathFailed" to the controller's brain and ends the task as Invalid.
// ExternalCancel ends the task as Aborted and aborts its move; a task destroyed while its move runs
// aborts the move (owner finished).
// The task needs and claims the movement resource: a newer move task of the same or a higher priority
// on the controller ends it.
// Leaves out: locking the brain's logic while moving, path observers of navigation data changes.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Timer/TimerHandle.h"

class AAIController;
class UPathFollowingComponent;

DECLARE_MULTICAST_DELEGATE_TwoParams(FMoveTaskCompletedSignature, EPathFollowingResult, AAIController*);

class UAITask_MoveTo : public UAITask
{
	KCLASS(UAITask_MoveTo, UAITask, KCLASS_PACKAGE("AIModule"))

public:
	UAITask_MoveTo();

	// A task for Controller moving by Request (not yet active), or null for a controller that is gone.
	static UAITask_MoveTo* AIMoveTo(AAIController* Controller, const FAIMoveRequest& Request, bool bUseContinuousGoalTracking = false);

	void SetUp(AAIController* Controller, const FAIMoveRequest& InMoveRequest);
	void SetContinuousGoalTracking(bool bEnable) { bUseContinuousTracking = bEnable; }

	// Moves now when the navigation the request needs is ready, else retries later.
	void ConditionalPerformMove();
	// Asks the controller to move (a running move of this task is replaced).
	void PerformMove();

	void ExternalCancel() override;

	[[nodiscard]] EPathFollowingResult GetMoveResult() const { return MoveResult; }
	[[nodiscard]] bool WasMoveSuccessful() const { return MoveResult == EPathFollowingResult::Success; }
	[[nodiscard]] const FAIMoveRequest& GetMoveRequest() const { return MoveRequest; }
	FAIMoveRequest& GetMoveRequestRef() { return MoveRequest; }
	[[nodiscard]] FAIRequestID GetMoveRequestID() const { return MoveRequestID; }
	[[nodiscard]] bool IsContinuousGoalTrackingEnabled() const { return bUseContinuousTracking; }

	// The end of a move of the path-following component (see the banner).
	virtual void OnRequestFinished(FAIRequestID RequestID, const FPathFollowingResult& Result);

	FSimpleMulticastDelegate OnRequestFailed;
	FMoveTaskCompletedSignature OnMoveFinished;

	// A moving goal actor farther than this from the path's end gets a new path.
	float GoalTrackingDistance = 50.f;
	// Seconds between two checks for navigation data while the move waits for it.
	float RetryInterval = 0.2f;

protected:
	void Activate() override;
	void TickTask(float DeltaTime) override;
	void OnDestroy(bool bInOwnerFinished) override;

	// Stores Code as the result and ends the task, aborting a move of this task that still runs.
	void FinishMoveTask(EPathFollowingResult Code);
	// The path-following component of the controller, and the listener on it.
	UPathFollowingComponent* GetPathFollowingComponent() const;
	void ResetObservers();
	void ResetTimers();
	// Gives the goal actor a new path when it moved away from the path's end.
	void UpdateGoalTracking();

	FAIMoveRequest MoveRequest;
	FAIRequestID MoveRequestID = FAIRequestID::InvalidRequest;
	FNavPathSharedPtr Path;
	EPathFollowingResult MoveResult = EPathFollowingResult::Invalid;
	bool bUseContinuousTracking = false;
	FTimerHandle MoveRetryTimerHandle;
	FTimerHandle PathRetryTimerHandle;
	FDelegateHandle PathFinishDelegateHandle;
	TWeakObjectPtr<UPathFollowingComponent> ObservedPathFollowing;
};
