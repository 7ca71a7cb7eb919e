// Private to the profiler: the per-thread event buffers shared by the scopes and the collector.
#pragma once

#include "Core/Profiling/CpuProfiler.h"

#include <cstddef>

#include <functional>

namespace Kestrune::Profiling
{
// Calls Visit for every thread's events under that thread's buffer lock.
void ForEachThreadEvents(const std::function<void(const FCpuProfilerEvent* Events, size_t Num)>& Visit);

// Clears every buffer and drops those of threads that have ended.
void ResetBuffers();
}
