/*
 * Keeps the inline switch in one process-wide atomic flag, seeded from the environment on first
 * use; later SetInlineMode calls overwrite it, and the environment is not read again.
 */
#include "Core/Async/ThreadingTestSettings.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace
{
bool InlineModeFromEnvironment()
{
	const char* Value = std::getenv("KESTRUNE_THREADING_INLINE");
	return Value != nullptr && (std::strcmp(Value, "1") == 0 || std::strcmp(Value, "true") == 0);
}

std::atomic<bool>& InlineMode()
{
	static std::atomic<bool> bInline{InlineModeFromEnvironment()};
	return bInline;
}
}

void FThreadingTestSettings::SetInlineMode(bool bInline)
{
	InlineMode().store(bInline, std::memory_order_relaxed);
}

bool FThreadingTestSettings::IsInlineMode()
{
	return InlineMode().load(std::memory_order_relaxed);
}
