// FInputActionInstance: one player's state of one input action this frame: the value, the trigger
// event, how long it has been under way and triggered, and the player's own copies of the action's
// triggers and modifiers. Bindings that take an instance receive it.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Actions/InputTriggers.h"

class UInputAction;
class UInputModifier;
class UInputTrigger;

struct FInputActionInstance
{
	FInputActionInstance() = default;
	explicit FInputActionInstance(const UInputAction* InSourceAction) : SourceAction(InSourceAction) {}

	[[nodiscard]] const UInputAction* GetSourceAction() const { return SourceAction; }
	[[nodiscard]] FInputActionValue GetValue() const { return Value; }
	// The main event of this frame: Triggered when it triggered (also on the frame it started), else
	// Started, Ongoing, Canceled, Completed or None.
	[[nodiscard]] ETriggerEvent GetTriggerEvent() const;
	// Every event of this frame (Started and Triggered together on the first frame of an instant action).
	[[nodiscard]] uint8 GetTriggerEventFlags() const { return TriggerEventFlags; }
	[[nodiscard]] ETriggerState GetTriggerState() const { return LastTriggerState; }
	// Seconds since the action left None; seconds it has been triggered.
	[[nodiscard]] double GetElapsedTime() const { return ElapsedProcessedTime; }
	[[nodiscard]] double GetTriggeredTime() const { return ElapsedTriggeredTime; }
	[[nodiscard]] const TArray<UInputTrigger*>& GetTriggers() const { return Triggers; }
	[[nodiscard]] const TArray<UInputModifier*>& GetModifiers() const { return Modifiers; }

private:
	friend class UEnhancedPlayerInput;

	const UInputAction* SourceAction = nullptr;
	FInputActionValue Value;
	uint8 TriggerEventFlags = 0;
	ETriggerState LastTriggerState = ETriggerState::None;
	double ElapsedProcessedTime = 0.0;
	double ElapsedTriggeredTime = 0.0;
	TArray<UInputTrigger*> Triggers;
	TArray<UInputModifier*> Modifiers;
	// Mapped in this build of the mappings (instances of unmapped actions are kept but not evaluated).
	bool bMapped = false;
};
