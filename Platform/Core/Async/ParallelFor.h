// ParallelFor: runs Body(Index) for every Index in [0, Num) on GThreadPool, the calling thread taking
// part, and returns when all indices are done. Each index runs exactly once; results written per
// index are the same whatever the number of threads. The calling thread may be a pool thread, and a
// body may itself call ParallelFor.
// Runs on the calling thread alone, in ascending order, under EParallelForFlags::ForceSingleThread,
// under the threading inline mode, and when there is only one batch.
// Leaves out: task contexts, pre-work callbacks.
#pragma once

#include "Core/CoreTypes.h"

#include <type_traits>
#include <utility>

enum class EParallelForFlags : uint8
{
	None = 0,
	// Run on the calling thread alone.
	ForceSingleThread = 1 << 0,
	// The indices cost very different amounts: hand them out one at a time.
	Unbalanced = 1 << 1,
	// Helpers queue below normal work.
	BackgroundPriority = 1 << 2,
};

constexpr EParallelForFlags operator|(EParallelForFlags A, EParallelForFlags B)
{
	return static_cast<EParallelForFlags>(static_cast<uint8>(A) | static_cast<uint8>(B));
}

constexpr EParallelForFlags operator&(EParallelForFlags A, EParallelForFlags B)
{
	return static_cast<EParallelForFlags>(static_cast<uint8>(A) & static_cast<uint8>(B));
}

constexpr bool EnumHasAnyFlags(EParallelForFlags Flags, EParallelForFlags Contains)
{
	return (static_cast<uint8>(Flags) & static_cast<uint8>(Contains)) != 0;
}

namespace Kestrune::Threading
{
// A non-owning reference to the body; the body outlives the call.
struct FParallelForBody
{
	void* Context;
	void (*Invoke)(void* Context, int32 Index);
};

void ParallelForImpl(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, FParallelForBody Body, EParallelForFlags Flags);

template <typename BodyType>
FParallelForBody MakeParallelForBody(BodyType& Body)
{
	return FParallelForBody{const_cast<void*>(static_cast<const void*>(&Body)),
		[](void* Context, int32 Index) { (*static_cast<BodyType*>(Context))(Index); }};
}
}

template <typename BodyType>
void ParallelFor(const TCHAR* DebugName, int32 Num, int32 MinBatchSize, BodyType&& Body, EParallelForFlags Flags = EParallelForFlags::None)
{
	using FBody = std::remove_reference_t<BodyType>;
	FBody& BodyRef = Body;
	Kestrune::Threading::ParallelForImpl(DebugName, Num, MinBatchSize, Kestrune::Threading::MakeParallelForBody<FBody>(BodyRef), Flags);
}

template <typename BodyType>
void ParallelFor(int32 Num, BodyType&& Body, EParallelForFlags Flags = EParallelForFlags::None)
{
	ParallelFor(TEXT("ParallelFor"), Num, 1, std::forward<BodyType>(Body), Flags);
}

template <typename BodyType>
void ParallelFor(int32 Num, BodyType&& Body, bool bForceSingleThread)
{
	ParallelFor(TEXT("ParallelFor"), Num, 1, std::forward<BodyType>(Body),
		bForceSingleThread ? EParallelForFlags::ForceSingleThread : EParallelForFlags::None);
}
