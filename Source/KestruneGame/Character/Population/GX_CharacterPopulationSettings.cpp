/*
 * Turns the two soft references into a stack layer by synchronous loads, so a caller may wait
 * while assets load.
 */
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"

#include "Voxel/Query/VoxelLayer.h"
#include "Voxel/Query/VoxelLayerStack.h"

FVoxelStackLayer UGX_CharacterPopulationSettings::GetVoxelLayer() const
{
	UVoxelLayerStack* ResolvedStack = Cast<UVoxelLayerStack>(Stack.LoadSynchronous());
	UVoxelLayer* ResolvedLayer = Cast<UVoxelLayer>(Layer.LoadSynchronous());
	return FVoxelStackLayer(ResolvedStack, ResolvedLayer);
}
