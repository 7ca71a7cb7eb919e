// UKestrunePrimaryAssetFunctionLibrary: conversions between gameplay tags and primary asset ids.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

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
};
