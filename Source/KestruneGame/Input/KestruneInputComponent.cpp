/*
 * Removes bindings by handle; the list form leaves the caller's array filled, stale handles
 * included.
 */
#include "KestruneGame/Input/KestruneInputComponent.h"

void UKestruneInputComponent::UnbindInputAction(uint32 Handle)
{
	RemoveBindingByHandle(Handle);
}

void UKestruneInputComponent::UnbindInputActions(const TArray<uint32>& BindHandles)
{
	for (const uint32 Handle : BindHandles)
	{
		UnbindInputAction(Handle);
	}
}
