// UVoxelLayerStack: the layers a voxel world is built from as far as queries see them: the height layers
// it offers (Layers) and the seeded metadata layers (biomes) its world's terrain gets on top of the
// world's own settings. A voxel world names its stack (AVoxelWorld::LayerStack); a query names the stack
// and one of its layers.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Assets/DataAsset.h"
#include "Voxel/Query/VoxelLayer.h"
#include "Voxel/Terrain/VoxelTerrainSettings.h"

class UVoxelLayerStack : public UDataAsset
{
	KCLASS(UVoxelLayerStack, UDataAsset, KPROPERTY(Layers, CPF_Edit), KPROPERTY(MetadataLayers, CPF_Edit))

public:
	TArray<UVoxelLayer*> Layers;
	TArray<FVoxelMetadataLayer> MetadataLayers;

	bool HasLayer(const UVoxelLayer* Layer) const { return Layer && Layers.Contains(const_cast<UVoxelLayer*>(Layer)); }
};
