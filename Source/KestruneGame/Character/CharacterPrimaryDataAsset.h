// UCharacterPrimaryDataAsset ("All character settings"): the data of one character kind: the character
// class to spawn, its character tag, its start equipment and its component data assets. Its primary
// asset id comes from the tag split after two segments ("Character.Animal.Moose" is type
// "Character.Animal", name "Moose") once the base's asset-name override is cleared; otherwise the base
// rule of UKestrunePrimaryDataAsset applies.
//
// The component data assets are not a property: derived asset classes supply them through
// GetComponentDataAssets, which every lookup calls anew.
//
// Validation, in this order: an invalid component entry (null or being destroyed) is an error that ends
// validation; tag indents other than 2 are a warning; a missing character class and a missing tag are
// errors; otherwise the object's own validation answers.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"
#include "Object/UObject/SoftObjectPtr.h"
#include "Object/UObject/SubclassOf.h"

class AActor;
class ACharacter;
class UCharacterComponentDataAsset;
class UGX_InventoryComponent;
class UGX_LootTablePrimaryDataAsset;

class UCharacterPrimaryDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS_DECLARE(UCharacterPrimaryDataAsset, UKestrunePrimaryDataAsset)

public:
	UCharacterPrimaryDataAsset();

	// The character class to spawn (the game's character classes derive from AGX_CharacterBase); required.
	TSoftClassPtr<ACharacter> Character;
	// The character kind (a tag of the "Character" tree); required; also the source of the primary asset id.
	FGameplayTag CharacterTag;
	// Loot table given to the character's inventories at start; optional.
	UGX_LootTablePrimaryDataAsset* StartEquipment = nullptr;

	FGameplayTag GetTag() const override { return CharacterTag; }

	// The first component data asset of InClassType (or a class derived from it), skipping null entries
	// and assets being destroyed; null when none matches or InClassType is not a component data asset class.
	UCharacterComponentDataAsset* GetDataAssetForComponent(TSubclassOf<UCharacterComponentDataAsset> InClassType) const;

	// Gives the start equipment (when set) to the inventories in priority order; what no inventory takes
	// is dropped.
	void GiveStartEquipmentToInventories(const TArray<UGX_InventoryComponent*>& Inventories) const;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// For subclasses: applies the gameplay-effect settings' GECharacterTag effect (only when that class is
	// already in memory and is a gameplay effect) to Actor's ability system component, at level 1 with
	// CharacterTag among the effect spec's granted tags, so that the character owns its tag while the effect
	// is active. Nothing without an ability system component.
	void AddCharacterTagGameplayEffect(AActor* Actor) const;

	// Script event: the kind's component data assets. The native default supplies none.
	virtual void GetComponentDataAssets(TArray<UCharacterComponentDataAsset*>& OutComponentDataAssets) const {}
};
