// UKestruneAITask_MoveTo: plans one move of the game's grid navigation for the character of an
// AKestruneAIController and reports how it ended. The navigation component makes (or reuses) it for
// each request; activation arms a one-shot 0.2 s timer; when it fires the task plans a two-level path
// (grid tile parts, then tiles), hands it to the component with BeginMovement, plans again when the
// follower asks, and at the end sends the AI message "MoveFinished" to the controller's brain (success
// exactly for Success) and ends the component's movement. It claims the movement AI resource.
// Game thread; authority only.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Timer/TimerManager.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/FKestruneMoveRequest.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/WeakObjectPtr.h"

class ACharacter;
class AKestruneAIController;
class UKestruneNavigationComponent;
struct FGX_PathPlan;
struct FKestruneGridTilePart;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FSkarnMoveTaskCompleted_Signature, EPathFollowingResult, Result, AKestruneAIController*, AIController);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FKestruneGenericTaskDelegate);

class UKestruneAITask_MoveTo : public UAITask
{
	KCLASS_DECLARE(UKestruneAITask_MoveTo, UAITask)

public:
	UKestruneAITask_MoveTo();

	// Seconds between activation (or a new request) and planning.
	static constexpr float PlanningDelay = 0.2f;

	void SetUp(AKestruneAIController* InAIController, UKestruneNavigationComponent* InNavigationComponent, const FKestruneMoveRequest& InMoveRequest);
	void SetRequestId(FAIRequestID InRequestId) { RequestId = InRequestId; }
	FAIRequestID GetRequestId() const { return RequestId; }

	// (Re-)arms the planning timer; a pending timer is replaced.
	void PerformMove();
	void TryPathForNextGridTilePart(const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile);
	void TryRepath(const TOptional<FVector>& StartLocation);
	void MoveToTaskFinished(FAIRequestID InRequestId, FPathFollowingResult Result);
	void AbortMove();

	TWeakPtr<FGX_PathPlan> GetPath() const { return PathPlan; }
	bool WasMoveSuccessful() const { return MoveResult == EPathFollowingResult::Success; }
	EPathFollowingResult GetMoveResult() const { return MoveResult; }
	void MarkAsDirty() { IsDirty = true; }
	bool IsPlanningPending() const;

protected:
	void Activate() override;
	void OnDestroy(bool bInOwnerFinished) override;

private:
	void PerformMove_Internal();
	bool CalculatePath(const TSharedPtr<FGX_PathPlan>& Plan, const FVector& StartLocation);
	void FinishWith(EPathFollowingResult Code);
	// The end of the current request without ending the task: timer, result, AI message, plan, component.
	void EndRequest(FAIRequestID InRequestId, FPathFollowingResult Result);
	void ResetPathPtr();
	UKestruneNavigationComponent* GetPathFollowingComponent() const { return NavigationComponent.Get(); }
	void AddStateMessage(const FString& Text) const;

	FKestruneGenericTaskDelegate OnRequestFailed;
	FSkarnMoveTaskCompleted_Signature OnMoveFinished;

	TWeakObjectPtr<AKestruneAIController> AIController;
	TWeakObjectPtr<UKestruneNavigationComponent> NavigationComponent;
	TWeakObjectPtr<ACharacter> Character;
	FAIRequestID RequestId;
	FKestruneMoveRequest MoveRequest;
	TSharedPtr<FGX_PathPlan> PathPlan;
	FTimerHandle PerformMoveTimer;
	EPathFollowingResult MoveResult = EPathFollowingResult::Invalid;
	bool IsDirty = false;
	// Set once the current request has been finished, so that a request ends once.
	bool bRequestFinished = false;
};
