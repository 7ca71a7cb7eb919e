// UKestruneAttackReceiverComponent: its presence marks an actor as able to receive attacks. It never
// ticks and has no state of its own.
#pragma once

#include "KestruneGame/Core/GX_ActorComponent.h"

class UKestruneAttackReceiverComponent : public UGX_ActorComponent
{
	KCLASS(UKestruneAttackReceiverComponent, UGX_ActorComponent, KCLASS_META("ClassGroupNames", "Custom"),
		KCLASS_META("BlueprintSpawnableComponent", "true"))

public:
	UKestruneAttackReceiverComponent() { PrimaryComponentTick.bCanEverTick = false; }
};
