// UKestrunePlayerControllerActorComponent: the base of the game's player-controller components. It can
// tick (enabled from the start); begin-play and tick are the engine component's.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"

class UKestrunePlayerControllerActorComponent : public UActorComponent
{
	KCLASS(UKestrunePlayerControllerActorComponent, UActorComponent)

public:
	UKestrunePlayerControllerActorComponent();

	void BeginPlay() override;
	void TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction) override;
};
