// FStateTree_GX_SkarnFindPath: the state-tree task "Skarn Find Path": plans a path on the game's grid
// navigation from the pawn to Destination with a UGX_RequestPathTask and, once the plan is found, hands
// the world locations of its tiles to the pawn's UGX_StateTreeComponent (SetPathPoints) and succeeds.
// No controller, a request that cannot be set up, a plan without a path, or no state-tree component to
// hand the points to: Failed (the buffer unchanged). Leaving the state does not cancel the request.
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_RequestPathTask.h"
#include "KestruneGame/AISystem/StateTree/StateTreeGXTaskOwner.h"
#include "StateTree/StateTreeTaskBase.h"

class AAIController;
class UGX_RequestPathTask;

struct FStateTreeGXRequestPathInstanceData
{
	KSTRUCT(FStateTreeGXRequestPathInstanceData, KPROPERTY(AIController, CPF_Edit), KPROPERTY(Destination, CPF_Edit))

	AAIController* AIController = nullptr;
	FVector Destination = FVector::ZeroVector;
	// Transient.
	StateTreeGXTasks::TTaskRef<UGX_RequestPathTask> RequestPathTask;
	TWeakObjectPtr<UObject> TaskOwner;

	bool operator==(const FStateTreeGXRequestPathInstanceData& Other) const = default;
};

struct FStateTree_GX_SkarnFindPath : FStateTreeAIActionTaskBase
{
	KSTRUCT(FStateTree_GX_SkarnFindPath)

	const UScriptStruct* GetInstanceDataType() const override { return FStateTreeGXRequestPathInstanceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override;
};
