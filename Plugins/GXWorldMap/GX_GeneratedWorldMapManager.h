// UGX_GeneratedWorldMapManager: the manager of a generated world's map, a component of the game
// state (its "GeneratedWorldMapManager"), found through AKestruneGameState::GetGlobalMapManager.
// Replicated with its owner; it does not tick.
//
// Leaves out: the map's contents (explored regions, markers); only the component that holds them exists.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"

class UGX_GeneratedWorldMapManager : public UActorComponent
{
	KCLASS(UGX_GeneratedWorldMapManager, UActorComponent)

public:
	UGX_GeneratedWorldMapManager();
};
