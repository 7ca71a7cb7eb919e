// Triggers on their own: the event sequence each one gives over frames of held and released input,
// hold and tap timing at different frame rates, and how the states of several triggers combine.
#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"
#include "Object/UObject/Object.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
	// Feeds triggers, modifiers and action values directly, with no player or world, and compares
	// what comes out with worked sequences and numbers. For triggers, each frame's input becomes a
	// state, the step from the previous state to this one becomes a set of event flags, and the
	// flags become text such as "Started+Triggered", so a whole run compares as a list of strings.
	// The later tests fold states by hand, chain modifiers, and read values as other types.
	// Trigger objects keep their timing between frames, so which object a run uses matters.
	std::string EventText(uint8 Flags)
	{
		// A frame without events still gets an entry, which keeps the list in step with the
		// frames.
		if (Flags == 0)
		{
			return "None";
		}
		std::string Text;
		// Started comes before Triggered when both happen in one frame.
		for (ETriggerEvent Event : {ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Triggered, ETriggerEvent::Canceled,
				 ETriggerEvent::Completed})
		{
			// The flags are a bit set, so one frame can carry several events. The text follows the
			// order of the list above, whatever the numeric values of the bits.
			if (Flags & uint8(Event))
			{
				Text += (Text.empty() ? "" : "+") + std::string(LexToString(Event));
			}
		}
		return Text;
	}

	// Runs one trigger over frames of input (true = held) and gives the event of each frame.
	std::vector<std::string> RunFrames(UInputTrigger* Trigger, const std::vector<bool>& Held, float DeltaTime)
	{
		std::vector<std::string> Events;
		// Starting from None makes a first held frame count as a start.
		ETriggerState Last = ETriggerState::None;
		for (bool bHeld : Held)
		{
			// The tracker is new in each frame because it combines the states of one frame. What
			// lasts between frames is the trigger's own data and Last.
			FTriggerStateTracker Tracker;
			const ETriggerState State = Tracker.EvaluateTriggers(nullptr, {Trigger}, FInputActionValue(bHeld), DeltaTime);
			// Events come from the change of state, not from the state alone: None to Triggered
			// gives "Started+Triggered", Ongoing to None gives "Canceled", and Triggered to None
			// gives "Completed". Last may therefore be updated only after this line.
			Events.push_back(EventText(GetTriggerEventFlags(Last, State)));
			Last = State;
		}
		return Events;
	}

	template <class T>
	T* Make()
	{
		return NewObject<T>();
	}
}

TEST(InputTriggers, EachTriggerGivesItsSequenceForPressHoldAndRelease)
{
	struct FCase
	{
		const char* Name;
		UInputTrigger* Trigger;
		std::vector<std::string> Expected;
	};
	UInputTriggerHold* Hold = Make<UInputTriggerHold>();
	Hold->HoldTimeThreshold = 0.05f;
	UInputTriggerHold* OneShot = Make<UInputTriggerHold>();
	OneShot->HoldTimeThreshold = 0.05f;
	OneShot->bIsOneShot = true;
	UInputTriggerTap* Tap = Make<UInputTriggerTap>();
	// Four frames of 1/60 s are about 0.067 s, well inside this limit, so the release counts as a
	// tap.
	Tap->TapReleaseTimeThreshold = 0.2f;
	// Held for four frames of 1/60 s, then released for two.
	const std::vector<bool> Frames = {true, true, true, true, false, false};
	// Pressed and the one-shot hold complete while the key is still down, because they trigger for
	// a single frame. Released and Tap trigger on the first released frame, the fifth, so their
	// "Completed" needs the sixth. That is why the input ends with two released frames.
	const FCase Cases[] = {
		{"Down", Make<UInputTriggerDown>(), {"Started+Triggered", "Triggered", "Triggered", "Triggered", "Completed", "None"}},
		{"Pressed", Make<UInputTriggerPressed>(), {"Started+Triggered", "Completed", "None", "None", "None", "None"}},
		{"Released", Make<UInputTriggerReleased>(), {"Started", "Ongoing", "Ongoing", "Ongoing", "Triggered", "Completed"}},
		// 0.05 s is reached on the third frame.
		{"Hold", Hold, {"Started", "Ongoing", "Triggered", "Triggered", "Completed", "None"}},
		{"Hold one-shot", OneShot, {"Started", "Ongoing", "Triggered", "Completed", "None", "None"}},
		{"Tap", Tap, {"Started", "Ongoing", "Ongoing", "Ongoing", "Triggered", "Completed"}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		EXPECT_EQ(RunFrames(Case.Trigger, Frames, 1.0f / 60.0f), Case.Expected);
	}
}

TEST(InputTriggers, AHoldCompletesAfterTheSameGameTimeAtAnyFrameRateAndCancelsWhenLetGoEarly)
{
	for (const int32 FramesPerSecond : {30, 120})
	{
		SCOPED_TRACE(FramesPerSecond);
		const float DeltaTime = 1.0f / float(FramesPerSecond);
		UInputTriggerHold* Hold = Make<UInputTriggerHold>();
		Hold->HoldTimeThreshold = 0.5f;
		EXPECT_EQ(Hold->GetSupportedTriggerEvents(), ETriggerEventsSupported::Ongoing) << "a hold has ongoing events";

		// Held for exactly half a second: triggers on the frame that completes it, not before.
		const int32 HalfSecond = FramesPerSecond / 2;
		// One frame more than needed, to show that the hold keeps triggering. At 30 frames per
		// second HalfSecond is 15: index 14 triggers first (15/30 = 0.5 s), index 15 triggers
		// again, and index 16 is the release.
		std::vector<bool> Held(size_t(HalfSecond + 1), true);
		Held.push_back(false);
		const std::vector<std::string> Events = RunFrames(Hold, Held, DeltaTime);
		EXPECT_EQ(Events.front(), "Started");
		for (int32 Frame = 1; Frame < HalfSecond - 1; ++Frame)
		{
			EXPECT_EQ(Events[size_t(Frame)], "Ongoing") << "frame " << Frame;
		}
		EXPECT_EQ(Events[size_t(HalfSecond - 1)], "Triggered") << "0.5 s of game time have passed at frame " << HalfSecond;
		EXPECT_EQ(Events[size_t(HalfSecond)], "Triggered");
		EXPECT_EQ(Events.back(), "Completed");

		// Let go before the time is up: canceled, never triggered.
		UInputTriggerHold* Early = Make<UInputTriggerHold>();
		Early->HoldTimeThreshold = 0.5f;
		// One frame short of the threshold: 14/30 s is about 0.47 s, and 59/120 s is about 0.49 s.
		std::vector<bool> Short(size_t(HalfSecond - 1), true);
		Short.push_back(false);
		const std::vector<std::string> EarlyEvents = RunFrames(Early, Short, DeltaTime);
		EXPECT_EQ(EarlyEvents.back(), "Canceled");
		for (const std::string& Event : EarlyEvents)
		{
			EXPECT_NE(Event, "Triggered");
		}
		EXPECT_EQ(Early->GetHeldDuration(), 0.0) << "the held time starts over after a release";
	}
}

TEST(InputTriggers, ATapHeldTooLongIsCanceled)
{
	UInputTriggerTap* Tap = Make<UInputTriggerTap>();
	// After two frames the held time equals the limit and the state is still ongoing, so canceling
	// takes more than 0.2 s. The fourth frame is held too but gives "None": a canceled tap does
	// not start again while the key stays down. The second run reuses this object, so the release
	// that ends the first run must have cleared its time.
	Tap->TapReleaseTimeThreshold = 0.2f;
	// At 1/10 s per frame the third held frame passes 0.2 s.
	EXPECT_EQ(RunFrames(Tap, {true, true, true, true, false}, 0.1f),
		(std::vector<std::string>{"Started", "Ongoing", "Canceled", "None", "None"}));
	// A press released at the next frame is a tap.
	EXPECT_EQ(RunFrames(Tap, {true, false, false}, 0.1f), (std::vector<std::string>{"Started", "Triggered", "Completed"}));
}

TEST(InputTriggers, StatesCombineExplicitImplicitAndBlocking)
{
	FTriggerStateTracker Tracker;
	// The weaker state is folded first, so the result shows that a later, stronger one replaces
	// it.
	Tracker.FoldState(ETriggerType::Explicit, ETriggerState::Ongoing);
	Tracker.FoldState(ETriggerType::Explicit, ETriggerState::Triggered);
	EXPECT_EQ(Tracker.GetState(), ETriggerState::Triggered) << "one explicit trigger is enough";

	// The explicit trigger has fired, but the implicit one is still ongoing and holds the result
	// back to Ongoing.
	FTriggerStateTracker Implicit;
	Implicit.FoldState(ETriggerType::Explicit, ETriggerState::Triggered);
	Implicit.FoldState(ETriggerType::Implicit, ETriggerState::Ongoing);
	EXPECT_EQ(Implicit.GetState(), ETriggerState::Ongoing) << "every implicit trigger must trigger";

	// A blocker works the other way round: when it triggers, the result is None although the
	// explicit trigger fired.
	FTriggerStateTracker Blocked;
	Blocked.FoldState(ETriggerType::Explicit, ETriggerState::Triggered);
	Blocked.FoldState(ETriggerType::Blocker, ETriggerState::Triggered);
	EXPECT_EQ(Blocked.GetState(), ETriggerState::None);

	// The state is None here just as it is when blocked, so HasTriggers is what tells that nothing
	// was folded in.
	FTriggerStateTracker Empty;
	EXPECT_FALSE(Empty.HasTriggers());
	EXPECT_EQ(Empty.GetState(), ETriggerState::None);
}

TEST(InputModifiers, ModifiersApplyInOrderAndMayChangeTheValueType)
{
	UInputModifierSwizzleAxis* Swizzle = Make<UInputModifierSwizzleAxis>();
	UInputModifierNegate* NegateX = Make<UInputModifierNegate>();
	// With Y and Z switched off, the X axis is the one left to negate.
	NegateX->bY = false;
	NegateX->bZ = false;

	// A one-axis key swizzled into Y becomes a two-axis value.
	const FInputActionValue Swizzled = Swizzle->ModifyRaw(nullptr, FInputActionValue(1.0f), 0.f);
	// The type has to widen, since a one-axis value has no place for the 1 that moved to Y.
	EXPECT_EQ(Swizzled.GetValueType(), EInputActionValueType::Axis2D);
	EXPECT_EQ(Swizzled.Get<FVector2D>(), FVector2D(0.0, 1.0));

	// Order matters: negate X then swizzle puts the negated value on Y; swizzle then negate X leaves Y.
	const FInputActionValue In(FVector2D(1.0, 0.0));
	// The inner call runs first: (1, 0) is negated to (-1, 0), then swizzled to (0, -1). In the
	// next line the swizzle has already moved the 1 to Y, where NegateX does not touch it.
	const FInputActionValue NegateFirst = Swizzle->ModifyRaw(nullptr, NegateX->ModifyRaw(nullptr, In, 0.f), 0.f);
	const FInputActionValue SwizzleFirst = NegateX->ModifyRaw(nullptr, Swizzle->ModifyRaw(nullptr, In, 0.f), 0.f);
	EXPECT_EQ(NegateFirst.Get<FVector2D>(), FVector2D(0.0, -1.0));
	EXPECT_EQ(SwizzleFirst.Get<FVector2D>(), FVector2D(0.0, 1.0));

	UInputModifierDeadZone* DeadZone = Make<UInputModifierDeadZone>();
	DeadZone->LowerThreshold = 0.2f;
	DeadZone->UpperThreshold = 1.0f;
	EXPECT_EQ(DeadZone->ModifyRaw(nullptr, FInputActionValue(0.1f), 0.f).Get<float>(), 0.f);
	// What lies between the thresholds is rescaled to 0..1 and keeps its sign: (0.6 - 0.2) / (1.0
	// - 0.2) = 0.5, so -0.6 gives -0.5.
	EXPECT_NEAR(DeadZone->ModifyRaw(nullptr, FInputActionValue(-0.6f), 0.f).Get<float>(), -0.5f, 1e-6);
	// The length of (3, 4) is 5. It is cut to 1 with the direction kept, giving (3/5, 4/5).
	const FVector2D Radial = DeadZone->ModifyRaw(nullptr, FInputActionValue(FVector2D(3.0, 4.0)), 0.f).Get<FVector2D>();
	EXPECT_NEAR(Radial.X, 0.6, 1e-9) << "radial: beyond the upper threshold the length is 1";
	EXPECT_NEAR(Radial.Y, 0.8, 1e-9);
	// Axial treats the axes one by one: X at 0.1 falls below 0.2 and becomes 0, while Y at 0.6
	// becomes 0.5. Measured radially the length would be about 0.61, and X would not be zeroed.
	DeadZone->Type = EDeadZoneType::Axial;
	const FVector2D Axial = DeadZone->ModifyRaw(nullptr, FInputActionValue(FVector2D(0.1, 0.6)), 0.f).Get<FVector2D>();
	EXPECT_EQ(Axial.X, 0.0);
	EXPECT_NEAR(Axial.Y, 0.5, 1e-6);
}

TEST(InputActionValue, ReadingAsAnotherTypeKeepsOrDropsComponents)
{
	const FInputActionValue Three(FVector(1.0, 2.0, 3.0));
	EXPECT_EQ(Three.Get<float>(), 1.0f);
	EXPECT_EQ(Three.Get<FVector2D>(), FVector2D(1.0, 2.0));
	EXPECT_TRUE(Three.Get<bool>());
	// Building a value with a narrower type clears the components it lacks, so Z reads back as 0
	// rather than 3.
	const FInputActionValue AsTwo(EInputActionValueType::Axis2D, Three.Get<FVector>());
	EXPECT_EQ(AsTwo.Get<FVector>(), FVector(1.0, 2.0, 0.0));
	// The only nonzero component is negative and on Y, yet the value counts as pressed and reads
	// as 1 through its first axis.
	const FInputActionValue Digital(EInputActionValueType::Boolean, FVector(0.0, -0.3, 0.0));
	EXPECT_EQ(Digital.Get<float>(), 1.0f) << "a digital value is 1 or 0";
	EXPECT_FALSE(FInputActionValue(false).Get<bool>());
	// A sum takes the wider of the two types, so the Y of the second operand is not lost.
	EXPECT_EQ((FInputActionValue(1.0f) + FInputActionValue(FVector2D(0.0, 2.0))).GetValueType(), EInputActionValueType::Axis2D);
	EXPECT_EQ(FInputActionValue(FVector2D(1.0, 0.5)).ToString(), TEXT("X=1.000 Y=0.500"));
}
