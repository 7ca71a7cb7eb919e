// A local player's input end to end: keys pressed on the simulated device become action events
// through the applied mapping contexts, reach the bindings of the controller's input stack, and turn
// the control rotation; contexts stack by priority and consume keys; mappings rebuild once a frame.
#include "EnhancedInput/Player/InputTestHarness.h"

#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"

using namespace InputTest;

namespace
{
	using FEvents = std::vector<std::string>;

	// The action becomes the trigger's outer, and the trigger is returned so that a caller can set
	// its threshold in the same expression, as the Hold and Tap cases below do.
	template <class T>
	T* AddTrigger(UInputAction* Action)
	{
		T* Trigger = NewObject<T>(Action);
		Action->Triggers.Add(Trigger);
		return Trigger;
	}
}

TEST(PlayerInput, EachTriggerGivesItsSequenceForPressHoldReleaseAndATapWithinOneFrame)
{
	// One trigger under test. Setup is a plain function pointer, so the lambdas in the table
	// cannot capture and get the action as their argument. Both event lists are compared whole, so
	// an extra or missing event fails the case as much as a wrong one.
	struct FCase
	{
		const char* Name;
		void (*Setup)(UInputAction*);
		FEvents HeldThreeFramesThenReleased;
		FEvents PressedAndReleasedInOneFrame;
	};
	// How to read a row, with Down: the first held frame gives Started and Triggered, the next two
	// give Triggered each, and the frame of the release gives Completed. Released differs:
	// Started, then Ongoing for the two other held frames, Triggered on the release and Completed
	// one frame later. Hold does not reach its threshold on its first frame, so that frame gives
	// Started alone, and a tap within one frame ends it as Canceled.
	const FCase Cases[] = {
		{"Down", [](UInputAction*) {},
			{"Started", "Triggered", "Triggered", "Triggered", "Completed"},
			{"Started", "Triggered", "Completed"}},
		{"Pressed", [](UInputAction* A) { AddTrigger<UInputTriggerPressed>(A); },
			{"Started", "Triggered", "Completed"},
			{"Started", "Triggered", "Completed"}},
		{"Released", [](UInputAction* A) { AddTrigger<UInputTriggerReleased>(A); },
			{"Started", "Ongoing", "Ongoing", "Triggered", "Completed"},
			{"Started", "Triggered", "Completed"}},
		{"Hold 2 frames", [](UInputAction* A) { AddTrigger<UInputTriggerHold>(A)->HoldTimeThreshold = 2.0f / 60.0f; },
			{"Started", "Triggered", "Triggered", "Completed"},
			{"Started", "Canceled"}},
		{"Tap", [](UInputAction* A) { AddTrigger<UInputTriggerTap>(A)->TapReleaseTimeThreshold = 0.2f; },
			{"Started", "Ongoing", "Ongoing", "Triggered", "Completed"},
			{"Started", "Triggered", "Completed"}},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Name);
		FInputHarness Harness;
		UInputAction* Action = Harness.MakeAction();
		Case.Setup(Action);
		UInputMappingContext* Context = NewObject<UInputMappingContext>();
		Context->MapKey(Action, EKeys::SpaceBar);
		Harness.Subsystem()->AddMappingContext(Context, 0);
		UInputListener* Listener = Harness.MakeListener(TEXT("L"));
		Listener->BindAll(Harness.PawnInput(), Action);
		// This tick builds the mapping before the key goes down, so the press is not one that was
		// already held when the context came. An idle action must not call these bindings either.
		Harness.Tick();
		ASSERT_TRUE(Listener->Take().empty());

		FEvents Held;
		ASSERT_TRUE(Harness.Device().PressKey(EKeys::SpaceBar));
		for (int32 Frame = 0; Frame < 3; ++Frame)
		{
			Harness.Tick();
		}
		Harness.Device().ReleaseKey(EKeys::SpaceBar);
		// Released and Tap trigger on the first of these ticks and complete on the second. The
		// third shows that nothing follows the end.
		Harness.Tick();
		Harness.Tick();
		Harness.Tick();
		for (const std::string& Call : Listener->Take())
		{
			// Drops the listener's "L:" tag, two characters, so that only the event name is
			// compared.
			Held.push_back(Call.substr(2));
		}
		EXPECT_EQ(Held, Case.HeldThreeFramesThenReleased);

		FEvents Tapped;
		// The press and the release both arrive before the next tick, so the action has to notice
		// a key that is up again by the time it is evaluated. The same harness serves both halves,
		// which works because the held press has fully ended and Take has emptied the list.
		ASSERT_TRUE(Harness.Device().TapKey(EKeys::SpaceBar));
		Harness.Tick();
		Harness.Tick();
		Harness.Tick();
		for (const std::string& Call : Listener->Take())
		{
			Tapped.push_back(Call.substr(2));
		}
		EXPECT_EQ(Tapped, Case.PressedAndReleasedInOneFrame);
	}
}

// The hold threshold is in seconds, so the number of frames it takes must follow the frame rate:
// half a second is 15 frames at 30 per second and 60 frames at 120.
TEST(PlayerInput, AHoldOfHalfASecondCompletesAfterTheSameGameTimeAt30And120FramesPerSecond)
{
	for (const int32 FramesPerSecond : {30, 120})
	{
		SCOPED_TRACE(FramesPerSecond);
		FInputHarness Harness;
		UInputAction* Action = Harness.MakeAction();
		AddTrigger<UInputTriggerHold>(Action)->HoldTimeThreshold = 0.5f;
		EXPECT_TRUE(Action->HasOngoingTriggers());
		UInputMappingContext* Context = NewObject<UInputMappingContext>();
		Context->MapKey(Action, EKeys::E);
		Harness.Subsystem()->AddMappingContext(Context, 0);
		UInputListener* Listener = Harness.MakeListener();
		Listener->BindAll(Harness.PawnInput(), Action);
		const float DeltaTime = 1.0f / float(FramesPerSecond);
		// Builds the mapping before the press. It is not counted in GameTime, which starts with
		// the first frame that sees the key down.
		Harness.Tick(DeltaTime);

		Harness.Device().PressKey(EKeys::E);
		double GameTime = 0.0;
		// Stays negative until the trigger fires, which both ends the loop and makes the check
		// below fail if the trigger never fires.
		double TriggeredAt = -1.0;
		// Gives up after one second of frames, twice the threshold.
		for (int32 Frame = 0; Frame < FramesPerSecond && TriggeredAt < 0.0; ++Frame)
		{
			Harness.Tick(DeltaTime);
			GameTime += DeltaTime;
			for (const std::string& Call : Listener->Take())
			{
				if (Call == "L:Triggered")
				{
					TriggeredAt = GameTime;
				}
			}
		}
		// The tolerance is far below one frame (about 0.0083 s at 120 frames per second), so
		// triggering a single frame early or late fails.
		EXPECT_NEAR(TriggeredAt, 0.5, 1e-4);
		// Read before the release, while the action still holds the time of the frame that
		// triggered it. The loop stopped on that frame, so the elapsed time is the threshold
		// itself and not some later value.
		const FInputActionInstance* Instance = Harness.PlayerInput()->FindActionInstanceData(Action);
		ASSERT_NE(Instance, nullptr);
		EXPECT_NEAR(Instance->GetElapsedTime(), 0.5, 1e-4);
		Harness.Device().ReleaseKey(EKeys::E);
		Harness.Tick(DeltaTime);
		EXPECT_EQ(Listener->Take(), FEvents{"L:Completed"});

		// Let go a frame before the half second: canceled.
		Harness.Device().PressKey(EKeys::E);
		// 14 frames at 30 per second (0.467 s) or 59 at 120 (0.492 s): one frame short of the
		// threshold in both cases.
		for (int32 Frame = 0; Frame < FramesPerSecond / 2 - 1; ++Frame)
		{
			Harness.Tick(DeltaTime);
		}
		Harness.Device().ReleaseKey(EKeys::E);
		Harness.Tick(DeltaTime);
		// The number of frames held depends on the rate, so the whole list is not compared: it
		// must end with Canceled and contain no Triggered.
		const FEvents Events = Listener->Take();
		ASSERT_FALSE(Events.empty());
		EXPECT_EQ(Events.back(), "L:Canceled");
		EXPECT_EQ(std::count(Events.begin(), Events.end(), "L:Triggered"), 0);
	}
}

// The two keys tell the order of the modifiers apart. W starts as (1, 0), the mapping's swizzle
// makes it (0, 1), and negating X leaves that alone. Were the action's modifier to run first, W
// would become (-1, 0) and then (0, -1).
TEST(PlayerInput, ModifiersRunOnTheMappingThenOnTheActionAndTheValueHasTheActionsType)
{
	FInputHarness Harness;
	UInputAction* Move = Harness.MakeAction(EInputActionValueType::Axis2D);
	UInputModifierNegate* NegateX = NewObject<UInputModifierNegate>(Move);
	// The modifier is narrowed to X here, since a negated Y would turn W's expected (0, 1) into
	// (0, -1).
	NegateX->bY = false;
	NegateX->bZ = false;
	Move->Modifiers.Add(NegateX);
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	// W drives forward (Y) through a swizzle on the mapping; the action then negates X only.
	Context->MapKey(Move, EKeys::W).Modifiers.Add(NewObject<UInputModifierSwizzleAxis>(Context));
	Context->MapKey(Move, EKeys::D);
	Harness.Subsystem()->AddMappingContext(Context, 0);
	UInputListener* Listener = Harness.MakeListener();
	Harness.PawnInput()->BindAction(Move, ETriggerEvent::Triggered, Listener, &UInputListener::OnValue);

	Harness.Device().PressKey(EKeys::W);
	Harness.Tick();
	ASSERT_EQ(Listener->Values.size(), 1u);
	EXPECT_EQ(Listener->Values[0].GetValueType(), EInputActionValueType::Axis2D);
	EXPECT_EQ(Listener->Values[0].Get<FVector2D>(), FVector2D(0.0, 1.0)) << "swizzled into Y, untouched by the action's X negation";
	// The next size check expects exactly one value, so it relies on Take emptying Values along
	// with the calls.
	Listener->Take();

	// Both changes land in the same frame, so W must add nothing to the value: D alone gives (1,
	// 0), which the action negates to (-1, 0).
	Harness.Device().ReleaseKey(EKeys::W);
	Harness.Device().PressKey(EKeys::D);
	Harness.Tick();
	ASSERT_EQ(Listener->Values.size(), 1u);
	EXPECT_EQ(Listener->Values[0].Get<FVector2D>(), FVector2D(-1.0, 0.0)) << "the action's modifier runs after the mapping's";
}

// Three contexts map W to different actions, and only the walking one maps the space bar. Whoever
// has the highest priority gets W, while Jump must keep working in every step because no other
// context takes its key.
TEST(PlayerInput, PrioritiesConsumeKeysForLowerContextsAndReAddingOnlyChangesThePriority)
{
	FInputHarness Harness;
	UInputAction* Walk = Harness.MakeAction();
	UInputAction* Climb = Harness.MakeAction();
	UInputAction* Drone = Harness.MakeAction();
	UInputAction* Jump = Harness.MakeAction();
	UInputMappingContext* Walking = NewObject<UInputMappingContext>();
	Walking->MapKey(Walk, EKeys::W);
	Walking->MapKey(Jump, EKeys::SpaceBar);
	UInputMappingContext* Climbing = NewObject<UInputMappingContext>();
	Climbing->MapKey(Climb, EKeys::W);
	UInputMappingContext* Flying = NewObject<UInputMappingContext>();
	Flying->MapKey(Drone, EKeys::W);
	UInputListener* Listener = Harness.MakeListener();
	UEnhancedInputComponent* Input = Harness.PawnInput();
	// Each binding carries its own tag as an extra argument, so one listener can show which action
	// ran.
	Input->BindAction(Walk, ETriggerEvent::Started, Listener, &UInputListener::OnTagged, FString(TEXT("walk")));
	Input->BindAction(Climb, ETriggerEvent::Started, Listener, &UInputListener::OnTagged, FString(TEXT("climb")));
	Input->BindAction(Drone, ETriggerEvent::Started, Listener, &UInputListener::OnTagged, FString(TEXT("drone")));
	Input->BindAction(Jump, ETriggerEvent::Started, Listener, &UInputListener::OnTagged, FString(TEXT("jump")));

	struct FStep
	{
		const char* Label;
		UInputMappingContext* Context;
		int32 Priority;
		FEvents Expected;
	};
	// The steps build on each other: a context added in one step stays applied in the next. The
	// last step moves walking from -1 to 20, above the drone's 10, without removing it first.
	const FStep Steps[] = {
		{"walking at -1", Walking, -1, {"L:walk", "L:jump"}},
		{"climbing at 1 takes W", Climbing, 1, {"L:climb", "L:jump"}},
		{"the drone at 10 takes W", Flying, 10, {"L:drone", "L:jump"}},
		{"walking re-added at 20 takes W back", Walking, 20, {"L:walk", "L:jump"}},
	};
	for (const FStep& Step : Steps)
	{
		SCOPED_TRACE(Step.Label);
		Harness.Subsystem()->AddMappingContext(Step.Context, Step.Priority);
		Harness.Device().PressKey(EKeys::W);
		Harness.Device().PressKey(EKeys::SpaceBar);
		// The first tick rebuilds the mappings and starts the actions. The second, after the
		// releases, ends them, so that the next step can see Started again.
		Harness.Tick();
		Harness.Device().ReleaseKey(EKeys::W);
		Harness.Device().ReleaseKey(EKeys::SpaceBar);
		Harness.Tick();
		// Keys held across the rebuild are not ignored: they were pressed after it.
		EXPECT_EQ(Listener->Take(), Step.Expected);
	}
	// Filled in by HasMappingContext with the priority the context is applied at, which must be
	// that of the latest add.
	int32 Priority = 0;
	EXPECT_TRUE(Harness.Subsystem()->HasMappingContext(Walking, &Priority));
	EXPECT_EQ(Priority, 20);
	EXPECT_EQ(Harness.PlayerInput()->GetAppliedInputContexts().Num(), 3) << "re-adding never applies a context twice";
	EXPECT_EQ(Harness.Subsystem()->QueryKeysMappedToAction(Walk), TArray<FKey>{EKeys::W});
	EXPECT_TRUE(Harness.Subsystem()->QueryKeysMappedToAction(Drone).IsEmpty()) << "consumed by walking";

	// A null context and removing one that is not applied change nothing.
	Harness.Subsystem()->AddMappingContext(nullptr, 5);
	Harness.Subsystem()->RemoveMappingContext(NewObject<UInputMappingContext>());
	EXPECT_EQ(Harness.PlayerInput()->GetAppliedInputContexts().Num(), 3);
	Harness.Subsystem()->RemoveMappingContext(Walking);
	// Removal takes effect at the next frame's rebuild, so the query needs this tick. W then goes
	// to the drone at 10, not to climbing at 1.
	Harness.Tick();
	EXPECT_FALSE(Harness.Subsystem()->HasMappingContext(Walking));
	EXPECT_EQ(Harness.Subsystem()->QueryKeysMappedToAction(Drone), TArray<FKey>{EKeys::W});
}

// Only Triggered is bound, so each call stands for one frame in which the action acts. With the
// button held, two frames give no calls when held keys are ignored and two calls when they are
// not.
TEST(PlayerInput, KeysHeldWhenAContextIsAddedWaitForTheirReleaseUnlessAskedNotTo)
{
	for (const bool bIgnoreHeld : {true, false})
	{
		SCOPED_TRACE(bIgnoreHeld);
		FInputHarness Harness;
		UInputAction* Fire = Harness.MakeAction();
		UInputMappingContext* Context = NewObject<UInputMappingContext>();
		Context->MapKey(Fire, EKeys::LeftMouseButton);
		UInputListener* Listener = Harness.MakeListener();
		Harness.PawnInput()->BindAction(Fire, ETriggerEvent::Triggered, Listener, &UInputListener::OnTriggered);
		// The button must already be down, with a frame processed, before the context exists;
		// otherwise the press would count as a new one and the option would make no difference.
		Harness.Device().PressKey(EKeys::LeftMouseButton);
		Harness.Tick();

		FModifyContextOptions Options;
		Options.bIgnoreAllPressedKeysUntilRelease = bIgnoreHeld;
		Harness.Subsystem()->AddMappingContext(Context, 0, Options);
		Harness.Tick();
		Harness.Tick();
		EXPECT_EQ(Listener->Take().size(), bIgnoreHeld ? 0u : 2u);

		Harness.Device().ReleaseKey(EKeys::LeftMouseButton);
		// The release needs a frame of its own to end the wait. It adds no call to the list, so
		// the one Triggered expected below can only come from the new press.
		Harness.Tick();
		Harness.Device().PressKey(EKeys::LeftMouseButton);
		Harness.Tick();
		EXPECT_EQ(Listener->Take(), FEvents{"L:Triggered"}) << "a new press acts";
	}
}

// Follows one axis through four frames: idle gives None, 0.8 gives Triggered, the return to zero
// gives Completed, which neither binding listens to, and the frame after that gives None again.
TEST(PlayerInput, BindingsRunInOrderAndTheNoneBindingSeesTheCurrentValue)
{
	FInputHarness Harness;
	UInputAction* Move = Harness.MakeAction(EInputActionValueType::Axis1D);
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Move, EKeys::Gamepad_LeftX);
	Harness.Subsystem()->AddMappingContext(Context, 0);
	UInputListener* Listener = Harness.MakeListener();
	UEnhancedInputComponent* Input = Harness.PawnInput();
	Input->BindAction(Move, ETriggerEvent::Triggered, Listener, &UInputListener::OnTriggered);
	Input->BindAction(Move, ETriggerEvent::None, Listener, &UInputListener::OnNone);
	Harness.Tick();
	ASSERT_EQ(Listener->Take(), FEvents{"L:None"}) << "an idle mapped action reaches its None binding";

	// With the axis moved, the None binding must stay silent, so the exact list also proves that
	// the two bindings exclude each other within a frame.
	Harness.Device().SetAxis(EKeys::Gamepad_LeftX, 0.8f);
	Harness.Tick();
	EXPECT_EQ(Listener->Calls, FEvents{"L:Triggered"});
	ASSERT_EQ(Listener->Values.size(), 1u);
	EXPECT_NEAR(Listener->Values[0].Get<float>(), 0.8f, 1e-6);
	Listener->Take();

	Harness.Device().SetAxis(EKeys::Gamepad_LeftX, 0.f);
	Harness.Tick();
	EXPECT_TRUE(Listener->Calls.empty()) << "the frame it completes, the action's event is Completed, not None";
	// Empties the list, so that the value checked next can only come from the None call of the
	// following frame.
	Listener->Take();
	Harness.Tick();
	EXPECT_EQ(Listener->Calls, FEvents{"L:None"});
	ASSERT_EQ(Listener->Values.size(), 1u);
	EXPECT_EQ(Listener->Values[0].Get<float>(), 0.f) << "never the value of an earlier frame";
}

TEST(PlayerInput, HandlesRemoveOneBindingDeadListenersAreDroppedAndNullActionsNeverRun)
{
	FInputHarness Harness;
	UInputAction* Jump = Harness.MakeAction();
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Jump, EKeys::SpaceBar);
	Harness.Subsystem()->AddMappingContext(Context, 0);
	UEnhancedInputComponent* Input = Harness.PawnInput();
	UInputListener* A = Harness.MakeListener(TEXT("A"));
	UInputListener* B = Harness.MakeListener(TEXT("B"));
	UInputListener* C = Harness.MakeListener(TEXT("C"));
	// Handles are taken from the bindings as they are made. They must differ from each other, and
	// the first must not be zero. OnNothing records just the listener's name, which shows whose
	// binding ran.
	const uint32 First = Input->BindAction(Jump, ETriggerEvent::Started, A, &UInputListener::OnNothing).GetHandle();
	const uint32 Second = Input->BindAction(Jump, ETriggerEvent::Started, B, &UInputListener::OnNothing).GetHandle();
	const uint32 Third = Input->BindAction(Jump, ETriggerEvent::Started, C, &UInputListener::OnNothing).GetHandle();
	// Uses OnStarted on listener C, so a run of this binding would show up as an additional entry
	// next to C's plain name.
	Input->BindAction(nullptr, ETriggerEvent::Started, C, &UInputListener::OnStarted);
	EXPECT_NE(First, Second);
	EXPECT_NE(Second, Third);
	EXPECT_NE(First, 0u);

	// Removing the middle binding must leave its neighbours in place: A and C still run, and with
	// the null-action binding three remain.
	EXPECT_TRUE(Input->RemoveBindingByHandle(Second));
	EXPECT_FALSE(Input->RemoveBindingByHandle(Second)) << "an unknown handle does nothing";
	EXPECT_FALSE(Input->RemoveBindingByHandle(987654321u));
	std::vector<std::string> Order;
	Harness.Device().PressKey(EKeys::SpaceBar);
	Harness.Tick();
	EXPECT_EQ(A->Take(), FEvents{"A"});
	EXPECT_TRUE(B->Take().empty());
	EXPECT_EQ(C->Take(), FEvents{"C"}) << "the null-action binding never runs";
	EXPECT_EQ(Input->GetActionEventBindings().Num(), 3) << "the null-action binding is kept";

	// The listener dies without unbinding. The next press must skip it and still reach C, and
	// afterwards two bindings are left: C's and the null-action one.
	A->MarkAsGarbage();
	Harness.Device().ReleaseKey(EKeys::SpaceBar);
	// The action has to end before the second press, or there would be no new Started event.
	Harness.Tick();
	Harness.Device().PressKey(EKeys::SpaceBar);
	Harness.Tick();
	EXPECT_EQ(C->Take(), FEvents{"C"});
	EXPECT_EQ(Input->GetActionEventBindings().Num(), 2) << "the dead listener's binding was dropped";
}

// All components bind the same action to one shared listener, so the order of the recorded tags is
// the order in which the stack ran.
TEST(PlayerInput, TheStackRunsPushedComponentsFirstThenTheControllersThenThePawnsAndBlockingStopsIt)
{
	FInputHarness Harness;
	UInputAction* Jump = Harness.MakeAction();
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Jump, EKeys::SpaceBar);
	Harness.Subsystem()->AddMappingContext(Context, 0);
	UInputListener* Listener = Harness.MakeListener();
	auto Bind = [&](UEnhancedInputComponent* Input, const TCHAR* Name)
	{ Input->BindAction(Jump, ETriggerEvent::Started, Listener, &UInputListener::OnTagged, FString(Name)); };

	UEnhancedInputComponent* First = NewObject<UEnhancedInputComponent>(Harness.Controller);
	UEnhancedInputComponent* Second = NewObject<UEnhancedInputComponent>(Harness.Controller);
	Bind(Harness.PawnInput(), TEXT("pawn"));
	ASSERT_NE(Harness.ControllerInput(), nullptr) << "a local controller has its own input component";
	Bind(Harness.ControllerInput(), TEXT("controller"));
	Bind(First, TEXT("first"));
	Bind(Second, TEXT("second"));
	Harness.Controller->PushInputComponent(First);
	Harness.Controller->PushInputComponent(Second);
	// Pushing a component that is already on the stack must not make it run twice: the list below
	// holds "second" once.
	Harness.Controller->PushInputComponent(Second);

	// One full press and release. The trailing tick ends the action, so each call of this lambda
	// yields one fresh Started per component reached.
	auto Press = [&]
	{
		Harness.Device().PressKey(EKeys::SpaceBar);
		Harness.Tick();
		Harness.Device().ReleaseKey(EKeys::SpaceBar);
		Harness.Tick();
		return Listener->Take();
	};
	EXPECT_EQ(Press(), (FEvents{"L:second", "L:first", "L:controller", "L:pawn"}));

	// Blocking works downwards: Second lies above First and still runs, First itself runs, and the
	// controller's and the pawn's components below it get nothing.
	First->bBlockInput = true;
	EXPECT_EQ(Press(), (FEvents{"L:second", "L:first"}));
	// Only the first pop finds the component. Once it is off the stack its bBlockInput no longer
	// matters, so the controller and the pawn are reached again.
	EXPECT_TRUE(Harness.Controller->PopInputComponent(First));
	EXPECT_FALSE(Harness.Controller->PopInputComponent(First));
	EXPECT_EQ(Press(), (FEvents{"L:second", "L:controller", "L:pawn"}));

	UEnhancedInputComponent* Urgent = NewObject<UEnhancedInputComponent>(Harness.Controller);
	Urgent->Priority = 5;
	Bind(Urgent, TEXT("urgent"));
	Harness.Controller->PushInputComponent(Urgent);
	// Pushed last but with the default priority, so it goes above Second and below Urgent.
	UEnhancedInputComponent* Late = NewObject<UEnhancedInputComponent>(Harness.Controller);
	Bind(Late, TEXT("late"));
	Harness.Controller->PushInputComponent(Late);
	EXPECT_EQ(Press(), (FEvents{"L:urgent", "L:late", "L:second", "L:controller", "L:pawn"})) << "a higher priority stays on top";
}

// The binding turns a 2D mouse value into yaw and pitch, so the control rotation shows what the
// controller accepted in each frame.
TEST(PlayerInput, YawAndPitchInputTurnTheControlRotationUnlessLookInputIsIgnored)
{
	FInputHarness Harness;
	UInputAction* Look = Harness.MakeAction(EInputActionValueType::Axis2D);
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Look, EKeys::Mouse2D);
	Harness.Subsystem()->AddMappingContext(Context, -1);
	APawn* Pawn = Harness.Pawn;
	Harness.PawnInput()->BindActionFunction(Look, ETriggerEvent::Triggered, [Pawn](const FInputActionInstance& Instance)
	{
		const FVector2D Value = Instance.GetValue().Get<FVector2D>();
		Pawn->AddControllerYawInput(float(Value.X));
		Pawn->AddControllerPitchInput(float(Value.Y));
	});
	Harness.Device().SetAxis2D(EKeys::Mouse2D, FVector2D(10.0, 5.0));
	Harness.Tick();
	EXPECT_NEAR(Harness.Controller->GetControlRotation().Yaw, 10.0, 1e-6);
	EXPECT_NEAR(Harness.Controller->GetControlRotation().Pitch, 5.0, 1e-6);
	Harness.Tick();
	EXPECT_NEAR(Harness.Controller->GetControlRotation().Yaw, 10.0, 1e-6) << "mouse movement lasts one frame";

	// Look input given while ignored must be lost, not saved up. The next step proves it: from a
	// yaw of 10, -30 gives -20, which reads as 340; had the ignored 10 been kept, it would read
	// 350.
	Harness.Controller->SetIgnoreLookInput(true);
	Harness.Device().SetAxis2D(EKeys::Mouse2D, FVector2D(10.0, 5.0));
	Harness.Tick();
	EXPECT_NEAR(Harness.Controller->GetControlRotation().Yaw, 10.0, 1e-6);
	Harness.Controller->SetIgnoreLookInput(false);
	// Pitch would go from 5 to 95 and is held at 89.9.
	Harness.Device().SetAxis2D(EKeys::Mouse2D, FVector2D(-30.0, 90.0));
	Harness.Tick();
	EXPECT_NEAR(Harness.Controller->GetControlRotation().Yaw, 340.0, 1e-6);
	EXPECT_NEAR(Harness.Controller->GetControlRotation().Pitch, 89.9, 1e-4) << "pitch stays within the view limits";

	// Ignored movement must leave nothing pending. The forced call then adds its direction times
	// the scale, (1, 0, 0) * 2, so a leftover from the first call would show as 3.
	Harness.Controller->SetIgnoreMoveInput(true);
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0));
	EXPECT_EQ(Pawn->GetPendingMovementInputVector(), FVector::ZeroVector);
	Pawn->AddMovementInput(FVector(1.0, 0.0, 0.0), 2.0f, true);
	EXPECT_EQ(Pawn->GetPendingMovementInputVector(), FVector(2.0, 0.0, 0.0)) << "forced input passes";
}

// Changes to the contexts are gathered and applied once at the next frame, unless an option forces
// them through at once; the rebuilt event waits for the frame in either case.
TEST(PlayerInput, MappingsRebuildOnTheNextFrameAndTheRebuiltEventComesOncePerFrame)
{
	FInputHarness Harness;
	int32 Rebuilds = 0;
	Harness.Subsystem()->ControlMappingsRebuiltDelegate.AddLambda([&Rebuilds] { ++Rebuilds; });
	UInputAction* Jump = Harness.MakeAction();
	UInputMappingContext* A = NewObject<UInputMappingContext>();
	A->MapKey(Jump, EKeys::SpaceBar);
	UInputMappingContext* B = NewObject<UInputMappingContext>();
	B->MapKey(Jump, EKeys::J);
	// Four changes before a single tick. What counts is the state they leave, A at 2 above B at 1,
	// which is why the space bar comes before J in the query below.
	Harness.Subsystem()->AddMappingContext(A, 0);
	Harness.Subsystem()->AddMappingContext(B, 1);
	Harness.Subsystem()->RemoveMappingContext(A);
	Harness.Subsystem()->AddMappingContext(A, 2);
	EXPECT_TRUE(Harness.Subsystem()->QueryKeysMappedToAction(Jump).IsEmpty()) << "nothing is built before the next frame";
	EXPECT_EQ(Rebuilds, 0);
	Harness.Tick();
	EXPECT_EQ(Rebuilds, 1);
	EXPECT_EQ(Harness.Subsystem()->QueryKeysMappedToAction(Jump), (TArray<FKey>{EKeys::SpaceBar, EKeys::J}));
	Harness.Tick();
	EXPECT_EQ(Rebuilds, 1) << "no change, no rebuild";

	// A forced change updates the mappings within the call, so the query sees it without a tick.
	// The event count still rises only from 1 to 2 after both forced changes.
	FModifyContextOptions Now;
	Now.bForceImmediately = true;
	Harness.Subsystem()->RemoveMappingContext(B, Now);
	EXPECT_EQ(Harness.Subsystem()->QueryKeysMappedToAction(Jump), TArray<FKey>{EKeys::SpaceBar}) << "forced: built at once";
	Harness.Subsystem()->AddMappingContext(B, 1, Now);
	Harness.Tick();
	EXPECT_EQ(Rebuilds, 2) << "two forced rebuilds in one frame raise the event once";
}

// The key stays down throughout: what ends the action is the removal of its only mapping.
// Completed must come once, and the frame after it must be silent.
TEST(PlayerInput, AnActionThatLosesItsMappingsWhileHeldEnds)
{
	FInputHarness Harness;
	UInputAction* Jump = Harness.MakeAction();
	UInputMappingContext* Context = NewObject<UInputMappingContext>();
	Context->MapKey(Jump, EKeys::SpaceBar);
	Harness.Subsystem()->AddMappingContext(Context, 0);
	UInputListener* Listener = Harness.MakeListener();
	Listener->BindAll(Harness.PawnInput(), Jump);
	Harness.Device().PressKey(EKeys::SpaceBar);
	Harness.Tick();
	// Throws away the events of the press, so that only what the removal causes is compared.
	Listener->Take();
	Harness.Subsystem()->RemoveMappingContext(Context);
	Harness.Tick();
	EXPECT_EQ(Listener->Take(), FEvents{"L:Completed"}) << "listeners see it end instead of staying held";
	Harness.Tick();
	EXPECT_TRUE(Listener->Take().empty());
}

// Spawning a controller does not make it a local player's, so it has no player input. A local
// player object gets its subsystems when the game instance adds it, not when it is created.
TEST(PlayerInput, OnlyALocalPlayerHasTheSubsystemAndAPlayerInput)
{
	FInputHarness Harness;
	EXPECT_NE(Harness.Subsystem(), nullptr);
	EXPECT_NE(Harness.PlayerInput(), nullptr);
	APlayerController* Remote = Harness.World->SpawnActor<APlayerController>();
	EXPECT_EQ(Remote->PlayerInput, nullptr);
	ULocalPlayer* NotAdded = NewObject<ULocalPlayer>(Harness.GameInstance);
	EXPECT_EQ(NotAdded->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>(), nullptr) << "subsystems come with the game instance";
	// Without a controller the device has nowhere to send its events.
	ULocalPlayer* Second = NewObject<ULocalPlayer>(Harness.GameInstance);
	Harness.GameInstance->AddLocalPlayer(Second, 1);
	EXPECT_FALSE(Second->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>()->GetSimulatedDevice().PressKey(EKeys::W));
	EXPECT_FALSE(Harness.Device().SetAxis(EKeys::W, 1.f)) << "a button takes no axis value";
	EXPECT_FALSE(Harness.Device().PressKey(EKeys::MouseX)) << "an axis takes no press";
	Harness.GameInstance->RemoveLocalPlayer(Second);
}
