// FStateTree_GX_MoveTo: the state-tree task "Move To": moves the AI controller's pawn with the engine's
// navigation through a UGX_AITask_MoveTo (reused across restarts while it lives). The goal is
// TargetActor (followed with bTrackMovingGoal, else its location when the move starts) or Destination.
// While the move runs, a Destination that drifted further than DestinationMoveTolerance from the move's
// goal restarts the move (with bTrackMovingGoal and no target actor; a tolerance of 0 restarts on any
// change, a drift of exactly the tolerance does not). The task ends with the move: Succeeded for a
// successful move, else Failed; in Tick a successful move over a partial path fails when
// ReportPartialAsFailed is set. MoveToOutputData tells bindings the destination, result and whether
// the path was partial. Leaving the state cancels a move that still runs.
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_AITask_MoveTo.h"
#include "KestruneGame/AISystem/StateTree/StateTreeGXTaskOwner.h"
#include "StateTree/StateTreeTaskBase.h"

class AActor;
class AAIController;
class UGX_AITask_MoveTo;
class UNavigationQueryFilter;
struct FAIMoveRequest;

struct FMoveToOutputData
{
	KSTRUCT(FMoveToOutputData, KPROPERTY(Destination, CPF_Edit), KPROPERTY(MoveResult, CPF_Edit), KPROPERTY(WasPartialPath, CPF_Edit))

	FVector Destination = FVector::ZeroVector;
	EPathFollowingResult MoveResult = EPathFollowingResult::Invalid;
	bool WasPartialPath = false;

	bool operator==(const FMoveToOutputData& Other) const = default;
};

struct FStateTreeGXMoveToTaskInstanceData
{
	KSTRUCT(FStateTreeGXMoveToTaskInstanceData, KPROPERTY(AIController, CPF_Edit), KPROPERTY(Destination, CPF_Edit),
		KPROPERTY(TargetActor, CPF_Edit), KPROPERTY(AcceptableRadius, CPF_Edit), KPROPERTY(DestinationMoveTolerance, CPF_Edit),
		KPROPERTY(FilterClass, CPF_Edit), KPROPERTY(bAllowStrafe, CPF_Edit), KPROPERTY(bAllowPartialPath, CPF_Edit),
		KPROPERTY(bTrackMovingGoal, CPF_Edit), KPROPERTY(bRequireNavigableEndLocation, CPF_Edit), KPROPERTY(bProjectGoalLocation, CPF_Edit),
		KPROPERTY(bReachTestIncludesAgentRadius, CPF_Edit), KPROPERTY(bReachTestIncludesGoalRadius, CPF_Edit),
		KPROPERTY(ReportPartialAsFailed, CPF_Edit), KPROPERTY(MoveToOutputData, CPF_Edit))

	FStateTreeGXMoveToTaskInstanceData();

	AAIController* AIController = nullptr;
	FVector Destination = FVector::ZeroVector;
	AActor* TargetActor = nullptr;
	float AcceptableRadius = 0.f;
	float DestinationMoveTolerance = 0.f;
	TSubclassOf<UNavigationQueryFilter> FilterClass;
	bool bAllowStrafe = false;
	bool bAllowPartialPath = true;
	bool bTrackMovingGoal = true;
	bool bRequireNavigableEndLocation = true;
	bool bProjectGoalLocation = true;
	bool bReachTestIncludesAgentRadius = true;
	bool bReachTestIncludesGoalRadius = true;
	bool ReportPartialAsFailed = false;
	// Transient.
	bool IsPartial = false;
	FMoveToOutputData MoveToOutputData;
	StateTreeGXTasks::TTaskRef<UGX_AITask_MoveTo> MoveToTask;
	TWeakObjectPtr<UObject> TaskOwner;

	bool operator==(const FStateTreeGXMoveToTaskInstanceData& Other) const = default;
};

struct FStateTree_GX_MoveTo : FStateTreeAIActionTaskBase
{
	KSTRUCT(FStateTree_GX_MoveTo)

	const UScriptStruct* GetInstanceDataType() const override { return FStateTreeGXMoveToTaskInstanceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;

	// The move task for MoveRequest: ExistingTask, or a new one of the controller owned by TaskOwner.
	virtual UGX_AITask_MoveTo* PrepareMoveToTask(FStateTreeExecutionContext& Context, AAIController& Controller, UGX_AITask_MoveTo* ExistingTask,
		const FAIMoveRequest& MoveRequest) const;
	// Builds the request and starts (or re-targets) the move.
	virtual EStateTreeRunStatus PerformMoveTask(FStateTreeExecutionContext& Context, AAIController& Controller) const;

private:
	static void RefreshOutput(FStateTreeGXMoveToTaskInstanceData& Data);
};
