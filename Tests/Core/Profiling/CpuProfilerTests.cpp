/*
 * Records timed scopes through the profiler macros and reads them back as single events, as totals
 * by name and as CSV. A scope lasts until its enclosing block ends, which is why many tests wrap
 * one macro in its own braces: the event can be read only after the block closes. The on/off
 * switch and the collected events are shared by the whole process, so the fixture resets both
 * around each test.
 */
#include "Core/Profiling/CpuProfiler.h"
#include "Core/Profiling/CpuProfilerCollector.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/HAL/PlatformTLS.h"
#include "Core/String/String.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <unistd.h>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{
// Every test starts with profiling on and nothing recorded, and leaves it off.
class CpuProfilerTest : public ::testing::Test
{
protected:
	void SetUp() override
	{
		FCpuProfilerCollector::Reset();
		FCpuProfiler::SetEnabled(true);
	}
	void TearDown() override
	{
		// Switched off before the reset, so that no scope starts in between and leaves an event
		// for the next test.
		FCpuProfiler::SetEnabled(false);
		FCpuProfilerCollector::Reset();
	}

	// The result points into the given map, so the map must outlive it; null means that the name
	// was never recorded.
	static const FCpuProfilerTotals* FindTotals(const TMap<FString, FCpuProfilerTotals>& Totals, const char* Name)
	{
		return Totals.Find(FString(Name));
	}

	static std::vector<FCpuProfilerEvent> EventsNamed(const char* Name)
	{
		std::vector<FCpuProfilerEvent> Result;
		for (const FCpuProfilerEvent& Event : FCpuProfilerCollector::GetEvents())
		{
			// Compared as strings, since comparing the character pointers would not compare the
			// text.
			if (std::string(Event.Name) == Name)
			{
				Result.push_back(Event);
			}
		}
		return Result;
	}
};

// Counts evaluations of the macro argument, to tell whether a name was built at all.
int32 GNameBuilds = 0;

const TCHAR* BuildName()
{
	++GNameBuilds;
	return TEXT("Built");
}

namespace SkarnNavigationSubsystem
{
// Two scopes in one block: the second is destroyed first, so it nests inside the first without
// braces of its own. The first form takes an unquoted name and records it as text, the second
// takes a literal.
void Tick()
{
	TRACE_CPUPROFILER_EVENT_SCOPE(SkarnNavigationSubsystem::Tick);
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavigationSubsystem::Tick - Destroy Workers");
}
}
}

TEST_F(CpuProfilerTest, ScopesRecordTheirNamesFromAllThreeForms)
{
	SkarnNavigationSubsystem::Tick();
	{
		const FString Dynamic = FString::Printf(TEXT("%s Quantity: %i"), TEXT("ConvertToInstancedComponentMap"), 300);
		TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(*Dynamic);
	}
	{
		// The copy outlives the string it was made from.
		TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(*FString::Printf(TEXT("Temporary %d"), 7));
	}
	const TMap<FString, FCpuProfilerTotals> Totals = FCpuProfilerCollector::GetTotals();
	for (const char* Name : {"SkarnNavigationSubsystem::Tick", "SkarnNavigationSubsystem::Tick - Destroy Workers",
			 "ConvertToInstancedComponentMap Quantity: 300", "Temporary 7"})
	{
		const FCpuProfilerTotals* Found = FindTotals(Totals, Name);
		ASSERT_NE(Found, nullptr) << Name;
		EXPECT_EQ(Found->Count, 1) << Name;
	}
	// Two names from Tick and two dynamic ones; nothing else was recorded.
	EXPECT_EQ(Totals.Num(), 4);

	// The inner scope lies inside the outer one.
	const FCpuProfilerEvent Outer = EventsNamed("SkarnNavigationSubsystem::Tick").at(0);
	const FCpuProfilerEvent Inner = EventsNamed("SkarnNavigationSubsystem::Tick - Destroy Workers").at(0);
	// Equality is allowed, as two scopes can start within the same clock reading.
	EXPECT_LE(Outer.StartCycles, Inner.StartCycles);
	EXPECT_GE(Outer.EndCycles, Inner.EndCycles);
	EXPECT_EQ(Outer.ThreadId, FPlatformTLS::GetCurrentThreadId());
}

TEST_F(CpuProfilerTest, OffRecordsNothingAndDoesNotBuildDynamicNames)
{
	// The fixture switched profiling on, so it has to go off before the first scope here.
	FCpuProfiler::SetEnabled(false);
	GNameBuilds = 0;
	for (int32 Index = 0; Index < 10; ++Index)
	{
		SkarnNavigationSubsystem::Tick();
		TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(BuildName());
	}
	EXPECT_EQ(GNameBuilds, 0) << "the name of a dynamic scope is not evaluated while profiling is off";
	EXPECT_EQ(FCpuProfilerCollector::GetEvents().Num(), 0);

	FCpuProfiler::SetEnabled(true);
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(BuildName());
	}
	EXPECT_EQ(GNameBuilds, 1);
	EXPECT_EQ(EventsNamed("Built").size(), 1u);
	{
		// A null dynamic name records nothing.
		TRACE_CPUPROFILER_EVENT_SCOPE_TEXT(static_cast<const TCHAR*>(nullptr));
	}
	// Still just the "Built" event from above.
	EXPECT_EQ(FCpuProfilerCollector::GetEvents().Num(), 1);
}

TEST_F(CpuProfilerTest, ASwitchInsideAScopeFollowsTheStateAtItsStart)
{
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("BegunOn");
		// The scope is already open, so it is recorded when it closes although profiling is off by
		// then. The next block shows the reverse: a scope opened while off stays unrecorded even
		// if profiling comes on before it closes.
		FCpuProfiler::SetEnabled(false);
	}
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("BegunOff");
		FCpuProfiler::SetEnabled(true);
	}
	EXPECT_EQ(EventsNamed("BegunOn").size(), 1u);
	EXPECT_EQ(EventsNamed("BegunOff").size(), 0u);
}

TEST_F(CpuProfilerTest, TotalsAddUpScopesOfEveryThreadAlsoAfterTheThreadsEnded)
{
	constexpr int32 NumThreads = 4;
	constexpr int32 ScopesPerThread = 250;
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < NumThreads; ++Thread)
	{
		Threads.emplace_back([] {
			for (int32 Scope = 0; Scope < ScopesPerThread; ++Scope)
			{
				TRACE_CPUPROFILER_EVENT_SCOPE_STR("Worker");
				// Only the first pass sleeps, giving one nested scope per thread.
				if (Scope == 0)
				{
					TRACE_CPUPROFILER_EVENT_SCOPE_STR("Sleeping");
					FPlatformProcess::Sleep(0.005f);
				}
			}
		});
	}
	// Reading while the threads record is allowed.
	for (int32 Read = 0; Read < 20; ++Read)
	{
		const TArray<FCpuProfilerEvent> Events = FCpuProfilerCollector::GetEvents();
		// An upper bound, because the threads are still running: 4 * (250 + 1) = 1004 events at
		// the very end.
		EXPECT_LE(Events.Num(), NumThreads * (ScopesPerThread + 1));
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}

	// Read after the joins, so the counts are final and show that events survive the threads that
	// recorded them. The map is kept in a local because the pointers below point into it.
	const TMap<FString, FCpuProfilerTotals> Totals = FCpuProfilerCollector::GetTotals();
	const FCpuProfilerTotals* Worker = FindTotals(Totals, "Worker");
	const FCpuProfilerTotals* Sleeping = FindTotals(Totals, "Sleeping");
	ASSERT_NE(Worker, nullptr);
	ASSERT_NE(Sleeping, nullptr);
	EXPECT_EQ(Worker->Count, NumThreads * ScopesPerThread);
	EXPECT_EQ(Sleeping->Count, NumThreads);
	// Times are summed over threads even where they overlap: four sleeps of 5 ms make at least 20
	// ms.
	EXPECT_GE(Sleeping->InclusiveSeconds, NumThreads * 0.005);
	EXPECT_GE(Worker->InclusiveSeconds, Sleeping->InclusiveSeconds) << "inclusive time contains the nested scopes";

	std::set<uint32> ThreadIds;
	for (const FCpuProfilerEvent& Event : EventsNamed("Worker"))
	{
		ThreadIds.insert(Event.ThreadId);
		EXPECT_GE(Event.EndCycles, Event.StartCycles);
	}
	EXPECT_EQ(ThreadIds.size(), static_cast<size_t>(NumThreads));
	// This thread opened no "Worker" scope, so its id must not appear.
	EXPECT_EQ(ThreadIds.count(FPlatformTLS::GetCurrentThreadId()), 0u);

	FCpuProfilerCollector::Reset();
	EXPECT_EQ(FCpuProfilerCollector::GetEvents().Num(), 0);
	EXPECT_EQ(FCpuProfilerCollector::GetTotals().Num(), 0);
	// This thread still records after a reset.
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("AfterReset");
	}
	EXPECT_EQ(EventsNamed("AfterReset").size(), 1u);
}

TEST_F(CpuProfilerTest, CsvListsTotalsByNameAndQuotesWhereNeeded)
{
	// The scope closes at the end of each pass, so this makes three events that share one row.
	for (int32 Index = 0; Index < 3; ++Index)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("Plain");
	}
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("Has, comma");
	}
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("Says \"hi\"");
	}

	// Copied into a string at once, because the returned temporary ends with this statement.
	const std::string Csv = *FCpuProfilerCollector::MakeCsv();
	std::istringstream Lines(Csv);
	std::vector<std::string> Rows;
	for (std::string Line; std::getline(Lines, Line);)
	{
		Rows.push_back(Line);
	}
	// The header and one row for each distinct name.
	ASSERT_EQ(Rows.size(), 4u) << Csv;
	EXPECT_EQ(Rows[0], "Name,Count,InclusiveMs");
	// Byte order: '"' < 'H' < 'P'.
	EXPECT_EQ(Rows[1].rfind("\"Has, comma\",1,", 0), 0u) << Rows[1];
	// The time varies from run to run, so only the start of each row is compared. This row stands
	// between the two quoted ones, so sorting goes by the bare name and not by the text with its
	// quotes.
	EXPECT_EQ(Rows[2].rfind("Plain,3,", 0), 0u) << Rows[2];
	// Quotes inside a name are doubled and the field is wrapped in quotes.
	EXPECT_EQ(Rows[3].rfind("\"Says \"\"hi\"\"\",1,", 0), 0u) << Rows[3];

	// The process id keeps parallel runs from writing the same file.
	const std::string Path = ::testing::TempDir() + "kestrune_profiler_totals_" + std::to_string(::getpid()) + ".csv";
	FString Error;
	ASSERT_TRUE(FCpuProfilerCollector::WriteCsv(FString(Path.c_str()), &Error)) << *Error;
	std::ifstream File(Path);
	std::stringstream Written;
	Written << File.rdbuf();
	EXPECT_EQ(Written.str(), Csv);

	// A folder that cannot exist: the file just written stands where it would have to be.
	const std::string Impossible = Path + "/totals.csv";
	EXPECT_FALSE(FCpuProfilerCollector::WriteCsv(FString(Impossible.c_str()), &Error));
	// The error text has to name the path that failed.
	EXPECT_TRUE(Error.Contains(Impossible.c_str())) << *Error;
	// Removed last, because the failing write above needs this file to stand in its way.
	std::remove(Path.c_str());
}
