#include "Engine/Assets/PrimaryDataAsset.h"

FPrimaryAssetId UPrimaryDataAsset::GetPrimaryAssetId() const
{
	if (IsTemplate())
	{
		return FPrimaryAssetId();
	}
	return FPrimaryAssetId(FPrimaryAssetType(GetClass()->GetFName()), GetFName());
}
