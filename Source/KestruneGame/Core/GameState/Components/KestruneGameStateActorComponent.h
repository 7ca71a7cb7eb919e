// UKestruneGameStateActorComponent: the common base of the game's game-state components.
#pragma once

#include "Engine/Components/ActorComponent.h"

class UKestruneGameStateActorComponent : public UActorComponent
{
	KCLASS(UKestruneGameStateActorComponent, UActorComponent)

public:
	UKestruneGameStateActorComponent() { PrimaryComponentTick.bCanEverTick = true; }
};
