// UAITask_UseGameplayInteraction: an AI controller's pawn performs a gameplay interaction on a smart-object
// slot it has already claimed, where it stands. Activation marks the slot occupied for a
// gameplay-interaction behaviour definition, watches the slot (the object going away aborts the task),
// and starts the definition's tree through an FGameplayInteractionContext; the task ticks the tree and
// ends when it stops running. Its end stops the tree, frees the slot and broadcasts OnSucceeded (the
// tree succeeded and nothing aborted it) or OnFailed, then OnFinished.
// Leaves out: walking to the slot first, locking the controller's AI logic while the task runs.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/AI/Tasks/AITask.h"
#include "GameplayInteractions/GameplayInteractionContext.h"
#include "SmartObjects/SmartObjectTypes.h"

class AAIController;

DECLARE_MULTICAST_DELEGATE(FGameplayInteractionTaskDelegate);

class UAITask_UseGameplayInteraction : public UAITask
{
	KCLASS_DECLARE(UAITask_UseGameplayInteraction, UAITask)

public:
	UAITask_UseGameplayInteraction();

	// A task for Controller and ClaimHandle, not yet activated; null (logged) without a controller or with
	// an invalid claim.
	static UAITask_UseGameplayInteraction* UseSmartObjectWithGameplayInteraction(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle);

	// Ends the interaction as aborted from outside.
	void RequestAbort();
	void SetClaimHandle(const FSmartObjectClaimHandle& Handle) { ClaimedHandle = Handle; }

	[[nodiscard]] const FSmartObjectClaimHandle& GetClaimedHandle() const { return ClaimedHandle; }
	[[nodiscard]] const FGameplayInteractionAbortContext& GetAbortContext() const { return AbortContext; }
	[[nodiscard]] const FGameplayInteractionContext& GetGameplayInteractionContext() const { return GameplayInteractionContext; }

	FGameplayInteractionTaskDelegate OnFinished;
	FGameplayInteractionTaskDelegate OnSucceeded;
	FGameplayInteractionTaskDelegate OnFailed;

protected:
	void Activate() override;
	void TickTask(float DeltaTime) override;
	void OnDestroy(bool bInOwnerFinished) override;

	bool StartInteraction();
	void Abort(EGameplayInteractionAbortReason Reason);
	void OnSlotInvalidated(const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState State);

	FGameplayInteractionContext GameplayInteractionContext;
	FSmartObjectClaimHandle ClaimedHandle;
	FGameplayInteractionAbortContext AbortContext;
	bool bInteractionCompleted = false;
};
