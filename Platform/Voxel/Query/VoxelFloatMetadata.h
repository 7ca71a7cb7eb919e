// UVoxelFloatMetadata: names a float metadata of the voxel terrain (a biome, for example). A query reads
// it from the terrain's metadata layer of the asset's name; where the terrain has no such layer it reads
// DefaultValue.
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "Engine/Assets/DataAsset.h"

class UVoxelFloatMetadata : public UDataAsset
{
	KCLASS(UVoxelFloatMetadata, UDataAsset, KPROPERTY(DefaultValue, CPF_Edit))

public:
	float DefaultValue = 0.f;

	// The name of the terrain layer it reads: the asset's own name.
	FName GetMetadataName() const { return GetFName(); }
};
