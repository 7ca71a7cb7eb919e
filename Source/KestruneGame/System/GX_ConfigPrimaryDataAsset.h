// UGX_ConfigPrimaryDataAsset: the abstract base of configuration data assets (primary asset type
// "ConfigAsset" by default).
#pragma once

#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

class UGX_ConfigPrimaryDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UGX_ConfigPrimaryDataAsset, UKestrunePrimaryDataAsset, KCLASS_FLAGS(CLASS_Abstract))

public:
	UGX_ConfigPrimaryDataAsset() { AssetName = FName(TEXT("ConfigAsset")); }
};
