// UGX_BTTask_MoveTo: the behaviour-tree task "Move To" on the engine's navigation and path following.
// It builds a move request from its properties (goal from its blackboard key: an actor, followed while
// bTrackMovingGoal, or a location) and moves through an engine move task (UAITask_MoveTo) owned by the
// node, reusing the task of its memory. It stays in progress while the task runs and finishes from the
// task's deactivation (Succeeded for a successful move, else Failed); an AI message "RepathFailed"
// fails it. With bObserveBlackboardValue a change of the key restarts the move: for a vector key only a
// move further than ObservedBlackboardValueTolerance from the previous goal. Aborting cancels the task.
// Loading upgrades the deprecated bStopOnOverlap into the two reach-test flags.
// Game thread only.
#pragma once

#include "Core/Delegates/DelegateHandle.h"
#include "Core/Math/Vector.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlackboardBase.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Tasks/AITask_MoveTo.h"
#include "Engine/GameFramework/AIController.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class UAITask_MoveTo;
class UNavigationQueryFilter;

struct FGX_BTMoveToTaskMemory
{
	FAIRequestID MoveRequestID;
	FDelegateHandle BBObserverDelegateHandle;
	FVector PreviousGoalLocation;
	TWeakObjectPtr<UAITask_MoveTo> Task;
	uint8 bObserverCanFinishTask : 1;
};

class UGX_BTTask_MoveTo : public UBTTask_BlackboardBase
{
	KCLASS_DECLARE(UGX_BTTask_MoveTo, UBTTask_BlackboardBase)

public:
	UGX_BTTask_MoveTo();

	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	void OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult) override;
	void OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess) override;
	void OnGameplayTaskDeactivated(UGameplayTask& Task) override;
	uint16 GetInstanceMemorySize() const override { return sizeof(FGX_BTMoveToTaskMemory); }
	void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const override;
	void CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const override;
	void OnNodeCreated() override;
	void PostLoad() override;
	FString GetStaticDescription() const override;
	void DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
		TArray<FString>& Values) const override;
	FString GetNodeIconName() const override;

	// Distance from the goal at which the move counts as arrived.
	float AcceptableRadius = 0.f;
	// None: the controller's default filter class.
	TSubclassOf<UNavigationQueryFilter> FilterClass;
	// How far a vector goal may move before the move restarts (with bObserveBlackboardValue).
	float ObservedBlackboardValueTolerance = 0.f;
	bool bObserveBlackboardValue = false;
	bool bAllowStrafe = false;
	bool bAllowPartialPath = true;
	bool bTrackMovingGoal = true;
	bool bRequireNavigableEndLocation = true;
	bool bProjectGoalLocation = true;
	bool bReachTestIncludesAgentRadius = true;
	bool bReachTestIncludesGoalRadius = true;
	// Deprecated: replaced by the two reach-test flags.
	bool bStopOnOverlap = true;
	bool bStopOnOverlapNeedsUpdate = true;
	bool bUsePathfinding = true;

protected:
	virtual EBTNodeResult::Type PerformMoveTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory);
	// The engine move task for MoveRequest: ExistingTask, or a new one owned by this node.
	virtual UAITask_MoveTo* PrepareMoveTask(UBehaviorTreeComponent& OwnerComp, UAITask_MoveTo* ExistingTask, const FAIMoveRequest& MoveRequest);
	EBlackboardNotificationResult OnBlackboardValueChange(const UBlackboardComponent& Blackboard, FBlackboard::FKey ChangedKeyID);
};
