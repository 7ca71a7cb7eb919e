// TArray: a growable array with int32 indices, over std::vector.
//
// Indexing is bounds-checked in every build (out of range stops the program). Element order is kept by
// every operation except the *Swap removals. Sort on an array of pointers compares the pointed-to
// values, as gameplay code expects. TArray<bool> holds real bools (GetData works), unlike
// std::vector<bool>. The allocator argument is accepted for source compatibility and has no effect.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/ContainerAllocators.h"
#include "Core/Containers/Sorting.h"
#include "Core/Templates/TypeHash.h"
#include "Core/Templates/Utility.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <type_traits>
#include <utility>
#include <vector>

namespace Kestrune::ContainerPrivate
{
	// Wraps a bool so that the vector below is not the packed std::vector<bool>, whose bits have
	// no addressable bool to point at.
	struct FBoolElement
	{
		bool Value = false;
		FBoolElement() = default;
		// Left implicit so that plain bools convert when they are pushed, assigned from an
		// initializer list or inserted into the storage vector.
		FBoolElement(bool In) : Value(In) {}
		// The vector's own == needs this when two TArray<bool> are compared.
		bool operator==(const FBoolElement&) const = default;
	};

	template <typename T> struct TArrayStorage { using Type = T; };
	// Only bool changes its storage type. For the rest, StorageType and ElementType are the same
	// and the casts in TArray change nothing.
	template <> struct TArrayStorage<bool> { using Type = FBoolElement; };

	// Sorting an array of pointers compares what they point at, when the predicate accepts that.
	template <typename T, typename PredicateType>
	auto MakeSortPredicate(PredicateType& Predicate)
	{
		// Picks the dereferencing form when the predicate can be called with two pointees. For an
		// array of Foo*, a predicate taking (const Foo&, const Foo&) gets *A and *B, while one
		// taking (const Foo*, const Foo*) falls to the other branch and gets the pointers.
		if constexpr (std::is_pointer_v<T> && std::is_invocable_r_v<bool, PredicateType&, std::remove_pointer_t<T>&, std::remove_pointer_t<T>&>)
		{
			// Both pointers are dereferenced unchecked, so an array sorted this way must hold no
			// null entries. The predicate is captured by reference and must outlive the returned
			// lambda.
			return [&Predicate](T A, T B) { return Predicate(*A, *B); };
		}
		else
		{
			return [&Predicate](const T& A, const T& B) { return Predicate(A, B); };
		}
	}

	// Default order for Sort and StableSort. Its call operator accepts any pair of types, so with
	// pointer elements MakeSortPredicate always picks the dereferencing form and the pointee type
	// needs a < operator.
	struct FLess
	{
		template <typename A, typename B>
		bool operator()(const A& Left, const B& Right) const
		{
			return Left < Right;
		}
	};
}

// Elements live in one std::vector, and the public methods check counts and indices before turning
// them into vector iterators. Pointers, references and begin/end results come straight from the
// vector's buffer, so an operation that reallocates it invalidates them. Searches are linear and
// report a miss as INDEX_NONE or a null pointer.
template <typename InElementType, typename InAllocatorType = FDefaultAllocator>
class TArray
{
	// Arrays with another element or allocator type are separate classes, and the converting
	// constructors, Insert, Append and == read their Data directly.
	template <typename, typename> friend class TArray;
	using StorageType = typename Kestrune::ContainerPrivate::TArrayStorage<InElementType>::Type;
	// GetData, AsElement and AsStorage reinterpret one type as the other, so stepping through the
	// buffer is right only while both have the same size.
	static_assert(sizeof(StorageType) == sizeof(InElementType));

public:
	using ElementType = InElementType;
	using SizeType = int32;
	using AllocatorType = InAllocatorType;
	using value_type = InElementType;

	TArray() = default;
	TArray(const TArray&) = default;
	TArray(TArray&&) noexcept = default;
	TArray& operator=(const TArray&) = default;
	TArray& operator=(TArray&&) noexcept = default;

	TArray(std::initializer_list<ElementType> Init) : Data(Init.begin(), Init.end()) {}

	TArray(const ElementType* Ptr, int32 Count)
	{
		// Checked before the pointer arithmetic, since a negative count would put the end of the
		// range before its start.
		CheckCount(Count);
		Data.assign(Ptr, Ptr + Count);
	}

	// The allocator is not part of the storage type, so both arrays hold the same kind of vector
	// and it can be copied directly. The constraint leaves the same-allocator case to the
	// defaulted copy constructor.
	template <typename OtherAllocator>
		requires(!std::is_same_v<OtherAllocator, InAllocatorType>)
	TArray(const TArray<ElementType, OtherAllocator>& Other) : Data(Other.Data)
	{
	}

	// Takes over the other array's buffer without touching the elements, which works because the
	// vector type does not depend on the allocator argument.
	template <typename OtherAllocator>
		requires(!std::is_same_v<OtherAllocator, InAllocatorType>)
	TArray(TArray<ElementType, OtherAllocator>&& Other) : Data(std::move(Other.Data))
	{
	}

	// Element-converting copy (TArray<const Foo*> from TArray<Foo*>, and the like).
	template <typename OtherElement, typename OtherAllocator>
		requires(!std::is_same_v<OtherElement, ElementType> && std::is_constructible_v<ElementType, const OtherElement&>)
	explicit TArray(const TArray<OtherElement, OtherAllocator>& Other)
	{
		// Reserving the full size first means the loop below does not reallocate.
		Data.reserve(Other.Data.size());
		for (const auto& Item : Other)
		{
			Data.emplace_back(Item);
		}
	}

	TArray& operator=(std::initializer_list<ElementType> Init)
	{
		Data.assign(Init.begin(), Init.end());
		return *this;
	}

	// The interface counts in int32, so an array must not grow past 2147483647 elements.
	[[nodiscard]] FORCEINLINE int32 Num() const { return static_cast<int32>(Data.size()); }
	[[nodiscard]] FORCEINLINE int32 Max() const { return static_cast<int32>(Data.capacity()); }
	[[nodiscard]] FORCEINLINE int32 GetSlack() const { return Max() - Num(); }
	[[nodiscard]] FORCEINLINE bool IsEmpty() const { return Data.empty(); }
	[[nodiscard]] FORCEINLINE bool IsValidIndex(int32 Index) const { return Index >= 0 && Index < Num(); }
	[[nodiscard]] static constexpr uint32 GetTypeSize() { return sizeof(ElementType); }
	[[nodiscard]] SIZE_T GetAllocatedSize() const { return Data.capacity() * sizeof(ElementType); }

	// May be null when nothing has been allocated, so the result should be read only up to Num()
	// elements.
	[[nodiscard]] FORCEINLINE ElementType* GetData() { return reinterpret_cast<ElementType*>(Data.data()); }
	[[nodiscard]] FORCEINLINE const ElementType* GetData() const { return reinterpret_cast<const ElementType*>(Data.data()); }

	FORCEINLINE void RangeCheck(int32 Index) const
	{
		// The unsigned casts fold both bounds into one comparison: index -1 becomes 4294967295,
		// which is at or above any valid size and so is rejected along with indices that are too
		// large.
		if (UNLIKELY(static_cast<uint32>(Index) >= static_cast<uint32>(Data.size())))
		{
			Kestrune::ContainerPrivate::IndexOutOfRange("TArray", Index, static_cast<long long>(Data.size()));
		}
	}

	FORCEINLINE ElementType& operator[](int32 Index)
	{
		RangeCheck(Index);
		return GetData()[Index];
	}
	FORCEINLINE const ElementType& operator[](int32 Index) const
	{
		RangeCheck(Index);
		return GetData()[Index];
	}

	// Counts back from the end: with 5 elements, Last() reads index 4 and Last(1) reads index 3.
	// On an empty array the index works out as -1 and the range check stops the program.
	[[nodiscard]] ElementType& Last(int32 IndexFromTheEnd = 0) { return (*this)[Num() - IndexFromTheEnd - 1]; }
	[[nodiscard]] const ElementType& Last(int32 IndexFromTheEnd = 0) const { return (*this)[Num() - IndexFromTheEnd - 1]; }
	[[nodiscard]] ElementType& Top() { return Last(); }
	[[nodiscard]] const ElementType& Top() const { return Last(); }

	ElementType Pop(FAllowShrinkingArg AllowShrinking = true)
	{
		// On an empty array this checks index -1, so Pop stops the program instead of reading
		// before the buffer.
		RangeCheck(Num() - 1);
		// The value has to be moved out before pop_back destroys the element.
		ElementType Result = MoveTemp(GetData()[Num() - 1]);
		Data.pop_back();
		return Result;
	}

	void Push(const ElementType& Item) { Add(Item); }
	void Push(ElementType&& Item) { Add(MoveTemp(Item)); }

	// Adding returns the index of the new element.
	int32 Add(const ElementType& Item)
	{
		// Item may refer to an element of this array, because push_back copes with that even when
		// it reallocates.
		Data.push_back(Item);
		return Num() - 1;
	}
	int32 Add(ElementType&& Item)
	{
		Data.push_back(MoveTemp(Item));
		return Num() - 1;
	}
	// The reference is looked up after the add, since growing may have moved the buffer. It stays
	// good only until the next reallocation or shift of elements.
	ElementType& Add_GetRef(const ElementType& Item) { const int32 Index = Add(Item); return GetData()[Index]; }
	ElementType& Add_GetRef(ElementType&& Item) { const int32 Index = Add(MoveTemp(Item)); return GetData()[Index]; }

	template <typename... ArgsType>
	int32 Emplace(ArgsType&&... Args)
	{
		Data.emplace_back(Forward<ArgsType>(Args)...);
		return Num() - 1;
	}
	template <typename... ArgsType>
	ElementType& Emplace_GetRef(ArgsType&&... Args)
	{
		const int32 Index = Emplace(Forward<ArgsType>(Args)...);
		return GetData()[Index];
	}

	template <typename... ArgsType>
	void EmplaceAt(int32 Index, ArgsType&&... Args)
	{
		// Index may equal Num(), in which case the element is appended.
		CheckInsertIndex(Index);
		Data.emplace(Data.begin() + Index, Forward<ArgsType>(Args)...);
	}
	template <typename... ArgsType>
	ElementType& EmplaceAt_GetRef(int32 Index, ArgsType&&... Args)
	{
		EmplaceAt(Index, Forward<ArgsType>(Args)...);
		return GetData()[Index];
	}

	// Returns the index of the existing equal element, or of the new one.
	int32 AddUnique(const ElementType& Item)
	{
		// Searches linearly with ==, so building a large array through AddUnique takes quadratic
		// time.
		const int32 Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(Item);
	}
	int32 AddUnique(ElementType&& Item)
	{
		const int32 Existing = Find(Item);
		return Existing != INDEX_NONE ? Existing : Add(MoveTemp(Item));
	}

	// Adds Count value-initialised elements (zero for arithmetic types); returns the first new index.
	int32 AddDefaulted(int32 Count = 1)
	{
		// A negative count must be stopped here: -1 converted to an unsigned size and added to 5
		// would wrap round to 4, and the resize would silently drop an element.
		CheckCount(Count);
		const int32 First = Num();
		Data.resize(Data.size() + Count);
		return First;
	}
	ElementType& AddDefaulted_GetRef() { const int32 Index = AddDefaulted(); return GetData()[Index]; }

	// Differs from AddDefaulted for trivially copyable types with non-zero defaults: a struct
	// declaring int32 X = 5 gets X == 5 from AddDefaulted but X == 0 here. Types that are not
	// trivially copyable keep their value-initialised state.
	int32 AddZeroed(int32 Count = 1)
	{
		const int32 First = AddDefaulted(Count);
		ZeroRange(First, Count);
		return First;
	}
	ElementType& AddZeroed_GetRef() { const int32 Index = AddZeroed(); return GetData()[Index]; }

	// The new elements are value-initialised all the same, so reading them before writing is well
	// defined.
	int32 AddUninitialized(int32 Count = 1) { return AddDefaulted(Count); }

	int32 Insert(const ElementType& Item, int32 Index)
	{
		CheckInsertIndex(Index);
		Data.insert(Data.begin() + Index, Item);
		return Index;
	}
	int32 Insert(ElementType&& Item, int32 Index)
	{
		CheckInsertIndex(Index);
		Data.insert(Data.begin() + Index, MoveTemp(Item));
		return Index;
	}
	template <typename OtherAllocator>
	int32 Insert(const TArray<ElementType, OtherAllocator>& Items, int32 Index)
	{
		CheckInsertIndex(Index);
		// Compared as untyped addresses because Items may be a different TArray type. A vector
		// must not insert a range taken from itself, so self-insertion goes through a copy: [1, 2]
		// inserted into itself at index 1 gives [1, 1, 2, 2].
		if (static_cast<const void*>(&Items) == static_cast<const void*>(this))
		{
			const std::vector<StorageType> Copy = Data;
			Data.insert(Data.begin() + Index, Copy.begin(), Copy.end());
		}
		else
		{
			Data.insert(Data.begin() + Index, Items.Data.begin(), Items.Data.end());
		}
		return Index;
	}
	int32 Insert(std::initializer_list<ElementType> Items, int32 Index)
	{
		CheckInsertIndex(Index);
		Data.insert(Data.begin() + Index, Items.begin(), Items.end());
		return Index;
	}
	int32 Insert(const ElementType* Ptr, int32 Count, int32 Index)
	{
		CheckInsertIndex(Index);
		CheckCount(Count);
		// Inserting shifts elements and may reallocate, which would spoil a source range lying in
		// this array, so such a range is copied out first.
		if (PointsIntoThis(Ptr))
		{
			const std::vector<StorageType> Copy(AsStorage(Ptr), AsStorage(Ptr) + Count);
			Data.insert(Data.begin() + Index, Copy.begin(), Copy.end());
		}
		else
		{
			Data.insert(Data.begin() + Index, AsStorage(Ptr), AsStorage(Ptr) + Count);
		}
		return Index;
	}
	void InsertDefaulted(int32 Index, int32 Count = 1)
	{
		CheckInsertIndex(Index);
		CheckCount(Count);
		// Makes one default element and copies it Count times, so the element type must be
		// copyable. AddDefaulted, by contrast, constructs each element in place.
		Data.insert(Data.begin() + Index, static_cast<SIZE_T>(Count), StorageType());
	}
	ElementType& InsertDefaulted_GetRef(int32 Index)
	{
		InsertDefaulted(Index);
		return GetData()[Index];
	}
	void InsertZeroed(int32 Index, int32 Count = 1)
	{
		// Inserting first validates Index and Count, so ZeroRange then works on elements that
		// exist.
		InsertDefaulted(Index, Count);
		ZeroRange(Index, Count);
	}
	void InsertUninitialized(int32 Index, int32 Count = 1) { InsertDefaulted(Index, Count); }

	template <typename OtherAllocator>
	void Append(const TArray<ElementType, OtherAllocator>& Source)
	{
		if (static_cast<const void*>(&Source) == static_cast<const void*>(this))
		{
			// A snapshot is needed because the vector cannot insert its own range while it grows.
			// Appending [1, 2] to itself gives [1, 2, 1, 2].
			const std::vector<StorageType> Copy = Data;
			Data.insert(Data.end(), Copy.begin(), Copy.end());
		}
		else
		{
			Data.insert(Data.end(), Source.Data.begin(), Source.Data.end());
		}
	}
	// Leaves Source empty, unless Source is this same array, in which case its contents are
	// doubled as in the copying overload.
	template <typename OtherAllocator>
	void Append(TArray<ElementType, OtherAllocator>&& Source)
	{
		if (static_cast<const void*>(&Source) == static_cast<const void*>(this))
		{
			// The const cast selects the copying overload. Going on instead would reach the final
			// clear and wipe this array.
			Append(static_cast<const TArray&>(*this));
			return;
		}
		if (Data.empty())
		{
			// With nothing to keep, Source's buffer is taken over whole, and it replaces any
			// capacity reserved here earlier.
			Data = std::move(Source.Data);
		}
		else
		{
			Data.insert(Data.end(), std::make_move_iterator(Source.Data.begin()), std::make_move_iterator(Source.Data.end()));
		}
		// The element-wise move leaves moved-from objects behind in Source, and this destroys
		// them.
		Source.Data.clear();
	}
	void Append(const ElementType* Ptr, int32 Count)
	{
		CheckCount(Count);
		if (PointsIntoThis(Ptr))
		{
			const std::vector<StorageType> Copy(AsStorage(Ptr), AsStorage(Ptr) + Count);
			Data.insert(Data.end(), Copy.begin(), Copy.end());
		}
		else
		{
			Data.insert(Data.end(), AsStorage(Ptr), AsStorage(Ptr) + Count);
		}
	}
	void Append(std::initializer_list<ElementType> Items) { Data.insert(Data.end(), Items.begin(), Items.end()); }

	template <typename OtherAllocator>
	TArray& operator+=(const TArray<ElementType, OtherAllocator>& Other)
	{
		Append(Other);
		return *this;
	}
	// Accepts only an rvalue of exactly this array type. An rvalue with another allocator binds to
	// the const template above and is copied.
	TArray& operator+=(TArray&& Other)
	{
		Append(MoveTemp(Other));
		return *this;
	}
	TArray& operator+=(std::initializer_list<ElementType> Items)
	{
		Append(Items);
		return *this;
	}

	// Removal by value: all equal elements (Remove, RemoveSwap) or the first one (RemoveSingle*).
	// Each returns how many were removed.
	int32 Remove(const ElementType& Item)
	{
		// Copy first: Item may be an element of this array.
		const ElementType Value = Item;
		return RemoveAll([&Value](const ElementType& Element) { return Element == Value; });
	}
	int32 RemoveSingle(const ElementType& Item)
	{
		// No copy of Item is needed, even if it lives in this array, because it is not read again
		// once Find has returned.
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAt(Index);
		return 1;
	}
	int32 RemoveSwap(const ElementType& Item, FAllowShrinkingArg AllowShrinking = true)
	{
		// Item may be an element of this array, and a swap removal could overwrite it in the
		// middle of the pass.
		const ElementType Value = Item;
		return RemoveAllSwap([&Value](const ElementType& Element) { return Element == Value; });
	}
	int32 RemoveSingleSwap(const ElementType& Item, FAllowShrinkingArg AllowShrinking = true)
	{
		const int32 Index = Find(Item);
		if (Index == INDEX_NONE)
		{
			return 0;
		}
		RemoveAtSwap(Index);
		return 1;
	}

	void RemoveAt(int32 Index, int32 Count = 1, FAllowShrinkingArg AllowShrinking = true)
	{
		CheckRemoveRange(Index, Count);
		// Later elements shift down by Count, so the cost grows with the number of elements after
		// the gap. Count 0 removes nothing.
		Data.erase(Data.begin() + Index, Data.begin() + Index + Count);
	}
	void RemoveAt(int32 Index, FAllowShrinkingArg AllowShrinking) { RemoveAt(Index, 1, AllowShrinking); }

	// Fills the gap from the end of the array: fast, but changes the order of the remaining elements.
	void RemoveAtSwap(int32 Index, int32 Count = 1, FAllowShrinkingArg AllowShrinking = true)
	{
		CheckRemoveRange(Index, Count);
		const int32 OldNum = Num();
		const int32 NumAfterHole = OldNum - (Index + Count);
		// Moves no more elements than the hole holds or than follow it, so source and hole never
		// overlap. With 10 elements, removing 3 at index 2 moves 7, 8 and 9 into 2, 3 and 4.
		// Removing 3 at index 6 leaves one element after the hole, so only 9 moves, into 6.
		const int32 NumToMove = std::min(Count, NumAfterHole);
		for (int32 I = 0; I < NumToMove; ++I)
		{
			Data[Index + I] = std::move(Data[OldNum - NumToMove + I]);
		}
		// The tail now holds either moved-from elements or part of the removed range, so cutting
		// Count elements finishes the removal.
		Data.resize(OldNum - Count);
	}
	void RemoveAtSwap(int32 Index, FAllowShrinkingArg AllowShrinking) { RemoveAtSwap(Index, 1, AllowShrinking); }

	template <typename PredicateType>
	int32 RemoveAll(PredicateType&& Predicate)
	{
		const SIZE_T OldNum = Data.size();
		// Moves the kept elements forward in a single pass, in their old order, and the erase then
		// drops the leftover tail. The predicate must not change the array while this runs.
		auto NewEnd = std::remove_if(Data.begin(), Data.end(),
			[&Predicate](StorageType& Element) { return static_cast<bool>(Predicate(AsElement(Element))); });
		Data.erase(NewEnd, Data.end());
		return static_cast<int32>(OldNum - Data.size());
	}

	template <typename PredicateType>
	int32 RemoveAllSwap(PredicateType&& Predicate, FAllowShrinkingArg AllowShrinking = true)
	{
		int32 Removed = 0;
		for (int32 Index = 0; Index < Num();)
		{
			if (Predicate(GetData()[Index]))
			{
				// Index stays put because the element swapped in from the end has not been tested
				// yet. Removing even numbers from [2, 1, 4] first gives [4, 1], then tests the 4
				// at index 0 and leaves [1].
				RemoveAtSwap(Index);
				++Removed;
			}
			else
			{
				++Index;
			}
		}
		return Removed;
	}

	template <typename ComparisonType>
	[[nodiscard]] bool Contains(const ComparisonType& Item) const
	{
		// The key may be of another type than the elements, as long as element == key compiles.
		return IndexOfByKey(Item) != INDEX_NONE;
	}
	template <typename PredicateType>
	[[nodiscard]] bool ContainsByPredicate(PredicateType&& Predicate) const
	{
		return IndexOfByPredicate(Forward<PredicateType>(Predicate)) != INDEX_NONE;
	}

	[[nodiscard]] int32 Find(const ElementType& Item) const { return IndexOfByKey(Item); }
	bool Find(const ElementType& Item, int32& Index) const
	{
		// Index is written on a miss too and then holds INDEX_NONE.
		Index = Find(Item);
		return Index != INDEX_NONE;
	}
	[[nodiscard]] int32 FindLast(const ElementType& Item) const
	{
		// Walks backwards so that the match with the highest index wins. An empty array starts at
		// -1 and skips the loop.
		for (int32 Index = Num() - 1; Index >= 0; --Index)
		{
			if (GetData()[Index] == Item)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	bool FindLast(const ElementType& Item, int32& Index) const
	{
		Index = FindLast(Item);
		return Index != INDEX_NONE;
	}
	template <typename PredicateType>
	[[nodiscard]] int32 FindLastByPredicate(PredicateType&& Predicate) const
	{
		for (int32 Index = Num() - 1; Index >= 0; --Index)
		{
			if (Predicate(GetData()[Index]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	template <typename KeyType>
	[[nodiscard]] int32 IndexOfByKey(const KeyType& Key) const
	{
		const ElementType* Elements = GetData();
		const int32 Count = Num();
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (Elements[Index] == Key)
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}
	template <typename PredicateType>
	[[nodiscard]] int32 IndexOfByPredicate(PredicateType&& Predicate) const
	{
		const ElementType* Elements = GetData();
		const int32 Count = Num();
		for (int32 Index = 0; Index < Count; ++Index)
		{
			if (Predicate(Elements[Index]))
			{
				return Index;
			}
		}
		return INDEX_NONE;
	}

	template <typename KeyType>
	[[nodiscard]] ElementType* FindByKey(const KeyType& Key)
	{
		const int32 Index = IndexOfByKey(Key);
		// The pointer refers into the array's own buffer, so it must not be kept across calls that
		// add or remove elements.
		return Index != INDEX_NONE ? GetData() + Index : nullptr;
	}
	template <typename KeyType>
	[[nodiscard]] const ElementType* FindByKey(const KeyType& Key) const
	{
		const int32 Index = IndexOfByKey(Key);
		return Index != INDEX_NONE ? GetData() + Index : nullptr;
	}
	template <typename PredicateType>
	[[nodiscard]] ElementType* FindByPredicate(PredicateType&& Predicate)
	{
		const int32 Index = IndexOfByPredicate(Forward<PredicateType>(Predicate));
		return Index != INDEX_NONE ? GetData() + Index : nullptr;
	}
	template <typename PredicateType>
	[[nodiscard]] const ElementType* FindByPredicate(PredicateType&& Predicate) const
	{
		const int32 Index = IndexOfByPredicate(Forward<PredicateType>(Predicate));
		return Index != INDEX_NONE ? GetData() + Index : nullptr;
	}

	template <typename PredicateType>
	[[nodiscard]] TArray FilterByPredicate(PredicateType&& Predicate) const
	{
		TArray Result;
		for (const ElementType& Element : *this)
		{
			if (Predicate(Element))
			{
				Result.Add(Element);
			}
		}
		return Result;
	}

	// Removes every element and keeps capacity for at least NewSize.
	void Reset(int32 NewSize = 0)
	{
		// Clearing a vector keeps its buffer, so refilling after Reset allocates only if more room
		// is needed.
		Data.clear();
		Reserve(NewSize);
	}
	// Removes every element and releases the memory beyond Slack.
	void Empty(int32 Slack = 0)
	{
		Data.clear();
		if (static_cast<SIZE_T>(Slack) < Data.capacity())
		{
			// Clearing alone would keep the memory. Swapping with an empty temporary hands it the
			// old buffer, which is freed at the end of the statement. With capacity 100, Empty(10)
			// frees that buffer and then reserves 10.
			std::vector<StorageType>().swap(Data);
		}
		Reserve(Slack);
	}
	void Reserve(int32 Number)
	{
		// Zero and negative numbers are ignored, as a negative one would turn into an enormous
		// size in the cast. Reserving never lowers the capacity.
		if (Number > 0)
		{
			Data.reserve(static_cast<SIZE_T>(Number));
		}
	}
	// The standard treats this as a request, so Max() may still exceed Num() afterwards.
	void Shrink() { Data.shrink_to_fit(); }

	void SetNum(int32 NewNum, FAllowShrinkingArg AllowShrinking = true)
	{
		CheckCount(NewNum);
		// Growing appends value-initialised elements, and shrinking destroys those at the end.
		Data.resize(static_cast<SIZE_T>(NewNum));
	}
	void SetNumZeroed(int32 NewNum, FAllowShrinkingArg AllowShrinking = true)
	{
		// The old size must be read before SetNum changes it, since only elements from that index
		// on are zeroed. Going from 3 to 5 clears indices 3 and 4 and leaves 0 to 2 alone.
		const int32 OldNum = Num();
		SetNum(NewNum);
		if (NewNum > OldNum)
		{
			ZeroRange(OldNum, NewNum - OldNum);
		}
	}
	void SetNumUninitialized(int32 NewNum, FAllowShrinkingArg AllowShrinking = true) { SetNum(NewNum); }

	void Init(const ElementType& Element, int32 Number)
	{
		CheckCount(Number);
		// The explicit temporary copies Element before the old contents are replaced, so Element
		// may be one of this array's own elements.
		Data.assign(static_cast<SIZE_T>(Number), StorageType(Element));
	}

	void Swap(int32 FirstIndex, int32 SecondIndex)
	{
		RangeCheck(FirstIndex);
		RangeCheck(SecondIndex);
		std::swap(Data[FirstIndex], Data[SecondIndex]);
	}
	// Goes through Swap, so elements are exchanged by std::swap rather than as raw bytes.
	void SwapMemory(int32 FirstIndex, int32 SecondIndex) { Swap(FirstIndex, SecondIndex); }

	void Sort() { Sort(Kestrune::ContainerPrivate::FLess()); }
	template <typename PredicateType>
	void Sort(PredicateType&& Predicate)
	{
		// The predicate must be a strict weak ordering, so it returns false for equal elements.
		// Equal elements may end up in any order; StableSort is there for when their order
		// matters.
		std::sort(begin(), end(), Kestrune::ContainerPrivate::MakeSortPredicate<ElementType>(Predicate));
	}
	void StableSort() { StableSort(Kestrune::ContainerPrivate::FLess()); }
	template <typename PredicateType>
	void StableSort(PredicateType&& Predicate)
	{
		auto Less = Kestrune::ContainerPrivate::MakeSortPredicate<ElementType>(Predicate);
		Kestrune::ContainerPrivate::StableSortRange(begin(), end(), Less);
	}

	[[nodiscard]] FORCEINLINE ElementType* begin() { return GetData(); }
	// Range-for loops hold this pointer for the whole loop, so the body must not add or remove
	// elements.
	[[nodiscard]] FORCEINLINE ElementType* end() { return GetData() + Data.size(); }
	[[nodiscard]] FORCEINLINE const ElementType* begin() const { return GetData(); }
	[[nodiscard]] FORCEINLINE const ElementType* end() const { return GetData() + Data.size(); }

	template <typename OtherAllocator>
	bool operator==(const TArray<ElementType, OtherAllocator>& Other) const
	{
		// Equal means the same length and equal elements in the same order. Capacity and allocator
		// type play no part.
		return Data == Other.Data;
	}

	// Index-based iteration that may remove the element it stands on.
	template <bool bConst>
	class TIndexedIterator
	{
		using ArrayType = std::conditional_t<bConst, const TArray, TArray>;
		using RefType = std::conditional_t<bConst, const ElementType&, ElementType&>;
		using PtrType = std::conditional_t<bConst, const ElementType*, ElementType*>;

	public:
		// Keeps a reference to the array and an index, not a pointer, so it still works after the
		// buffer is reallocated. The array must outlive the iterator.
		explicit TIndexedIterator(ArrayType& InArray, int32 StartIndex = 0) : Array(InArray), Index(StartIndex) {}

		TIndexedIterator& operator++()
		{
			++Index;
			return *this;
		}
		TIndexedIterator& operator--()
		{
			--Index;
			return *this;
		}
		// False past either end, so the same test stops both forward and backward loops.
		explicit operator bool() const { return Array.IsValidIndex(Index); }
		// Goes through the array's checked indexing, so dereferencing an iterator past either end
		// stops the program.
		RefType operator*() const { return Array[Index]; }
		PtrType operator->() const { return &Array[Index]; }
		[[nodiscard]] int32 GetIndex() const { return Index; }
		void Reset() { Index = 0; }
		// Stands one past the last element, so -- is needed before dereferencing. On an empty
		// array that gives -1, which tests false.
		void SetToEnd() { Index = Array.Num(); }

		// Removes the current element; the next ++ moves to the element that followed it.
		void RemoveCurrent()
			requires(!bConst)
		{
			Array.RemoveAt(Index);
			// After removing index 0 the iterator stands at -1, so it must be advanced before it
			// is tested or dereferenced.
			--Index;
		}
		// Faster, but the last element takes the removed one's place (and is visited next).
		void RemoveCurrentSwap()
			requires(!bConst)
		{
			Array.RemoveAtSwap(Index);
			--Index;
		}

	private:
		ArrayType& Array;
		int32 Index;
	};
	using TIterator = TIndexedIterator<false>;
	using TConstIterator = TIndexedIterator<true>;

	[[nodiscard]] TIterator CreateIterator() { return TIterator(*this); }
	[[nodiscard]] TConstIterator CreateConstIterator() const { return TConstIterator(*this); }

	// Exists only when the elements themselves can be hashed. Elements are folded in by index,
	// starting from 0, so an empty array hashes to 0.
	friend uint32 GetTypeHash(const TArray& Array)
		requires CHasTypeHash<ElementType>
	{
		uint32 Hash = 0;
		for (const ElementType& Element : Array)
		{
			Hash = HashCombineFast(Hash, GetTypeHash(Element));
		}
		return Hash;
	}

private:
	static FORCEINLINE ElementType& AsElement(StorageType& Element) { return reinterpret_cast<ElementType&>(Element); }
	static FORCEINLINE const StorageType* AsStorage(const ElementType* Ptr) { return reinterpret_cast<const StorageType*>(Ptr); }
	// Whether Ptr is inside this array's own storage (so it must be copied before the array grows).
	bool PointsIntoThis(const ElementType* Ptr) const
	{
		// The std function objects order any two pointers, whereas the built-in operators leave
		// unrelated pointers unspecified. The range is half open: the address one past the last
		// element does not count as inside.
		return !Data.empty() && std::less_equal<const ElementType*>()(GetData(), Ptr) && std::less<const ElementType*>()(Ptr, GetData() + Num());
	}

	static void CheckCount(int32 Count)
	{
		if (UNLIKELY(Count < 0))
		{
			Kestrune::ContainerPrivate::ContainerFailure("TArray given a negative element count");
		}
	}
	void CheckInsertIndex(int32 Index) const
	{
		// Num() itself is allowed, unlike in RangeCheck, because inserting there appends.
		if (UNLIKELY(Index < 0 || Index > Num()))
		{
			Kestrune::ContainerPrivate::IndexOutOfRange("TArray insert", Index, Num());
		}
	}
	void CheckRemoveRange(int32 Index, int32 Count) const
	{
		CheckCount(Count);
		// Subtracting Count, already known not to be negative, avoids the overflow that Index +
		// Count could hit. With 5 elements and Count 2, index 3 passes and index 4 stops the
		// program.
		if (UNLIKELY(Index < 0 || Index > Num() - Count))
		{
			Kestrune::ContainerPrivate::IndexOutOfRange("TArray remove", Index, Num());
		}
	}
	void ZeroRange(int32 First, int32 Count)
	{
		// Overwriting raw bytes is allowed only for trivially copyable types. Others, such as
		// elements that own memory, are left as constructed.
		if constexpr (std::is_trivially_copyable_v<ElementType>)
		{
			// With a zero count GetData() may be null, which memset must not be given even for
			// zero bytes.
			if (Count > 0)
			{
				std::memset(static_cast<void*>(GetData() + First), 0, sizeof(ElementType) * static_cast<SIZE_T>(Count));
			}
		}
	}

	// Uses the standard allocator whatever InAllocatorType is, which is what lets arrays with
	// different allocator arguments exchange buffers.
	std::vector<StorageType> Data;
};
