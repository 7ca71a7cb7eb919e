#include "Core/Async/ThreadNaming.h"

#include <pthread.h>

namespace Kestrune::Threading
{
std::string MakeSystemThreadName(const std::string& Name)
{
	constexpr size_t MaxBytes = 15;
	if (Name.size() <= MaxBytes)
	{
		return Name;
	}
	size_t Cut = MaxBytes;
	// Step back over continuation bytes (10xxxxxx) so the cut falls before a sequence's lead byte.
	while (Cut > 0 && (static_cast<unsigned char>(Name[Cut]) & 0xC0) == 0x80)
	{
		--Cut;
	}
	return Name.substr(0, Cut);
}

void SetCurrentThreadName(const std::string& Name)
{
	pthread_setname_np(pthread_self(), MakeSystemThreadName(Name).c_str());
}
}
