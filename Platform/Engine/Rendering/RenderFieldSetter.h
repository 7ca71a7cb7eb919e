// Private helper of the rendering components: a setter that changes a field and marks the component's
// render state dirty only when the value changed.
#pragma once

#include "Engine/Components/ActorComponent.h"

template <typename T>
void SetRenderField(UActorComponent& Component, T& Field, const T& Value)
{
	if (!(Field == Value))
	{
		Field = Value;
		Component.MarkRenderStateDirty();
	}
}
