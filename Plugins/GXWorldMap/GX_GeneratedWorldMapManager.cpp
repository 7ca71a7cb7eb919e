/*
 * Turns ticking off and replication on when the component is constructed.
 */
#include "GXWorldMap/GX_GeneratedWorldMapManager.h"

UGX_GeneratedWorldMapManager::UGX_GeneratedWorldMapManager()
{
	PrimaryComponentTick.bCanEverTick = false;
	SetIsReplicated(true);
}
