// TSet: a hash set that iterates in insertion order; a removal leaves a hole that the next addition
// fills (see OrderedHashTable.h). Adding an element equal to one already present replaces it in place.
// Elements hash with GetTypeHash (found by argument-dependent lookup) and compare with ==, unless
// other KeyFuncs are given.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/OrderedHashTable.h"

#include <initializer_list>

namespace Kestrune::ContainerPrivate
{
	// Forward iterator over the occupied slots of a table; also the iterator of CreateIterator(),
	// which can remove the element it stands on.
	template <typename TableType, typename ValueType, bool bConst>
	class TOrderedTableIterator
	{
		using TableRef = std::conditional_t<bConst, const TableType&, TableType&>;

	public:
		// Moves StartIndex forward to the first occupied slot, so a table whose slot 0 is a hole
		// and slot 1 is filled starts at 1.
		TOrderedTableIterator(TableRef InTable, int32 StartIndex) : Table(&InTable), SlotIndex(InTable.NextOccupied(StartIndex)) {}

		FORCEINLINE TOrderedTableIterator& operator++()
		{
			// The + 1 steps off the current slot before the search; without it NextOccupied would
			// return the same occupied slot again.
			SlotIndex = Table->NextOccupied(SlotIndex + 1);
			return *this;
		}
		FORCEINLINE ValueType& operator*() const { return Table->At(SlotIndex); }
		FORCEINLINE ValueType* operator->() const { return &Table->At(SlotIndex); }
		// The bound is read from the table at each test, so slots appended during a CreateIterator
		// walk are visited too.
		explicit operator bool() const { return SlotIndex < Table->GetMaxIndex(); }
		// Compares positions only, so both iterators must come from the same set.
		bool operator==(const TOrderedTableIterator& Other) const { return SlotIndex == Other.SlotIndex; }
		bool operator!=(const TOrderedTableIterator& Other) const { return SlotIndex != Other.SlotIndex; }

		[[nodiscard]] FSetElementId GetId() const { return FSetElementId::FromInteger(SlotIndex); }

		// Removes the current element; ++ then moves on to the element after it.
		void RemoveCurrent()
			requires(!bConst)
		{
			// SlotIndex stays where it is and now stands on a hole, so the iterator must be
			// advanced before it is dereferenced again.
			Table->RemoveAtIndex(SlotIndex);
		}

	protected:
		// Not owned: the table must outlive the iterator and stay at its address.
		std::conditional_t<bConst, const TableType*, TableType*> Table;
		int32 SlotIndex;
	};

	// The iterator of range-for loops: adding or removing elements during the loop is a programming
	// error that stops the program (use CreateIterator and RemoveCurrent to remove while iterating).
	template <typename BaseIterator>
	class TRangedForIterator : public BaseIterator
	{
	public:
		// TableRef is deduced, so one constructor serves both const and mutable tables.
		template <typename TableRef>
		TRangedForIterator(TableRef& InTable, int32 StartIndex) : BaseIterator(InTable, StartIndex), InitialNum(InTable.Num())
		{
		}

		// A range-for loop evaluates this before each pass, so a change made in the body is caught
		// before the next element is read.
		FORCEINLINE bool operator!=(const TRangedForIterator& Other) const
		{
			// Only the count is compared. Adding an element equal to one already present replaces
			// it in place, leaves Num() as it was and passes.
			if (UNLIKELY(this->Table->Num() != InitialNum))
			{
				ContainerFailure("Container has changed during ranged-for iteration!");
			}
			return this->SlotIndex != Other.SlotIndex;
		}
		// Goes through != so that the count check runs here as well.
		bool operator==(const TRangedForIterator& Other) const { return !(*this != Other); }

	private:
		int32 InitialNum;
	};
}

// A thin layer over Table, which does the hashing and storage; this class turns slot indexes into
// ids, pointers and iterators. Lookups take the key that KeyFuncs reads from an element, which
// need not be the whole element. An id is a slot index, so once its element is removed and the
// hole refilled, the same id names another element.
template <typename InElementType, typename KeyFuncs = DefaultKeyFuncs<InElementType>, typename Allocator = FDefaultSetAllocator>
class TSet
{
	using TableType = Kestrune::ContainerPrivate::TOrderedHashTable<InElementType, KeyFuncs>;

public:
	using ElementType = InElementType;
	using KeyInitType = typename KeyFuncs::KeyInitType;
	using TIterator = Kestrune::ContainerPrivate::TOrderedTableIterator<TableType, ElementType, false>;
	using TConstIterator = Kestrune::ContainerPrivate::TOrderedTableIterator<TableType, const ElementType, true>;

	TSet() = default;
	// Repeated values collapse: {1, 2, 1} gives two elements, with 1 still first.
	TSet(std::initializer_list<ElementType> Init) { Append(Init); }
	template <typename ArrayAllocator>
	explicit TSet(const TArray<ElementType, ArrayAllocator>& Array)
	{
		Append(Array);
	}

	[[nodiscard]] FORCEINLINE int32 Num() const { return Table.Num(); }
	[[nodiscard]] FORCEINLINE bool IsEmpty() const { return Table.Num() == 0; }
	// An exclusive bound on slot indexes, holes included, not a count. Add three elements to a new
	// set and remove the first: Num() is 2, but slot 2 is still in use.
	[[nodiscard]] int32 GetMaxIndex() const { return Table.GetMaxIndex(); }
	[[nodiscard]] SIZE_T GetAllocatedSize() const { return Table.GetAllocatedSize(); }

	FSetElementId Add(const ElementType& Element, bool* bIsAlreadyInSet = nullptr)
	{
		// The id names the element's slot whether it was added or replaced an equal one;
		// bIsAlreadyInSet tells the two apart.
		return FSetElementId::FromInteger(Table.Emplace(bIsAlreadyInSet, Element));
	}
	FSetElementId Add(ElementType&& Element, bool* bIsAlreadyInSet = nullptr)
	{
		return FSetElementId::FromInteger(Table.Emplace(bIsAlreadyInSet, MoveTemp(Element)));
	}
	template <typename ArgType>
	FSetElementId Emplace(ArgType&& Arg, bool* bIsAlreadyInSet = nullptr)
	{
		// Arg can be of another type that an element can be built from; an rvalue is forwarded as
		// one.
		return FSetElementId::FromInteger(Table.Emplace(bIsAlreadyInSet, Forward<ArgType>(Arg)));
	}

	// Unlike Add, keeps an equal element that is already present.
	ElementType& FindOrAdd(const ElementType& Element, bool* bIsAlreadyInSet = nullptr)
	{
		// The copy is made inside the lambda, so it happens only if the table calls it.
		return Table.At(Table.FindOrAddIndex(KeyFuncs::GetSetKey(Element), [&Element]() { return Element; }, bIsAlreadyInSet));
	}
	ElementType& FindOrAdd(ElementType&& Element, bool* bIsAlreadyInSet = nullptr)
	{
		// The key is read from Element before the lambda can move from it, so the move must stay
		// inside the lambda.
		return Table.At(Table.FindOrAddIndex(KeyFuncs::GetSetKey(Element), [&Element]() { return MoveTemp(Element); }, bIsAlreadyInSet));
	}

	template <typename ArrayAllocator>
	void Append(const TArray<ElementType, ArrayAllocator>& Elements)
	{
		// An upper bound that assumes no duplicates: 3 present and 4 incoming reserve for 7, even
		// if some turn out equal.
		Reserve(Num() + Elements.Num());
		for (const ElementType& Element : Elements)
		{
			Add(Element);
		}
	}
	template <typename ArrayAllocator>
	void Append(TArray<ElementType, ArrayAllocator>&& Elements)
	{
		Reserve(Num() + Elements.Num());
		for (ElementType& Element : Elements)
		{
			Add(MoveTemp(Element));
		}
		// Leaves the source array empty rather than full of moved-from elements.
		Elements.Reset();
	}
	void Append(const TSet& Other)
	{
		// A set already holds all its own elements, and going on would write to the table while
		// the loop below iterates over it.
		if (&Other == this)
		{
			return;
		}
		Reserve(Num() + Other.Num());
		for (const ElementType& Element : Other)
		{
			Add(Element);
		}
	}
	void Append(std::initializer_list<ElementType> Elements)
	{
		Reserve(Num() + static_cast<int32>(Elements.size()));
		for (const ElementType& Element : Elements)
		{
			Add(Element);
		}
	}

	// An absent key gives the id made from INDEX_NONE.
	[[nodiscard]] FSetElementId FindId(KeyInitType Key) const { return FSetElementId::FromInteger(Table.FindIndex(Key)); }
	// The pointer leads into the table. Changing the part of the element that is hashed or
	// compared would make later lookups miss it.
	[[nodiscard]] ElementType* Find(KeyInitType Key)
	{
		const int32 SlotIndex = Table.FindIndex(Key);
		return SlotIndex != INDEX_NONE ? &Table.At(SlotIndex) : nullptr;
	}
	[[nodiscard]] const ElementType* Find(KeyInitType Key) const
	{
		const int32 SlotIndex = Table.FindIndex(Key);
		return SlotIndex != INDEX_NONE ? &Table.At(SlotIndex) : nullptr;
	}
	// Lookup with a hash the caller already has (it must equal KeyFuncs::GetKeyHash(Key)).
	template <typename ComparableKey>
	[[nodiscard]] ElementType* FindByHash(uint32 KeyHash, const ComparableKey& Key)
	{
		const int32 SlotIndex = Table.FindIndexByHash(KeyHash, Key);
		return SlotIndex != INDEX_NONE ? &Table.At(SlotIndex) : nullptr;
	}
	[[nodiscard]] bool Contains(KeyInitType Key) const { return Table.FindIndex(Key) != INDEX_NONE; }

	// True means the slot is occupied now, not that it still holds the element the id was obtained
	// for.
	[[nodiscard]] bool IsValidId(FSetElementId Id) const { return Table.IsValidIndex(Id.AsInteger()); }
	ElementType& operator[](FSetElementId Id) { return Table.CheckedAt(Id.AsInteger()); }
	const ElementType& operator[](FSetElementId Id) const { return Table.CheckedAt(Id.AsInteger()); }
	ElementType& Get(FSetElementId Id) { return Table.CheckedAt(Id.AsInteger()); }
	const ElementType& Get(FSetElementId Id) const { return Table.CheckedAt(Id.AsInteger()); }

	// Returns how many elements were removed (0 or 1).
	int32 Remove(KeyInitType Key) { return Table.RemoveKey(Key); }
	void Remove(FSetElementId Id)
	{
		// Called only for its check of the id; the returned reference is dropped.
		Table.CheckedAt(Id.AsInteger());
		Table.RemoveAtIndex(Id.AsInteger());
	}

	void Empty(int32 ExpectedNumElements = 0) { Table.Empty(ExpectedNumElements); }
	void Reset() { Table.Reset(); }
	// Number is the total to make room for, not the extra amount, which is why the Append
	// overloads pass Num() plus the incoming count.
	void Reserve(int32 Number) { Table.Reserve(Number); }
	void Shrink() { Table.Shrink(); }
	void CompactStable() { Table.CompactStable(); }

	template <typename PredicateType>
	void Sort(PredicateType&& Predicate)
	{
		// Iteration follows slot order, so sorting moves elements between slots and ids taken
		// earlier may name other elements. With false, elements the predicate ranks equal may swap
		// places.
		Table.SortElements(Predicate, false);
	}
	template <typename PredicateType>
	void StableSort(PredicateType&& Predicate)
	{
		Table.SortElements(Predicate, true);
	}

	// Set algebra. Results keep the order of this set, then (for Union) the new elements of Other.
	[[nodiscard]] TSet Union(const TSet& Other) const
	{
		TSet Result;
		Result.Reserve(Num() + Other.Num());
		for (const ElementType& Element : *this)
		{
			Result.Add(Element);
		}
		for (const ElementType& Element : Other)
		{
			// Add would replace the equal element taken from this set; the test keeps this set's
			// copy. {1, 2} with {2, 3} gives 1, 2, 3.
			if (!Result.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}
	[[nodiscard]] TSet Intersect(const TSet& Other) const
	{
		TSet Result;
		for (const ElementType& Element : *this)
		{
			// The copies come from this set, not Other: {1, 2, 3} with {3, 2} gives 2, 3.
			if (Other.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}
	[[nodiscard]] TSet Difference(const TSet& Other) const
	{
		TSet Result;
		for (const ElementType& Element : *this)
		{
			// {1, 2, 3} without {2} gives 1, 3; an empty Other gives all of this set.
			if (!Other.Contains(KeyFuncs::GetSetKey(Element)))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}
	// True when every element of Other is in this set.
	[[nodiscard]] bool Includes(const TSet& Other) const
	{
		// Elements are unique, so a larger set cannot fit in a smaller one. operator== relies on
		// that too: with equal counts, inclusion one way is enough.
		if (Other.Num() > Num())
		{
			return false;
		}
		for (const ElementType& Element : Other)
		{
			if (!Contains(KeyFuncs::GetSetKey(Element)))
			{
				return false;
			}
		}
		return true;
	}

	[[nodiscard]] TArray<ElementType> Array() const
	{
		TArray<ElementType> Result;
		Result.Reserve(Num());
		for (const ElementType& Element : *this)
		{
			// Holes are skipped, so array positions are not slot indexes: with slot 1 empty, slot
			// 2 lands at position 1.
			Result.Add(Element);
		}
		return Result;
	}

	// Same elements, regardless of order.
	bool operator==(const TSet& Other) const { return Num() == Other.Num() && Includes(Other); }

	// Has no matching end: loop while the iterator converts to true. It carries no count check, so
	// RemoveCurrent is allowed.
	[[nodiscard]] TIterator CreateIterator() { return TIterator(Table, 0); }
	[[nodiscard]] TConstIterator CreateConstIterator() const { return TConstIterator(Table, 0); }

	using TRangedForIterator = Kestrune::ContainerPrivate::TRangedForIterator<TIterator>;
	using TRangedForConstIterator = Kestrune::ContainerPrivate::TRangedForIterator<TConstIterator>;
	[[nodiscard]] TRangedForIterator begin() { return TRangedForIterator(Table, 0); }
	// In an empty set begin() and end() stand on the same index, so the loop body never runs.
	[[nodiscard]] TRangedForIterator end() { return TRangedForIterator(Table, Table.GetMaxIndex()); }
	[[nodiscard]] TRangedForConstIterator begin() const { return TRangedForConstIterator(Table, 0); }
	[[nodiscard]] TRangedForConstIterator end() const { return TRangedForConstIterator(Table, Table.GetMaxIndex()); }

private:
	TableType Table;
};
