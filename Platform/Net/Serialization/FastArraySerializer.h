// Fast arrays: replicated lists that send only the items that changed, identified by replication ids,
// with client callbacks for removed, added and changed items.
//
//     struct FMyItem : public FFastArraySerializerItem
//     {
//         KSTRUCT_DERIVED(FMyItem, FFastArraySerializerItem, KPROPERTY(Value))
//         int32 Value = 0;
//     };
//     struct FMyList : public FFastArraySerializer
//     {
//         KSTRUCT_DERIVED(FMyList, FFastArraySerializer, KPROPERTY(Items))
//         TArray<FMyItem> Items;
//         bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms)
//         {
//             return FFastArraySerializer::FastArrayDeltaSerialize<FMyItem, FMyList>(Items, DeltaParms, *this);
//         }
//         // optional: PreReplicatedRemove / PostReplicatedAdd / PostReplicatedChange (indices, final size)
//     };
//
// The server marks an item dirty after changing it (it then gets a replication id and its key grows) and
// the array dirty after removing items. A list property of a replicated object is sent as a delta
// against what that connection already has. FFastArraySerializer must be the list's first base.
//
// On the client, one update runs: each removed item's and the list's PreReplicatedRemove (indices before
// removal), the removal (the other items keep their order), the adds and changes, then PostReplicatedAdd
// and PostReplicatedChange (indices into the updated array).
// Leaves out: the engine's newer replication system (its fragments), delta-tracking of items that change
// without MarkItemDirty (they are sent when first given an id, and again only when marked).
//
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Net/NetLog.h"
#include "Net/Serialization/NetArchive.h"
#include "Net/Serialization/NetArrayView.h"
#include "Net/Serialization/NetPropertySerialization.h"
#include "Object/UObject/Class.h"

#include <type_traits>

struct FFastArraySerializer;

struct FFastArraySerializerItem
{
	KSTRUCT(FFastArraySerializerItem)

	int32 ReplicationID = INDEX_NONE;
	int32 ReplicationKey = INDEX_NONE;
	int32 MostRecentArrayReplicationKey = INDEX_NONE;

	bool operator==(const FFastArraySerializerItem& Other) const = default;

	// Client callbacks on one item; the list's own callbacks run after the items'.
	void PreReplicatedRemove(const FFastArraySerializer& InArraySerializer) {}
	void PostReplicatedAdd(const FFastArraySerializer& InArraySerializer) {}
	void PostReplicatedChange(const FFastArraySerializer& InArraySerializer) {}
};

// What a connection last received of one list: the array key and each item's key by id.
struct FFastArrayDeltaState
{
	bool bValid = false;
	int32 ArrayReplicationKey = INDEX_NONE;
	TMap<int32, int32> ItemKeys;
};

struct FNetDeltaSerializeInfo
{
	// Exactly one of Writer (sending) and Reader (receiving) is set.
	FNetWriter* Writer = nullptr;
	FNetReader* Reader = nullptr;
	const FNetObjectMap* ObjectMap = nullptr;
	// Sending: what the connection has, updated to what it will have once this delta arrives.
	FFastArrayDeltaState* State = nullptr;
	// Sending: whether anything was written. Receiving: whether the list changed.
	bool bOutSomethingChanged = false;
	// Set by FastArrayDeltaSerialize, so the driver can tell a list without NetDeltaSerialize.
	bool bHandled = false;
};

struct FFastArraySerializer
{
	KSTRUCT(FFastArraySerializer)

	FFastArraySerializer() = default;
	FFastArraySerializer(const FFastArraySerializer&) = default;
	FFastArraySerializer& operator=(const FFastArraySerializer&) = default;
	virtual ~FFastArraySerializer() = default;

	// Gives the item an id when it has none, grows its key and marks the array dirty.
	void MarkItemDirty(FFastArraySerializerItem& Item);
	// After removing items (or any change the items' keys do not show).
	void MarkArrayDirty();

	[[nodiscard]] int32 GetArrayReplicationKey() const { return ArrayReplicationKey; }

	// Overridden by each list to call FastArrayDeltaSerialize with its item type (the derived list's
	// function of the same signature overrides this one).
	virtual bool NetDeltaSerialize(FNetDeltaSerializeInfo& DeltaParms) { return false; }

	// Client callbacks on the whole list, with the indices concerned and the array's size afterwards.
	virtual void PreReplicatedRemove(const TArrayView<int32> RemovedIndices, int32 FinalSize) {}
	virtual void PostReplicatedAdd(const TArrayView<int32> AddedIndices, int32 FinalSize) {}
	virtual void PostReplicatedChange(const TArrayView<int32> ChangedIndices, int32 FinalSize) {}

	template <typename ItemType, typename SerializerType>
	static bool FastArrayDeltaSerialize(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);

	int32 IDCounter = 0;
	int32 ArrayReplicationKey = 0;

private:
	template <typename ItemType, typename SerializerType>
	static bool WriteDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);
	template <typename ItemType, typename SerializerType>
	static bool ReadDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer);
};

// ---- Implementation -------------------------------------------------------------------------------

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::FastArrayDeltaSerialize(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
	static_assert(std::is_base_of_v<FFastArraySerializerItem, ItemType>, "fast-array items derive from FFastArraySerializerItem");
	static_assert(std::is_base_of_v<FFastArraySerializer, SerializerType>, "fast arrays derive from FFastArraySerializer");
	// The driver reaches the list through a FFastArraySerializer pointer to the property's value.
	check(static_cast<const void*>(static_cast<const FFastArraySerializer*>(&ArraySerializer)) == static_cast<const void*>(&ArraySerializer));
	Parms.bHandled = true;
	return Parms.Writer ? WriteDelta(Items, Parms, ArraySerializer) : ReadDelta(Items, Parms, ArraySerializer);
}

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::WriteDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
	FFastArrayDeltaState& State = *Parms.State;
	// Items added without MarkItemDirty still need an id to be sent.
	for (ItemType& Item : Items)
	{
		if (Item.ReplicationID == INDEX_NONE)
		{
			ArraySerializer.MarkItemDirty(Item);
		}
	}
	if (State.bValid && State.ArrayReplicationKey == ArraySerializer.ArrayReplicationKey)
	{
		Parms.bOutSomethingChanged = false;
		return true;
	}

	TMap<int32, int32> NewKeys;
	TArray<int32> Changed;
	for (int32 Index = 0; Index < Items.Num(); ++Index)
	{
		const ItemType& Item = Items[Index];
		NewKeys.Add(Item.ReplicationID, Item.ReplicationKey);
		const int32* OldKey = State.ItemKeys.Find(Item.ReplicationID);
		if (!OldKey || *OldKey != Item.ReplicationKey)
		{
			Changed.Add(Index);
		}
	}
	TArray<int32> Removed;
	for (const TPair<int32, int32>& Pair : State.ItemKeys)
	{
		if (!NewKeys.Contains(Pair.Key))
		{
			Removed.Add(Pair.Key);
		}
	}

	FNetWriter& Writer = *Parms.Writer;
	Writer.WriteInt32(ArraySerializer.ArrayReplicationKey);
	Writer.WriteUInt32(uint32(Removed.Num()));
	for (int32 Id : Removed)
	{
		Writer.WriteInt32(Id);
	}
	Writer.WriteUInt32(uint32(Changed.Num()));
	const UScriptStruct* ItemStruct = ItemType::StaticStruct();
	for (int32 Index : Changed)
	{
		const ItemType& Item = Items[Index];
		Writer.WriteInt32(Item.ReplicationID);
		Writer.WriteInt32(Item.ReplicationKey);
		Kestrune::Net::WriteStruct(*ItemStruct, &Item, Writer, *Parms.ObjectMap);
	}

	State.bValid = true;
	State.ArrayReplicationKey = ArraySerializer.ArrayReplicationKey;
	State.ItemKeys = MoveTemp(NewKeys);
	Parms.bOutSomethingChanged = true;
	return true;
}

template <typename ItemType, typename SerializerType>
bool FFastArraySerializer::ReadDelta(TArray<ItemType>& Items, FNetDeltaSerializeInfo& Parms, SerializerType& ArraySerializer)
{
	FNetReader& Reader = *Parms.Reader;
	const UScriptStruct* ItemStruct = ItemType::StaticStruct();

	// Read everything first: a malformed delta leaves the list untouched.
	int32 NewArrayKey = 0;
	int32 NumRemoved = 0;
	if (!Reader.ReadInt32(NewArrayKey) || !Reader.ReadCount(NumRemoved, int32(sizeof(int32))))
	{
		return false;
	}
	TArray<int32> RemovedIds;
	for (int32 Index = 0; Index < NumRemoved; ++Index)
	{
		int32 Id = 0;
		if (!Reader.ReadInt32(Id))
		{
			return false;
		}
		RemovedIds.Add(Id);
	}
	int32 NumChanged = 0;
	if (!Reader.ReadCount(NumChanged, 2 * int32(sizeof(int32))))
	{
		return false;
	}
	TArray<ItemType> Received;
	Received.SetNum(NumChanged);
	for (int32 Index = 0; Index < NumChanged; ++Index)
	{
		ItemType& Item = Received[Index];
		if (!Reader.ReadInt32(Item.ReplicationID) || !Reader.ReadInt32(Item.ReplicationKey)
			|| !Kestrune::Net::ReadStruct(*ItemStruct, &Item, Reader, *Parms.ObjectMap))
		{
			return false;
		}
		if (Item.ReplicationID == INDEX_NONE)
		{
			Reader.SetError(TEXT("fast-array item without a replication id"));
			return false;
		}
	}

	auto FindIndexById = [&Items](int32 Id) {
		return Items.IndexOfByPredicate([Id](const ItemType& Item) { return Item.ReplicationID == Id; });
	};

	// Removals: callbacks while the items still exist, then removal keeping the others' order.
	TArray<int32> RemovedIndices;
	for (int32 Id : RemovedIds)
	{
		const int32 Index = FindIndexById(Id);
		if (Index != INDEX_NONE && !RemovedIndices.Contains(Index))
		{
			RemovedIndices.Add(Index);
		}
	}
	if (RemovedIndices.Num() > 0)
	{
		RemovedIndices.Sort();
		for (int32 Index : RemovedIndices)
		{
			Items[Index].PreReplicatedRemove(ArraySerializer);
		}
		ArraySerializer.PreReplicatedRemove(TArrayView<int32>(RemovedIndices), Items.Num() - RemovedIndices.Num());
		for (int32 Pos = RemovedIndices.Num() - 1; Pos >= 0; --Pos)
		{
			Items.RemoveAt(RemovedIndices[Pos]);
		}
	}

	TArray<int32> AddedIndices;
	TArray<int32> ChangedIndices;
	for (ItemType& Incoming : Received)
	{
		const int32 Existing = FindIndexById(Incoming.ReplicationID);
		if (Existing == INDEX_NONE)
		{
			Incoming.MostRecentArrayReplicationKey = NewArrayKey;
			AddedIndices.Add(Items.Add(MoveTemp(Incoming)));
		}
		else
		{
			Incoming.MostRecentArrayReplicationKey = NewArrayKey;
			Items[Existing] = MoveTemp(Incoming);
			if (!ChangedIndices.Contains(Existing))
			{
				ChangedIndices.Add(Existing);
			}
		}
	}
	ArraySerializer.ArrayReplicationKey = NewArrayKey;

	for (int32 Index : AddedIndices)
	{
		Items[Index].PostReplicatedAdd(ArraySerializer);
	}
	if (AddedIndices.Num() > 0)
	{
		ArraySerializer.PostReplicatedAdd(TArrayView<int32>(AddedIndices), Items.Num());
	}
	for (int32 Index : ChangedIndices)
	{
		Items[Index].PostReplicatedChange(ArraySerializer);
	}
	if (ChangedIndices.Num() > 0)
	{
		ArraySerializer.PostReplicatedChange(TArrayView<int32>(ChangedIndices), Items.Num());
	}
	Parms.bOutSomethingChanged = RemovedIndices.Num() > 0 || AddedIndices.Num() > 0 || ChangedIndices.Num() > 0;
	return true;
}
