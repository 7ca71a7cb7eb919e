// The cells of an inventory: a flat list with one entry per cell of the owning component's grid
// (index = y * width + x). A stack occupies a rectangle of cells; each of its cells holds the same
// item instance, the same count and the index of the rectangle's top-left cell.
//
// Every write announces the indices it changed through the owning component's OnIndicesModified.
// The entries are saved with the component; after a load the component announces every cell.
//
// Leaves out: replication of the entries to clients (the list is kept on the authority).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/IntPoint.h"
#include "GameplayTags/GameplayTagContainer.h"
#include "KestruneGame/Inventory/GX_InventoryItemDefinition.h"
#include "KestruneGame/Inventory/GX_InventoryItemInstance.h"
#include "Net/Serialization/FastArraySerializer.h"
#include "Object/UObject/ObjectPtr.h"
#include "Object/UObject/SubclassOf.h"

class UGX_InventoryComponent;

// A single entry in an inventory.
struct FGX_InventoryEntry : public FFastArraySerializerItem
{
	KSTRUCT_DERIVED(FGX_InventoryEntry, FFastArraySerializerItem,
		KPROPERTY(Instance, CPF_SaveGame | CPF_InstancedReference | CPF_BlueprintVisible),
		KPROPERTY(StackCount, CPF_SaveGame | CPF_BlueprintVisible),
		KPROPERTY(SlotTags, CPF_SaveGame | CPF_BlueprintVisible),
		KPROPERTY(TopLeftIndex, CPF_SaveGame | CPF_BlueprintVisible))

	// The item stack occupying this cell.
	TObjectPtr<UGX_InventoryItemInstance> Instance;
	int32 StackCount = 0;
	// Restriction tags of this cell.
	FGameplayTagContainer SlotTags;
	// The top-left cell of the stack occupying this cell.
	int32 TopLeftIndex = INDEX_NONE;

	// Holds a usable instance and at least one item.
	bool IsLive() const { return IsValid(Instance.Get()) && StackCount >= 1; }
};

// List of inventory items.
struct FGX_InventoryList : public FFastArraySerializer
{
	KSTRUCT_DERIVED(FGX_InventoryList, FFastArraySerializer, KPROPERTY(Entries, CPF_SaveGame))

public:
	FGX_InventoryList() = default;
	explicit FGX_InventoryList(UGX_InventoryComponent* InOwnerComponent) : OwnerComponent(InOwnerComponent) {}

	// One entry per cell of a Size.X by Size.Y grid; cells that stay keep their contents.
	void ResizeEntries(FIntPoint Size);
	int32 Num() const { return Entries.Num(); }
	const FGX_InventoryEntry* GetEntry(int32 Index) const { return Entries.IsValidIndex(Index) ? &Entries[Index] : nullptr; }

	// Changes the count of the stack at Index (any of its cells) by Delta; a stack left with no item
	// is cleared. Returns the entry at Index.
	const FGX_InventoryEntry& ChangeStackCount(int32 Index, int32 Delta);
	// Writes the stack into the Size rectangle whose top-left cell is StartIndex; a null instance or a
	// count below 1 clears those cells. Cells outside the grid are skipped.
	void WriteItemArea(FIntPoint Size, int32 StartIndex, UGX_InventoryItemInstance* Instance, int32 StackCount);
	// A new instance of the definition, owned by the owning component.
	UGX_InventoryItemInstance* CreateItemInstance(TSubclassOf<UGX_InventoryItemDefinition> ItemDefinition) const;

	// Raises the owning component's OnIndicesModified with Indices.
	void BroadcastIndicesModified(const TArray<int32>& Indices) const;

	UGX_InventoryComponent* GetOwnerComponent() const { return OwnerComponent; }

private:
	// Replicated list of items.
	TArray<FGX_InventoryEntry> Entries;
	UGX_InventoryComponent* OwnerComponent = nullptr;
};
