// UGX_LocalizationDataAsset: a primary data asset of localization content; derived assets add the content.
#pragma once

#include "Engine/Assets/PrimaryDataAsset.h"

class UGX_LocalizationDataAsset : public UPrimaryDataAsset
{
	KCLASS(UGX_LocalizationDataAsset, UPrimaryDataAsset)

public:
	UGX_LocalizationDataAsset() = default;
};
