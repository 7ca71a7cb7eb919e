// The AI resources gameplay tasks claim: movement (one move at a time per controller) and logic (the
// brain).
// Game thread only.
#pragma once

#include "GameplayTasks/GameplayTaskResource.h"

class UAIResource_Movement : public UGameplayTaskResource
{
	KCLASS(UAIResource_Movement, UGameplayTaskResource, KCLASS_PACKAGE("AIModule"))

public:
	UAIResource_Movement() = default;
};

class UAIResource_Logic : public UGameplayTaskResource
{
	KCLASS(UAIResource_Logic, UGameplayTaskResource, KCLASS_PACKAGE("AIModule"))

public:
	UAIResource_Logic() = default;
};
