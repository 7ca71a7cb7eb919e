/*
 * Turns modified input values into trigger states, and changes of state into events.
 * EvaluateTriggers updates each trigger, stores the value for its next update and folds the state
 * into flags by trigger type; GetState reduces those flags to one state. GetTriggerEventFlags then
 * maps a previous and a new state to event bits. Triggers remember their last value, held time or
 * firing, so an object shared between inputs would mix up their histories.
 */
#include "EnhancedInput/Actions/InputTriggers.h"

const TCHAR* LexToString(ETriggerEvent Event)
{
	switch (Event)
	{
		case ETriggerEvent::None:
			return TEXT("None");
		case ETriggerEvent::Triggered:
			return TEXT("Triggered");
		case ETriggerEvent::Started:
			return TEXT("Started");
		case ETriggerEvent::Ongoing:
			return TEXT("Ongoing");
		case ETriggerEvent::Canceled:
			return TEXT("Canceled");
		case ETriggerEvent::Completed:
			return TEXT("Completed");
	}
	return TEXT("Unknown");
}

ETriggerState UInputTriggerDown::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	return IsActuated(ModifiedValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerPressed::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	// LastValue still holds the previous update's value here, so this fires only on the update
	// where the input becomes actuated.
	return IsActuated(ModifiedValue) && !IsActuated(LastValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerReleased::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float)
{
	// Ongoing while held, then Triggered for the single update after release.
	if (IsActuated(ModifiedValue))
	{
		return ETriggerState::Ongoing;
	}
	return IsActuated(LastValue) ? ETriggerState::Triggered : ETriggerState::None;
}

ETriggerState UInputTriggerTimedBase::UpdateState(const UEnhancedPlayerInput*, FInputActionValue ModifiedValue, float DeltaTime)
{
	if (IsActuated(ModifiedValue))
	{
		// The current frame's time counts at once, so the first actuated update already has a
		// non-zero duration when DeltaTime is positive.
		HeldDuration += double(DeltaTime);
		return ETriggerState::Ongoing;
	}
	HeldDuration = 0.0;
	return ETriggerState::None;
}

void UInputTriggerTimedBase::ResetState()
{
	Super::ResetState();
	HeldDuration = 0.0;
}

ETriggerState UInputTriggerHold::UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime)
{
	const ETriggerState State = Super::UpdateState(PlayerInput, ModifiedValue, DeltaTime);
	if (State == ETriggerState::None)
	{
		// Letting go rearms the trigger, so a one-shot hold can fire again on the next press.
		bTriggered = false;
		return State;
	}
	const bool bFirstTrigger = !bTriggered;
	// The tolerance lets a sum of frame times that falls just short still count. With a threshold
	// of 0.5 and frames of 0.25, the second held update triggers.
	bTriggered = HeldDuration + TimeTolerance >= double(HoldTimeThreshold);
	if (bTriggered)
	{
		// After firing, a one-shot reports None even while the input stays held; otherwise it
		// reports Triggered on every further held update.
		return bFirstTrigger || !bIsOneShot ? ETriggerState::Triggered : ETriggerState::None;
	}
	return State;
}

void UInputTriggerHold::ResetState()
{
	Super::ResetState();
	bTriggered = false;
}

ETriggerState UInputTriggerTap::UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime)
{
	// The base update zeroes HeldDuration on release, so the length of the press must be saved
	// first.
	const double LastHeldDuration = HeldDuration;
	ETriggerState State = Super::UpdateState(PlayerInput, ModifiedValue, DeltaTime);
	const double Threshold = double(TapReleaseTimeThreshold);
	if (State == ETriggerState::Ongoing && HeldDuration > Threshold + TimeTolerance)
	{
		// Held too long for a tap.
		State = ETriggerState::None;
	}
	else if (State == ETriggerState::None && LastHeldDuration > 0.0 && LastHeldDuration <= Threshold + TimeTolerance)
	{
		// A release within the limit is the tap. With a threshold of 0.2, a press of 0.1 triggers
		// here, while one of 0.3 has already gone to None and stays there.
		State = ETriggerState::Triggered;
	}
	return State;
}

uint8 GetTriggerEventFlags(ETriggerState LastState, ETriggerState NewState)
{
	switch (LastState)
	{
		case ETriggerState::None:
			if (NewState == ETriggerState::Ongoing)
			{
				return uint8(ETriggerEvent::Started);
			}
			if (NewState == ETriggerState::Triggered)
			{
				// Triggering straight from None also reports Started, so listeners to that event
				// do not miss an input that fires at once.
				return uint8(ETriggerEvent::Started) | uint8(ETriggerEvent::Triggered);
			}
			return uint8(ETriggerEvent::None);
		case ETriggerState::Ongoing:
			if (NewState == ETriggerState::None)
			{
				// Ending from Ongoing is a cancel; ending from Triggered is a completion.
				return uint8(ETriggerEvent::Canceled);
			}
			return NewState == ETriggerState::Ongoing ? uint8(ETriggerEvent::Ongoing) : uint8(ETriggerEvent::Triggered);
		case ETriggerState::Triggered:
			if (NewState == ETriggerState::None)
			{
				return uint8(ETriggerEvent::Completed);
			}
			// Falling back to Ongoing does not report Completed; that waits for None.
			return NewState == ETriggerState::Ongoing ? uint8(ETriggerEvent::Ongoing) : uint8(ETriggerEvent::Triggered);
	}
	return uint8(ETriggerEvent::None);
}

ETriggerState FTriggerStateTracker::EvaluateTriggers(const UEnhancedPlayerInput* PlayerInput, const TArray<UInputTrigger*>& Triggers,
	const FInputActionValue& ModifiedValue, float DeltaTime)
{
	// The flags are not cleared here, so a second list evaluated on the same tracker adds to the
	// first one's result.
	for (UInputTrigger* Trigger : Triggers)
	{
		if (!Trigger)
		{
			continue;
		}
		const ETriggerState State = Trigger->UpdateState(PlayerInput, ModifiedValue, DeltaTime);
		// Must follow UpdateState: stored earlier, the old and new values would match and pressed
		// or released edges would never be seen.
		Trigger->LastValue = ModifiedValue;
		FoldState(Trigger->GetTriggerType(), State);
	}
	return GetState();
}

void FTriggerStateTracker::FoldState(ETriggerType Type, ETriggerState State)
{
	bFoundTrigger = true;
	switch (Type)
	{
		case ETriggerType::Explicit:
			bFoundExplicit = true;
			// One triggered explicit trigger is enough, whereas a single untriggered implicit one
			// spoils the result.
			bAnyExplicitTriggered |= State == ETriggerState::Triggered;
			bFoundActive |= State != ETriggerState::None;
			break;
		case ETriggerType::Implicit:
			bAllImplicitsTriggered &= State == ETriggerState::Triggered;
			bFoundActive |= State != ETriggerState::None;
			break;
		case ETriggerType::Blocker:
			// Blockers leave bFoundActive alone, so they cannot make the input look under way.
			bBlocking |= State == ETriggerState::Triggered;
			break;
	}
}

ETriggerState FTriggerStateTracker::GetState() const
{
	// Blocking overrides everything else, even a triggered explicit trigger.
	if (bBlocking)
	{
		return ETriggerState::None;
	}
	// Without explicit triggers, something must be active besides the implicit ones being
	// satisfied. For example, an explicit trigger in Triggered with an implicit one in None fails
	// here and yields Ongoing below.
	const bool bTriggered = (!bFoundExplicit || bAnyExplicitTriggered) && bAllImplicitsTriggered && (bFoundExplicit || bFoundActive);
	if (bTriggered)
	{
		return ETriggerState::Triggered;
	}
	return bFoundActive ? ETriggerState::Ongoing : ETriggerState::None;
}
