#include "Engine/Assets/PrimaryDataAsset.h"

FPrimaryAssetId UPrimaryDataAsset::GetPrimaryAssetId() const
{
	if (IsTemplate())
	{
		// The default object of a content class stands for the class as a primary asset: the type of its
		// native class, the name of its asset ("Item_Axe" for Item_Axe_C).
		const UClass* Class = GetClass();
		if (HasAnyFlags(RF_ClassDefaultObject) && Class->IsContentClass())
		{
			FString Name = Class->GetName();
			Name.RemoveFromEnd(TEXT("_C"));
			return FPrimaryAssetId(FPrimaryAssetType(Class->GetNativeClass()->GetFName()), FName(*Name));
		}
		return FPrimaryAssetId();
	}
	return FPrimaryAssetId(FPrimaryAssetType(GetClass()->GetFName()), GetFName());
}
