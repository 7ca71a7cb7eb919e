#include "Core/String/Name.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <unordered_map>

namespace
{
	// Entries live in fixed-size blocks that never move, so a reader that holds an index can read its
	// entry without the lock. Indices are handed out under the writer lock, and a name's index reaches
	// other threads only through that lock or through their own synchronisation.
	class FNameTable
	{
	public:
		static constexpr uint32 BlockBits = 12;
		static constexpr uint32 BlockSize = 1u << BlockBits;
		static constexpr uint32 MaxBlocks = 1u << 14;

		// Never destroyed: names are read by static destructors of other files too.
		static FNameTable& Get()
		{
			static FNameTable* const Table = new FNameTable();
			return *Table;
		}

		// Index of the name whose folded text is Name; NAME_None (0) for "", "None" or, when bAdd is
		// false, a name not in the table.
		uint32 FindOrAdd(std::string_view Name, bool bAdd)
		{
			if (Name.empty())
			{
				return 0;
			}
			std::string Folded(Name);
			for (char& Character : Folded)
			{
				Character = FChar::ToLower(Character);
			}
			{
				std::shared_lock Lock(Mutex);
				const auto Found = Lookup.find(Folded);
				if (Found != Lookup.end())
				{
					return Found->second;
				}
			}
			if (!bAdd)
			{
				return 0;
			}
			std::unique_lock Lock(Mutex);
			const auto Found = Lookup.find(Folded);
			if (Found != Lookup.end())
			{
				return Found->second;
			}
			const uint32 NewIndex = Count;
			AddEntry(NewIndex, Name);
			Lookup.emplace(std::move(Folded), NewIndex);
			Count = NewIndex + 1;
			return NewIndex;
		}

		std::string_view GetView(uint32 Index) const
		{
			const std::string* Block = Blocks[Index >> BlockBits].load(std::memory_order_acquire);
			return Block[Index & (BlockSize - 1)];
		}

	private:
		FNameTable()
		{
			std::unique_lock Lock(Mutex);
			AddEntry(0, "None");
			Lookup.emplace("none", 0);
			Count = 1;
		}

		void AddEntry(uint32 Index, std::string_view Name)
		{
			const uint32 BlockIndex = Index >> BlockBits;
			if (BlockIndex >= MaxBlocks)
			{
				Kestrune::ContainerPrivate::ContainerFailure("FName table is full");
			}
			std::string* Block = Blocks[BlockIndex].load(std::memory_order_relaxed);
			if (!Block)
			{
				OwnedBlocks[BlockIndex] = std::make_unique<std::string[]>(BlockSize);
				Block = OwnedBlocks[BlockIndex].get();
			}
			Block[Index & (BlockSize - 1)] = std::string(Name);
			Blocks[BlockIndex].store(Block, std::memory_order_release);
		}

		std::shared_mutex Mutex;
		std::unordered_map<std::string, uint32> Lookup;
		uint32 Count = 0;
		std::array<std::atomic<std::string*>, MaxBlocks> Blocks{};
		std::array<std::unique_ptr<std::string[]>, MaxBlocks> OwnedBlocks{};
	};
}

FName::FName(const TCHAR* Name, EFindName FindType)
	: Index(Name ? FNameTable::Get().FindOrAdd(std::string_view(Name), FindType == FNAME_Add) : 0)
{
}

FName::FName(std::string_view Name, EFindName FindType) : Index(FNameTable::Get().FindOrAdd(Name, FindType == FNAME_Add))
{
}

FString FName::ToString() const
{
	return FString(GetPlainView());
}

const TCHAR* FName::GetPlainNameChars() const
{
	return GetPlainView().data();
}

std::string_view FName::GetPlainView() const
{
	return FNameTable::Get().GetView(Index);
}

int32 FName::Compare(const FName& Other) const
{
	if (Index == Other.Index)
	{
		return 0;
	}
	const std::string_view A = GetPlainView();
	const std::string_view B = Other.GetPlainView();
	const SIZE_T Common = std::min(A.size(), B.size());
	const int32 Result = FCString::Strnicmp(A.data(), B.data(), Common);
	if (Result != 0)
	{
		return Result;
	}
	return A.size() < B.size() ? -1 : (A.size() > B.size() ? 1 : 0);
}

bool operator==(const FName& A, const TCHAR* B)
{
	if (!B || !*B)
	{
		return A.IsNone();
	}
	return FCString::Stricmp(A.GetPlainNameChars(), B) == 0;
}
