// UCharacterComponentDataAsset: the base of the per-component settings assets of a character kind. A
// character's data asset lists them; each component finds its own by class
// (UCharacterPrimaryDataAsset::GetDataAssetForComponent).
// Validation asks ReceiveIsDataValid (script; the default accepts): a refusal is reported as an error
// with its message.
#pragma once

#include "Core/String/String.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

class UCharacterComponentDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UCharacterComponentDataAsset, UKestrunePrimaryDataAsset)

public:
	UCharacterComponentDataAsset() = default;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Script event: false (with OutErrorMessage) when the asset's settings are unusable.
	virtual bool ReceiveIsDataValid(FString& OutErrorMessage) const { return true; }
};
