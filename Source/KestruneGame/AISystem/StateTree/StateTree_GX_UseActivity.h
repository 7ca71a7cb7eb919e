// FGX_StateTree_UseActivity: the state-tree task "GX Use Activity" (category "Gameplay
// Interactions|Smart Object"): on entering its state the AI controller's pawn performs the activity of a
// slot it has claimed (and stands at) through a use-activity task (UGX_UseActivityDefinitionStateTree:
// the slot occupied, its activity context claimed, the activity's tree run, then all released). The state
// runs while the activity does and ends with its result: Succeeded when the activity's tree succeeded,
// Failed otherwise (also when the task could not be made: no controller or no valid claim). Leaving the
// state while the activity still runs aborts it.
// Game thread only.
#pragma once

#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "StateTree/StateTreeTaskBase.h"

#include <memory>

class AAIController;
class UGX_SmartObjectActivityDefinition;
class UGX_UseActivityDefinitionStateTree;

struct FGX_StateTree_UseActivity_InstanceData
{
	KSTRUCT(FGX_StateTree_UseActivity_InstanceData, KPROPERTY(AIController, CPF_Edit), KPROPERTY(ClaimedHandle, CPF_Edit),
		KPROPERTY(ActivityDefinitionClass, CPF_Edit))

	// Context: the controller whose pawn performs.
	AAIController* AIController = nullptr;
	// Parameters: the claim (usually bound from the task that claimed the slot) and the kind of activity
	// definition to use there (any when unset).
	FSmartObjectClaimHandle ClaimedHandle;
	TSubclassOf<UGX_SmartObjectActivityDefinition> ActivityDefinitionClass;
	// The running use and how it ended (Running until it does).
	TWeakObjectPtr<UGX_UseActivityDefinitionStateTree> Task;
	std::shared_ptr<EStateTreeRunStatus> Outcome;

	bool operator==(const FGX_StateTree_UseActivity_InstanceData& Other) const = default;
};

struct FGX_StateTree_UseActivity : FStateTreeAIActionTaskBase
{
	KSTRUCT(FGX_StateTree_UseActivity)

	FGX_StateTree_UseActivity()
	{
		bShouldCopyBoundPropertiesOnTick = false;
		bShouldCopyBoundPropertiesOnExitState = false;
	}

	const UScriptStruct* GetInstanceDataType() const override { return FGX_StateTree_UseActivity_InstanceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override;
	void ExitState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
};
