// UGX_CharacterCustomizationCollection: an index of customization options (primary asset type
// "CustomizationCollection"): mesh and parameter options by slot tag and name, deform options by
// name. Gathering rebuilds the index from every "CustomizationAsset" the asset manager knows; the
// lookups load an option when it is not in memory and answer it only when it is of the class asked for.
//
// Validation reports (as warnings: the collection stays usable, the entry is left out of lookups)
// entries whose asset does not load or is of the wrong kind for its map, and slot keys outside the
// "Customization.Slot" tree.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/String/Name.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"
#include "Object/UObject/SoftObjectPtr.h"

class UGX_BaseCustomizationAsset;
class UGX_DeformCustomizationAsset;
class UGX_ParameterCustomizationAsset;
class UGX_SkeletalMeshCustomizationAsset;

struct FGX_CharacterCustomizationCollectionEntry
{
	KSTRUCT(FGX_CharacterCustomizationCollectionEntry, KPROPERTY(EntryId, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(EntryAsset, CPF_Edit | CPF_BlueprintVisible))

	FName EntryId;
	TSoftObjectPtr<UGX_BaseCustomizationAsset> EntryAsset;

	bool operator==(const FGX_CharacterCustomizationCollectionEntry& Other) const = default;
};

struct FGX_CharacterCustomizationCollectionSlotMap
{
	KSTRUCT(FGX_CharacterCustomizationCollectionSlotMap, KPROPERTY(Map, CPF_Edit | CPF_BlueprintVisible))

	TMap<FName, FGX_CharacterCustomizationCollectionEntry> Map;
};

class UGX_CharacterCustomizationCollection : public UKestrunePrimaryDataAsset
{
	KCLASS_DECLARE(UGX_CharacterCustomizationCollection, UKestrunePrimaryDataAsset)

public:
	UGX_CharacterCustomizationCollection();

	TMap<FGameplayTag, FGX_CharacterCustomizationCollectionSlotMap> CustomizationMeshAssets;
	TMap<FGameplayTag, FGX_CharacterCustomizationCollectionSlotMap> CustomizationParameterAssets;
	TMap<FName, FGX_CharacterCustomizationCollectionEntry> CustomizationDeformAssets;

	// Editor button: rebuilds the three maps from every "CustomizationAsset" primary asset, loading
	// each. Mesh and parameter options go under each of their allowed slots (none: listed nowhere),
	// deform options under their name whatever their slots; a later option of the same name replaces
	// an earlier one in the same map.
	void GatherAllCustomizationAssets();

	TArray<FName> GetAllNamesForMeshSlot(FGameplayTag Slot) const;
	TArray<FName> GetAllNamesForParameterSlot(FGameplayTag Slot) const;
	TArray<FName> GetAllNamesForDeforms() const;

	// Null for a None name, an invalid slot, an unknown entry or an asset of another class.
	UGX_SkeletalMeshCustomizationAsset* GetCustomizationMeshAsset(FName Name, FGameplayTag Slot) const;
	UGX_ParameterCustomizationAsset* GetCustomizationParameterAsset(FName Name, FGameplayTag Slot) const;
	UGX_DeformCustomizationAsset* GetCustomizationDeformAsset(FName Name) const;

	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

	// The primary asset types of options and collections.
	static FPrimaryAssetType GetCustomizationAssetType();
	static FPrimaryAssetType GetCustomizationCollectionType();
};
