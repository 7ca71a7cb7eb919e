/*
 * Adds an abort event and a forced finish to script-written behaviour-tree tasks.
 */
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_BlueprintBase.h"

#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/GameFramework/AIController.h"

EBTNodeResult::Type UGX_BTTask_BlueprintBase::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	AAIController* Controller = OwnerComp.GetAIOwner();
	// Raised even without a controller, so overrides must accept null for both arguments.
	OnAborted(Controller, Controller ? Controller->GetPawn() : nullptr);
	return Super::AbortTask(OwnerComp, NodeMemory);
}

void UGX_BTTask_BlueprintBase::ForceFinishTask(UBehaviorTreeComponent* OwnerComp, bool WasSuccessful)
{
	if (IsValid(OwnerComp))
	{
		// Reports the result to the tree, which can then leave this node and continue.
		FinishLatentTask(*OwnerComp, WasSuccessful ? EBTNodeResult::Succeeded : EBTNodeResult::Failed);
		return;
	}
	ensureMsgf(false, "%s tried to ForceFinish but no BehaviorTreeComponent was provided. Soft Locked?", "UGX_BTTask_BlueprintBase::ForceFinishTask");
}
