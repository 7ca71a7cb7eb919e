/*
 * Checks which log lines get through and what a capture records of them. Categories with different
 * default and compile-time verbosities emit lines, a scoped capture collects them, and the tests
 * count or search the result. Verbosity is state of the category and outlives a test, so tests
 * that change it restore it through a guard. The remaining tests cover the console command,
 * verbosity names, logging from several threads, nested captures and the fatal line that ends the
 * process.
 */
#include "Core/Logging/Log.h"
#include "Core/Logging/LogCapture.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

// The second argument is the verbosity the category starts with, the third the highest one
// compiled in. LogTestCompiledOut asks for Log but is capped at Warning, so its Log lines never
// come out.
DEFINE_LOG_CATEGORY_STATIC(LogTestFilter, Log, All)
DEFINE_LOG_CATEGORY_STATIC(LogTestDisplay, Display, All)
DEFINE_LOG_CATEGORY_STATIC(LogTestCompiledOut, Log, Warning)

// A category that belongs to a class.
struct FLogTestOwner
{
	// Declares the category as a static member; the matching definition follows after the class.
	DECLARE_LOG_CATEGORY_CLASS(LogTestOwned, Warning, All);

	static void Report(bool bLoud)
	{
		// The first argument is the condition. Report(true) emits "owned loud" alone, since the
		// second line's condition is false and the third line is below Warning.
		UE_CLOG(bLoud, LogTestOwned, Warning, TEXT("owned %s"), "loud");
		UE_CLOG(!bLoud, LogTestOwned, Warning, TEXT("owned %s"), "quiet");
		UE_LOG(LogTestOwned, Log, TEXT("below the default verbosity"));
	}
};
DEFINE_LOG_CATEGORY_CLASS(FLogTestOwner, LogTestOwned)

namespace
{
	// Restores a category's verbosity at the end of a test.
	struct FVerbosityGuard
	{
		explicit FVerbosityGuard(FLogCategoryBase& InCategory) : Category(InCategory), Saved(InCategory.GetVerbosity()) {}
		// Runs on each way out of the test, including the early return of a failed ASSERT.
		~FVerbosityGuard() { Category.SetVerbosity(Saved); }
		FLogCategoryBase& Category;
		ELogVerbosity::Type Saved;
	};

	// Emits one line per level, from most to least severe, so the number that gets through equals
	// the rank of the category's verbosity. Fatal is left out because it would end the process.
	void EmitAllLevels()
	{
		UE_LOG(LogTestFilter, Error, TEXT("error %d"), 1);
		UE_LOG(LogTestFilter, Warning, TEXT("warning %d"), 2);
		UE_LOG(LogTestFilter, Display, TEXT("display %d"), 3);
		UE_LOG(LogTestFilter, Log, TEXT("log %d"), 4);
		UE_LOG(LogTestFilter, Verbose, TEXT("verbose %d"), 5);
		UE_LOG(LogTestFilter, VeryVerbose, TEXT("veryverbose %d"), 6);
	}
}

TEST(LogTest, VerbosityFiltersLinesAtRunTime)
{
	FVerbosityGuard Guard(LogTestFilter);
	struct FCase
	{
		ELogVerbosity::Type Verbosity;
		int32 ExpectedLines;
	};
	const FCase Cases[] = {
		{ELogVerbosity::NoLogging, 0},
		{ELogVerbosity::Error, 1},
		{ELogVerbosity::Warning, 2},
		{ELogVerbosity::Display, 3},
		{ELogVerbosity::Log, 4},
		{ELogVerbosity::Verbose, 5},
		{ELogVerbosity::VeryVerbose, 6},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(ToString(Case.Verbosity));
		LogTestFilter.SetVerbosity(Case.Verbosity);
		// A new capture for each case, so the count starts at zero.
		FScopedLogCapture Capture(false);
		EmitAllLevels();
		EXPECT_EQ(Capture.Num(), Case.ExpectedLines);
		// NoLogging acts as "any verbosity" in this filter: the count covers lines of several
		// levels.
		EXPECT_EQ(Capture.Count(FName(TEXT("LogTestFilter")), ELogVerbosity::NoLogging), Case.ExpectedLines);
	}
}

TEST(LogTest, CaptureRecordsCategoryVerbosityAndFormattedMessage)
{
	FScopedLogCapture Capture(false);
	UE_LOG(LogTestDisplay, Warning, TEXT("%s has %d items (%.1f kg)"), "Bag", 3, 2.5);
	UE_LOG(LogTestDisplay, Log, TEXT("hidden: below the default Display verbosity"));

	const TArray<FCapturedLogLine> Lines = Capture.GetLines();
	// ASSERT and not EXPECT, because Lines[0] is read next and must exist.
	ASSERT_EQ(Lines.Num(), 1) << *Capture.ToString();
	EXPECT_EQ(Lines[0].Category, FName(TEXT("LogTestDisplay")));
	EXPECT_EQ(Lines[0].Verbosity, ELogVerbosity::Warning);
	EXPECT_STREQ(*Lines[0].Message, "Bag has 3 items (2.5 kg)");
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogTestDisplay")), ELogVerbosity::Warning, TEXT("3 items")));
	// The verbosity has to match exactly; a Warning line is not found when asking for Error.
	EXPECT_FALSE(Capture.Contains(FName(TEXT("LogTestDisplay")), ELogVerbosity::Error, TEXT("3 items")));
	EXPECT_FALSE(Capture.Contains(TEXT("hidden")));
}

TEST(LogTest, CompileTimeVerbosityCapsRunTimeVerbosity)
{
	FVerbosityGuard Guard(LogTestCompiledOut);
	// The request is lowered to the compile-time cap instead of being stored as given.
	LogTestCompiledOut.SetVerbosity(ELogVerbosity::VeryVerbose);
	EXPECT_EQ(LogTestCompiledOut.GetVerbosity(), ELogVerbosity::Warning);

	FScopedLogCapture Capture(false);
	UE_LOG(LogTestCompiledOut, Warning, TEXT("kept"));
	UE_LOG(LogTestCompiledOut, Log, TEXT("compiled out"));
	EXPECT_EQ(Capture.Num(), 1);
	EXPECT_FALSE(UE_LOG_ACTIVE(LogTestCompiledOut, Log));
	EXPECT_TRUE(UE_LOG_ACTIVE(LogTestCompiledOut, Warning));
}

TEST(LogTest, LogCommandChangesVerbosityByNameIgnoringCase)
{
	FVerbosityGuard Guard(LogTestFilter);
	FScopedLogCapture Capture(false);

	EXPECT_TRUE(FLogManager::ProcessLogCommand(TEXT("logtestfilter Verbose")));
	EXPECT_EQ(LogTestFilter.GetVerbosity(), ELogVerbosity::Verbose);

	// "default" returns to the verbosity from the category's definition, which is Log here.
	EXPECT_TRUE(FLogManager::ProcessLogCommand(TEXT("LogTestFilter default")));
	EXPECT_EQ(LogTestFilter.GetVerbosity(), ELogVerbosity::Log);

	// Bad input: unknown category, unknown verbosity, nothing given. The verbosity stays as it was.
	EXPECT_FALSE(FLogManager::ProcessLogCommand(TEXT("LogNoSuchCategory Verbose")));
	EXPECT_FALSE(FLogManager::ProcessLogCommand(TEXT("LogTestFilter Loud")));
	EXPECT_FALSE(FLogManager::ProcessLogCommand(TEXT("")));
	EXPECT_EQ(LogTestFilter.GetVerbosity(), ELogVerbosity::Log);
	// Rejected commands also answer in the log, and the answer names the part that was not
	// understood.
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConsoleResponse")), ELogVerbosity::Warning, TEXT("LogNoSuchCategory")));
	EXPECT_TRUE(Capture.Contains(FName(TEXT("LogConsoleResponse")), ELogVerbosity::Warning, TEXT("'Loud' is not a verbosity")));
}

TEST(LogTest, ClassCategoryAndConditionalLines)
{
	FScopedLogCapture Capture(false);
	FLogTestOwner::Report(true);
	const TArray<FCapturedLogLine> Lines = Capture.GetLines();
	ASSERT_EQ(Lines.Num(), 1) << *Capture.ToString();
	EXPECT_EQ(Lines[0].Category, FName(TEXT("LogTestOwned")));
	EXPECT_STREQ(*Lines[0].Message, "owned loud");
	// The lookup ignores case and returns the class's own category object, not a copy.
	EXPECT_EQ(FLogManager::FindCategory(TEXT("logtestowned")), &FLogTestOwner::LogTestOwned);
}

TEST(LogTest, VerbosityNamesRoundTrip)
{
	for (uint8 Level = ELogVerbosity::NoLogging; Level < ELogVerbosity::NumVerbosity; ++Level)
	{
		// Starts at a value that is no real level, so a parser that reports success without
		// writing its result fails the comparison.
		ELogVerbosity::Type Parsed = ELogVerbosity::NumVerbosity;
		ASSERT_TRUE(TryParseLogVerbosity(ToString(static_cast<ELogVerbosity::Type>(Level)), Parsed));
		EXPECT_EQ(Parsed, Level);
	}
	ELogVerbosity::Type Parsed = ELogVerbosity::Log;
	// "all" is a second name for the highest level, so it does not come back from ToString in the
	// round trip.
	EXPECT_TRUE(TryParseLogVerbosity(TEXT("all"), Parsed));
	EXPECT_EQ(Parsed, ELogVerbosity::VeryVerbose);
	// A shortened name is refused, and so is null.
	EXPECT_FALSE(TryParseLogVerbosity(TEXT("Verbos"), Parsed));
	EXPECT_FALSE(TryParseLogVerbosity(nullptr, Parsed));
}

TEST(LogTest, CaptureCollectsLinesFromManyThreads)
{
	FScopedLogCapture Capture(false);
	std::vector<std::thread> Threads;
	for (int32 Thread = 0; Thread < 4; ++Thread)
	{
		// Thread is captured by value; by reference, the worker would race with the loop that
		// increments it.
		Threads.emplace_back([Thread]() {
			for (int32 Line = 0; Line < 100; ++Line)
			{
				UE_LOG(LogTestFilter, Log, TEXT("thread %d line %d"), Thread, Line);
			}
		});
	}
	// Every worker must be joined before counting, both for a complete total of 4 * 100 = 400 and
	// because destroying a joinable std::thread terminates the program.
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	EXPECT_EQ(Capture.Num(), 400);
	// NAME_None matches any category. The text occurs in a single line, so exactly one hit shows
	// that lines were not mixed or doubled.
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Log, TEXT("thread 3 line 99")), 1);
}

TEST(LogTest, NestedCapturesBothRecordAndStopWhenDestroyed)
{
	FScopedLogCapture Outer(false);
	{
		FScopedLogCapture Inner(false);
		UE_LOG(LogTestFilter, Warning, TEXT("seen by both"));
		EXPECT_EQ(Inner.Num(), 1);
	}
	// The inner capture is gone by now; its end must not have detached the outer one, which holds
	// both lines.
	UE_LOG(LogTestFilter, Warning, TEXT("seen by outer"));
	EXPECT_EQ(Outer.Num(), 2);
}

TEST(LogDeathTest, FatalLineIsPrintedAndAborts)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	// The line must reach the child's error output before the abort, or the match fails although
	// the process died.
	EXPECT_DEATH(UE_LOG(LogTestFilter, Fatal, TEXT("cannot go on: %d"), 42), "LogTestFilter: Fatal: cannot go on: 42");
}
