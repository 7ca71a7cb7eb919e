#include "GameplayInteractions/AITask_UseGameplayInteraction.h"

#include "Core/Misc/AssertionMacros.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSubsystem.h"

KCLASS_DEFINE(UAITask_UseGameplayInteraction, KCLASS_PACKAGE("GameplayInteractionsModule"))

UAITask_UseGameplayInteraction::UAITask_UseGameplayInteraction()
{
	bTickingTask = true;
}

UAITask_UseGameplayInteraction* UAITask_UseGameplayInteraction::UseSmartObjectWithGameplayInteraction(AAIController* Controller,
	const FSmartObjectClaimHandle& ClaimHandle)
{
	if (!Controller)
	{
		UE_LOG(LogSmartObject, Error, TEXT("AI Controller required to use smart object."));
		return nullptr;
	}
	if (!ClaimHandle.IsValid())
	{
		UE_LOG(LogSmartObject, Error, TEXT("Valid claimed handle required to use smart object."));
		UE_VLOG(Controller, LogSmartObject, Error, TEXT("Valid claimed handle required to use smart object."));
		return nullptr;
	}
	UAITask_UseGameplayInteraction* Task = NewAITask<UAITask_UseGameplayInteraction>(*Controller, nullptr, EAITaskPriority::High);
	if (!Task)
	{
		return nullptr;
	}
	Task->SetClaimHandle(ClaimHandle);
	return Task;
}

void UAITask_UseGameplayInteraction::Activate()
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
		UE_VLOG(Controller, LogGameplayInteractions, Error, TEXT("Pawn required to use GameplayInteraction with claim handle: %s."), *ClaimedHandle.ToString());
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
	Subsystem->RegisterSlotInvalidationCallback(ClaimedHandle,
		FOnSlotInvalidated::CreateUObject(this, &UAITask_UseGameplayInteraction::OnSlotInvalidated));
	if (!StartInteraction())
	{
		EndTask();
	}
}

bool UAITask_UseGameplayInteraction::StartInteraction()
{
	AAIController* Controller = GetAIController();
	if (!Controller)
	{
		UE_VLOG(GetOwnerActor(), LogGameplayInteractions, Error, TEXT("OwnerController is not set when trying to activate Task: %s."),
			*GetDebugString());
		return false;
	}
	USmartObjectSubsystem* Subsystem = USmartObjectSubsystem::GetCurrent(Controller->GetWorld());
	const UGameplayInteractionSmartObjectBehaviorDefinition* Definition = Subsystem
		? Cast<UGameplayInteractionSmartObjectBehaviorDefinition>(
			  Subsystem->MarkSlotAsOccupied(ClaimedHandle, UGameplayInteractionSmartObjectBehaviorDefinition::StaticClass()))
		: nullptr;
	if (!Definition)
	{
		UE_VLOG(Controller, LogGameplayInteractions, Error, TEXT("Unable to mark slot %s as occupied for a gameplay interaction."),
			*ClaimedHandle.ToString());
		return false;
	}
	const USmartObjectComponent* Component = Subsystem->GetSmartObjectComponent(ClaimedHandle);
	GameplayInteractionContext.SetContextActor(Controller->GetPawn());
	GameplayInteractionContext.SetSmartObjectActor(Component ? Component->GetOwner() : nullptr);
	GameplayInteractionContext.SetClaimedHandle(ClaimedHandle);
	return GameplayInteractionContext.Activate(*Definition);
}

void UAITask_UseGameplayInteraction::TickTask(float DeltaTime)
{
	Super::TickTask(DeltaTime);
	if (!GameplayInteractionContext.Tick(DeltaTime))
	{
		bInteractionCompleted = true;
		EndTask();
	}
}

void UAITask_UseGameplayInteraction::RequestAbort()
{
	Abort(EGameplayInteractionAbortReason::ExternalAbort);
}

void UAITask_UseGameplayInteraction::OnSlotInvalidated(const FSmartObjectClaimHandle& ClaimHandle, ESmartObjectSlotState State)
{
	Abort(EGameplayInteractionAbortReason::InternalAbort);
}

void UAITask_UseGameplayInteraction::Abort(EGameplayInteractionAbortReason Reason)
{
	AbortContext.Reason = Reason;
	// A finished tree no longer reads its abort context.
	if (!bInteractionCompleted)
	{
		GameplayInteractionContext.SetAbortContext(AbortContext);
	}
	EndTask();
}

void UAITask_UseGameplayInteraction::OnDestroy(bool bInOwnerFinished)
{
	// Still active: the task was cut short.
	GameplayInteractionContext.Deactivate(IsActive() ? EStateTreeRunStatus::Failed : EStateTreeRunStatus::Stopped);
	if (ClaimedHandle.IsValid())
	{
		const AAIController* Controller = GetAIController();
		if (USmartObjectSubsystem* Subsystem = Controller ? USmartObjectSubsystem::GetCurrent(Controller->GetWorld()) : nullptr; IsValid(Subsystem))
		{
			// The slot may already be gone (it invalidated the claim): nothing left to free then.
			if (Subsystem->IsClaimedSmartObjectValid(ClaimedHandle))
			{
				Subsystem->MarkSlotAsFree(ClaimedHandle);
			}
		}
		ClaimedHandle.Invalidate();
	}
	if (!IsFinished())
	{
		const bool bSucceeded = AbortContext.Reason == EGameplayInteractionAbortReason::Unset &&
			GameplayInteractionContext.GetLastRunStatus() == EStateTreeRunStatus::Succeeded && bInteractionCompleted;
		(bSucceeded ? OnSucceeded : OnFailed).Broadcast();
	}
	OnFinished.Broadcast();
	Super::OnDestroy(bInOwnerFinished);
}
