// UGX_InventoryItemDefinition: the class of an item kind; items are named by their definition class.
// Fragments and the rest of the definition come with the inventory.
#pragma once

#include "Object/UObject/Object.h"

class UGX_InventoryItemDefinition : public UObject
{
	KCLASS(UGX_InventoryItemDefinition, UObject)

public:
	UGX_InventoryItemDefinition() = default;
};
