// FThreadSafeBool: a flag written on one thread and read on others.
// Leaves out: nothing the engine's has.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>

class FThreadSafeBool
{
public:
	FThreadSafeBool(bool bInValue = false) : bValue(bInValue) {}
	FThreadSafeBool(const FThreadSafeBool& Other) : bValue(static_cast<bool>(Other)) {}

	operator bool() const { return bValue.load(); }

	FThreadSafeBool& operator=(bool bNewValue)
	{
		bValue.store(bNewValue);
		return *this;
	}

	FThreadSafeBool& operator=(const FThreadSafeBool& Other)
	{
		bValue.store(static_cast<bool>(Other));
		return *this;
	}

	// Sets the flag and returns what it was.
	bool AtomicSet(bool bNewValue) { return bValue.exchange(bNewValue); }

private:
	std::atomic<bool> bValue;
};
