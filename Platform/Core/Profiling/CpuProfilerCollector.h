// FCpuProfilerCollector: what the CPU profiling scopes recorded, for tools and tests.
// Events stay in the buffers of their threads (also after a thread ended) until Reset.
// Leaves out: per-frame views, self (exclusive) time, a binary trace format.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/String/String.h"

struct FCpuProfilerTotals
{
	int64 Count = 0;
	// Sum of the durations of the name's scopes; a scope nested in one of the same name counts twice.
	double InclusiveSeconds = 0.0;
};

class FCpuProfilerCollector
{
public:
	// Every recorded event, thread by thread, each thread's in the order its scopes ended. Any thread.
	static TArray<FCpuProfilerEvent> GetEvents();

	// Count and inclusive time per name, names in ascending order. Any thread.
	static TMap<FString, FCpuProfilerTotals> GetTotals();

	// Forgets every recorded event (scopes still open are recorded when they end). Any thread.
	static void Reset();

	// Writes the totals as CSV ("Name,Count,InclusiveMs", one line per name, names quoted where
	// needed). False, with the reason in OutError when given, if the file could not be written.
	static bool WriteCsv(const FString& FilePath, FString* OutError = nullptr);

	// The CSV text WriteCsv writes.
	static FString MakeCsv();
};
