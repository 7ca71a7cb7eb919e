// UGX_BTTask_BlueprintBase: the base of behaviour-tree tasks written as content classes, with an abort
// event that carries the controller and the pawn (OnAborted, raised before the engine's own abort
// events) and a forced finish for the content class (ForceFinishTask; without a tree component it only
// reports an ensure and the node keeps running).
// Game thread only.
#pragma once

#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlueprintBase.h"

class UGX_BTTask_BlueprintBase : public UBTTask_BlueprintBase
{
	KCLASS(UGX_BTTask_BlueprintBase, UBTTask_BlueprintBase)

public:
	UGX_BTTask_BlueprintBase() = default;

	EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;

protected:
	// Ends the running task in OwnerComp with success or failure.
	void ForceFinishTask(UBehaviorTreeComponent* OwnerComp, bool WasSuccessful);
	// Script event: the task is being aborted.
	virtual void OnAborted(AAIController* OwnerController, APawn* ControlledPawn) {}
};
