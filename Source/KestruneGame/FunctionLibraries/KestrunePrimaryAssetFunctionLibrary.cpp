/*
 * Turns a gameplay tag into a primary asset id by cutting it in two, then uses that id to fetch a
 * loaded asset or to start loading it. Both tag-based asset functions go through
 * ConvertGameplayTagToPrimaryAssetId first and stop if it refuses the tag. The asset manager is
 * touched only after IsInitialized has confirmed it. Loading a soft class pointer skips the tag
 * step and goes straight to the streamable manager.
 */
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"

#include "Core/Containers/Array.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "KestruneGame/Development/KestruneTags.h"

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
	// Index 0 is the whole tag and the last index its root, so counting back from the end picks
	// the type. For "Character.Animal.Moose" (3 entries), 2 indents give index 1,
	// "Character.Animal", and 1 gives index 2, "Character". A two-segment tag has one possible
	// split, so TagIndents is ignored for it.
	const int32 ParentIndex = SegmentCount == 2 ? 1 : SegmentCount - TagIndents;
	// Zero indents would make the whole tag the type, too many leave no type at all.
	if (ParentIndex < 1 || ParentIndex >= SegmentCount)
	{
		return false;
	}
	const FString TypeString = TagAndParents[ParentIndex].ToString();
	// The extra 1 skips the dot after the type: "Character.Animal" has 16 characters, so 17 are
	// cut and "Moose" remains.
	const FString AssetNameString = Tag.ToString().RightChop(TypeString.Len() + 1);
	OutId = FPrimaryAssetId(FPrimaryAssetType(FName(*TypeString)), FName(*AssetNameString));
	return true;
}

FGameplayTag UKestrunePrimaryAssetFunctionLibrary::GetGameplayTagFromClassName(FName ClassName, const FGameplayTag& InCategoryTag)
{
	const FString ClassString = ClassName.ToString();
	const int32 Underscore = ClassString.Find(TEXT("_"), ESearchCase::CaseSensitive);
	// Only the first underscore splits the name: "GX_Big_Moose" gives "Big_Moose".
	const FName LeafName = Underscore == INDEX_NONE ? NAME_None : FName(*ClassString.RightChop(Underscore + 1));
	return UKestruneTags::GetGameplayTagFromName(LeafName, InCategoryTag);
}

UPrimaryDataAsset* UKestrunePrimaryAssetFunctionLibrary::GetPrimaryDataAssetFromGameplayTag(const FGameplayTag& InAssetTag, int32 TagIndents)
{
	FPrimaryAssetId AssetId;
	if (!ConvertGameplayTagToPrimaryAssetId(AssetId, InAssetTag, TagIndents) || !UAssetManager::IsInitialized())
	{
		return nullptr;
	}
	UPrimaryDataAsset* Asset = Cast<UPrimaryDataAsset>(UAssetManager::Get().GetPrimaryAssetObject(AssetId));
	return IsValid(Asset) ? Asset : nullptr;
}

bool UKestrunePrimaryAssetFunctionLibrary::LoadSoftObjectPointerAsset(TSharedPtr<FStreamableHandle>& OutHandle,
	const TSoftClassPtr<UObject>& SoftClassPointer, FStreamableDelegate Delegate)
{
	if (SoftClassPointer.IsNull() || !UAssetManager::IsInitialized())
	{
		return false;
	}
	// Lets go of the caller's earlier handle before the new request; the refusal above leaves that
	// handle as it was.
	OutHandle.Reset();
	OutHandle = UAssetManager::GetStreamableManager().RequestAsyncLoad(SoftClassPointer.ToSoftObjectPath(), MoveTemp(Delegate),
		FStreamableManager::DefaultAsyncLoadPriority, false, false);
	// True means the request was issued; the handle itself is not tested here.
	return true;
}

bool UKestrunePrimaryAssetFunctionLibrary::LoadStreamableHandleFromGameplayTag(TSharedPtr<FStreamableHandle>& OutHandle,
	const FGameplayTag& InAssetTag, FStreamableDelegate Delegate, int32 TagIndents)
{
	FPrimaryAssetId AssetId;
	if (!ConvertGameplayTagToPrimaryAssetId(AssetId, InAssetTag, TagIndents) || !UAssetManager::IsInitialized())
	{
		return false;
	}
	UAssetManager& AssetManager = UAssetManager::Get();
	OutHandle = AssetManager.LoadPrimaryAsset(AssetId, TArray<FName>(), MoveTemp(Delegate), FStreamableManager::DefaultAsyncLoadPriority);
	// The load call can come back without a handle, so the one the manager already keeps for this
	// asset is used instead. By now the caller's earlier handle is overwritten, even when the
	// result is false.
	if (!OutHandle.IsValid())
	{
		OutHandle = AssetManager.GetPrimaryAssetHandle(AssetId);
	}
	return OutHandle.IsValid();
}
