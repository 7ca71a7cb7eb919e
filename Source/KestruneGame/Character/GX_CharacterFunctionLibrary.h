// UGX_CharacterFunctionLibrary: character helpers that other systems call: feet transform, dead, local
// control, the character base's data asset, tag and component data assets, and the identity. Every function answers
// the neutral value (identity, false, null, the empty tag) for a null or invalid actor and for an actor
// that is not of the class it needs.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/Math/Transform.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityTypes.h"
#include "Object/UObject/SubclassOf.h"

class AActor;
class UCharacterComponentDataAsset;
class UCharacterPrimaryDataAsset;
class UGX_OrvelIdentityRuntimeData;

class UGX_CharacterFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UGX_CharacterFunctionLibrary, UBlueprintFunctionLibrary)

public:
	// Will cast to a character and return the capsules bottom transform: the root's world transform with
	// its location lowered by the capsule's unscaled half height (rotation and scale kept); the identity
	// transform for anything but a valid character.
	static FTransform GetFeetTransform(const AActor* InActor);
	// Will Cast to a character and return GetIsDead(): false for anything but a character base.
	static bool IsDead(const AActor* InActor);
	// Will cast to a pawn and check if its locally controlled. With authority: true when the pawn's
	// controller is a player controller of a local player (any of them; AI controllers and the remote
	// players of a server are not). Without authority: the pawn's own test.
	static bool IsLocallyControlled(const AActor* InActor);
	// The data asset of a valid character base; null for anything else or an asset being destroyed.
	static UCharacterPrimaryDataAsset* GetCharacterDataAsset(const AActor* InActor);
	// The character tag of a character base's valid data asset; the empty tag otherwise (nothing logged).
	static FGameplayTag GetCharacterTag(const AActor* InActor);
	// The character base's component data asset of InType (see UCharacterPrimaryDataAsset::
	// GetDataAssetForComponent); null without a valid data asset or when it has none of that class.
	static UCharacterComponentDataAsset* GetComponentDataAssetByType(const AActor* InActor, TSubclassOf<UCharacterComponentDataAsset> InType);
	// The identity description of a live actor with an identity component; unset otherwise.
	static TOptional<FGX_OrvelIdentityDescription> GetIdentityDescription(const AActor* InActor);
	// The identity component's runtime data (resolved on first use); null without actor or component.
	static UGX_OrvelIdentityRuntimeData* GetIdentityRuntimeData(const AActor* InActor);
};
