// UInputComponent: the component that receives a player's input for an actor. A local player
// controller's pawn gets one when it is restarted on its owning client (APawn::PawnClientRestart),
// and the pawn's SetupPlayerInputComponent binds to it.
//
// This base carries no binding tables: bindings are the enhanced-input layer's
// (UEnhancedInputComponent), whose player input runs them down the controller's input stack each
// frame. The class a pawn (and a local player controller, for its own) creates is the one named by
// "DefaultInputComponentClass" in the "/Script/Engine.InputSettings" section of the input
// configuration (UInputComponent without one).
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Components/ActorComponent.h"

class UInputComponent : public UActorComponent
{
	KCLASS(UInputComponent, UActorComponent)

public:
	UInputComponent() = default;

	// Input components of a higher priority see input first; a blocking one hides it from the rest.
	int32 Priority = 0;
	bool bBlockInput = false;

	// The configured class of the input components that pawns create (see the top of this file); a
	// configured name that is not an input component class is logged as a warning and ignored.
	static UClass* GetDefaultInputComponentClass();
};
