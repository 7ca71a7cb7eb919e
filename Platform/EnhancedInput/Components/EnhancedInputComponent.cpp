/*
 * Keeps a component's list of action bindings in binding order and gives each a handle from one
 * counter shared by all components. Each way out of the list also sets bRemoved, because
 * RunBindings in the player input holds shared pointers to the bindings it has collected and uses
 * that flag to skip them.
 */
#include "EnhancedInput/Components/EnhancedInputComponent.h"

#include <atomic>

namespace
{
	std::atomic<uint32> NextBindingHandle{1};
}

UEnhancedInputComponent::UEnhancedInputComponent() = default;

FEnhancedInputActionEventBinding& UEnhancedInputComponent::AddBinding(const UInputAction* Action, ETriggerEvent TriggerEvent,
	const UObject* Object, FEnhancedInputActionEventBinding::FHandler Handler)
{
	uint32 Handle = NextBindingHandle.fetch_add(1);
	// After 4294967295 the counter wraps to 0, which is skipped so that no binding carries the
	// default value of Handle.
	if (Handle == 0)
	{
		Handle = NextBindingHandle.fetch_add(1);
	}
	EnhancedActionEventBindings.Add(MakeShared<FEnhancedInputActionEventBinding>(Action, TriggerEvent, Handle, Object, std::move(Handler)));
	return *EnhancedActionEventBindings.Last();
}

bool UEnhancedInputComponent::RemoveBindingByHandle(uint32 Handle)
{
	for (int32 Index = 0; Index < EnhancedActionEventBindings.Num(); ++Index)
	{
		if (EnhancedActionEventBindings[Index]->GetHandle() == Handle)
		{
			EnhancedActionEventBindings[Index]->bRemoved = true;
			EnhancedActionEventBindings.RemoveAt(Index);
			return true;
		}
	}
	return false;
}

void UEnhancedInputComponent::ClearActionEventBindings()
{
	for (const TSharedPtr<FEnhancedInputActionEventBinding>& Binding : EnhancedActionEventBindings)
	{
		Binding->bRemoved = true;
	}
	EnhancedActionEventBindings.Reset();
}

void UEnhancedInputComponent::RemoveBindingsOfDeadObjects()
{
	EnhancedActionEventBindings.RemoveAll([](const TSharedPtr<FEnhancedInputActionEventBinding>& Binding)
	{
		if (Binding->IsBoundObjectAlive())
		{
			return false;
		}
		Binding->bRemoved = true;
		return true;
	});
}
