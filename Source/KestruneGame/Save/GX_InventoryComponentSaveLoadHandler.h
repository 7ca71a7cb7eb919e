// UGX_InventoryComponentSaveLoadHandler: lets an inventory rebuild its views after its record was
// loaded: for a live inventory component it calls OnPostLoad (every cell is announced); anything
// else is ignored. Registered for UGX_InventoryComponent when the module registers its types.
// Game thread.
#pragma once

#include "ZAZoraDoru/Save/GX_SaveLoadHandler.h"

class UGX_InventoryComponentSaveLoadHandler : public UGX_SaveLoadHandler
{
	KCLASS(UGX_InventoryComponentSaveLoadHandler, UGX_SaveLoadHandler)

public:
	UGX_InventoryComponentSaveLoadHandler() = default;

	void OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const override;
};
