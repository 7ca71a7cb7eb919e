// Input triggers: they decide, frame by frame, whether an action (or one key mapping of it) is
// triggered, given the value after modifiers. Each trigger answers a state (None, Ongoing,
// Triggered); the player's evaluation combines the states of all triggers of a mapping and of its
// action, and turns the change of the combined state from one frame to the next into the trigger
// event that bindings listen to:
//
//     last \ now   None        Ongoing     Triggered
//     None         None        Started     Started, then Triggered
//     Ongoing      Canceled    Ongoing     Triggered
//     Triggered    Completed   Ongoing     Triggered
//
// Combining: an explicit trigger that triggers is enough (when there are explicit triggers); every
// implicit trigger must trigger; a blocker that triggers blocks. Any trigger that is not None keeps
// the result Ongoing at least. Without any trigger a mapping acts as Down.
//
// The sequences, for a key pressed at frame 1, held, and released at frame n (a press and a release
// within one frame count as one frame held, released the next):
//   Down      frame 1 Started+Triggered, Triggered while held, Completed on release.
//   Pressed   frame 1 Started+Triggered, Completed at frame 2 (None while it stays held).
//   Released  frame 1 Started, Ongoing while held, Triggered on release, Completed the frame after.
//   Hold      Started at frame 1, Ongoing until the held time reaches HoldTimeThreshold, then
//             Triggered every frame (once with bIsOneShot, then Completed); released before: Canceled.
//   Tap       Started at frame 1, Ongoing while held shorter than TapReleaseTimeThreshold; released
//             in time: Triggered (then Completed); held longer: Canceled at the frame it passes.
// Held time is the sum of the frames' delta times while actuated, counted from the first frame; a
// time within 0.1 ms of a threshold counts as reaching it, so that frame times that add up to the
// threshold reach it at the same game time whatever the frame rate and rounding.
//
// Trigger objects in content are templates: each player evaluates copies of its own, so the state a
// trigger keeps (its last value, its held time) belongs to one player.
// Leaves out: chorded actions, combos, pulse triggers, time dilation.
#pragma once

#include "Core/CoreTypes.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "Object/UObject/Object.h"

class UEnhancedPlayerInput;

enum class ETriggerState : uint8
{
	None,
	Ongoing,
	Triggered,
};
KENUM(ETriggerState, ETriggerState::None, ETriggerState::Ongoing, ETriggerState::Triggered)

// The events bindings listen to. A binding to None receives, every frame the action is evaluated and
// its event is None (nothing pressed, or between events), the action's current value, so that a
// listener sees the value fall back to zero; never a value of an earlier frame.
enum class ETriggerEvent : uint8
{
	None = 0x0,
	Triggered = 0x1,
	Started = 0x2,
	Ongoing = 0x4,
	Canceled = 0x8,
	Completed = 0x10,
};
KENUM(ETriggerEvent, ETriggerEvent::None, ETriggerEvent::Triggered, ETriggerEvent::Started, ETriggerEvent::Ongoing,
	ETriggerEvent::Canceled, ETriggerEvent::Completed)

const TCHAR* LexToString(ETriggerEvent Event);

enum class ETriggerType : uint8
{
	Explicit,
	Implicit,
	Blocker,
};

// Which events a trigger can cause: Instant triggers go straight to Triggered; Uninterruptible ones
// pass through Ongoing but never Canceled; Ongoing ones can be Canceled (hold actions).
enum class ETriggerEventsSupported : uint8
{
	None = 0x0,
	Instant = 0x1,
	Uninterruptible = 0x2,
	Ongoing = 0x4,
	All = Instant | Uninterruptible | Ongoing,
};

class UInputTrigger : public UObject
{
	KCLASS(UInputTrigger, UObject, KPROPERTY(ActuationThreshold, CPF_Edit), KCLASS_FLAGS(CLASS_Abstract))

public:
	UInputTrigger() = default;

	// A value at least this large (its length) counts as actuated.
	float ActuationThreshold = 0.5f;
	// The value of the previous evaluation (set by the evaluation after UpdateState).
	FInputActionValue LastValue;

	[[nodiscard]] virtual ETriggerType GetTriggerType() const { return ETriggerType::Explicit; }
	[[nodiscard]] virtual ETriggerEventsSupported GetSupportedTriggerEvents() const { return ETriggerEventsSupported::Instant; }
	// The state of this frame for ModifiedValue. Game thread.
	virtual ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime)
	{
		return ETriggerState::None;
	}
	[[nodiscard]] bool IsActuated(const FInputActionValue& Value) const
	{
		return Value.GetMagnitudeSq() >= double(ActuationThreshold) * double(ActuationThreshold);
	}
	// Forgets what it kept (a fresh copy for a player).
	virtual void ResetState() { LastValue = FInputActionValue(); }
};

// Triggered while actuated.
class UInputTriggerDown : public UInputTrigger
{
	KCLASS(UInputTriggerDown, UInputTrigger, KCLASS_PACKAGE("EnhancedInput"))

public:
	UInputTriggerDown() = default;
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// Triggered once, on the frame it becomes actuated.
class UInputTriggerPressed : public UInputTrigger
{
	KCLASS(UInputTriggerPressed, UInputTrigger, KCLASS_PACKAGE("EnhancedInput"))

public:
	UInputTriggerPressed() = default;
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// Ongoing while actuated, triggered on the frame it stops being actuated.
class UInputTriggerReleased : public UInputTrigger
{
	KCLASS(UInputTriggerReleased, UInputTrigger, KCLASS_PACKAGE("EnhancedInput"))

public:
	UInputTriggerReleased() = default;
	ETriggerEventsSupported GetSupportedTriggerEvents() const override { return ETriggerEventsSupported::Uninterruptible; }
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// Keeps the time held: Ongoing while actuated, None otherwise.
class UInputTriggerTimedBase : public UInputTrigger
{
	KCLASS(UInputTriggerTimedBase, UInputTrigger, KCLASS_FLAGS(CLASS_Abstract))

public:
	UInputTriggerTimedBase() = default;

	ETriggerEventsSupported GetSupportedTriggerEvents() const override { return ETriggerEventsSupported::Ongoing; }
	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
	void ResetState() override;
	// Seconds held so far (0 while not actuated).
	[[nodiscard]] double GetHeldDuration() const { return HeldDuration; }

	// A held time within this of a threshold counts as reaching it.
	static constexpr double TimeTolerance = 1e-4;

protected:
	double HeldDuration = 0.0;
};

class UInputTriggerHold : public UInputTriggerTimedBase
{
	KCLASS(UInputTriggerHold, UInputTriggerTimedBase, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(HoldTimeThreshold, CPF_Edit),
		KPROPERTY(bIsOneShot, CPF_Edit))

public:
	UInputTriggerHold() = default;

	float HoldTimeThreshold = 1.0f;
	// Triggers once per hold instead of every frame after the threshold.
	bool bIsOneShot = false;

	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
	void ResetState() override;

private:
	bool bTriggered = false;
};

class UInputTriggerTap : public UInputTriggerTimedBase
{
	KCLASS(UInputTriggerTap, UInputTriggerTimedBase, KCLASS_PACKAGE("EnhancedInput"), KPROPERTY(TapReleaseTimeThreshold, CPF_Edit))

public:
	UInputTriggerTap() = default;

	// Released within this time (seconds) counts as a tap.
	float TapReleaseTimeThreshold = 0.2f;

	ETriggerState UpdateState(const UEnhancedPlayerInput* PlayerInput, FInputActionValue ModifiedValue, float DeltaTime) override;
};

// The event of going from LastState to NewState (see the table at the top); Started+Triggered is
// reported as both flags.
uint8 GetTriggerEventFlags(ETriggerState LastState, ETriggerState NewState);

// Combines trigger states as described at the top of this file.
struct FTriggerStateTracker
{
	// Evaluates each trigger (null entries are skipped) and folds its state in; updates their LastValue.
	// Returns the combined state so far.
	ETriggerState EvaluateTriggers(const UEnhancedPlayerInput* PlayerInput, const TArray<UInputTrigger*>& Triggers,
		const FInputActionValue& ModifiedValue, float DeltaTime);
	// Folds in the state of one trigger of Type (also used for the implicit Down of a mapping
	// without triggers).
	void FoldState(ETriggerType Type, ETriggerState State);
	[[nodiscard]] ETriggerState GetState() const;
	[[nodiscard]] bool HasTriggers() const { return bFoundTrigger; }

private:
	bool bFoundTrigger = false;
	bool bFoundExplicit = false;
	bool bAnyExplicitTriggered = false;
	bool bAllImplicitsTriggered = true;
	bool bFoundActive = false;
	bool bBlocking = false;
};
