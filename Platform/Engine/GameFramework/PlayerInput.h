// UPlayerInput: the input state of a local player controller. The controller creates one when it gets
// its local player (APlayerController::InitInputSystem), of the class named by "DefaultPlayerInputClass"
// in the "/Script/Engine.InputSettings" section of the input configuration (this class without one),
// and hands it its input stack once per frame inside PlayerTick (ProcessInputStack).
//
// This base keeps no key state and fires no bindings: the enhanced-input layer's player input does
// (EnhancedInput/Player/EnhancedPlayerInput.h).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Object/UObject/Object.h"

class APlayerController;
class UInputComponent;

class UPlayerInput : public UObject
{
	KCLASS(UPlayerInput, UObject)

public:
	UPlayerInput() = default;

	// The controller that owns this player input (its outer).
	APlayerController* GetOuterAPlayerController() const;

	// Evaluates this frame's input and runs the bindings of InputStack, the component that sees input
	// first last in the array.
	virtual void ProcessInputStack(const TArray<UInputComponent*>& InputStack, float DeltaTime, bool bGamePaused) {}
	// Releases every key held (when input is taken away from the player, say by a menu).
	virtual void FlushPressedKeys() {}

	// The configured class (see the top of this file). A configured class that is not a player-input
	// class is logged once as a warning, and one this program does not know (it does not link that
	// layer) quietly; this class is used instead.
	static UClass* GetDefaultPlayerInputClass();
};
