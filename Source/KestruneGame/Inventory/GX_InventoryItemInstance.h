// UGX_InventoryItemInstance: one stack's item in an inventory: the kind of item (its definition
// class) and the stat values that this particular item carries, a count per gameplay tag.
//
// Leaves out: the definition's fragments (inventory data, stats and the rest come with the items'
// own work), so a new instance starts without stats.
// Game thread only; the authority changes stats.
#pragma once

#include "Core/Containers/Map.h"
#include "GameplayTags/GameplayTagContainer.h"
#include "KestruneGame/GameplayTags/GX_GameplayTagStack.h"
#include "KestruneGame/Inventory/GX_InventoryItemDefinition.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class UGX_InventoryItemInstance : public UObject
{
	KCLASS(UGX_InventoryItemInstance, UObject,
		KPROPERTY(ItemDefinition, CPF_Net | CPF_SaveGame | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(ItemStats, CPF_Net))

public:
	UGX_InventoryItemInstance() = default;

	TSubclassOf<UGX_InventoryItemDefinition> GetItemDefinition() const { return ItemDefinition; }
	void SetItemDefinition(TSubclassOf<UGX_InventoryItemDefinition> InDefinition) { ItemDefinition = InDefinition; }

	// Adds StackCount to Tag's stat. Authority.
	void AddStatTagStack(FGameplayTag Tag, int32 StackCount) { ItemStats.AddStack(Tag, StackCount); }
	// Every stat tag of this item with its value.
	const TMap<FGameplayTag, int32>& GetStatsMap() const { return ItemStats.GetStackMap(); }

	bool IsSupportedForNetworking() const override { return true; }

private:
	TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition;
	FGX_GameplayTagStackContainer ItemStats;
};
