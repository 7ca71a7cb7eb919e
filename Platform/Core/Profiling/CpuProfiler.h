// Named CPU profiling scopes.
//
//   TRACE_CPUPROFILER_EVENT_SCOPE(Name)            the identifier's spelling is the name
//   TRACE_CPUPROFILER_EVENT_SCOPE_STR("Name")      a string literal
//   TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(*String)    a run-time string (const TCHAR*), copied
//
// While profiling is off a scope costs one relaxed atomic load and a branch (the TEXT form does not
// even evaluate its argument). While it is on, each scope records (name, thread, start, end) in a
// buffer of its thread; FCpuProfilerCollector (CpuProfilerCollector.h) gathers the buffers.
// A scope that began while profiling was on is recorded even if profiling is switched off before it
// ends; one that began while it was off never is.
// Leaves out: trace channels, bookmarks, counters, a live trace stream.
#pragma once

#include "Core/CoreTypes.h"

#include <atomic>

struct FCpuProfilerEvent
{
	// Lives as long as the program.
	const TCHAR* Name = nullptr;
	// FPlatformTLS::GetCurrentThreadId() of the thread that ran the scope.
	uint32 ThreadId = 0;
	// FPlatformTime::Cycles64() at the scope's start and end.
	uint64 StartCycles = 0;
	uint64 EndCycles = 0;

	double GetDurationSeconds() const;
};

class FCpuProfiler
{
public:
	static void SetEnabled(bool bInEnabled) { bEnabled.store(bInEnabled, std::memory_order_relaxed); }
	static bool IsEnabled() { return bEnabled.load(std::memory_order_relaxed); }

	// Records one finished scope of the calling thread. StaticName must live as long as the program
	// (a literal or an interned name).
	static void RecordEvent(const TCHAR* StaticName, uint64 StartCycles, uint64 EndCycles);

	// A copy of Name that lives as long as the program; one copy per distinct name.
	static const TCHAR* InternName(const TCHAR* Name);

private:
	static inline std::atomic<bool> bEnabled{false};
};

class FCpuProfilerEventScope
{
public:
	// StaticName must live as long as the program (a literal).
	explicit FCpuProfilerEventScope(const TCHAR* StaticName)
	{
		if (FCpuProfiler::IsEnabled())
		{
			Begin(StaticName);
		}
	}

	~FCpuProfilerEventScope()
	{
		if (Name != nullptr)
		{
			End();
		}
	}

	FCpuProfilerEventScope(const FCpuProfilerEventScope&) = delete;
	FCpuProfilerEventScope& operator=(const FCpuProfilerEventScope&) = delete;

protected:
	FCpuProfilerEventScope() = default;

	void Begin(const TCHAR* InName);
	void End();

	const TCHAR* Name = nullptr;
	uint64 StartCycles = 0;
};

// A scope whose name is built at run time; a null name records nothing.
class FCpuProfilerDynamicEventScope : public FCpuProfilerEventScope
{
public:
	explicit FCpuProfilerDynamicEventScope(const TCHAR* DynamicName)
	{
		if (DynamicName != nullptr && FCpuProfiler::IsEnabled())
		{
			Begin(FCpuProfiler::InternName(DynamicName));
		}
	}
};

#define KESTRUNE_PROFILER_JOIN_INNER(A, B) A##B
#define KESTRUNE_PROFILER_JOIN(A, B) KESTRUNE_PROFILER_JOIN_INNER(A, B)

#define TRACE_CPUPROFILER_EVENT_SCOPE_STR(NameStr) \
	FCpuProfilerEventScope KESTRUNE_PROFILER_JOIN(CpuProfilerEventScope_, __LINE__)(TEXT(NameStr))

#define TRACE_CPUPROFILER_EVENT_SCOPE(Name) TRACE_CPUPROFILER_EVENT_SCOPE_STR(#Name)

#define TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(Name)                                    \
	FCpuProfilerDynamicEventScope KESTRUNE_PROFILER_JOIN(CpuProfilerEventScope_, __LINE__)( \
		FCpuProfiler::IsEnabled() ? static_cast<const TCHAR*>(Name) : nullptr)
