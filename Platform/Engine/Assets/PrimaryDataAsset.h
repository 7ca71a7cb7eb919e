// UPrimaryDataAsset: a data asset that the asset manager addresses by primary asset id. By
// default the id is (the asset's class name, the asset's object name); subclasses override
// GetPrimaryAssetId to choose another type or name. A class default object has no id.
#pragma once

#include "Engine/Assets/DataAsset.h"
#include "Engine/Assets/PrimaryAssetId.h"

class UPrimaryDataAsset : public UDataAsset
{
	KCLASS(UPrimaryDataAsset, UDataAsset)

public:
	UPrimaryDataAsset() = default;

	virtual FPrimaryAssetId GetPrimaryAssetId() const;
};
