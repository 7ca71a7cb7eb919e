// UKestruneBTTask_MoveToSkarnNav: the behaviour-tree task "--> Skarn Move To <--" on the game's grid
// navigation. It resolves the goal from its blackboard key (an actor's location, or a vector) and asks
// the character's navigation component for the move (RequestMoveTo with the node's acceptance radius,
// partial-path option and the node as owner of the move task; a tracked actor goal is handed over as
// the goal actor). It stays in progress while the move runs and finishes from the move task's
// deactivation: Succeeded when the move succeeded, else Failed. Aborting the node aborts the move.
// Game thread only.
#pragma once

#include "Core/Delegates/DelegateHandle.h"
#include "Core/Math/Vector.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlackboardBase.h"
#include "Object/UObject/WeakObjectPtr.h"

class ACharacter;
class UKestruneNavigationComponent;

struct FBTSkarnMoveToTaskMemory
{
	FAIRequestID MoveRequestID;
	FDelegateHandle BBObserverDelegateHandle;
	FVector PreviousGoalLocation;
	TWeakObjectPtr<ACharacter> Character;
	TWeakObjectPtr<UKestruneNavigationComponent> NavigationComponent;
};

class UKestruneBTTask_MoveToSkarnNav : public UBTTask_BlackboardBase
{
	KCLASS_DECLARE(UKestruneBTTask_MoveToSkarnNav, UBTTask_BlackboardBase)

public:
	UKestruneBTTask_MoveToSkarnNav();

	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	void OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult) override;
	void OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess) override;
	void OnGameplayTaskDeactivated(UGameplayTask& Task) override;
	uint16 GetInstanceMemorySize() const override { return sizeof(FBTSkarnMoveToTaskMemory); }
	void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const override;
	void CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const override;

	float GetAcceptableRadius() const { return AcceptableRadius; }

private:
	EBTNodeResult::Type PerformMoveTask(UBehaviorTreeComponent& OwnerComp, FBTSkarnMoveToTaskMemory& Memory);
	EBlackboardNotificationResult OnBlackboardValueChange(const UBlackboardComponent& Blackboard, FBlackboard::FKey ChangedKeyID);

	float AcceptableRadius = 10.f;
	bool TrackMovingGoal = false;
	EAIOptionFlag AllowPartialPath = EAIOptionFlag::Enable;
	EAIOptionFlag RequireNavigatableEndLocation = EAIOptionFlag::Disable;
};
