/*
 * Turns key events into action events for one player. InputKey writes KeyStates; once a frame
 * ProcessInputStack has pending mappings rebuilt, EvaluateInputActions reads the keys through the
 * mappings and updates ActionInstanceData, and RunBindings calls the handlers whose event matches.
 * The order matters: the handlers read the flags that the evaluation has just written, and the
 * per-frame key state is cleared last. Instances and trigger copies outlive a rebuild, which is
 * how an action under way continues or ends properly when its mappings change.
 */
#include "EnhancedInput/Player/EnhancedPlayerInput.h"

#include "EnhancedInput/Actions/InputAction.h"
#include "EnhancedInput/Actions/InputModifiers.h"
#include "EnhancedInput/Actions/InputTriggers.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "EnhancedInput/Subsystems/EnhancedInputSubsystems.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Object/UObject/Class.h"

#include <algorithm>

namespace
{
	// A player's own copy of a trigger or modifier of content: same class, same reflected values.
	template <class T>
	T* DuplicateForPlayer(const T* Template, UObject* Outer)
	{
		if (!Template)
		{
			return nullptr;
		}
		UClass* Class = Template->GetClass();
		T* Copy = static_cast<T*>(NewObject<UObject>(Outer, Class));
		if (!Copy)
		{
			return nullptr;
		}
		// Only reflected properties are copied. Running state such as HeldDuration or bTriggered
		// is not declared as one, so a copy starts from its defaults, whatever the template holds.
		for (const FProperty* Property : Class->GetProperties())
		{
			Property->CopyValue(Property->ContainerPtrToValuePtr(static_cast<void*>(Copy)),
				Property->ContainerPtrToValuePtr(static_cast<const void*>(Template)));
		}
		return Copy;
	}

	template <class T>
	TArray<T*> DuplicateAllForPlayer(const TArray<T*>& Templates, UObject* Outer)
	{
		TArray<T*> Copies;
		for (const T* Template : Templates)
		{
			// Null templates are dropped, so an index into the copies need not match the index in
			// the content's array.
			if (T* Copy = DuplicateForPlayer(Template, Outer))
			{
				Copies.Add(Copy);
			}
		}
		return Copies;
	}

	FInputActionValue ApplyModifiers(const UEnhancedPlayerInput* PlayerInput, const TArray<UInputModifier*>& Modifiers,
		FInputActionValue Value, float DeltaTime)
	{
		// Each modifier receives the result of the one before, so array order matters; with no
		// modifiers the value passes through unchanged.
		for (UInputModifier* Modifier : Modifiers)
		{
			if (Modifier)
			{
				Value = Modifier->ModifyRaw(PlayerInput, Value, DeltaTime);
			}
		}
		return Value;
	}

	// Equal to the default of UInputTrigger::ActuationThreshold. Keep the two the same, or a
	// mapping without triggers would act at a different value than one with a default Down
	// trigger.
	constexpr float DefaultActuationThreshold = 0.5f;
}

ETriggerEvent FInputActionInstance::GetTriggerEvent() const
{
	// The first flag found in this order wins. A press that triggers at once has Started and
	// Triggered set (0x2 | 0x1 = 0x3) and is reported as Triggered.
	for (ETriggerEvent Event : {ETriggerEvent::Triggered, ETriggerEvent::Started, ETriggerEvent::Ongoing, ETriggerEvent::Canceled,
			 ETriggerEvent::Completed})
	{
		if (TriggerEventFlags & uint8(Event))
		{
			return Event;
		}
	}
	return ETriggerEvent::None;
}

bool UEnhancedPlayerInput::InputKey(const FKey& Key, EInputEvent Event, float AxisValue)
{
	const FKeyDetails* Details = EKeys::GetKeyDetails(Key);
	// A 2D key has no state of its own: it is read from its paired X and Y keys, so events must
	// come in on those.
	if (!Details || Key.IsAxis2D())
	{
		return false;
	}
	const bool bAxis = Key.IsAxis1D();
	if ((Event == EInputEvent::IE_Axis) != bAxis)
	{
		return false;
	}
	FKeyState& State = KeyStates.FindOrAdd(Details->Key.GetFName());
	switch (Event)
	{
		case EInputEvent::IE_Pressed:
			// A repeated press of a key already down does not count as a new press.
			if (!State.bDown)
			{
				State.bPressedThisFrame = true;
			}
			State.bDown = true;
			State.Value = 1.0;
			break;
		case EInputEvent::IE_Released:
			// bPressedThisFrame stays set, so that a press and release between two evaluations
			// still reads as 1 once.
			State.bDown = false;
			State.Value = 0.0;
			break;
		case EInputEvent::IE_Axis:
			State.Value = double(AxisValue);
			// Any value other than exactly 0 counts as down, even 0.01; the actuation threshold
			// plays no part here.
			State.bDown = AxisValue != 0.f;
			break;
	}
	return true;
}

FVector2D UEnhancedPlayerInput::GetRawKeyValue(const FKey& Key) const
{
	if (Key.IsAxis2D())
	{
		return FVector2D(GetRawKeyValue(Key.GetPairedAxisX()).X, GetRawKeyValue(Key.GetPairedAxisY()).X);
	}
	// States are stored under the canonical key's name, so the lookup goes through FindKey as
	// well.
	const FKey Canonical = EKeys::FindKey(Key.ToString());
	const FKeyState* State = Canonical.IsValid() ? KeyStates.Find(Canonical.GetFName()) : nullptr;
	if (!State)
	{
		return FVector2D::ZeroVector;
	}
	if (Canonical.IsAxis1D())
	{
		return FVector2D(State->Value, 0.0);
	}
	return FVector2D(State->bDown || State->bPressedThisFrame ? 1.0 : 0.0, 0.0);
}

bool UEnhancedPlayerInput::IsPressed(const FKey& Key) const
{
	if (Key.IsAxis2D())
	{
		return IsPressed(Key.GetPairedAxisX()) || IsPressed(Key.GetPairedAxisY());
	}
	const FKey Canonical = EKeys::FindKey(Key.ToString());
	const FKeyState* State = Canonical.IsValid() ? KeyStates.Find(Canonical.GetFName()) : nullptr;
	// Unlike GetRawKeyValue, this ignores bPressedThisFrame: a key pressed and released before the
	// evaluation has the value 1 but is not pressed.
	return State && State->bDown;
}

void UEnhancedPlayerInput::FlushPressedKeys()
{
	// No event is raised here. The next evaluation reads zeros, and actions under way end through
	// their own triggers.
	for (TPair<FName, FKeyState>& Pair : KeyStates)
	{
		Pair.Value.bDown = false;
		Pair.Value.bPressedThisFrame = false;
		Pair.Value.Value = 0.0;
	}
}

UEnhancedInputLocalPlayerSubsystem* UEnhancedPlayerInput::GetLocalPlayerSubsystem() const
{
	const APlayerController* Controller = GetOuterAPlayerController();
	ULocalPlayer* LocalPlayer = Controller ? Controller->GetLocalPlayer() : nullptr;
	return LocalPlayer ? LocalPlayer->GetSubsystem<UEnhancedInputLocalPlayerSubsystem>() : nullptr;
}

const FInputActionInstance* UEnhancedPlayerInput::FindActionInstanceData(const UInputAction* Action) const
{
	return ActionInstanceData.Find(Action);
}

FInputActionValue UEnhancedPlayerInput::GetActionValue(const UInputAction* Action) const
{
	const FInputActionInstance* Instance = FindActionInstanceData(Action);
	return Instance ? Instance->GetValue() : FInputActionValue();
}

FInputActionInstance& UEnhancedPlayerInput::FindOrAddInstance(const UInputAction* Action)
{
	// An existing instance is returned untouched, so its last state and trigger copies carry over
	// a rebuild. Action must not be null, as it is read below.
	if (FInputActionInstance* Existing = ActionInstanceData.Find(Action))
	{
		return *Existing;
	}
	FInputActionInstance Instance(Action);
	Instance.Value = FInputActionValue(Action->ValueType, FVector::ZeroVector);
	Instance.Triggers = DuplicateAllForPlayer(Action->Triggers, this);
	Instance.Modifiers = DuplicateAllForPlayer(Action->Modifiers, this);
	return ActionInstanceData.Add(Action, std::move(Instance));
}

bool UEnhancedPlayerInput::IsMappingIgnored(const FEnhancedActionKeyMapping& Mapping) const
{
	for (const TPair<const UInputAction*, FKey>& Ignored : IgnoredUntilRelease)
	{
		if (Ignored.Key == Mapping.Action && Ignored.Value == Mapping.Key)
		{
			return true;
		}
	}
	return false;
}

void UEnhancedPlayerInput::RebuildMappings(TArray<FEnhancedActionKeyMapping> NewMappings, const TArray<const UInputMappingContext*>& NewSources,
	const TMap<const UInputMappingContext*, TArray<FKey>>& HeldKeysAtAdd)
{
	// Keep the player's trigger and modifier copies of mappings that stay, so that a hold under way
	// survives a rebuild; new mappings get fresh copies.
	for (int32 Index = 0; Index < NewMappings.Num(); ++Index)
	{
		FEnhancedActionKeyMapping& Mapping = NewMappings[Index];
		bool bKept = false;
		for (int32 Old = 0; Old < EnhancedActionMappings.Num(); ++Old)
		{
			const FEnhancedActionKeyMapping& Previous = EnhancedActionMappings[Old];
			// NewSources and MappingSources run parallel to their mapping arrays. The same action
			// and key from another context is not a match and gets fresh copies.
			if (MappingSources[Old] == NewSources[Index] && Previous.Action == Mapping.Action && Previous.Key == Mapping.Key)
			{
				Mapping.Triggers = Previous.Triggers;
				Mapping.Modifiers = Previous.Modifiers;
				bKept = true;
				break;
			}
		}
		if (bKept)
		{
			continue;
		}
		// Until here the arrays hold the content's templates; from now on they hold copies with
		// this player input as outer.
		Mapping.Triggers = DuplicateAllForPlayer(Mapping.Triggers, this);
		Mapping.Modifiers = DuplicateAllForPlayer(Mapping.Modifiers, this);
		// The context is left out of this test on purpose of the check below: a held key that
		// already drove the action through another context goes on doing so instead of being
		// ignored.
		const bool bWasMapped = EnhancedActionMappings.ContainsByPredicate([&](const FEnhancedActionKeyMapping& Previous)
			{ return Previous.Action == Mapping.Action && Previous.Key == Mapping.Key; });
		const TArray<FKey>* HeldAtAdd = HeldKeysAtAdd.Find(NewSources[Index]);
		if (!bWasMapped && HeldAtAdd && HeldAtAdd->Contains(Mapping.Key) && IsPressed(Mapping.Key) && !IsMappingIgnored(Mapping))
		{
			IgnoredUntilRelease.Add(TPair<const UInputAction*, FKey>(Mapping.Action, Mapping.Key));
		}
	}
	// The old mappings are replaced only after the loop, which compares against them.
	EnhancedActionMappings = std::move(NewMappings);
	MappingSources = NewSources;
	// Clear every flag, then set it for the actions still mapped. Instances of unmapped actions
	// stay, so that the next evaluation can let them run out.
	for (TPair<const UInputAction*, FInputActionInstance>& Pair : ActionInstanceData)
	{
		Pair.Value.bMapped = false;
	}
	for (const FEnhancedActionKeyMapping& Mapping : EnhancedActionMappings)
	{
		if (Mapping.Action)
		{
			FindOrAddInstance(Mapping.Action).bMapped = true;
		}
	}
}

void UEnhancedPlayerInput::EvaluateInputActions(float DeltaTime)
{
	// Ignored keys that were let go act again.
	IgnoredUntilRelease.RemoveAll([this](const TPair<const UInputAction*, FKey>& Ignored) { return !IsPressed(Ignored.Value); });

	// Gathers what all mappings of one action contribute in this frame, before the action's own
	// modifiers and triggers run.
	struct FFrameAction
	{
		FTriggerStateTracker Tracker;
		FInputActionValue Value;
		bool bHasValue = false;
	};
	TMap<const UInputAction*, FFrameAction> Frame;

	for (const FEnhancedActionKeyMapping& Mapping : EnhancedActionMappings)
	{
		if (!Mapping.Action)
		{
			continue;
		}
		const UInputAction* Action = Mapping.Action;
		const bool bIgnored = IsMappingIgnored(Mapping);
		// An ignored mapping is still evaluated, with zero input, so its modifiers and triggers
		// see a key that is up.
		const FVector2D Raw = bIgnored ? FVector2D::ZeroVector : GetRawKeyValue(Mapping.Key);
		const EInputActionValueType KeyType = Mapping.Key.IsAxis2D() ? EInputActionValueType::Axis2D
			: Mapping.Key.IsAxis1D()								 ? EInputActionValueType::Axis1D
																	 : EInputActionValueType::Boolean;
		FInputActionValue Value(KeyType, FVector(Raw.X, Raw.Y, 0.0));
		Value = ApplyModifiers(this, Mapping.Modifiers, Value, DeltaTime);

		FFrameAction& Entry = Frame.FindOrAdd(Action);
		if (Mapping.Triggers.Num() > 0)
		{
			Entry.Tracker.EvaluateTriggers(this, Mapping.Triggers, Value, DeltaTime);
		}
		else if (Action->Triggers.Num() == 0)
		{
			// Neither the mapping nor its action has a trigger: the mapping acts as Down.
			const bool bActuated = Value.GetMagnitudeSq() >= double(DefaultActuationThreshold) * double(DefaultActuationThreshold);
			Entry.Tracker.FoldState(ETriggerType::Explicit, bActuated ? ETriggerState::Triggered : ETriggerState::None);
		}
		// The value with the greatest length wins; values are not added. On a tie the earlier
		// mapping stays, so 1 and -1 from two held keys give the first one's value, not 0.
		// bHasValue lets the first value in even when it is zero.
		if (!Entry.bHasValue || Value.GetMagnitudeSq() > Entry.Value.GetMagnitudeSq())
		{
			Entry.Value = Value;
			Entry.bHasValue = true;
		}
	}

	for (TPair<const UInputAction*, FInputActionInstance>& Pair : ActionInstanceData)
	{
		const UInputAction* Action = Pair.Key;
		FInputActionInstance& Instance = Pair.Value;
		FFrameAction* Entry = Frame.Find(Action);
		if (!Entry)
		{
			// Unmapped now: an action that was under way runs out through its own triggers with no input,
			// so that listeners see it end.
			if (Instance.LastTriggerState == ETriggerState::None)
			{
				Instance.TriggerEventFlags = 0;
				continue;
			}
			Entry = &Frame.FindOrAdd(Action);
			if (Action->Triggers.Num() == 0)
			{
				// With no triggers of its own to run, the action gets an explicit None in place of
				// its missing mappings.
				Entry->Tracker.FoldState(ETriggerType::Explicit, ETriggerState::None);
			}
		}
		// Converted before the modifiers so that they work on the action's type, and again
		// afterwards because a modifier may return another type.
		FInputActionValue Value(Action->ValueType, Entry->Value.Get<FVector>());
		Value = ApplyModifiers(this, Instance.Modifiers, Value, DeltaTime);
		Value = FInputActionValue(Action->ValueType, Value.Get<FVector>());
		// The tracker already holds the states of the mappings' triggers; the action's triggers
		// are folded in on top.
		Entry->Tracker.EvaluateTriggers(this, Instance.Triggers, Value, DeltaTime);
		const ETriggerState NewState = Entry->Tracker.GetState();

		// Needs the state of the previous frame, so LastTriggerState may be overwritten only at
		// the end of the loop.
		Instance.TriggerEventFlags = GetTriggerEventFlags(Instance.LastTriggerState, NewState);
		Instance.Value = Value;
		if (NewState == ETriggerState::None)
		{
			// Handlers run after this, so a listener to Completed or Canceled that arrives with
			// state None sees both times at 0.
			Instance.ElapsedProcessedTime = 0.0;
			Instance.ElapsedTriggeredTime = 0.0;
		}
		else
		{
			// The first active frame counts in full. With frames of 0.1 s and the states Ongoing,
			// Ongoing, Triggered, the processed time goes 0.1, 0.2, 0.3 and the triggered time 0,
			// 0, 0.1. Falling back to Ongoing sets only the triggered time to 0.
			Instance.ElapsedProcessedTime += double(DeltaTime);
			Instance.ElapsedTriggeredTime = NewState == ETriggerState::Triggered ? Instance.ElapsedTriggeredTime + double(DeltaTime) : 0.0;
		}
		Instance.LastTriggerState = NewState;
	}
}

void UEnhancedPlayerInput::RunBindings(const TArray<UInputComponent*>& InputStack)
{
	struct FPendingCall
	{
		TSharedPtr<FEnhancedInputActionEventBinding> Binding;
		const UInputAction* Action = nullptr;
	};
	TArray<FPendingCall> Calls;
	// The last component of the array sees input first.
	for (int32 Index = InputStack.Num() - 1; Index >= 0; --Index)
	{
		UInputComponent* Component = InputStack[Index];
		if (!IsValid(Component))
		{
			continue;
		}
		if (UEnhancedInputComponent* Enhanced = Cast<UEnhancedInputComponent>(Component))
		{
			Enhanced->RemoveBindingsOfDeadObjects();
			for (const TSharedPtr<FEnhancedInputActionEventBinding>& Binding : Enhanced->GetActionEventBindings())
			{
				const UInputAction* Action = Binding->GetAction();
				const FInputActionInstance* Instance = Action ? ActionInstanceData.Find(Action) : nullptr;
				// An unmapped action is passed over once it has no event left, or its bindings to
				// None would be called every frame from then on.
				if (!Instance || (!Instance->bMapped && Instance->TriggerEventFlags == 0))
				{
					continue;
				}
				const ETriggerEvent Event = Binding->GetTriggerEvent();
				// None is 0 and cannot be tested as a bit, so it means that no flag is set. With
				// flags 0x3, bindings to Started and to Triggered both fire, in binding order.
				const bool bFires = Event == ETriggerEvent::None ? Instance->TriggerEventFlags == 0 : (Instance->TriggerEventFlags & uint8(Event)) != 0;
				if (bFires)
				{
					// The shared pointer keeps the binding alive even if a handler removes it from
					// its component before its turn.
					Calls.Add(FPendingCall{Binding, Action});
				}
			}
		}
		// Checked after the component's own bindings are collected: it hides input from those
		// below, not from itself. This holds for plain input components too.
		if (Component->bBlockInput)
		{
			break;
		}
	}
	// Handlers may bind, unbind or destroy things: they run after the walk, each on a copy of its
	// action's instance, and a binding removed by an earlier handler in this frame no longer runs.
	for (const FPendingCall& Call : Calls)
	{
		if (!Call.Binding->IsRemoved() && Call.Binding->IsBoundObjectAlive())
		{
			if (const FInputActionInstance* Instance = ActionInstanceData.Find(Call.Action))
			{
				const FInputActionInstance Copy = *Instance;
				Call.Binding->Execute(Copy);
			}
		}
	}
}

void UEnhancedPlayerInput::ProcessInputStack(const TArray<UInputComponent*>& InputStack, float DeltaTime, bool bGamePaused)
{
	if (UEnhancedInputLocalPlayerSubsystem* Subsystem = GetLocalPlayerSubsystem())
	{
		Subsystem->RebuildControlMappingsIfPending();
	}
	EvaluateInputActions(DeltaTime);
	RunBindings(InputStack);
	for (TPair<FName, FKeyState>& Pair : KeyStates)
	{
		FKeyState& State = Pair.Value;
		State.bPressedThisFrame = false;
		// A relative axis reports movement, so its value must not last into the next frame. Other
		// axes keep their last value until a new event comes.
		if (FKey(Pair.Key).IsRelativeAxis())
		{
			State.Value = 0.0;
			State.bDown = false;
		}
	}
}
