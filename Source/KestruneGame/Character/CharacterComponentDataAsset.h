// UCharacterComponentDataAsset: the base of the per-component settings assets of a character kind. A
// character's data asset lists them; each component finds its own by class
// (UCharacterPrimaryDataAsset::GetDataAssetForComponent).
#pragma once

#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

class UCharacterComponentDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UCharacterComponentDataAsset, UKestrunePrimaryDataAsset)

public:
	UCharacterComponentDataAsset() = default;
};
