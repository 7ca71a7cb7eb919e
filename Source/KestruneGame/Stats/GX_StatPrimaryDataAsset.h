// UGX_StatPrimaryDataAsset: the description of one stat (primary asset type "Stats" by default, so its
// id is ("Stats", the asset's object name)).
#pragma once

#include "Core/String/Text.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"
#include "Object/UObject/ObjectPtr.h"

class UGX_StatPrimaryDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UGX_StatPrimaryDataAsset, UKestrunePrimaryDataAsset,
		KPROPERTY(StatTag, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(DisplayName, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Description, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(Thumbnail, CPF_Edit | CPF_BlueprintVisible))

public:
	UGX_StatPrimaryDataAsset() { AssetName = FName(TEXT("Stats")); }

	// Category "Core": the stat this asset describes (a "Stats" tag).
	FGameplayTag StatTag;
	FText DisplayName;
	FText Description;
	// Category "Widget Appearance": a texture, material or texture atlas shown as the thumbnail.
	TObjectPtr<UObject> Thumbnail;

	FGameplayTag GetTag() const override { return StatTag; }
};
