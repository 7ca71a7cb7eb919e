/*
 * Bridges the wander-goal pickers to a behaviour tree: one execution picks a point, stores it
 * under GoalKey and finishes at once with the outcome.
 */
#include "KestruneContent/AI/BTT_PickWanderGoal.h"

#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneContent/AI/WanderGoals.h"

KCLASS_DEFINE(UBTT_PickWanderGoal, KPROPERTY(GoalKey, CPF_Edit), KPROPERTY(bOnGrid, CPF_Edit), KPROPERTY(MinDistance, CPF_Edit),
	KPROPERTY(MaxDistance, CPF_Edit))

void UBTT_PickWanderGoal::ReceiveExecuteAI(UBehaviorTreeComponent& OwnerComp, AAIController* OwnerController, APawn* ControlledPawn)
{
	UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
	// MinDistance counts only on the grid; the mesh picker takes just the maximum.
	const TOptional<FVector> Goal = OwnerController == nullptr ? TOptional<FVector>()
		: bOnGrid ? WanderGoals::OnGrid(*OwnerController, MinDistance, MaxDistance)
				  : WanderGoals::OnNavigationMesh(*OwnerController, MaxDistance);
	// The && order keeps GetValue from running on an unset goal; a refused blackboard write fails
	// the task too.
	FinishExecute(OwnerComp, Blackboard && Goal.IsSet() && Blackboard->SetValueAsVector(GoalKey, Goal.GetValue()));
}
