// The storage behind TSet and TMap: a dense array of element slots in insertion order, with a free
// list, plus an open-addressing index (linear probing, backward-shift deletion) of slot numbers.
//
// Iteration walks the slots in order. Removing an element leaves a hole; the next addition fills the
// most recently made hole, so it shows up where the removed element was. Element addresses stay put
// until the slot array grows. Not thread-safe: callers guard shared containers.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/ContainerAllocators.h"
#include "Core/Containers/Sorting.h"
#include "Core/Templates/TypeHash.h"
#include "Core/Templates/Utility.h"

#include <algorithm>
#include <bit>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

// Identifies an element of a TSet by its slot; stays valid until that element is removed.
class FSetElementId
{
public:
	FSetElementId() = default;
	[[nodiscard]] static FSetElementId FromInteger(int32 Integer) { return FSetElementId(Integer); }
	[[nodiscard]] bool IsValidId() const { return Index != INDEX_NONE; }
	[[nodiscard]] int32 AsInteger() const { return Index; }
	bool operator==(const FSetElementId& Other) const = default;
	friend uint32 GetTypeHash(const FSetElementId& Id) { return GetTypeHash(Id.Index); }

private:
	explicit FSetElementId(int32 InIndex) : Index(InIndex) {}
	int32 Index = INDEX_NONE;
};

// How a TSet finds the key of an element, compares keys and hashes them. Replace to key a set or
// map differently (for example case-sensitively).
template <typename ElementType, typename InKeyType, bool bInAllowDuplicateKeys = false>
struct BaseKeyFuncs
{
	using KeyType = InKeyType;
	using KeyInitType = const InKeyType&;
	using ElementInitType = const ElementType&;
	static constexpr bool bAllowDuplicateKeys = bInAllowDuplicateKeys;
};

template <typename ElementType, bool bInAllowDuplicateKeys = false>
struct DefaultKeyFuncs : BaseKeyFuncs<ElementType, ElementType, bInAllowDuplicateKeys>
{
	using KeyInitType = const ElementType&;
	static FORCEINLINE const ElementType& GetSetKey(const ElementType& Element) { return Element; }
	template <typename ComparableKey>
	static FORCEINLINE bool Matches(const ElementType& A, const ComparableKey& B)
	{
		return A == B;
	}
	template <typename ComparableKey>
	static FORCEINLINE uint32 GetKeyHash(const ComparableKey& Key)
	{
		return GetTypeHash(Key);
	}
};

namespace Kestrune::ContainerPrivate
{
	template <typename InElementType, typename KeyFuncs>
	class TOrderedHashTable
	{
	public:
		using ElementType = InElementType;
		using KeyInitType = typename KeyFuncs::KeyInitType;

		TOrderedHashTable() = default;
		TOrderedHashTable(const TOrderedHashTable&) = default;
		TOrderedHashTable& operator=(const TOrderedHashTable&) = default;
		TOrderedHashTable(TOrderedHashTable&& Other) noexcept { MoveFrom(Other); }
		TOrderedHashTable& operator=(TOrderedHashTable&& Other) noexcept
		{
			if (this != &Other)
			{
				MoveFrom(Other);
			}
			return *this;
		}

		[[nodiscard]] FORCEINLINE int32 Num() const { return NumElements; }
		[[nodiscard]] FORCEINLINE int32 GetMaxIndex() const { return static_cast<int32>(Slots.size()); }
		[[nodiscard]] FORCEINLINE bool IsValidIndex(int32 SlotIndex) const
		{
			return SlotIndex >= 0 && SlotIndex < GetMaxIndex() && Slots[SlotIndex].Element.has_value();
		}
		[[nodiscard]] FORCEINLINE ElementType& At(int32 SlotIndex) { return *Slots[SlotIndex].Element; }
		[[nodiscard]] FORCEINLINE const ElementType& At(int32 SlotIndex) const { return *Slots[SlotIndex].Element; }

		ElementType& CheckedAt(int32 SlotIndex)
		{
			if (UNLIKELY(!IsValidIndex(SlotIndex)))
			{
				IndexOutOfRange("TSet element id", SlotIndex, GetMaxIndex());
			}
			return At(SlotIndex);
		}
		const ElementType& CheckedAt(int32 SlotIndex) const { return const_cast<TOrderedHashTable*>(this)->CheckedAt(SlotIndex); }

		// Slot of the element with this key, or INDEX_NONE.
		template <typename ComparableKey>
		[[nodiscard]] int32 FindIndex(const ComparableKey& Key) const
		{
			if (NumElements == 0)
			{
				return INDEX_NONE;
			}
			return FindIndexByHash(KeyFuncs::GetKeyHash(Key), Key);
		}

		template <typename ComparableKey>
		[[nodiscard]] int32 FindIndexByHash(uint32 Hash, const ComparableKey& Key) const
		{
			if (NumElements == 0)
			{
				return INDEX_NONE;
			}
			const FIndexEntry* Entries = Index.data();
			for (uint32 Position = HomePosition(Hash);; Position = (Position + 1) & IndexMask)
			{
				const FIndexEntry& Entry = Entries[Position];
				if (Entry.Slot == INDEX_NONE)
				{
					return INDEX_NONE;
				}
				if (Entry.Hash == Hash && KeyFuncs::Matches(KeyFuncs::GetSetKey(*Slots[Entry.Slot].Element), Key))
				{
					return Entry.Slot;
				}
			}
		}

		// Adds an element built from Args, or, when one with the same key exists, replaces that
		// element in its slot (keeping its place in the order). Returns the slot.
		template <typename... ArgsType>
		int32 Emplace(bool* bOutAlreadyInSet, ArgsType&&... Args)
		{
			// Build first: the key may be one of the arguments, or refer into this table.
			ElementType Element(Forward<ArgsType>(Args)...);
			const uint32 Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
			if constexpr (!KeyFuncs::bAllowDuplicateKeys)
			{
				const int32 Existing = FindIndexByHash(Hash, KeyFuncs::GetSetKey(Element));
				if (Existing != INDEX_NONE)
				{
					Slots[Existing].Element.reset();
					Slots[Existing].Element.emplace(MoveTemp(Element));
					if (bOutAlreadyInSet)
					{
						*bOutAlreadyInSet = true;
					}
					return Existing;
				}
			}
			if (bOutAlreadyInSet)
			{
				*bOutAlreadyInSet = false;
			}
			return AddNew(Hash, MoveTemp(Element));
		}

		// Finds the element with Key, or adds one built by MakeElement() when there is none.
		template <typename ComparableKey, typename MakerType>
		int32 FindOrAddIndex(const ComparableKey& Key, MakerType&& MakeElement, bool* bOutAlreadyInSet = nullptr)
		{
			const uint32 Hash = KeyFuncs::GetKeyHash(Key);
			const int32 Existing = FindIndexByHash(Hash, Key);
			if (bOutAlreadyInSet)
			{
				*bOutAlreadyInSet = Existing != INDEX_NONE;
			}
			if (Existing != INDEX_NONE)
			{
				return Existing;
			}
			return AddNew(Hash, MakeElement());
		}

		template <typename ComparableKey>
		int32 RemoveKey(const ComparableKey& Key)
		{
			if (NumElements == 0)
			{
				return 0;
			}
			int32 Removed = 0;
			const uint32 Hash = KeyFuncs::GetKeyHash(Key);
			for (;;)
			{
				const int32 SlotIndex = FindIndexByHash(Hash, Key);
				if (SlotIndex == INDEX_NONE)
				{
					break;
				}
				RemoveAtIndex(SlotIndex);
				++Removed;
				if constexpr (!KeyFuncs::bAllowDuplicateKeys)
				{
					break;
				}
			}
			return Removed;
		}

		void RemoveAtIndex(int32 SlotIndex)
		{
			FSlot& Slot = Slots[SlotIndex];
			UnlinkFromIndex(SlotIndex, Slot.Hash);
			Slot.Element.reset();
			Slot.Hash = static_cast<uint32>(FreeHead);
			FreeHead = SlotIndex;
			--NumElements;
		}

		void Empty(int32 ExpectedNumElements = 0)
		{
			std::vector<FSlot>().swap(Slots);
			std::vector<FIndexEntry>().swap(Index);
			IndexMask = 0;
			IndexShift = 64;
			NumElements = 0;
			FreeHead = INDEX_NONE;
			Reserve(ExpectedNumElements);
		}

		// Removes every element but keeps the memory.
		void Reset()
		{
			Slots.clear();
			std::fill(Index.begin(), Index.end(), FIndexEntry());
			NumElements = 0;
			FreeHead = INDEX_NONE;
		}

		void Reserve(int32 Number)
		{
			if (Number <= 0)
			{
				return;
			}
			Slots.reserve(static_cast<SIZE_T>(Number));
			const SIZE_T Wanted = IndexSizeFor(static_cast<SIZE_T>(Number));
			if (Wanted > Index.size())
			{
				Rehash(Wanted);
			}
		}

		// Closes the holes, keeping the order of the elements.
		void CompactStable()
		{
			if (FreeHead == INDEX_NONE)
			{
				return;
			}
			std::vector<FSlot> Packed;
			Packed.reserve(static_cast<SIZE_T>(NumElements));
			for (FSlot& Slot : Slots)
			{
				if (Slot.Element.has_value())
				{
					Packed.push_back(MoveTemp(Slot));
				}
			}
			Slots = MoveTemp(Packed);
			FreeHead = INDEX_NONE;
			Rehash(Index.size());
		}

		void Shrink()
		{
			CompactStable();
			Slots.shrink_to_fit();
			const SIZE_T Wanted = NumElements > 0 ? IndexSizeFor(static_cast<SIZE_T>(NumElements)) : 0;
			if (Wanted < Index.size())
			{
				Rehash(Wanted);
			}
		}

		// Reorders the elements (closing the holes). Stable when bStable.
		template <typename PredicateType>
		void SortElements(PredicateType&& Predicate, bool bStable)
		{
			std::vector<ElementType> Elements;
			Elements.reserve(static_cast<SIZE_T>(NumElements));
			for (FSlot& Slot : Slots)
			{
				if (Slot.Element.has_value())
				{
					Elements.push_back(MoveTemp(*Slot.Element));
				}
			}
			if (bStable)
			{
				StableSortRange(Elements.data(), Elements.data() + Elements.size(), Predicate);
			}
			else
			{
				std::sort(Elements.begin(), Elements.end(), Predicate);
			}
			Slots.clear();
			Slots.reserve(Elements.size());
			for (ElementType& Element : Elements)
			{
				FSlot& Slot = Slots.emplace_back();
				Slot.Hash = KeyFuncs::GetKeyHash(KeyFuncs::GetSetKey(Element));
				Slot.Element.emplace(MoveTemp(Element));
			}
			FreeHead = INDEX_NONE;
			Rehash(Index.size());
		}

		[[nodiscard]] SIZE_T GetAllocatedSize() const
		{
			return Slots.capacity() * sizeof(FSlot) + Index.capacity() * sizeof(FIndexEntry);
		}

		// The first occupied slot at or after SlotIndex, or GetMaxIndex().
		[[nodiscard]] FORCEINLINE int32 NextOccupied(int32 SlotIndex) const
		{
			const int32 MaxIndex = GetMaxIndex();
			while (SlotIndex < MaxIndex && !Slots[SlotIndex].Element.has_value())
			{
				++SlotIndex;
			}
			return SlotIndex;
		}

	private:
		// A free slot keeps the next free slot's number in its Hash field.
		struct FSlot
		{
			std::optional<ElementType> Element;
			uint32 Hash = 0;
		};

		struct FIndexEntry
		{
			uint32 Hash = 0;
			int32 Slot = INDEX_NONE;
		};

		// At most three quarters of the index is in use: with the hash kept beside each slot number,
		// probe runs stay short and the index stays small.
		static FORCEINLINE bool IndexCanHold(SIZE_T NumToHold, SIZE_T IndexSize) { return NumToHold * 4 <= IndexSize * 3; }
		static SIZE_T IndexSizeFor(SIZE_T NumToHold)
		{
			SIZE_T Size = 8;
			while (!IndexCanHold(NumToHold, Size))
			{
				Size *= 2;
			}
			return Size;
		}

		FORCEINLINE uint32 HomePosition(uint32 Hash) const
		{
			// Fibonacci hashing spreads weak hashes (small integers, pointers) over the whole index.
			return static_cast<uint32>((static_cast<uint64>(Hash) * 0x9E3779B97F4A7C15ull) >> IndexShift);
		}

		int32 AddNew(uint32 Hash, ElementType&& Element)
		{
			if (!IndexCanHold(static_cast<SIZE_T>(NumElements + 1), Index.size()))
			{
				Rehash(IndexSizeFor(static_cast<SIZE_T>(NumElements + 1)));
			}
			int32 SlotIndex;
			if (FreeHead != INDEX_NONE)
			{
				SlotIndex = FreeHead;
				FreeHead = static_cast<int32>(Slots[SlotIndex].Hash);
			}
			else
			{
				SlotIndex = static_cast<int32>(Slots.size());
				Slots.emplace_back();
			}
			FSlot& Slot = Slots[SlotIndex];
			Slot.Element.emplace(MoveTemp(Element));
			Slot.Hash = Hash;
			LinkIntoIndex(SlotIndex, Hash);
			++NumElements;
			return SlotIndex;
		}

		FORCEINLINE void LinkIntoIndex(int32 SlotIndex, uint32 Hash)
		{
			FIndexEntry* Entries = Index.data();
			uint32 Position = HomePosition(Hash);
			while (Entries[Position].Slot != INDEX_NONE)
			{
				Position = (Position + 1) & IndexMask;
			}
			Entries[Position].Hash = Hash;
			Entries[Position].Slot = SlotIndex;
		}

		void UnlinkFromIndex(int32 SlotIndex, uint32 Hash)
		{
			FIndexEntry* Entries = Index.data();
			uint32 Hole = HomePosition(Hash);
			while (Entries[Hole].Slot != SlotIndex)
			{
				Hole = (Hole + 1) & IndexMask;
			}
			// Backward-shift deletion: pull later entries of the run into the hole when their home
			// position does not lie cyclically between the hole and where they sit.
			uint32 Next = Hole;
			for (;;)
			{
				Next = (Next + 1) & IndexMask;
				if (Entries[Next].Slot == INDEX_NONE)
				{
					break;
				}
				const uint32 Home = HomePosition(Entries[Next].Hash);
				const bool bHomeInRange = Hole <= Next ? (Hole < Home && Home <= Next) : (Hole < Home || Home <= Next);
				if (bHomeInRange)
				{
					continue;
				}
				Entries[Hole] = Entries[Next];
				Hole = Next;
			}
			Entries[Hole] = FIndexEntry();
		}

		void Rehash(SIZE_T NewSize)
		{
			Index.assign(NewSize, FIndexEntry());
			if (NewSize == 0)
			{
				IndexMask = 0;
				IndexShift = 64;
				return;
			}
			IndexMask = static_cast<uint32>(NewSize - 1);
			IndexShift = 64 - std::countr_zero(NewSize);
			const int32 MaxIndex = GetMaxIndex();
			for (int32 SlotIndex = 0; SlotIndex < MaxIndex; ++SlotIndex)
			{
				if (Slots[SlotIndex].Element.has_value())
				{
					LinkIntoIndex(SlotIndex, Slots[SlotIndex].Hash);
				}
			}
		}

		void MoveFrom(TOrderedHashTable& Other)
		{
			Slots = std::move(Other.Slots);
			Index = std::move(Other.Index);
			IndexMask = Other.IndexMask;
			IndexShift = Other.IndexShift;
			NumElements = Other.NumElements;
			FreeHead = Other.FreeHead;
			Other.Slots.clear();
			Other.Index.clear();
			Other.IndexMask = 0;
			Other.IndexShift = 64;
			Other.NumElements = 0;
			Other.FreeHead = INDEX_NONE;
		}

		std::vector<FSlot> Slots;
		std::vector<FIndexEntry> Index;
		uint32 IndexMask = 0;
		int32 IndexShift = 64;
		int32 NumElements = 0;
		int32 FreeHead = INDEX_NONE;
	};
}
