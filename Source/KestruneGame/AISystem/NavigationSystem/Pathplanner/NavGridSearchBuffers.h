// Working storage of the planner's searches: nodes in one flat array addressed by small integer
// handles, an open-addressing index from a search key (a tile and a part's address) to the handle,
// and the open list. The storage of each thread is kept between searches, so a search allocates
// nothing once the buffers have grown to its size; the index is emptied by bumping a stamp instead of
// clearing it.
//
// Every thread has its own buffers (the searches run on the game thread and may run on pool threads).
// A search that starts while another search of the same thread still holds the buffers gets fresh
// ones of its own.
#pragma once

#include "Core/CoreTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include <cstdint>
#include <vector>

namespace NavGridPathPlanner::SearchBuffers
{
	// A key of the search index: a tile and the address of the part it is searched in.
	struct FSearchKey
	{
		FKestruneTile Tile;
		const void* Part = nullptr;

		bool operator==(const FSearchKey& Other) const { return Tile == Other.Tile && Part == Other.Part; }
	};

	[[nodiscard]] FORCEINLINE uint64 HashSearchKey(const FSearchKey& Key)
	{
		uint64 Hash = uint64(uint32(Key.Tile.X)) * 0x9E3779B97F4A7C15ull;
		Hash ^= uint64(uint32(Key.Tile.Y)) * 0xC2B2AE3D27D4EB4Full;
		Hash ^= uint64(uint32(Key.Tile.Z)) * 0x165667B19E3779F9ull;
		Hash ^= (uint64(reinterpret_cast<uintptr_t>(Key.Part)) >> 4) * 0xD6E8FEB86659FD93ull;
		return Hash ^ (Hash >> 31);
	}

	// Index from keys to node handles; each slot keeps its key, so a probe reads no node.
	class FSearchIndex
	{
	public:
		// Empties the index for a search expected to hold about ExpectedNodes nodes.
		void Begin(int32 ExpectedNodes)
		{
			if (++Stamp == 0)
			{
				// The stamp wrapped: every slot could look current, so clear them once.
				for (FSlot& Slot : Slots)
				{
					Slot.Stamp = 0;
				}
				Stamp = 1;
			}
			Num = 0;
			const size_t Wanted = CapacityFor(ExpectedNodes);
			if (Slots.size() < Wanted)
			{
				Slots.assign(Wanted, FSlot());
				Mask = uint32(Wanted - 1);
			}
		}

		// The handle stored for Key, or INDEX_NONE.
		[[nodiscard]] FORCEINLINE int32 Find(const FSearchKey& Key) const
		{
			for (uint32 Position = uint32(HashSearchKey(Key)) & Mask;; Position = (Position + 1) & Mask)
			{
				const FSlot& Slot = Slots[Position];
				if (Slot.Stamp != Stamp)
				{
					return INDEX_NONE;
				}
				if (Slot.Key == Key)
				{
					return Slot.Handle;
				}
			}
		}

		// Stores Handle for Key, which must not be in the index yet.
		FORCEINLINE void Add(const FSearchKey& Key, int32 Handle)
		{
			if (size_t(Num + 1) * 2 > Slots.size())
			{
				Grow();
			}
			Place(Key, Handle);
			++Num;
		}

	private:
		struct FSlot
		{
			uint32 Stamp = 0;
			int32 Handle = INDEX_NONE;
			FSearchKey Key;
		};

		static size_t CapacityFor(int32 ExpectedNodes)
		{
			size_t Capacity = 256;
			while (Capacity < size_t(ExpectedNodes) * 2)
			{
				Capacity *= 2;
			}
			return Capacity;
		}

		FORCEINLINE void Place(const FSearchKey& Key, int32 Handle)
		{
			uint32 Position = uint32(HashSearchKey(Key)) & Mask;
			while (Slots[Position].Stamp == Stamp)
			{
				Position = (Position + 1) & Mask;
			}
			Slots[Position].Stamp = Stamp;
			Slots[Position].Handle = Handle;
			Slots[Position].Key = Key;
		}

		void Grow()
		{
			std::vector<FSlot> Old;
			Old.swap(Slots);
			Slots.assign(Old.size() * 2, FSlot());
			Mask = uint32(Slots.size() - 1);
			for (const FSlot& Slot : Old)
			{
				if (Slot.Stamp == Stamp)
				{
					Place(Slot.Key, Slot.Handle);
				}
			}
		}

		std::vector<FSlot> Slots = std::vector<FSlot>(256);
		uint32 Mask = 255;
		uint32 Stamp = 0;
		int32 Num = 0;
	};

	// Hands out the calling thread's buffers of type T for the life of one search, or a fresh set when
	// the thread's buffers are already taken by a search further up the stack.
	template <typename T>
	class TScopedSearchBuffers
	{
	public:
		TScopedSearchBuffers()
		{
			FSlot& Own = ThreadSlot();
			if (!Own.bInUse)
			{
				Own.bInUse = true;
				Buffers = &Own.Buffers;
				bOwnsThreadBuffers = true;
			}
			else
			{
				Fresh = new T();
				Buffers = Fresh;
			}
		}
		~TScopedSearchBuffers()
		{
			if (bOwnsThreadBuffers)
			{
				ThreadSlot().bInUse = false;
			}
			delete Fresh;
		}
		TScopedSearchBuffers(const TScopedSearchBuffers&) = delete;
		TScopedSearchBuffers& operator=(const TScopedSearchBuffers&) = delete;

		T& operator*() const { return *Buffers; }
		T* operator->() const { return Buffers; }

	private:
		struct FSlot
		{
			T Buffers;
			bool bInUse = false;
		};
		static FSlot& ThreadSlot()
		{
			thread_local FSlot Slot;
			return Slot;
		}

		T* Buffers = nullptr;
		T* Fresh = nullptr;
		bool bOwnsThreadBuffers = false;
	};
}
