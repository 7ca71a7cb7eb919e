// UKestrunePrimaryAssetFunctionLibrary: conversions between gameplay tags and primary asset ids.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Assets/StreamableManager.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SoftObjectPtr.h"

class UPrimaryDataAsset;

class UKestrunePrimaryAssetFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestrunePrimaryAssetFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// Splits Tag into a primary asset type (its first TagIndents segments; the first segment for a
	// two-segment tag) and a name (the rest): "Character.Animal.Moose" with 2 indents gives
	// ("Character.Animal", "Moose"), with 1 ("Character", "Animal.Moose"). False, with OutId untouched,
	// for the empty tag, a one-segment tag, and (for three or more segments) an indent count of zero or
	// of at least the segment count, which leaves no type or no name.
	static bool ConvertGameplayTagToPrimaryAssetId(FPrimaryAssetId& OutId, const FGameplayTag& Tag, int32 TagIndents);

	// The tag under InCategoryTag whose last segment is the part of ClassName after its first '_'
	// ("GX_Moose" under "Character" finds "Character.Animal.Moose"); the empty tag when there is no '_'.
	static FGameplayTag GetGameplayTagFromClassName(FName ClassName, const FGameplayTag& InCategoryTag);

	// Will return nullptr if asset isn't loaded: the primary data asset the tag names, only when it is
	// already in memory.
	static UPrimaryDataAsset* GetPrimaryDataAssetFromGameplayTag(const FGameplayTag& InAssetTag, int32 TagIndents = 1);

	// Native only. False for an empty pointer; otherwise starts an asynchronous load of its path (priority
	// 0, unmanaged handle, not stalled) that calls Delegate when done, and stores the handle.
	static bool LoadSoftObjectPointerAsset(TSharedPtr<FStreamableHandle>& OutHandle, const TSoftClassPtr<UObject>& SoftClassPointer,
		FStreamableDelegate Delegate);

	// Native only. Loads the primary asset the tag names (no bundles, priority 0), or takes the asset
	// manager's existing handle for it; true when a handle is held at the end.
	static bool LoadStreamableHandleFromGameplayTag(TSharedPtr<FStreamableHandle>& OutHandle, const FGameplayTag& InAssetTag,
		FStreamableDelegate Delegate, int32 TagIndents = 1);
};
