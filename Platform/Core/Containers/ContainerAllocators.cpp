/*
 * Ends the process when a container check fails: each function prints one line to stderr, flushes
 * it and aborts, so control never returns to the caller.
 */
#include "Core/Containers/ContainerAllocators.h"

#include <cstdio>
#include <cstdlib>

namespace Kestrune::ContainerPrivate
{
	void IndexOutOfRange(const char* Container, long long Index, long long Num)
	{
		std::fprintf(stderr, "Fatal: %s index out of bounds: %lld into a container of size %lld\n", Container, Index, Num);
		std::fflush(stderr);
		std::abort();
	}

	void ContainerFailure(const char* Message)
	{
		std::fprintf(stderr, "Fatal: %s\n", Message);
		std::fflush(stderr);
		std::abort();
	}
}
