// UGX_InventoryComponent: the inventory of an actor (a character's pack, a chest): a grid of
// InventorySize cells holding item stacks, kept by its cell list.
//
// Adding by definition first tops up a stack of the same kind that has room, else places a new
// stack on the first free area of the item's size. When the inventory belongs to a player's
// character, each add also raises the "Triggers.Gather" trigger of the world's callback subsystem
// with the added definition. After a saved inventory was loaded, OnPostLoad announces every cell
// so that views rebuild.
//
// Leaves out: item fragments (every item is one cell and stacks to one until definitions carry
// inventory data), slot restrictions, transfers, sorting, the client shortcut and replication.
// Game thread only; the authority changes the inventory.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/IntPoint.h"
#include "Engine/Components/ActorComponent.h"
#include "KestruneGame/Inventory/GX_InventoryList.h"
#include "Object/UObject/SubclassOf.h"

class UGX_InventoryComponent;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FOnIndicesModified, UGX_InventoryComponent*, InventoryComponent,
	const TArray<int32>&, ModifiedIndices);

class UGX_InventoryComponent : public UActorComponent
{
	KCLASS(UGX_InventoryComponent, UActorComponent,
		KPROPERTY(InventorySize, CPF_Edit | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
		KPROPERTY(InventoryList, CPF_SaveGame))

public:
	UGX_InventoryComponent();

	// How many slots this inventory should have.
	FIntPoint InventorySize = FIntPoint(5, 5);

	// Broadcasts when the inventory has modified indices. This is only called when one item is added or removed
	// But an item can include multiple indices
	FOnIndicesModified OnIndicesModified;

	// Places up to one full stack of StackCount items; false (nothing changed) when there is no room.
	virtual bool AddItemDefinition(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition, int32 StackCount);
	// The cell where AddItemDefinition would stack or place ItemStackToAdd items, or INDEX_NONE.
	virtual int32 FindStartIndex(TSubclassOf<UGX_InventoryItemDefinition> Item, int32 ItemStackToAdd) const;
	// The item's footprint in cells; (0, 0) for no item.
	virtual FIntPoint GetSlotSize(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const;
	// The most items of the kind one stack holds; 0 for no item.
	virtual int32 GetMaxStackSize(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const;

	// Announces every cell (0 .. cell count - 1) through OnIndicesModified; called by the save system
	// after the inventory was loaded.
	void OnPostLoad() const;

	// Sizes the grid (cells that stay keep their contents).
	void SetInventorySize(FIntPoint NewSize);
	int32 GetNumCells() const { return InventoryList.Num(); }
	const FGX_InventoryEntry* GetEntry(int32 Index) const { return InventoryList.GetEntry(Index); }

	void BeginPlay() override;

protected:
	FGX_InventoryList InventoryList;

private:
	// The gather trigger, for an inventory of a player's character.
	void NotifyItemAdded(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const;
};
