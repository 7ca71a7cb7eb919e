// UGX_CharacterFunctionLibrary: character helpers that other systems call: feet transform, local
// control, and the character base's data asset, tag and component data assets. Every function answers
// the neutral value (identity, false, null, the empty tag) for a null or invalid actor and for an actor
// that is not of the class it needs.
#pragma once

#include "Core/Math/Transform.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/SubclassOf.h"

class AActor;
class UCharacterComponentDataAsset;
class UCharacterPrimaryDataAsset;

class UGX_CharacterFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_CharacterFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// The actor's transform moved down to the bottom of its capsule (unchanged without a capsule); the
	// identity transform for a null or invalid actor.
	static FTransform GetFeetTransform(const AActor* Actor);
	// True when the actor is a valid pawn that is controlled locally; false for null.
	static bool IsLocallyControlled(const AActor* Actor);
	// The data asset of a valid character base; null for anything else or an asset being destroyed.
	static UCharacterPrimaryDataAsset* GetCharacterDataAsset(const AActor* InActor);
	// The character tag of a character base's valid data asset; the empty tag otherwise (nothing logged).
	static FGameplayTag GetCharacterTag(const AActor* InActor);
	// The character base's component data asset of InType (see UCharacterPrimaryDataAsset::
	// GetDataAssetForComponent); null without a valid data asset or when it has none of that class.
	static UCharacterComponentDataAsset* GetComponentDataAssetByType(const AActor* InActor, TSubclassOf<UCharacterComponentDataAsset> InType);
};
