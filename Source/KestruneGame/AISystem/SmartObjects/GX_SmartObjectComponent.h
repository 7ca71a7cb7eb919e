// UGX_SmartObjectComponent: the smart-object component of the game's interactive actors. The activity
// contexts of its slots tell it when a performer claims or releases one (script events).
// Game thread only.
#pragma once

#include "SmartObjects/SmartObjectComponent.h"

class UGX_ActivityContext;

class UGX_SmartObjectComponent : public USmartObjectComponent
{
	KCLASS_DECLARE(UGX_SmartObjectComponent, USmartObjectComponent)

public:
	UGX_SmartObjectComponent() = default;

	// Script events, raised by a context when a performer claims or releases it.
	virtual void ActivityContextClaimed(UGX_ActivityContext* InActivityContext) {}
	virtual void ActivityContextUnclaimed(UGX_ActivityContext* InActivityContext) {}
};
