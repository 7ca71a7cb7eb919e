// UKestrunePrimaryDataAsset: the base of the game's primary data assets.
//
// By default (OverrideAssetName) the primary asset id is (AssetName, the asset's object name). With
// the override switched off the id comes from the asset's gameplay tag (GetTag), split into a type of
// TagIndentsAsType leading segments and the rest as the name; an asset without a tag falls back to
// the default id, and a tag that cannot be split gives an empty id.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Name.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UKestrunePrimaryDataAsset : public UPrimaryDataAsset
{
	KCLASS(UKestrunePrimaryDataAsset, UPrimaryDataAsset,
		KPROPERTY(TagIndentsAsType, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(OverrideAssetName, CPF_Edit | CPF_DisableEditOnInstance),
		KPROPERTY(AssetName, CPF_Edit | CPF_DisableEditOnInstance))

public:
	UKestrunePrimaryDataAsset();

	// Where to split the tag from its type and Id.
	// For example: Character.Animal.Moose
	//   If TagIndents are 2:
	// Character.Animal = AssetType
	// Moose = AssetId
	uint8 TagIndentsAsType = 1;

	// Shown as "Override Asset Id": the id is (AssetName, object name) whatever the tag.
	bool OverrideAssetName = true;

	// The primary asset type used when the id does not come from the tag.
	FName AssetName;

	// The id last computed, shown to the designer (editor data, not described).
	FPrimaryAssetId SelectedId;

	// The asset's gameplay tag; the base has none.
	virtual FGameplayTag GetTag() const { return FGameplayTag(); }
	virtual uint8 GetTagIndents() const { return TagIndentsAsType; }

	FPrimaryAssetId GetPrimaryAssetId() const override;

	// Recomputes SelectedId (the asset editor's button).
	void ForceUpdate();

};
