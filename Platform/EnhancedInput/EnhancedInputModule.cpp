/*
 * Calls StaticClass on the layer's actions, contexts, triggers, modifiers, component, player
 * input, subsystem and settings, ignoring the results, since the calls are made for the
 * registration. A class added to the layer that content is to name needs its own line here.
 */
#include "EnhancedInput/EnhancedInputModule.h"

#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputMappingContext.h"
#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "EnhancedInput/Player/EnhancedPlayerInput.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "EnhancedInput/UserSettings/EnhancedInputUserSettings.h"

void EnhancedInput::RegisterClasses()
{
	UInputAction::StaticClass();
	UPlayerMappableKeySettings::StaticClass();
	UInputMappingContext::StaticClass();
	// UInputTrigger and UInputTriggerTimedBase are abstract and get no call of their own; the
	// concrete triggers are listed.
	UInputTriggerDown::StaticClass();
	UInputTriggerPressed::StaticClass();
	UInputTriggerReleased::StaticClass();
	UInputTriggerHold::StaticClass();
	UInputTriggerTap::StaticClass();
	UInputModifierNegate::StaticClass();
	UInputModifierSwizzleAxis::StaticClass();
	UInputModifierDeadZone::StaticClass();
	UEnhancedInputComponent::StaticClass();
	UEnhancedPlayerInput::StaticClass();
	UEnhancedInputLocalPlayerSubsystem::StaticClass();
	UEnhancedInputUserSettings::StaticClass();
	UEnhancedPlayerMappableKeyProfile::StaticClass();
}
