// DA_CharacterBase: the character data asset that character kinds of the content are made of. It lists
// the kind's component data assets in ComponentDataAssets and hands them out in that order.
#pragma once

#include "Core/Containers/Array.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"

class UDA_CharacterBase : public UCharacterPrimaryDataAsset
{
	KCLASS(UDA_CharacterBase, UCharacterPrimaryDataAsset, KCLASS_CONTENT("/Game/Characters/DA_CharacterBase"),
		KPROPERTY(ComponentDataAssets, CPF_Edit | CPF_BlueprintVisible))

public:
	UDA_CharacterBase() = default;

	TArray<UCharacterComponentDataAsset*> ComponentDataAssets;

protected:
	void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& OutComponentDataAssets) const override
	{
		OutComponentDataAssets = ComponentDataAssets;
	}
};
