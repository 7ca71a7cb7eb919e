// UKestruneInputComponent: the game's enhanced input component. Besides the base's bindings it binds
// ability input: every ability action of an input config, or one ability input action, to a pressed
// and a released handler that receive the action's input tag; and it removes bindings by handle.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "KestruneGame/Input/GX_AbilityInputAction.h"
#include "KestruneGame/Input/KestruneInputConfig.h"

class UKestruneInputComponent : public UEnhancedInputComponent
{
	KCLASS(UKestruneInputComponent, UEnhancedInputComponent)

public:
	UKestruneInputComponent() = default;

	// For every ability action of InputConfig with an action and a valid tag: PressedFunc on the
	// action's Triggered event (every frame it triggers) and ReleasedFunc on Completed, each with the
	// entry's tag. The handles are appended to BindHandles. Either function may be null.
	template <class UserClass, typename PressedFuncType, typename ReleasedFuncType>
	void BindAbilityActions(const UKestruneInputConfig* InputConfig, UserClass* Object, PressedFuncType PressedFunc,
		ReleasedFuncType ReleasedFunc, TArray<uint32>& BindHandles)
	{
		if (!InputConfig)
		{
			return;
		}
		for (const FKestruneInputAction& Action : InputConfig->AbilityInputActions)
		{
			if (Action.InputAction && Action.InputTag.IsValid())
			{
				if (PressedFunc)
				{
					BindHandles.Add(BindAction(Action.InputAction, ETriggerEvent::Triggered, Object, PressedFunc, Action.InputTag).GetHandle());
				}
				if (ReleasedFunc)
				{
					BindHandles.Add(BindAction(Action.InputAction, ETriggerEvent::Completed, Object, ReleasedFunc, Action.InputTag).GetHandle());
				}
			}
		}
	}

	// One ability input action: PressedFunc on Started, ReleasedFunc on Completed, with the action's tag.
	template <class UserClass, typename PressedFuncType, typename ReleasedFuncType>
	void BindAbilityAction(const UGX_AbilityInputAction* InputAction, UserClass* Object, PressedFuncType PressedFunc,
		ReleasedFuncType ReleasedFunc, TArray<uint32>& BindHandles)
	{
		if (!InputAction)
		{
			return;
		}
		if (PressedFunc)
		{
			BindHandles.Add(BindAction(InputAction, ETriggerEvent::Started, Object, PressedFunc, InputAction->InputTag).GetHandle());
		}
		if (ReleasedFunc)
		{
			BindHandles.Add(BindAction(InputAction, ETriggerEvent::Completed, Object, ReleasedFunc, InputAction->InputTag).GetHandle());
		}
	}

	// Removes the binding with that handle (nothing for an unknown one).
	void UnbindInputAction(uint32 Handle);
	// Removes each, in order.
	void UnbindInputActions(const TArray<uint32>& BindHandles);
};
