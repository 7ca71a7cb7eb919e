// UEnhancedInputComponent: the input component of the enhanced-input layer, the one the game's pawns
// are given (the input configuration names it as the default input component class). Gameplay binds
// input actions to it for a trigger event; the local player's evaluation runs the bindings of the
// components on its controller's input stack each frame (EnhancedPlayerInput.h).
//
// Bindings:
// - BindAction (action, trigger event, object, member function[, payload...]) binds a function that
//   takes nothing, the action's value (const FInputActionValue&) or its instance
//   (const FInputActionInstance&), followed by payload parameters given at binding time (a gameplay tag,
//   say). It returns the binding, whose GetHandle is a 32-bit handle unique in the program.
// - Bindings run in binding order. A binding whose object died is dropped; one with a null action is
//   kept and never runs. Removing an unknown handle does nothing.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Components/InputComponent.h"
#include "EnhancedInput/Actions/InputActionValue.h"
#include "EnhancedInput/Actions/InputTriggers.h"
#include "EnhancedInput/Player/InputActionInstance.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <tuple>
#include <type_traits>
#include <utility>

class UInputAction;

class FEnhancedInputActionEventBinding
{
public:
	using FHandler = TFunction<void(const FInputActionInstance&)>;

	FEnhancedInputActionEventBinding(const UInputAction* InAction, ETriggerEvent InTriggerEvent, uint32 InHandle, const UObject* InObject,
		FHandler InHandler)
		: Action(InAction), TriggerEvent(InTriggerEvent), Handle(InHandle), Object(InObject), bBoundToObject(InObject != nullptr),
		  Handler(std::move(InHandler))
	{
	}

	[[nodiscard]] const UInputAction* GetAction() const { return Action; }
	[[nodiscard]] ETriggerEvent GetTriggerEvent() const { return TriggerEvent; }
	[[nodiscard]] uint32 GetHandle() const { return Handle; }
	// False once the object the function was bound on has died.
	[[nodiscard]] bool IsBoundObjectAlive() const { return !bBoundToObject || Object.IsValid(); }
	[[nodiscard]] bool IsRemoved() const { return bRemoved; }
	void Execute(const FInputActionInstance& Instance) const
	{
		if (Handler && IsBoundObjectAlive())
		{
			Handler(Instance);
		}
	}

private:
	friend class UEnhancedInputComponent;

	const UInputAction* Action = nullptr;
	ETriggerEvent TriggerEvent = ETriggerEvent::Triggered;
	uint32 Handle = 0;
	TWeakObjectPtr<const UObject> Object;
	bool bBoundToObject = false;
	bool bRemoved = false;
	FHandler Handler;
};

class UEnhancedInputComponent : public UInputComponent
{
	KCLASS(UEnhancedInputComponent, UInputComponent, KCLASS_PACKAGE("EnhancedInput"))

public:
	UEnhancedInputComponent();

	template <class UserClass, class... FuncArgs, class... VarTypes>
	FEnhancedInputActionEventBinding& BindAction(const UInputAction* Action, ETriggerEvent TriggerEvent, UserClass* Object,
		void (UserClass::*Func)(FuncArgs...), VarTypes&&... Vars)
	{
		static_assert(sizeof...(FuncArgs) == sizeof...(VarTypes) || sizeof...(FuncArgs) == sizeof...(VarTypes) + 1,
			"the function takes the payload, optionally after the action's value or instance");
		auto Payload = std::make_tuple(std::decay_t<VarTypes>(std::forward<VarTypes>(Vars))...);
		TWeakObjectPtr<UserClass> Weak(Object);
		FEnhancedInputActionEventBinding::FHandler Handler = [Weak, Func, Payload](const FInputActionInstance& Instance)
		{
			UserClass* Target = Weak.Get();
			if (!Target)
			{
				return;
			}
			if constexpr (sizeof...(FuncArgs) == sizeof...(VarTypes))
			{
				std::apply([&](const auto&... Args) { (Target->*Func)(Args...); }, Payload);
			}
			else
			{
				using FirstArg = std::decay_t<std::tuple_element_t<0, std::tuple<FuncArgs...>>>;
				if constexpr (std::is_same_v<FirstArg, FInputActionInstance>)
				{
					std::apply([&](const auto&... Args) { (Target->*Func)(Instance, Args...); }, Payload);
				}
				else
				{
					static_assert(std::is_same_v<FirstArg, FInputActionValue>, "the first parameter must be the value or the instance");
					std::apply([&](const auto&... Args) { (Target->*Func)(Instance.GetValue(), Args...); }, Payload);
				}
			}
		};
		return AddBinding(Action, TriggerEvent, Object, std::move(Handler));
	}

	// A binding to a function of no object (it never dies).
	FEnhancedInputActionEventBinding& BindActionFunction(const UInputAction* Action, ETriggerEvent TriggerEvent,
		TFunction<void(const FInputActionInstance&)> Handler)
	{
		return AddBinding(Action, TriggerEvent, nullptr, std::move(Handler));
	}

	// True when a binding of that handle was removed.
	bool RemoveBindingByHandle(uint32 Handle);
	void ClearActionEventBindings();
	[[nodiscard]] const TArray<TSharedPtr<FEnhancedInputActionEventBinding>>& GetActionEventBindings() const { return EnhancedActionEventBindings; }
	[[nodiscard]] bool HasBindings() const { return EnhancedActionEventBindings.Num() > 0; }
	// Drops the bindings whose object died (the evaluation does before running them).
	void RemoveBindingsOfDeadObjects();

private:
	FEnhancedInputActionEventBinding& AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent, const UObject* Object,
		FEnhancedInputActionEventBinding::FHandler Handler);

	TArray<TSharedPtr<FEnhancedInputActionEventBinding>> EnhancedActionEventBindings;
};
