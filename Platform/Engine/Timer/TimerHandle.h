// Handle to a timer of an FTimerManager. Handles are never reused within a run, so a stale
// handle can never address a later timer.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Core/Templates/TypeHash.h"

struct FTimerHandle
{
	FTimerHandle() = default;

	bool IsValid() const { return Handle != 0; }
	void Invalidate() { Handle = 0; }

	bool operator==(const FTimerHandle& Other) const { return Handle == Other.Handle; }
	bool operator!=(const FTimerHandle& Other) const { return Handle != Other.Handle; }

	FString ToString() const { return FString::Printf(TEXT("%llu"), static_cast<unsigned long long>(Handle)); }

	friend uint32 GetTypeHash(const FTimerHandle& InHandle) { return GetTypeHash(InHandle.Handle); }

private:
	friend class FTimerManager;
	uint64 Handle = 0;
};
