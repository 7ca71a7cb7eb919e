// AGX_PlaceableStructureActor: a structure placed in the world by construction. Its socket states and
// placement come with construction; trigger payloads name the placed actor by it.
#pragma once

#include "Engine/GameFramework/Actor.h"

class AGX_PlaceableStructureActor : public AActor
{
	KCLASS(AGX_PlaceableStructureActor, AActor)

public:
	AGX_PlaceableStructureActor() = default;
};
