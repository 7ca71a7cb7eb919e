// FDelegateHandle: identifies one binding added to a multicast delegate (or made on a single one), so
// that it can be removed later. Handles are unique for the whole run; a default handle is invalid.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>

class FDelegateHandle
{
public:
	enum EGenerateNewHandleType
	{
		GenerateNewHandle
	};

	FDelegateHandle() = default;
	explicit FDelegateHandle(EGenerateNewHandleType)
		: ID(NextID())
	{
	}

	bool IsValid() const { return ID != 0; }
	void Reset() { ID = 0; }

	bool operator==(const FDelegateHandle& Other) const { return ID == Other.ID; }
	bool operator!=(const FDelegateHandle& Other) const { return ID != Other.ID; }

	friend uint32 GetTypeHash(const FDelegateHandle& Handle)
	{
		return static_cast<uint32>(Handle.ID) ^ static_cast<uint32>(Handle.ID >> 32);
	}

private:
	static uint64 NextID()
	{
		static std::atomic<uint64> Counter{0};
		return Counter.fetch_add(1, std::memory_order_relaxed) + 1;
	}

	uint64 ID = 0;
};
