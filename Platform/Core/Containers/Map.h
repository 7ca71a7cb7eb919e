// TMap: a hash map of TPair<Key, Value> that iterates in insertion order; a removal leaves a hole that
// the next addition fills (see OrderedHashTable.h). Add on an existing key replaces that pair in its
// place; FindOrAdd keeps it. Keys hash with GetTypeHash and compare with ==, unless other KeyFuncs
// are given.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/OrderedHashTable.h"
#include "Core/Containers/Set.h"

#include <initializer_list>
#include <tuple>

template <typename KeyType, typename ValueType>
struct TPair
{
	KeyType Key;
	ValueType Value;

	TPair() = default;
	template <typename K, typename V>
		requires std::is_constructible_v<KeyType, K&&> && std::is_constructible_v<ValueType, V&&>
	TPair(K&& InKey, V&& InValue) : Key(Forward<K>(InKey)), Value(Forward<V>(InValue))
	{
	}

	bool operator==(const TPair& Other) const { return Key == Other.Key && Value == Other.Value; }
	bool operator<(const TPair& Other) const
	{
		// Orders by key, then by value, using only < on both types. (1, 5) < (1, 7): neither key
		// is less, so 5 < 7 decides. (2, 1) < (1, 9) is false because the second key is less.
		return Key < Other.Key || (!(Other.Key < Key) && Value < Other.Value);
	}

	friend uint32 GetTypeHash(const TPair& Pair)
		requires CHasTypeHash<KeyType> && CHasTypeHash<ValueType>
	{
		return HashCombine(GetTypeHash(Pair.Key), GetTypeHash(Pair.Value));
	}
};

// The constructor's own K and V say nothing about KeyType and ValueType, so deduction needs this
// guide. Taking the parameters by value makes arrays decay: TPair("a", 1) becomes a pair of const
// char* and int.
template <typename K, typename V>
TPair(K, V) -> TPair<K, V>;

template <typename KeyType, typename ValueType>
[[nodiscard]] TPair<std::decay_t<KeyType>, std::decay_t<ValueType>> MakeTuple(KeyType&& Key, ValueType&& Value)
{
	return TPair<std::decay_t<KeyType>, std::decay_t<ValueType>>(Forward<KeyType>(Key), Forward<ValueType>(Value));
}

template <typename KeyType, typename ValueType, bool bInAllowDuplicateKeys = false>
struct TDefaultMapKeyFuncs : BaseKeyFuncs<TPair<KeyType, ValueType>, KeyType, bInAllowDuplicateKeys>
{
	using KeyInitType = const KeyType&;
	static FORCEINLINE const KeyType& GetSetKey(const TPair<KeyType, ValueType>& Element) { return Element.Key; }
	// ComparableKey may differ from KeyType, but then keys that compare equal must also hash the
	// same, or the lookup misses the pair.
	template <typename ComparableKey>
	static FORCEINLINE bool Matches(const KeyType& A, const ComparableKey& B)
	{
		return A == B;
	}
	template <typename ComparableKey>
	static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key)
	{
		return GetTypeHash(Key);
	}
};

template <typename InKeyType, typename InValueType, typename SetAllocator = FDefaultSetAllocator,
	typename KeyFuncs = TDefaultMapKeyFuncs<InKeyType, InValueType, false>>
class TMap
{
public:
	using KeyType = InKeyType;
	using ValueType = InValueType;
	using ElementType = TPair<KeyType, ValueType>;
	using KeyInitType = const KeyType&;

private:
	using TableType = Kestrune::ContainerPrivate::TOrderedHashTable<ElementType, KeyFuncs>;

	// Key() is const even in the mutable iterator: the table files each pair under the hash of its
	// key, so a key changed in place could no longer be found.
	template <bool bConst>
	class TMapIterator : public Kestrune::ContainerPrivate::TOrderedTableIterator<TableType, std::conditional_t<bConst, const ElementType, ElementType>, bConst>
	{
		using Super = Kestrune::ContainerPrivate::TOrderedTableIterator<TableType, std::conditional_t<bConst, const ElementType, ElementType>, bConst>;

	public:
		using Super::Super;
		[[nodiscard]] const KeyType& Key() const { return this->Table->At(this->SlotIndex).Key; }
		[[nodiscard]] std::conditional_t<bConst, const ValueType&, ValueType&> Value() const { return this->Table->At(this->SlotIndex).Value; }
	};

public:
	using TIterator = TMapIterator<false>;
	using TConstIterator = TMapIterator<true>;

	TMap() = default;
	TMap(std::initializer_list<ElementType> Init)
	{
		// Reserving first avoids regrowth while the list is copied. With duplicate keys the later
		// value wins: {1, A}, {2, B}, {1, C} yields two pairs, with 1 still first and now holding
		// C.
		Reserve(static_cast<int32>(Init.size()));
		for (const ElementType& Pair : Init)
		{
			Add(Pair.Key, Pair.Value);
		}
	}

	// Counts pairs, not slots: five additions and then two removals give 3, though the table still
	// spans five slots.
	[[nodiscard]] FORCEINLINE int32 Num() const { return Table.Num(); }
	[[nodiscard]] FORCEINLINE bool IsEmpty() const { return Table.Num() == 0; }
	[[nodiscard]] SIZE_T GetAllocatedSize() const { return Table.GetAllocatedSize(); }

	// Sets the value of Key, adding the pair when Key is new; returns the stored value.
	ValueType& Add(const KeyType& Key, const ValueType& Value) { return Emplace(Key, Value); }
	ValueType& Add(const KeyType& Key, ValueType&& Value) { return Emplace(Key, MoveTemp(Value)); }
	ValueType& Add(KeyType&& Key, const ValueType& Value) { return Emplace(MoveTemp(Key), Value); }
	ValueType& Add(KeyType&& Key, ValueType&& Value) { return Emplace(MoveTemp(Key), MoveTemp(Value)); }
	// Overwrites the value of an existing key with ValueType(); use FindOrAdd to keep it.
	ValueType& Add(const KeyType& Key) { return Emplace(Key, ValueType()); }
	ValueType& Add(KeyType&& Key) { return Emplace(MoveTemp(Key), ValueType()); }
	ValueType& Add(const ElementType& Pair) { return Emplace(Pair.Key, Pair.Value); }
	ValueType& Add(ElementType&& Pair) { return Emplace(MoveTemp(Pair.Key), MoveTemp(Pair.Value)); }

	template <typename K, typename V>
	ValueType& Emplace(K&& Key, V&& Value)
	{
		// The table builds the whole pair before it searches, so the arguments may refer to values
		// in this map. On a hit, key and value are both replaced in the same slot. The nullptr
		// declines the report of whether the key was already there.
		return Table.At(Table.Emplace(nullptr, Forward<K>(Key), Forward<V>(Value))).Value;
	}
	template <typename K>
	ValueType& Emplace(K&& Key)
	{
		return Table.At(Table.Emplace(nullptr, Forward<K>(Key), ValueType())).Value;
	}

	// The value of Key; a default-constructed one is added first when Key is new.
	ValueType& FindOrAdd(const KeyType& Key)
	{
		// The lambda runs only on a miss, so a hit copies no key and constructs no value.
		return Table.At(Table.FindOrAddIndex(Key, [&Key]() { return ElementType(Key, ValueType()); })).Value;
	}
	ValueType& FindOrAdd(KeyType&& Key)
	{
		// Key is moved inside the lambda, after hashing and searching are done; on a hit the
		// caller's key is left intact.
		return Table.At(Table.FindOrAddIndex(Key, [&Key]() { return ElementType(MoveTemp(Key), ValueType()); })).Value;
	}
	// The value of Key; when Key is new it is added with Value (an existing value is left alone).
	template <typename V>
	ValueType& FindOrAdd(const KeyType& Key, V&& Value)
	{
		return Table.At(Table.FindOrAddIndex(Key, [&]() { return ElementType(Key, Forward<V>(Value)); })).Value;
	}
	template <typename V>
	ValueType& FindOrAdd(KeyType&& Key, V&& Value)
	{
		return Table.At(Table.FindOrAddIndex(Key, [&]() { return ElementType(MoveTemp(Key), Forward<V>(Value)); })).Value;
	}

	[[nodiscard]] ValueType* Find(KeyInitType Key)
	{
		const int32 SlotIndex = Table.FindIndex(Key);
		// The pointer refers into the slot itself, so it goes stale when the key is removed, the
		// slots grow, or the map is sorted or compacted.
		return SlotIndex != INDEX_NONE ? &Table.At(SlotIndex).Value : nullptr;
	}
	[[nodiscard]] const ValueType* Find(KeyInitType Key) const
	{
		const int32 SlotIndex = Table.FindIndex(Key);
		return SlotIndex != INDEX_NONE ? &Table.At(SlotIndex).Value : nullptr;
	}
	// Lookup with a hash the caller already has (it must equal KeyFuncs::GetKeyHash(Key)).
	template <typename ComparableKey>
	[[nodiscard]] ValueType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		// Stored hashes are compared before keys, so a wrong KeyHash misses a key that is present.
		const int32 SlotIndex = Table.FindIndexByHash(KeyHash, Key);
		return SlotIndex != INDEX_NONE ? &Table.At(SlotIndex).Value : nullptr;
	}
	// A copy of the value, or a default-constructed value when Key is absent.
	[[nodiscard]] ValueType FindRef(KeyInitType Key) const
	{
		const ValueType* Found = Find(Key);
		return Found ? *Found : ValueType();
	}
	[[nodiscard]] ValueType FindRef(KeyInitType Key, ValueType Default) const
	{
		const ValueType* Found = Find(Key);
		return Found ? *Found : MoveTemp(Default);
	}
	// Key must be present: a missing key stops the program.
	[[nodiscard]] ValueType& FindChecked(KeyInitType Key)
	{
		ValueType* Found = Find(Key);
		if (UNLIKELY(!Found))
		{
			Kestrune::ContainerPrivate::ContainerFailure("TMap::FindChecked: key not found");
		}
		return *Found;
	}
	[[nodiscard]] const ValueType& FindChecked(KeyInitType Key) const { return const_cast<TMap*>(this)->FindChecked(Key); }
	// Unlike std::map, indexing never adds a pair: a missing key ends in FindChecked's failure.
	ValueType& operator[](KeyInitType Key) { return FindChecked(Key); }
	const ValueType& operator[](KeyInitType Key) const { return FindChecked(Key); }

	// The key of the first pair (in order) whose value equals Value.
	[[nodiscard]] const KeyType* FindKey(const ValueType& Value) const
	{
		// Values are not indexed, so this is a linear walk.
		for (const ElementType& Pair : *this)
		{
			if (Pair.Value == Value)
			{
				return &Pair.Key;
			}
		}
		return nullptr;
	}

	[[nodiscard]] bool Contains(KeyInitType Key) const { return Table.FindIndex(Key) != INDEX_NONE; }

	// Returns how many pairs were removed (0 or 1).
	int32 Remove(KeyInitType Key) { return Table.RemoveKey(Key); }

	bool RemoveAndCopyValue(KeyInitType Key, ValueType& OutRemovedValue)
	{
		const int32 SlotIndex = Table.FindIndex(Key);
		if (SlotIndex == INDEX_NONE)
		{
			return false;
		}
		// The value must leave the slot before RemoveAtIndex destroys the pair. On a miss
		// OutRemovedValue stays as it was.
		OutRemovedValue = MoveTemp(Table.At(SlotIndex).Value);
		Table.RemoveAtIndex(SlotIndex);
		return true;
	}

	ValueType FindAndRemoveChecked(KeyInitType Key)
	{
		const int32 SlotIndex = Table.FindIndex(Key);
		if (UNLIKELY(SlotIndex == INDEX_NONE))
		{
			Kestrune::ContainerPrivate::ContainerFailure("TMap::FindAndRemoveChecked: key not found");
		}
		// Key is not read after the lookup, so it may refer to the key of the very pair being
		// removed.
		ValueType Result = MoveTemp(Table.At(SlotIndex).Value);
		Table.RemoveAtIndex(SlotIndex);
		return Result;
	}

	// Frees the memory, then reserves for the expected number; Reset keeps the memory for reuse.
	void Empty(int32 ExpectedNumElements = 0) { Table.Empty(ExpectedNumElements); }
	void Reset() { Table.Reset(); }
	// Never shrinks; zero or less does nothing. The index doubles from 8 entries until the pairs
	// fill at most three quarters of it: 6 pairs fit in 8 (24 <= 24), 7 need 16 (28 > 24).
	void Reserve(int32 Number) { Table.Reserve(Number); }
	void Shrink() { Table.Shrink(); }
	// With the holes gone, later additions go to the end instead of into the place of a removed
	// pair. Closing holes moves pairs, so pointers to values go stale.
	void CompactStable() { Table.CompactStable(); }

	void Append(const TMap& Other)
	{
		if (&Other == this)
		{
			return;
		}
		// Sized as if no key were shared: 3 + 4 reserves 7 even if two keys overlap and only 5
		// pairs result. For a shared key Other's value wins, in this map's position.
		Reserve(Num() + Other.Num());
		for (const ElementType& Pair : Other)
		{
			Add(Pair.Key, Pair.Value);
		}
	}
	void Append(TMap&& Other)
	{
		// Without this check the final Reset would empty a map appended to itself.
		if (&Other == this)
		{
			return;
		}
		Reserve(Num() + Other.Num());
		for (ElementType& Pair : Other)
		{
			Add(MoveTemp(Pair.Key), MoveTemp(Pair.Value));
		}
		// The moved-from keys may no longer match the hashes they are filed under, so Other is
		// cleared before it can be searched again.
		Other.Reset();
	}

	// Fill the given array with the keys or values, in order; return their number.
	template <typename ArrayAllocator>
	int32 GenerateKeyArray(TArray<KeyType, ArrayAllocator>& OutKeys) const
	{
		OutKeys.Reset(Num());
		for (const ElementType& Pair : *this)
		{
			OutKeys.Add(Pair.Key);
		}
		return OutKeys.Num();
	}
	template <typename ArrayAllocator>
	int32 GenerateValueArray(TArray<ValueType, ArrayAllocator>& OutValues) const
	{
		OutValues.Reset(Num());
		for (const ElementType& Pair : *this)
		{
			OutValues.Add(Pair.Value);
		}
		return OutValues.Num();
	}
	template <typename ArrayAllocator>
	int32 GetKeys(TArray<KeyType, ArrayAllocator>& OutKeys) const
	{
		return GenerateKeyArray(OutKeys);
	}
	template <typename SetKeyFuncs, typename SetAlloc>
	int32 GetKeys(TSet<KeyType, SetKeyFuncs, SetAlloc>& OutKeys) const
	{
		OutKeys.Reset();
		for (const ElementType& Pair : *this)
		{
			OutKeys.Add(Pair.Key);
		}
		// This is the set's own count, lower than Num() if its key functions treat two of the
		// map's keys as equal.
		return OutKeys.Num();
	}

	// Reorder the pairs (closing any holes).
	template <typename PredicateType>
	void KeySort(PredicateType&& Predicate)
	{
		// Sorts once and rebuilds the index; later additions are not sorted in. Predicate must be
		// a strict weak ordering, as std::sort requires.
		Table.SortElements([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Key, B.Key); }, false);
	}
	template <typename PredicateType>
	void ValueSort(PredicateType&& Predicate)
	{
		Table.SortElements([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Value, B.Value); }, false);
	}
	template <typename PredicateType>
	void KeyStableSort(PredicateType&& Predicate)
	{
		Table.SortElements([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Key, B.Key); }, true);
	}
	template <typename PredicateType>
	void ValueStableSort(PredicateType&& Predicate)
	{
		// Pairs with equivalent values keep their order: A=2, B=1, C=2 sorted ascending gives B,
		// A, C, where ValueSort might give B, C, A.
		Table.SortElements([&Predicate](const ElementType& A, const ElementType& B) { return Predicate(A.Value, B.Value); }, true);
	}

	template <typename PredicateType>
	[[nodiscard]] TMap FilterByPredicate(PredicateType&& Predicate) const
	{
		TMap Result;
		for (const ElementType& Pair : *this)
		{
			if (Predicate(Pair))
			{
				Result.Add(Pair.Key, Pair.Value);
			}
		}
		return Result;
	}

	// Same pairs, regardless of order.
	[[nodiscard]] bool OrderIndependentCompareEqual(const TMap& Other) const
	{
		// Equal counts let one pass suffice: keys are unique under the default KeyFuncs, so if
		// every key here is found in Other, Other has no room for an extra one.
		if (Num() != Other.Num())
		{
			return false;
		}
		for (const ElementType& Pair : *this)
		{
			const ValueType* OtherValue = Other.Find(Pair.Key);
			if (!OtherValue || !(*OtherValue == Pair.Value))
			{
				return false;
			}
		}
		return true;
	}

	[[nodiscard]] TIterator CreateIterator() { return TIterator(Table, 0); }
	[[nodiscard]] TConstIterator CreateConstIterator() const { return TConstIterator(Table, 0); }

	using TRangedForIterator = Kestrune::ContainerPrivate::TRangedForIterator<TIterator>;
	using TRangedForConstIterator = Kestrune::ContainerPrivate::TRangedForIterator<TConstIterator>;
	[[nodiscard]] TRangedForIterator begin() { return TRangedForIterator(Table, 0); }
	// The end is the slot count, not Num(): with 5 slots and 2 holes Num() is 3, yet the last pair
	// may sit in slot 4.
	[[nodiscard]] TRangedForIterator end() { return TRangedForIterator(Table, Table.GetMaxIndex()); }
	[[nodiscard]] TRangedForConstIterator begin() const { return TRangedForConstIterator(Table, 0); }
	[[nodiscard]] TRangedForConstIterator end() const { return TRangedForConstIterator(Table, Table.GetMaxIndex()); }

private:
	// The map's only state. The implicit copy duplicates the slots, holes included; the implicit
	// move leaves the source empty and usable.
	TableType Table;
};
