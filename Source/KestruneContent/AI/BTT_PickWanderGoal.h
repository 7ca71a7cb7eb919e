// BTT_PickWanderGoal: a behaviour-tree task (a content class) that writes the next wander goal into a
// blackboard vector key and succeeds, or fails when there is none yet. bOnGrid picks it on the game's
// grid (for "--> Skarn Move To <--"), else on the navigation mesh (for "Move To").
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_BlueprintBase.h"

class UBTT_PickWanderGoal : public UGX_BTTask_BlueprintBase
{
	KCLASS_DECLARE(UBTT_PickWanderGoal, UGX_BTTask_BlueprintBase)

public:
	UBTT_PickWanderGoal() = default;

	FName GoalKey = FName(TEXT("Goal"));
	bool bOnGrid = false;
	float MinDistance = 400.f;
	float MaxDistance = 1500.f;

protected:
	void ReceiveExecuteAI(UBehaviorTreeComponent& OwnerComp, AAIController* OwnerController, APawn* ControlledPawn) override;
};
