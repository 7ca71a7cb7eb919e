// UGX_PlayerDialogueComponent: the dialogue side of a player controller. Its owning controller hands
// itself over at begin-play; from then on the component follows the pawn that controller possesses,
// which is the pawn a dialogue presents itself to.
// Replicated with its controller. Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Object/UObject/WeakObjectPtr.h"

class UGX_PlayerDialogueComponent : public UActorComponent
{
	KCLASS(UGX_PlayerDialogueComponent, UActorComponent)

public:
	UGX_PlayerDialogueComponent();

	// Stores the controller and follows its possessed pawn from now on (a second call with another
	// controller moves the binding to it).
	void SetOwningController(APlayerController* InOwningController);
	APlayerController* GetOwningController() const { return OwningController.Get(); }
	// The owning controller's current pawn as last announced; null before any.
	APawn* GetControlledPawn() const { return ControlledPawn.Get(); }

	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

protected:
	void OnControllerPawnChanged(APawn* OldPawn, APawn* NewPawn);

private:
	TWeakObjectPtr<APlayerController> OwningController;
	TWeakObjectPtr<APawn> ControlledPawn;
};
