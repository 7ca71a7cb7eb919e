// UKestruneTagAssetUserData: gameplay tags attached to an asset (shown as "Tag Asset User Data", script
// name "TagAssetUserData"): AssetTags categorise the asset, BlockingTags switch functionality off for it.
#pragma once

#include "Engine/StaticMesh/AssetUserData.h"
#include "GameplayTags/GameplayTagContainer.h"

class UKestruneTagAssetUserData : public UAssetUserData
{
	KCLASS(UKestruneTagAssetUserData, UAssetUserData,
		KCLASS_META("DisplayName", "Tag Asset User Data"),
		KCLASS_META("ScriptName", "TagAssetUserData"),
		KPROPERTY(AssetTags, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(BlockingTags, CPF_Edit | CPF_BlueprintVisible))

public:
	// Categorize this asset by adding tags in any way. (Tags under "Asset".)
	FGameplayTagContainer AssetTags;
	// Block certain functionality on this asset by adding tags. (Tags under "Asset".)
	FGameplayTagContainer BlockingTags;
};
