// FStateTree_GX_SkarnMoveTo: the state-tree task "Skarn Move To": takes the path points a "Skarn Find
// Path" task handed to the pawn's UGX_StateTreeComponent, makes them a waypoint path and asks the
// controller's path-following component to follow it (no path finding, goal not projected, reach test
// without the agent's radius). It succeeds as soon as the following has started; the pawn moves on
// after the state ends, and a later failure of the following does not reach the tree. No controller,
// no path-following component or no points (the buffer is emptied by the first run): Failed.
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/GameFramework/AIController.h"
#include "StateTree/StateTreeTaskBase.h"

class AAIController;
class UPathFollowingComponent;

struct FStateTreeGXSkarnMoveToInstanceData
{
	KSTRUCT(FStateTreeGXSkarnMoveToInstanceData, KPROPERTY(AIController, CPF_Edit), KPROPERTY(Destination, CPF_Edit),
		KPROPERTY(AcceptableRadius, CPF_Edit), KPROPERTY(bAllowPartialPath, CPF_Edit))

	FStateTreeGXSkarnMoveToInstanceData();

	AAIController* AIController = nullptr;
	// Transient, filled on entry.
	TWeakObjectPtr<UPathFollowingComponent> PathFollowingComponent;
	FVector Destination = FVector::ZeroVector;
	float AcceptableRadius = 0.f;
	bool bAllowPartialPath = true;

	bool operator==(const FStateTreeGXSkarnMoveToInstanceData& Other) const = default;
};

struct FStateTree_GX_SkarnMoveTo : FStateTreeAIActionTaskBase
{
	KSTRUCT(FStateTree_GX_SkarnMoveTo)

	const UScriptStruct* GetInstanceDataType() const override { return FStateTreeGXSkarnMoveToInstanceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};
