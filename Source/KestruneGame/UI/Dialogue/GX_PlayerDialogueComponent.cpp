/*
 * Keeps a weak record of one controller and its pawn, updated through the controller's possession
 * event.
 */
#include "KestruneGame/UI/Dialogue/GX_PlayerDialogueComponent.h"

UGX_PlayerDialogueComponent::UGX_PlayerDialogueComponent()
{
	SetIsReplicated(true);
}

void UGX_PlayerDialogueComponent::SetOwningController(APlayerController* InOwningController)
{
	if (APlayerController* Previous = OwningController.Get(); Previous && Previous != InOwningController)
	{
		// Without this removal the previous controller would go on overwriting ControlledPawn with
		// its own pawns.
		Previous->OnPossessedPawnChanged.RemoveDynamic(this, &UGX_PlayerDialogueComponent::OnControllerPawnChanged);
	}
	OwningController = InOwningController;
	// The event reports only later changes, so the pawn already possessed is read here. A null
	// controller clears both records.
	ControlledPawn = InOwningController ? InOwningController->GetPawn() : nullptr;
	if (InOwningController)
	{
		// The unique add keeps a single binding when the same controller is set again.
		InOwningController->OnPossessedPawnChanged.AddUniqueDynamic(this, &UGX_PlayerDialogueComponent::OnControllerPawnChanged);
	}
}

void UGX_PlayerDialogueComponent::OnControllerPawnChanged(APawn* OldPawn, APawn* NewPawn)
{
	ControlledPawn = NewPawn;
}

void UGX_PlayerDialogueComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (APlayerController* Controller = OwningController.Get())
	{
		Controller->OnPossessedPawnChanged.RemoveDynamic(this, &UGX_PlayerDialogueComponent::OnControllerPawnChanged);
	}
	Super::EndPlay(EndPlayReason);
}
