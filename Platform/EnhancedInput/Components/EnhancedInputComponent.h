// UEnhancedInputComponent: the input component of the enhanced-input layer, the one the game's pawns
// are given (the input configuration names it as the default input component class). Characters hand
// it to their components when player input is set up.
//
// Leaves out: input actions, mapping contexts and their bindings; no device delivers input to this
// headless program, so nothing here would ever trigger.
// Game thread only.
#pragma once

#include "Engine/Components/InputComponent.h"

class UEnhancedInputComponent : public UInputComponent
{
	KCLASS(UEnhancedInputComponent, UInputComponent, KCLASS_PACKAGE("EnhancedInput"))

public:
	UEnhancedInputComponent();
};
