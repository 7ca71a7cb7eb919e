// UVoxelLayer: one layer a voxel layer stack offers to queries, and which height of the terrain a query of
// it reads: the base height layer's surface (before stamps), or the terrain's topmost surface with every
// stamp applied, as the voxel world builds it.
// Game thread only.
#pragma once

#include "Engine/Assets/DataAsset.h"

enum class EVoxelLayerHeight : uint8
{
	BaseHeight,
	Surface,
};
KENUM(EVoxelLayerHeight, EVoxelLayerHeight::BaseHeight, EVoxelLayerHeight::Surface)

class UVoxelLayer : public UDataAsset
{
	KCLASS(UVoxelLayer, UDataAsset, KPROPERTY(Height, CPF_Edit))

public:
	EVoxelLayerHeight Height = EVoxelLayerHeight::Surface;
};
