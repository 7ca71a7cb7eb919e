#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"

#include "KestruneGame/Character/CharacterComponentDataAsset.h"

UCharacterPrimaryDataAsset::UCharacterPrimaryDataAsset()
{
	TagIndentsAsType = 2;
}

UCharacterComponentDataAsset* UCharacterPrimaryDataAsset::GetDataAssetForComponent(TSubclassOf<UCharacterComponentDataAsset> InClassType) const
{
	UClass* Wanted = InClassType.Get();
	if (!Wanted || !Wanted->IsChildOf(UCharacterComponentDataAsset::StaticClass()))
	{
		return nullptr;
	}
	TArray<UCharacterComponentDataAsset*> ComponentDataAssets;
	GetComponentDataAssets(ComponentDataAssets);
	for (UCharacterComponentDataAsset* DataAsset : ComponentDataAssets)
	{
		if (IsValid(DataAsset) && DataAsset->GetClass()->IsChildOf(Wanted))
		{
			return DataAsset;
		}
	}
	return nullptr;
}
