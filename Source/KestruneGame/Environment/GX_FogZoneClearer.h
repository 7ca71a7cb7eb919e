// UGX_FogZoneClearer: the game state's component that lifts the fog of war over cleared zones
// (the game state's "FogZoneClearer"). An actor component without ticking and without own properties.
//
// Leaves out: the zones and their clearing (the rot subsystem is not in this program yet), so
// nothing is revealed by it so far.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"

class UGX_FogZoneClearer : public UActorComponent
{
	KCLASS(UGX_FogZoneClearer, UActorComponent)

public:
	UGX_FogZoneClearer() { PrimaryComponentTick.bCanEverTick = false; }
};
