// FGX_ItemInformation: an item kind and a count of it.
#pragma once

#include "Core/CoreTypes.h"
#include "KestruneGame/Inventory/GX_InventoryItemDefinition.h"
#include "Object/UObject/SubclassOf.h"

// A plain pair without checks; a default one names no item and counts 0.
struct FGX_ItemInformation
{
	KSTRUCT(FGX_ItemInformation, KPROPERTY(ItemDefinition, CPF_Edit | CPF_BlueprintVisible), KPROPERTY(Count, CPF_Edit | CPF_BlueprintVisible))

	TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition;
	int32 Count = 0;

	// Both parts must match: the same item with counts 2 and 3 is unequal.
	bool operator==(const FGX_ItemInformation& Other) const { return ItemDefinition == Other.ItemDefinition && Count == Other.Count; }
};
