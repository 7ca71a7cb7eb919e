// UGX_FoliageManager: the game state's component that replicates replaced foliage instances (the
// game state's "FoliageManager"). Replicated by default.
//
// Leaves out: the replaced-foliage records and the foliage components that register with it.
// Game thread only.
#pragma once

#include "Engine/Components/ActorComponent.h"

class UGX_FoliageManager : public UActorComponent
{
	KCLASS(UGX_FoliageManager, UActorComponent)

public:
	UGX_FoliageManager() { SetIsReplicated(true); }
};
