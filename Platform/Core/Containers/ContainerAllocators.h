// Allocator tags accepted by the container templates so that code can name them. All containers
// allocate on the heap through the standard library; the tags change nothing but the type.
#pragma once

#include "Core/CoreTypes.h"

class FDefaultAllocator
{
};

template <uint32 NumInlineElements, typename SecondaryAllocator = FDefaultAllocator>
class TInlineAllocator
{
};

template <uint32 NumInlineElements>
class TFixedAllocator
{
};

class FDefaultSetAllocator
{
};

template <uint32 NumInlineElements, typename SecondaryAllocator = FDefaultSetAllocator>
class TInlineSetAllocator
{
};

// Newer and older spellings of the shrink flag of TArray's removal functions are both accepted.
enum class EAllowShrinking : uint8
{
	No,
	Yes
};

struct FAllowShrinkingArg
{
	bool bAllowShrinking;
	FAllowShrinkingArg(bool bIn) : bAllowShrinking(bIn) {}
	FAllowShrinkingArg(EAllowShrinking In) : bAllowShrinking(In == EAllowShrinking::Yes) {}
};

namespace Kestrune::ContainerPrivate
{
	// Out-of-range access is a programming error: report it and stop, in every build.
	[[noreturn]] void IndexOutOfRange(const char* Container, long long Index, long long Num);
	[[noreturn]] void ContainerFailure(const char* Message);
}
