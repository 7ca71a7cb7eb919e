// FThreadSafeCounter / FThreadSafeCounter64: integer counters changed atomically (sequentially
// consistent). Increment and Decrement return the new value; Add, Subtract, Set and Reset the old one.
// Leaves out: nothing the engine's counters have.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>

template <typename IntType>
class TThreadSafeCounter
{
public:
	TThreadSafeCounter() = default;
	explicit TThreadSafeCounter(IntType InValue) : Value(InValue) {}
	TThreadSafeCounter(const TThreadSafeCounter& Other) : Value(Other.GetValue()) {}
	TThreadSafeCounter& operator=(const TThreadSafeCounter& Other) = delete;

	IntType Increment() { return Value.fetch_add(1) + 1; }
	IntType Decrement() { return Value.fetch_sub(1) - 1; }
	IntType Add(IntType Amount) { return Value.fetch_add(Amount); }
	IntType Subtract(IntType Amount) { return Value.fetch_sub(Amount); }
	IntType Set(IntType NewValue) { return Value.exchange(NewValue); }
	IntType Reset() { return Value.exchange(0); }
	IntType GetValue() const { return Value.load(); }

private:
	std::atomic<IntType> Value{0};
};

using FThreadSafeCounter = TThreadSafeCounter<int32>;
using FThreadSafeCounter64 = TThreadSafeCounter<int64>;
