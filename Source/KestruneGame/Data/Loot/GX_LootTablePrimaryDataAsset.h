// Loot tables: UGX_LootTablePrimaryDataAsset ("LootTable") holds instanced item-list populators; each
// populator appends items to a list (script content through OnPopulateItemList), and the table gives the
// resulting items to an inventory or to a prioritised list of inventories.
//
// GiveTableToInventories: each generated item, in order, goes to the first inventory (in array order)
// whose AddItemDefinition takes it; the items that no inventory took are returned unchanged, in order.
// An item is placed as one stack: AddItemDefinition caps the count at the kind's stack size.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "KestruneGame/Inventory/GX_ItemInformation.h"
#include "KestruneGame/System/KestrunePrimaryDataAsset.h"

class UGX_InventoryComponent;

class UGX_ItemListPopulator : public UObject
{
	KCLASS(UGX_ItemListPopulator, UObject, KCLASS_FLAGS(CLASS_Abstract))

public:
	UGX_ItemListPopulator() = default;

	// Appends the populator's items to ItemList (through OnPopulateItemList).
	virtual void PopulateItemList(TArray<FGX_ItemInformation>& ItemList) const { OnPopulateItemList(ItemList); }

protected:
	// Script event: append items to ItemList. The default adds nothing.
	virtual void OnPopulateItemList(TArray<FGX_ItemInformation>& ItemList) const {}
};

class UGX_LootTablePrimaryDataAsset : public UKestrunePrimaryDataAsset
{
	KCLASS(UGX_LootTablePrimaryDataAsset, UKestrunePrimaryDataAsset,
		KPROPERTY(ItemListPopulators, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly | CPF_InstancedReference))

public:
	UGX_LootTablePrimaryDataAsset();

	TArray<UGX_ItemListPopulator*> ItemListPopulators;

	// Give all items in this loot table to a prioritized list of inventory components. Returns the items
	// that no inventory took.
	TArray<FGX_ItemInformation> GiveTableToInventories(const TArray<UGX_InventoryComponent*>& InventoryComponents);
	// Give all items in this loot table to the specified inventory component (what does not fit is dropped).
	void GiveTableToInventory(UGX_InventoryComponent* InventoryComponent);

private:
	TArray<FGX_ItemInformation> GenerateItemList() const;
	static bool GiveToInventory(const FGX_ItemInformation& ItemInfo, UGX_InventoryComponent* Inventory);
};
