#include "KestruneGame/Save/GX_InventoryComponentSaveLoadHandler.h"

#include "KestruneGame/Inventory/GX_InventoryComponent.h"

void UGX_InventoryComponentSaveLoadHandler::OnLoaded(UObject* Object, FGX_SaveRecordPtr Record) const
{
	// The record was only needed to restore the properties, which the save system has done.
	Record.Reset();
	const UGX_InventoryComponent* Inventory = Cast<UGX_InventoryComponent>(Object);
	if (IsValid(Inventory) && !Inventory->IsBeingDestroyed())
	{
		Inventory->OnPostLoad();
	}
}
