/*
 * Runs an interaction on a claimed smart object slot as an AI task and gives the claim back at the
 * end. Activate checks that the claim, pawn and subsystem are usable, then hands over to the
 * subclass through StartInteraction; TickTask drives it until TickInteraction returns false.
 * Completion, aborts and failed starts all go through EndTask, so releasing the slot and reporting
 * the outcome happen once, in OnDestroy.
 */
#include "GameplayInteractions/AITask_SmartObjectInteractionBase.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "SmartObjects/SmartObjectSubsystem.h"

KCLASS_DEFINE(UAITask_SmartObjectInteractionBase, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("GameplayInteractionsModule"),
	KPROPERTY(ClaimedHandle), KPROPERTY(AbortContext))

UAITask_SmartObjectInteractionBase::UAITask_SmartObjectInteractionBase()
{
	// Without this flag TickTask is not called and a started interaction would never advance.
	bTickingTask = true;
}

bool UAITask_SmartObjectInteractionBase::CanCreateFor(AAIController* Controller, const FSmartObjectClaimHandle& ClaimHandle)
{
	if (!Controller)
	{
		UE_LOG(LogSmartObject, Error, TEXT("AI Controller required to use smart object."));
		return false;
	}
	// Tests the handle alone; whether the slot still exists is asked in Activate, since it can
	// disappear in between.
	if (!ClaimHandle.IsValid())
	{
		UE_LOG(LogSmartObject, Error, TEXT("Valid claimed handle required to use smart object."));
		UE_VLOG(Controller, LogSmartObject, Error, TEXT("Valid claimed handle required to use smart object."));
		return false;
	}
	return true;
}

void UAITask_SmartObjectInteractionBase::Activate()
{
	Super::Activate();
	if (IsFinished())
	{
		return;
	}
	if (!ensureMsgf(ClaimedHandle.IsValid(), TEXT("SmartObject handle must be valid at this point.")))
	{
		EndTask();
		return;
	}
	AAIController* Controller = GetAIController();
	if (!Controller || !Controller->GetPawn())
	{
		UE_VLOG(Controller, LogGameplayInteractions, Error, TEXT("Pawn required to use %s with claim handle: %s."), UseName, *ClaimedHandle.ToString());
		EndTask();
		return;
	}
	USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(Controller->GetWorld());
	if (!ensureMsgf(Subsystem != nullptr, TEXT("SmartObjectSubsystem must be accessible at this point.")))
	{
		EndTask();
		return;
	}
	if (!Subsystem->IsClaimedSmartObjectValid(ClaimedHandle))
	{
		UE_VLOG(Controller, LogGameplayInteractions, Log, TEXT("Claim handle: %s refers to an object that is no longer available."), *ClaimedHandle.ToString());
		EndTask();
		return;
	}
	// Registered before the start, so a slot lost while the interaction is starting already raises
	// an abort.
	Subsystem->RegisterSlotInvalidationCallback(ClaimedHandle,
		FOnSlotInvalidated::CreateUObject(this, &UAITask_SmartObjectInteractionBase::OnSlotInvalidated));
	if (!StartInteraction())
	{
		EndTask();
	}
}

void UAITask_SmartObjectInteractionBase::TickTask(float DeltaTime)
{
	Super::TickTask(DeltaTime);
	if (!TickInteraction(DeltaTime))
	{
		// Set before EndTask because OnDestroy reads it: without it a finished interaction would
		// be reported as failed.
		bInteractionCompleted = true;
		EndTask();
	}
}

void UAITask_SmartObjectInteractionBase::RequestAbort()
{
	Abort(EGameplayInteractionAbortReason::ExternalAbort);
}

void UAITask_SmartObjectInteractionBase::OnSlotInvalidated(const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState State)
{
	Abort(EGameplayInteractionAbortReason::InternalAbort);
}

void UAITask_SmartObjectInteractionBase::Abort(EGameplayInteractionAbortReason Reason)
{
	// Recorded even when the task is completed or ending, since any reason other than Unset rules
	// out success in OnDestroy.
	AbortContext.Reason = Reason;
	// A completed interaction no longer reads its abort context.
	if (!bInteractionCompleted)
	{
		SetInteractionAbortContext(AbortContext);
	}
	// An abort raised by what the task's end releases only records its reason: the end is under way.
	if (!bEnding)
	{
		EndTask();
	}
}

EStateTreeRunStatus UAITask_SmartObjectInteractionBase::GetDeactivationReason() const
{
	return IsActive() ? EStateTreeRunStatus::Failed : EStateTreeRunStatus::Stopped;
}

void UAITask_SmartObjectInteractionBase::OnDestroy(bool bInOwnerFinished)
{
	// Comes first, so that an abort raised by the cleanup below does not call EndTask again.
	bEnding = true;
	DeactivateInteraction(GetDeactivationReason());
	ReleaseInteraction();
	if (ClaimedHandle.IsValid())
	{
		const AAIController* Controller = GetAIController();
		if (USmartObjectSubsystem* Subsystem = Controller ? USmartObjectSubsystem::GetCurrent(Controller->GetWorld()) : nullptr; IsValid(Subsystem))
		{
			// The slot may be gone already (that invalidated the claim): nothing is left to free then.
			if (Subsystem->IsClaimedSmartObjectValid(ClaimedHandle))
			{
				// Unregistering before the slot is freed keeps that release from coming back as an
				// abort of this task.
				Subsystem->UnregisterSlotInvalidationCallback(ClaimedHandle);
				Subsystem->MarkSlotAsFree(ClaimedHandle);
			}
		}
		ClaimedHandle.Invalidate();
	}
	if (!IsFinished())
	{
		// The run status is read after DeactivateInteraction and ReleaseInteraction, so subclasses
		// must keep it readable through both. An interaction that ticked to its end with a status
		// other than Succeeded broadcasts OnFailed.
		const bool bSucceeded = AbortContext.Reason == EGameplayInteractionAbortReason::Unset &&
			GetInteractionRunStatus() == EStateTreeRunStatus::Succeeded && bInteractionCompleted;
		(bSucceeded ? OnSucceeded : OnFailed).Broadcast();
	}
	// Fires after either outcome, when the claim handle is already invalid, so listeners cannot
	// read the slot from it.
	OnFinished.Broadcast();
	Super::OnDestroy(bInOwnerFinished);
}
