// UCharacterPrimaryDataAsset ("All character settings"): the data of one character kind, its character
// tag and its component data assets. Its primary asset id comes from the tag split after two segments
// ("Character.Animal.Moose" is type "Character.Animal", name "Moose") once the base's asset-name
// override is cleared.
//
// The component data assets are not a property: derived asset classes supply them through
// GetComponentDataAssets, which every lookup calls anew.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"
#include "Object/UObject/SubclassOf.h"

class UCharacterComponentDataAsset;

class UCharacterPrimaryDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UCharacterPrimaryDataAsset, UKestrunePrimaryDataAsset,
		KPROPERTY(CharacterTag, CPF_Edit | CPF_BlueprintVisible))

public:
	UCharacterPrimaryDataAsset();

	// The character kind (a tag of the "Character" tree); also the source of the primary asset id.
	FGameplayTag CharacterTag;

	FGameplayTag GetTag() const override { return CharacterTag; }

	// The first component data asset of InClassType (or a class derived from it), skipping null entries
	// and assets being destroyed; null when none matches or InClassType is not a component data asset class.
	UCharacterComponentDataAsset* GetDataAssetForComponent(TSubclassOf<UCharacterComponentDataAsset> InClassType) const;

protected:
	// Script event: the kind's component data assets. The native default supplies none.
	virtual void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& OutComponentDataAssets) const {}
};
