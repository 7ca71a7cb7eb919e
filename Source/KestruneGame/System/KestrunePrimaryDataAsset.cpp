/*
 * Derives an asset's primary id on demand from its own fields or its gameplay tag; SelectedId is
 * only a copy refreshed by ForceUpdate.
 */
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"

UKestrunePrimaryDataAsset::UKestrunePrimaryDataAsset()
	: AssetName(TEXT("AssetType"))
{
}

FPrimaryAssetId UKestrunePrimaryDataAsset::GetPrimaryAssetId() const
{
	const FPrimaryAssetId DefaultId(FPrimaryAssetType(AssetName), GetFName());
	if (OverrideAssetName)
	{
		return DefaultId;
	}
	const FGameplayTag Tag = GetTag();
	if (!Tag.IsValid())
	{
		return DefaultId;
	}
	FPrimaryAssetId TagId;
	if (!UKestrunePrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(TagId, Tag, GetTagIndents()))
	{
		// A tag that is present but cannot be split does not fall back to DefaultId, unlike a
		// missing tag.
		return FPrimaryAssetId();
	}
	return TagId;
}

void UKestrunePrimaryDataAsset::ForceUpdate()
{
	SelectedId = GetPrimaryAssetId();
}
