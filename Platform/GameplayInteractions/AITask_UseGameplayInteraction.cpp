/*
 * Starts the gameplay interaction for a slot that is already claimed, then leaves the running of
 * it to the context member. Creation goes through the shared factory of the base class.
 * StartInteraction occupies the slot, which yields the behaviour definition, fills the context
 * with pawn, smart object and claim, and activates it last, because activation reads all three.
 */
#include "GameplayInteractions/AITask_UseGameplayInteraction.h"

#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"
#include "SmartObjects/SmartObjectComponent.h"
#include "SmartObjects/SmartObjectSubsystem.h"

KCLASS_DEFINE(UAITask_UseGameplayInteraction, KCLASS_PACKAGE("GameplayInteractionsModule"))

UAITask_UseGameplayInteraction* UAITask_UseGameplayInteraction::UseSmartObjectWithGameplayInteraction(AAIController* Controller,
	const FSmartObjectClaimHandle& ClaimHandle)
{
	return NewInteractionTask<UAITask_UseGameplayInteraction>(Controller, ClaimHandle);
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
	// A missing subsystem and a slot that yields no gameplay-interaction definition both end as a
	// null Definition, so the single check below covers both and Subsystem can be used freely
	// after it.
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
	// Without a component the actor stays null. Activate rejects that through the context's
	// IsValid, as it does a controller without a pawn, so neither case is checked here.
	GameplayInteractionContext.SetSmartObjectActor(Component ? Component->GetOwner() : nullptr);
	GameplayInteractionContext.SetClaimedHandle(ClaimedHandle);
	return GameplayInteractionContext.Activate(*Definition);
}
