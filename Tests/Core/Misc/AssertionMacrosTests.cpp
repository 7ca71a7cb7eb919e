/*
 * Drives the ensure, verify and check macros and reads back what they did from two places: the
 * process-wide count of fired ensures and the captured log. Helpers hold one ensure each, so that
 * repeated calls hit the same call site. The fixture clears the ensure state around each of its
 * tests, which lets the counts below start from zero. The aborting checks run as death tests,
 * since control does not come back from them.
 */
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	// One call site, failing or not on demand.
	bool EnsureAtOneSite(bool bCondition)
	{
		// The log test searches for the text "bCondition" and for this function's name, so
		// renaming either one changes the expected messages.
		return ensureMsgf(bCondition, TEXT("%s value was %d"), __FUNCTION__, bCondition ? 1 : 0);
	}

	bool EnsureAlwaysAtOneSite(bool bCondition)
	{
		return ensureAlways(bCondition);
	}

	class AssertionMacrosTest : public ::testing::Test
	{
	protected:
		// Call-site state outlives a test. Without this reset, a site that fired in an earlier
		// test would stay silent here and the expected counts would depend on test order.
		void SetUp() override { FDebug::ResetEnsures(); }
		void TearDown() override { FDebug::ResetEnsures(); }
	};
}

TEST_F(AssertionMacrosTest, EnsureReturnsConditionAndReportsOncePerCallSite)
{
	FScopedLogCapture Capture(false);
	EXPECT_TRUE(EnsureAtOneSite(true));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);

	EXPECT_FALSE(EnsureAtOneSite(false));
	EXPECT_FALSE(EnsureAtOneSite(false));
	EXPECT_FALSE(EnsureAtOneSite(false));
	// Three failures gave one report, yet each call still returned false: silencing affects the
	// report, not the result.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	EXPECT_EQ(Capture.Count(FName(TEXT("LogOutputDevice")), ELogVerbosity::Error, TEXT("Ensure condition failed: bCondition")), 1);
	// The message is formatted with the reporting function's name first.
	EXPECT_EQ(Capture.Count(FName(TEXT("LogOutputDevice")), ELogVerbosity::Error, TEXT("EnsureAtOneSite value was 0")), 1);

	// Another call site reports on its own.
	EXPECT_FALSE(ensure(1 + 1 == 3));
	// One from the helper's site plus one from the line above makes 2.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 2);
}

TEST_F(AssertionMacrosTest, ResetLetsEveryCallSiteReportAgain)
{
	FScopedLogCapture Capture(false);
	EXPECT_FALSE(EnsureAtOneSite(false));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);

	FDebug::ResetEnsures();
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
	EXPECT_FALSE(EnsureAtOneSite(false));
	EXPECT_FALSE(EnsureAtOneSite(false));
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	// The capture spans the reset, so it holds one report from before it and one from after; the
	// third failure was silent.
	EXPECT_EQ(Capture.Count(NAME_None, ELogVerbosity::Error, TEXT("EnsureAtOneSite value was 0")), 2);
}

TEST_F(AssertionMacrosTest, EnsureAlwaysReportsEveryFailure)
{
	FScopedLogCapture Capture(false);
	for (int32 Index = 0; Index < 3; ++Index)
	{
		EXPECT_FALSE(EnsureAlwaysAtOneSite(false));
	}
	EXPECT_TRUE(EnsureAlwaysAtOneSite(true));
	// Three failing passes count 3; the passing call adds nothing.
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 3);
}

TEST_F(AssertionMacrosTest, EnsureEvaluatesItsExpressionOnce)
{
	int32 Evaluations = 0;
	// The increment is a side effect on purpose: a macro that expanded its argument twice would
	// leave 2 here.
	EXPECT_TRUE(ensure(++Evaluations > 0));
	EXPECT_EQ(Evaluations, 1);
	int32 Verified = 0;
	verify(++Verified == 1);
	EXPECT_EQ(Verified, 1);
}

TEST_F(AssertionMacrosTest, OneCallSiteFailingOnManyThreadsReportsOnce)
{
	FScopedLogCapture Capture(false);
	std::vector<std::thread> Threads;
	std::atomic<int32> Failures{0};
	for (int32 Thread = 0; Thread < 8; ++Thread)
	{
		Threads.emplace_back([&Failures]() {
			for (int32 Index = 0; Index < 50; ++Index)
			{
				if (!EnsureAtOneSite(false))
				{
					++Failures;
				}
			}
		});
	}
	for (std::thread& Thread : Threads)
	{
		Thread.join();
	}
	// 8 threads times 50 calls: a call whose report is suppressed must still return false, also
	// when threads race for the first report.
	EXPECT_EQ(Failures.load(), 400);
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
}

TEST(AssertionMacrosDeathTest, ChecksAbortWithTheirExpressionAndMessage)
{
	GTEST_FLAG_SET(death_test_style, "threadsafe"); // other tests of this program run worker threads
	const int32 Count = 3;
	EXPECT_DEATH(check(Count == 4), "Assertion failed: Count == 4");
	// The output joins the expression's source text and the formatted message with one space.
	EXPECT_DEATH(checkf(Count < 0, TEXT("count was %d"), Count), "Assertion failed: Count < 0 count was 3");
	EXPECT_DEATH(verify(Count == 0), "Assertion failed: Count == 0");
	EXPECT_DEATH(checkNoEntry(), "Enclosing block should never be called");
}
