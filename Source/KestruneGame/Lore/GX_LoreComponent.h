// UGX_LoreComponent: the compendium's component on the game state (its "LoreComponent"), through
// which the lore a session has unlocked follows the players across maps. The game state forwards
// seamless-travel checkpoints to it; it announces them to whoever keeps lore across the travel.
//
// Leaves out: the compendium's entries themselves (lore assets and their unlocking live in content
// that this program does not have).
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Engine/Components/ActorComponent.h"

DECLARE_MULTICAST_DELEGATE_OneParam(FGX_OnLoreTravelCheckpoint, bool /*bToTransitionMap*/);

class UGX_LoreComponent : public UActorComponent
{
	KCLASS(UGX_LoreComponent, UActorComponent)

public:
	UGX_LoreComponent() { PrimaryComponentTick.bCanEverTick = false; }

	// Seamless travel reached the transition map (true) or the destination (false).
	virtual void SeamlessTravelTransitionCheckpoint(bool bToTransitionMap) { OnTravelCheckpoint.Broadcast(bToTransitionMap); }

	FGX_OnLoreTravelCheckpoint OnTravelCheckpoint;
};
