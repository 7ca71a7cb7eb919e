// UGX_SaveSessionComponent: put on an actor (the game state, for example) to have that actor and
// its components saved and loaded with the level (UGX_LevelSaveLoadObject).
// Game thread.
#pragma once

#include "Engine/Components/ActorComponent.h"

class UGX_SaveSessionComponent : public UActorComponent
{
	KCLASS(UGX_SaveSessionComponent, UActorComponent)

public:
	UGX_SaveSessionComponent() = default;
};
