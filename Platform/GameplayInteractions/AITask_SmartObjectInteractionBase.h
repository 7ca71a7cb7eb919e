// UAITask_SmartObjectInteractionBase: what every AI task shares that plays out an interaction where the
// pawn stands, on a smart-object slot its controller has already claimed. Creation refuses a missing
// controller or an invalid claim (logged). Activation checks the claim, the pawn and the smart-object
// subsystem, watches the slot (bound weakly: the object going away aborts the task) and starts the
// interaction; each tick runs it, and the task ends once it stops running. An abort records its reason
// and hands it to the interaction unless that one has completed already; an abort raised while the task
// ends (by a listener of what the end releases) only records its reason, so the task still fails. The end stops the
// interaction, lets the subclass release what it held, frees the slot and broadcasts OnSucceeded (the
// interaction completed with success and nothing aborted it) or OnFailed, then OnFinished.
// Subclasses supply the interaction itself.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/AI/Tasks/AITask.h"
#include "GameplayInteractions/GameplayInteractionsTypes.h"
#include "SmartObjects/SmartObjectTypes.h"
#include "StateTree/StateTreeTypes.h"

class AAIController;

DECLARE_MULTICAST_DELEGATE(FGameplayInteractionTaskDelegate);

class UAITask_SmartObjectInteractionBase : public UAITask
{
	KCLASS_DECLARE(UAITask_SmartObjectInteractionBase, UAITask)

public:
	UAITask_SmartObjectInteractionBase();

	// Ends the interaction as aborted from outside.
	void RequestAbort();
	void SetClaimHandle(const FSmartObjectClaimHandle& Handle) { ClaimedHandle = Handle; }

	[[nodiscard]] const FSmartObjectClaimHandle& GetClaimedHandle() const { return ClaimedHandle; }
	[[nodiscard]] const FGameplayInteractionAbortContext& GetAbortContext() const { return AbortContext; }
	[[nodiscard]] bool IsInteractionCompleted() const { return bInteractionCompleted; }

	FGameplayInteractionTaskDelegate OnFinished;
	FGameplayInteractionTaskDelegate OnSucceeded;
	FGameplayInteractionTaskDelegate OnFailed;

protected:
	// A task of class T for Controller holding ClaimHandle, not yet activated; null, logged, without a
	// controller or with an invalid claim.
	template <class T>
	static T* NewInteractionTask(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle)
	{
		if (!CanCreateFor(Controller, ClaimHandle))
		{
			return nullptr;
		}
		T* Task = NewAITask<T>(*Controller, nullptr, EAITaskPriority::High);
		if (!IsValid(Task))
		{
			return nullptr;
		}
		Task->SetClaimHandle(ClaimHandle);
		return Task;
	}
	static bool CanCreateFor(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle);

	void Activate() override;
	void TickTask(float DeltaTime) override;
	void OnDestroy(bool bInOwnerFinished) override;

	void Abort(EGameplayInteractionAbortReason Reason);
	void OnSlotInvalidated(const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState State);
	// Failed while the task is still active (it was cut short), Stopped otherwise.
	[[nodiscard]] EStateTreeRunStatus GetDeactivationReason() const;

	// The interaction: started once the slot is watched (false ends the task), ticked (false once it
	// no longer runs), stopped with a status at the task's end; the abort context it reads; the status
	// it last ran with.
	virtual bool StartInteraction() = 0;
	virtual bool TickInteraction(float DeltaTime) = 0;
	virtual void DeactivateInteraction(EStateTreeRunStatus CompletionStatus) = 0;
	virtual void SetInteractionAbortContext(const FGameplayInteractionAbortContext& InAbortContext) = 0;
	[[nodiscard]] virtual EStateTreeRunStatus GetInteractionRunStatus() const = 0;
	// At the end, after the interaction stopped and before the slot is freed.
	virtual void ReleaseInteraction() {}

	FSmartObjectClaimHandle ClaimedHandle;
	FGameplayInteractionAbortContext AbortContext;
	bool bInteractionCompleted = false;
	// Set while the task ends.
	bool bEnding = false;
	// What the log calls the use when the controller has no pawn.
	const TCHAR* UseName = TEXT("GameplayInteraction");
};
