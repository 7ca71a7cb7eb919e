// TFuture / TPromise: the result of work that finishes on another thread.
// A future is move-only; Get waits for the result and may be called any number of times.
// Leaves out: continuations (Then/Next), shared futures, waiting with a time-out.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Misc/AssertionMacros.h"

#include <chrono>
#include <future>
#include <utility>

template <typename ResultType>
class TFuture
{
public:
	TFuture() = default;
	explicit TFuture(std::shared_future<ResultType> InState) : State(std::move(InState)) {}

	TFuture(TFuture&&) = default;
	TFuture& operator=(TFuture&&) = default;
	TFuture(const TFuture&) = delete;
	TFuture& operator=(const TFuture&) = delete;

	// False for a default-constructed or reset future.
	bool IsValid() const { return State.valid(); }

	bool IsReady() const { return IsValid() && State.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }

	// Blocks until the result is there.
	void Wait() const
	{
		checkf(IsValid(), TEXT("Waiting on an invalid future"));
		State.wait();
	}

	// Blocks until the result is there and gives it (const reference; nothing for void).
	decltype(auto) Get() const
	{
		checkf(IsValid(), TEXT("Reading an invalid future"));
		return State.get();
	}

	void Reset() { State = std::shared_future<ResultType>(); }

private:
	std::shared_future<ResultType> State;
};

template <typename ResultType>
class TPromise
{
public:
	TPromise() = default;
	TPromise(TPromise&&) = default;
	TPromise& operator=(TPromise&&) = default;

	// The future of this promise; one per promise.
	TFuture<ResultType> GetFuture() { return TFuture<ResultType>(Promise.get_future().share()); }

	template <typename... ArgTypes>
	void EmplaceValue(ArgTypes&&... Args)
	{
		if constexpr (std::is_void_v<ResultType>)
		{
			static_assert(sizeof...(ArgTypes) == 0, "A void promise takes no value");
			Promise.set_value();
		}
		else
		{
			Promise.set_value(ResultType(std::forward<ArgTypes>(Args)...));
		}
	}

	template <typename... ArgTypes>
	void SetValue(ArgTypes&&... Args)
	{
		EmplaceValue(std::forward<ArgTypes>(Args)...);
	}

private:
	std::promise<ResultType> Promise;
};
