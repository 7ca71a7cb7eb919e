// NavGridDebug::DebugWorld: the one process-wide world of the navigation grid's traces and debug drawing.
// Empty until set; the navigation game-mode component sets it when play begins, the grid system controller's
// Initialize and the trace tester set their own world.
//
// Written on the game thread, read by the trace wrappers on any thread: the weak reference is published as
// one atomic value, so a reader always sees a whole reference, old or new. A world that is gone reads as null.
//
// NavGridDebug::DrawDuration: the life time in seconds of every navigation debug primitive
// (NavGridDebugDraw.h); whoever starts a drawing pass sets it first, and it keeps the last value set.
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/WeakObjectPtr.h"

#include <atomic>

class UWorld;

namespace NavGridDebug
{
	class FSharedWorldReference
	{
	public:
		FSharedWorldReference() = default;
		FSharedWorldReference(const FSharedWorldReference&) = delete;
		FSharedWorldReference& operator=(const FSharedWorldReference&) = delete;

		// Game thread.
		FSharedWorldReference& operator=(UWorld* World);
		void Reset();

		// Any thread: the world while it is alive and not garbage, else null.
		[[nodiscard]] UWorld* Get() const;
		[[nodiscard]] bool IsValid() const { return Get() != nullptr; }
		// Set to a world that is now gone.
		[[nodiscard]] bool IsStale() const { return Reference.load(std::memory_order_acquire).IsStale(); }

	private:
		std::atomic<FWeakObjectPtr> Reference{FWeakObjectPtr()};
	};

	extern FSharedWorldReference DebugWorld;

	// Game thread; atomic only so that a stray read elsewhere is not a data race.
	extern std::atomic<float> DrawDuration;
}
