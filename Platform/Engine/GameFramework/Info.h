// AInfo: an actor without a place in the world (game mode, game state, sessions, settings).
#pragma once

#include "Engine/GameFramework/Actor.h"

class AInfo : public AActor
{
	KCLASS(AInfo, AActor)

public:
	AInfo() = default;
};
