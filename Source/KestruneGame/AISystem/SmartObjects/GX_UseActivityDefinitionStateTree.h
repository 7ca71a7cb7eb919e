// UGX_UseActivityDefinitionStateTree: the AI task with which an AI character performs an activity at a
// smart-object slot its controller has already claimed, where it stands (the life of such a task:
// AITask_SmartObjectInteractionBase). Starting it marks the slot occupied for the activity definition
// class, claims the slot's activity context for that definition and runs the activity's state tree
// through its FActivityDefinitionContext every tick; its end stops the tree, releases the context and
// frees the slot. The claim priority given at creation has no effect.
// Game thread only.
#pragma once

#include "GameplayInteractions/AITask_SmartObjectInteractionBase.h"
#include "KestruneGame/AISystem/SmartObjects/ActivityDefinitionContext.h"
#include "KestruneGame/AISystem/SmartObjects/GX_SmartObjectActivityDefinition.h"
#include "Object/UObject/SubclassOf.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGX_ActivityContext;

class UGX_UseActivityDefinitionStateTree : public UAITask_SmartObjectInteractionBase
{
	KCLASS_DECLARE(UGX_UseActivityDefinitionStateTree, UAITask_SmartObjectInteractionBase)

public:
	UGX_UseActivityDefinitionStateTree();

	// A task for Controller holding ClaimHandle that performs the slot's activity of
	// InActivityDefinitionClass (any activity of the slot for a class that is none), not yet activated;
	// null, logged, without a controller or with an invalid claim.
	static UGX_UseActivityDefinitionStateTree* UseActivityDefinitionStateTree(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle,
		TSubclassOf<UGX_SmartObjectActivityDefinition> InActivityDefinitionClass,
		ESmartObjectClaimPriority ClaimPriority = ESmartObjectClaimPriority::Normal);

	// Stores the class; none stands for UGX_SmartObjectActivityDefinition, so that any activity
	// definition of the slot qualifies.
	void SetSmartObjectActivityDefinition(TSubclassOf<UGX_SmartObjectActivityDefinition> InActivityDefinitionClass);

	[[nodiscard]] const FActivityDefinitionContext& GetTaskDefinitionContext() const { return TaskDefinitionContext; }
	[[nodiscard]] UGX_ActivityContext* GetActivityContext() const { return ActivityContext.Get(); }
	[[nodiscard]] UClass* GetActivityDefinitionClass() const { return ActivityDefinitionClass; }

protected:
	bool StartInteraction() override;
	bool TickInteraction(float DeltaTime) override { return TaskDefinitionContext.TickStateTree(DeltaTime); }
	void DeactivateInteraction(EStateTreeRunStatus CompletionStatus) override { TaskDefinitionContext.DeactivateActivity(CompletionStatus); }
	void SetInteractionAbortContext(const FGameplayInteractionAbortContext& InAbortContext) override
	{
		TaskDefinitionContext.SetAbortContext(InAbortContext);
	}
	[[nodiscard]] EStateTreeRunStatus GetInteractionRunStatus() const override { return TaskDefinitionContext.GetLastRunStatus(); }
	// Releases the activity context.
	void ReleaseInteraction() override;

	FActivityDefinitionContext TaskDefinitionContext;
	TWeakObjectPtr<UGX_ActivityContext> ActivityContext;
	TSubclassOf<UGX_SmartObjectActivityDefinition> ActivityDefinitionClass;
};
