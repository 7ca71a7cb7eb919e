/*
 * Builds an index of the customization assets known to the asset manager and answers lookups from
 * it. GatherAllCustomizationAssets sorts them by class into a mesh, a parameter and a deform map,
 * the first two keyed by slot and then by name, the last by name alone. Lookups read what the
 * latest gather stored and load an asset when it is asked for, so assets added later stay unknown
 * until the next gather. Validation goes through the same maps and warns about entries that a
 * lookup would answer with null.
 */
#include "KestruneGame/Character/Customization/GX_CharacterCustomizationCollection.h"

#include "Engine/Assets/AssetManager.h"
#include "KestruneGame/Character/Customization/GX_DeformCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_ParameterCustomizationAsset.h"
#include "KestruneGame/Character/Customization/GX_SkeletalMeshCustomizationAsset.h"
#include "Object/UObject/DataValidation.h"

// EditConst shows the maps in the editor without letting them be edited by hand, since a gather
// replaces their content.
KCLASS_DEFINE(UGX_CharacterCustomizationCollection,
	KPROPERTY(CustomizationMeshAssets, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CustomizationParameterAssets, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(CustomizationDeformAssets, CPF_Edit | CPF_EditConst | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

namespace
{
	// The entry's asset, loaded when it is not in memory; null for a None name or an unknown entry.
	UGX_BaseCustomizationAsset* LoadEntry(const TMap<FName, FGX_CharacterCustomizationCollectionEntry>& Map, FName Name)
	{
		if (Name.IsNone())
		{
			return nullptr;
		}
		const FGX_CharacterCustomizationCollectionEntry* Entry = Map.Find(Name);
		if (Entry == nullptr || Entry->EntryAsset.IsNull())
		{
			return nullptr;
		}
		// Blocks until the asset is loaded when it is not in memory yet.
		UGX_BaseCustomizationAsset* Asset = Entry->EntryAsset.LoadSynchronous();
		return IsValid(Asset) ? Asset : nullptr;
	}

	const TMap<FName, FGX_CharacterCustomizationCollectionEntry>* FindSlot(
		const TMap<FGameplayTag, FGX_CharacterCustomizationCollectionSlotMap>& Slots, const FGameplayTag& Slot)
	{
		if (!Slot.IsValid())
		{
			return nullptr;
		}
		const FGX_CharacterCustomizationCollectionSlotMap* SlotMap = Slots.Find(Slot);
		// Points into the collection's own map, so the result must not be kept across a new
		// gather, which empties that map.
		return SlotMap ? &SlotMap->Map : nullptr;
	}

	TArray<FName> NamesOf(const TMap<FName, FGX_CharacterCustomizationCollectionEntry>* Map)
	{
		TArray<FName> Names;
		if (Map != nullptr)
		{
			// Names come out in the map's order and are not sorted.
			for (const auto& Pair : *Map)
			{
				Names.Add(Pair.Key);
			}
		}
		return Names;
	}

	bool IsSlotTag(const FGameplayTag& Tag)
	{
		// The trailing dot requires a tag below the root. "Customization.Slot" alone is refused
		// here, although the asset's own validation accepts it, so an asset listing just the root
		// is filed under no slot.
		return Tag.ToString().StartsWith(TEXT("Customization.Slot."), ESearchCase::IgnoreCase);
	}

	void AddUnderSlots(TMap<FGameplayTag, FGX_CharacterCustomizationCollectionSlotMap>& Slots, const UGX_BaseCustomizationAsset& Asset,
		const FGX_CharacterCustomizationCollectionEntry& Entry)
	{
		for (const FGameplayTag& Slot : Asset.AllowedSlots)
		{
			// Validation keeps other tags out of loaded assets; an asset made in memory may still hold one.
			if (IsSlotTag(Slot))
			{
				// An asset allowed in two slots is stored once under each. Adding an EntryId that
				// the slot already holds replaces the earlier entry.
				Slots.FindOrAdd(Slot).Map.Add(Entry.EntryId, Entry);
			}
		}
	}
}

UGX_CharacterCustomizationCollection::UGX_CharacterCustomizationCollection()
{
	AssetName = FName(TEXT("CustomizationCollection"));
}

FPrimaryAssetType UGX_CharacterCustomizationCollection::GetCustomizationAssetType()
{
	// Must match the AssetName set in UGX_BaseCustomizationAsset's constructor, or the gather
	// would ask the asset manager for the wrong type.
	return FPrimaryAssetType(FName(TEXT("CustomizationAsset")));
}

FPrimaryAssetType UGX_CharacterCustomizationCollection::GetCustomizationCollectionType()
{
	return FPrimaryAssetType(FName(TEXT("CustomizationCollection")));
}

void UGX_CharacterCustomizationCollection::GatherAllCustomizationAssets()
{
	// Cleared before the asset manager is consulted, so a gather that cannot run leaves an empty
	// collection and not an outdated one.
	CustomizationMeshAssets.Empty();
	CustomizationParameterAssets.Empty();
	CustomizationDeformAssets.Empty();

	UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	TArray<FPrimaryAssetId> Ids;
	if (AssetManager == nullptr || !AssetManager->GetPrimaryAssetIdList(GetCustomizationAssetType(), Ids))
	{
		return;
	}
	for (const FPrimaryAssetId& Id : Ids)
	{
		const FSoftObjectPath Path = AssetManager->GetPrimaryAssetPath(Id);
		if (Path.GetLongPackageName().IsEmpty() || Path.GetAssetName().IsEmpty())
		{
			continue;
		}
		// Loads synchronously, one asset after another, so the gather blocks for as long as the
		// loads take. An asset that fails to load or is of another class gives null and is
		// skipped.
		UGX_BaseCustomizationAsset* Asset = Cast<UGX_BaseCustomizationAsset>(Path.TryLoad());
		if (!IsValid(Asset))
		{
			continue;
		}
		FGX_CharacterCustomizationCollectionEntry Entry;
		// The key is the object's name without its folder. Two assets of the same name in
		// different folders therefore collide within a slot, or among the deforms, and the one
		// gathered last stays.
		Entry.EntryId = Asset->GetFName();
		Entry.EntryAsset = Asset;
		// The first matching cast decides the map; an asset of none of the three classes is left
		// out.
		if (Cast<UGX_ParameterCustomizationAsset>(Asset))
		{
			AddUnderSlots(CustomizationParameterAssets, *Asset, Entry);
		}
		else if (Cast<UGX_SkeletalMeshCustomizationAsset>(Asset))
		{
			AddUnderSlots(CustomizationMeshAssets, *Asset, Entry);
		}
		else if (Cast<UGX_DeformCustomizationAsset>(Asset))
		{
			// Deforms are filed without regard to AllowedSlots, so their names must be unique
			// across the whole collection.
			CustomizationDeformAssets.Add(Entry.EntryId, Entry);
		}
	}
}

TArray<FName> UGX_CharacterCustomizationCollection::GetAllNamesForMeshSlot(FGameplayTag Slot) const
{
	// An invalid or unknown slot gives an empty list, the same answer as a slot without entries.
	return NamesOf(FindSlot(CustomizationMeshAssets, Slot));
}

TArray<FName> UGX_CharacterCustomizationCollection::GetAllNamesForParameterSlot(FGameplayTag Slot) const
{
	return NamesOf(FindSlot(CustomizationParameterAssets, Slot));
}

TArray<FName> UGX_CharacterCustomizationCollection::GetAllNamesForDeforms() const
{
	return NamesOf(&CustomizationDeformAssets);
}

UGX_SkeletalMeshCustomizationAsset* UGX_CharacterCustomizationCollection::GetCustomizationMeshAsset(FName Name, FGameplayTag Slot) const
{
	const TMap<FName, FGX_CharacterCustomizationCollectionEntry>* Map = FindSlot(CustomizationMeshAssets, Slot);
	// The cast after loading turns an entry of the wrong class into null, so callers see a missing
	// and a mismatched entry alike. The parameter and deform lookups do the same.
	return Map ? Cast<UGX_SkeletalMeshCustomizationAsset>(LoadEntry(*Map, Name)) : nullptr;
}

UGX_ParameterCustomizationAsset* UGX_CharacterCustomizationCollection::GetCustomizationParameterAsset(FName Name, FGameplayTag Slot) const
{
	const TMap<FName, FGX_CharacterCustomizationCollectionEntry>* Map = FindSlot(CustomizationParameterAssets, Slot);
	return Map ? Cast<UGX_ParameterCustomizationAsset>(LoadEntry(*Map, Name)) : nullptr;
}

UGX_DeformCustomizationAsset* UGX_CharacterCustomizationCollection::GetCustomizationDeformAsset(FName Name) const
{
	return Cast<UGX_DeformCustomizationAsset>(LoadEntry(CustomizationDeformAssets, Name));
}

EDataValidationResult UGX_CharacterCustomizationCollection::IsDataValid(FDataValidationContext& Context) const
{
	// A collection is gathered data: a stale entry is left out of lookups, so it is worth a warning and
	// not the loss of the whole collection.
	const auto CheckEntries = [this, &Context](const TMap<FName, FGX_CharacterCustomizationCollectionEntry>& Map, UClass* Expected,
								  const FString& Where)
	{
		for (const auto& Pair : Map)
		{
			// Validation loads the listed assets that are not in memory, so checking a large
			// collection can take a while. The IsNull test avoids a load attempt for an entry
			// without a path.
			const UGX_BaseCustomizationAsset* Asset = Pair.Value.EntryAsset.IsNull() ? nullptr : Pair.Value.EntryAsset.LoadSynchronous();
			if (Asset == nullptr)
			{
				Context.AddWarning(FText::FromString(FString::Printf(TEXT("%s: %s entry \"%s\" names no customization asset that loads (\"%s\")."),
					*GetName(), *Where, *Pair.Key.ToString(), *Pair.Value.EntryAsset.ToSoftObjectPath().ToString())));
			}
			else if (!Asset->IsA(Expected))
			{
				Context.AddWarning(FText::FromString(FString::Printf(TEXT("%s: %s entry \"%s\" is a %s, not a %s; it is left out."), *GetName(),
					*Where, *Pair.Key.ToString(), *Asset->GetClass()->GetName(), *Expected->GetName())));
			}
		}
	};
	const auto CheckSlots = [&](const TMap<FGameplayTag, FGX_CharacterCustomizationCollectionSlotMap>& Slots, UClass* Expected, const TCHAR* Kind)
	{
		for (const auto& Pair : Slots)
		{
			if (!IsSlotTag(Pair.Key))
			{
				Context.AddWarning(FText::FromString(FString::Printf(TEXT("%s: %s slot \"%s\" is not a \"Customization.Slot\" tag."), *GetName(), Kind,
					*Pair.Key.ToString())));
			}
			// Entries are checked even under a slot that was just warned about, so one run reports
			// both problems.
			CheckEntries(Pair.Value.Map, Expected, FString::Printf(TEXT("%s slot %s"), Kind, *Pair.Key.ToString()));
		}
	};
	// The expected classes mirror the sorting in GatherAllCustomizationAssets; a new kind of asset
	// needs a branch there and a check here.
	CheckSlots(CustomizationMeshAssets, UGX_SkeletalMeshCustomizationAsset::StaticClass(), TEXT("mesh"));
	CheckSlots(CustomizationParameterAssets, UGX_ParameterCustomizationAsset::StaticClass(), TEXT("parameter"));
	CheckEntries(CustomizationDeformAssets, UGX_DeformCustomizationAsset::StaticClass(), TEXT("deform"));
	return EDataValidationResult::Valid;
}
