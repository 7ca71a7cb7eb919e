/*
 * Builds a list of items from the table's populators and hands each item to inventories. Both give
 * functions generate the list afresh, so script populators run again on each call.
 */
#include "KestruneGame/Data/Loot/GX_LootTablePrimaryDataAsset.h"

#include "KestruneGame/Inventory/GX_InventoryComponent.h"

UGX_LootTablePrimaryDataAsset::UGX_LootTablePrimaryDataAsset()
{
	AssetName = FName(TEXT("LootTable"));
}

TArray<FGX_ItemInformation> UGX_LootTablePrimaryDataAsset::GenerateItemList() const
{
	TArray<FGX_ItemInformation> Items;
	for (const UGX_ItemListPopulator* Populator : ItemListPopulators)
	{
		if (IsValid(Populator))
		{
			// Populators share one list, so a later one sees, and can change, what earlier ones
			// added.
			Populator->PopulateItemList(Items);
		}
	}
	return Items;
}

bool UGX_LootTablePrimaryDataAsset::GiveToInventory(const FGX_ItemInformation& ItemInfo, UGX_InventoryComponent* Inventory)
{
	if (!IsValid(Inventory) || Inventory->IsBeingDestroyed())
	{
		return false;
	}
	return Inventory->AddItemDefinition(ItemInfo.ItemDefinition, ItemInfo.Count);
}

TArray<FGX_ItemInformation> UGX_LootTablePrimaryDataAsset::GiveTableToInventories(const TArray<UGX_InventoryComponent*>& InventoryComponents)
{
	TArray<FGX_ItemInformation> Leftovers;
	for (const FGX_ItemInformation& Item : GenerateItemList())
	{
		bool bTaken = false;
		for (UGX_InventoryComponent* Inventory : InventoryComponents)
		{
			// Stopping at the first taker keeps an item from being given twice. With no
			// inventories, the whole list is returned.
			if (GiveToInventory(Item, Inventory))
			{
				bTaken = true;
				break;
			}
		}
		if (!bTaken)
		{
			Leftovers.Add(Item);
		}
	}
	return Leftovers;
}

void UGX_LootTablePrimaryDataAsset::GiveTableToInventory(UGX_InventoryComponent* InventoryComponent)
{
	for (const FGX_ItemInformation& Item : GenerateItemList())
	{
		// The result is ignored, so an invalid inventory loses the whole list.
		GiveToInventory(Item, InventoryComponent);
	}
}
