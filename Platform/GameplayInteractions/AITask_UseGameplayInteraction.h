// UAITask_UseGameplayInteraction: an AI controller's pawn performs a gameplay interaction on a smart-object
// slot it has already claimed, where it stands (the life of such a task: AITask_SmartObjectInteractionBase).
// Its interaction marks the slot occupied for a gameplay-interaction behaviour definition and runs the
// definition's tree through an FGameplayInteractionContext.
// Leaves out: walking to the slot first, locking the controller's AI logic while the task runs.
// Game thread only.
#pragma once

#include "GameplayInteractions/AITask_SmartObjectInteractionBase.h"
#include "GameplayInteractions/GameplayInteractionContext.h"

class UAITask_UseGameplayInteraction : public UAITask_SmartObjectInteractionBase
{
	KCLASS_DECLARE(UAITask_UseGameplayInteraction, UAITask_SmartObjectInteractionBase)

public:
	UAITask_UseGameplayInteraction() = default;

	// A task for Controller and ClaimHandle, not yet activated; null (logged) without a controller or with
	// an invalid claim.
	static UAITask_UseGameplayInteraction* UseSmartObjectWithGameplayInteraction(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle);

	[[nodiscard]] const FGameplayInteractionContext& GetGameplayInteractionContext() const { return GameplayInteractionContext; }

protected:
	bool StartInteraction() override;
	bool TickInteraction(float DeltaTime) override { return GameplayInteractionContext.Tick(DeltaTime); }
	void DeactivateInteraction(EStateTreeRunStatus CompletionStatus) override { GameplayInteractionContext.Deactivate(CompletionStatus); }
	void SetInteractionAbortContext(const FGameplayInteractionAbortContext& InAbortContext) override
	{
		GameplayInteractionContext.SetAbortContext(InAbortContext);
	}
	[[nodiscard]] EStateTreeRunStatus GetInteractionRunStatus() const override { return GameplayInteractionContext.GetLastRunStatus(); }

	FGameplayInteractionContext GameplayInteractionContext;
};
