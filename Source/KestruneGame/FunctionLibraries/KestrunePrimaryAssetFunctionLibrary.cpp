#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"

#include "Core/Containers/Array.h"

bool UKestrunePrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutId, const FGameplayTag& Tag, int32 TagIndents)
{
	if (!Tag.IsValid())
	{
		return false;
	}
	// The tag first, then its parent, grandparent, ... up to the root.
	TArray<FGameplayTag> TagAndParents;
	for (FGameplayTag Current = Tag; Current.IsValid(); Current = Current.RequestDirectParent())
	{
		TagAndParents.Add(Current);
	}
	const int32 SegmentCount = TagAndParents.Num();
	if (SegmentCount < 2)
	{
		return false;
	}
	const int32 ParentIndex = SegmentCount == 2 ? 1 : SegmentCount - TagIndents;
	// Zero indents would make the whole tag the type, too many leave no type at all.
	if (ParentIndex < 1 || ParentIndex >= SegmentCount)
	{
		return false;
	}
	const FString TypeString = TagAndParents[ParentIndex].ToString();
	const FString AssetNameString = Tag.ToString().RightChop(TypeString.Len() + 1);
	OutId = FPrimaryAssetId(FPrimaryAssetType(FName(*TypeString)), FName(*AssetNameString));
	return true;
}
