// Named performance timers: the store's rules on a pinned clock, the debug page, the component's
// life cycle, and starting and stopping from many threads at once.
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuSubsystem.h"
#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
	using Store = UKestrunePerformanceDebugMenu;
	using Lib = UKestrunePerformanceFunctionLibrary;

	// The pinned time is in seconds, while the timers report milliseconds. It is atomic, so it can
	// be read from any thread.
	std::atomic<double> GPinnedSeconds{100.0};
	double PinnedClock()
	{
		return GPinnedSeconds.load();
	}
	// 12.5 ms adds 0.0125 to the clock. The load and the store are separate steps, so two threads
	// calling this at once could lose an advance.
	void AdvanceMs(double Milliseconds)
	{
		GPinnedSeconds.store(GPinnedSeconds.load() + Milliseconds / 1000.0);
	}

	FName N(const TCHAR* Name)
	{
		return FName(Name);
	}

	// Times Name for Milliseconds on the pinned clock (from zero, so that the durations come out exact)
	// and answers what the stop reported.
	double TimeFor(const TCHAR* Name, double Milliseconds, FName Category = NAME_None)
	{
		// This moves the clock back for every timer, not just for Name. A timer still running
		// across this call would measure from a start on the old time line.
		GPinnedSeconds.store(0.0);
		Lib::StartTimer(N(Name), Category);
		AdvanceMs(Milliseconds);
		return Lib::StopTimer(N(Name), Category);
	}

	// The store and its time source are static and outlive a single test, so both are set before
	// each test and put back after it.
	class FPinnedTimerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Store::ResetPerformanceStore();
			Store::SetTimeSource(&PinnedClock);
		}
		void TearDown() override
		{
			// The clock is taken out again because tests outside this fixture use the same store
			// and would otherwise be timed with a clock that stands still.
			Store::SetTimeSource(nullptr);
			Store::ResetPerformanceStore();
		}
		static TMap<FName, bool> PerformanceMap()
		{
			TMap<FName, bool> Map;
			Store::GetPerformanceMap(Map);
			return Map;
		}
		// Runs ShowPerformance and joins the lines it logs. The call has a side effect: a value
		// printed once counts as reported, so a second call without a new stop can come back
		// empty.
		static FString ShownLines(bool bAverage)
		{
			FScopedLogCapture Capture(false);
			Store::ShowPerformance(5.0f, true, true, bAverage);
			FString Lines;
			for (const FCapturedLogLine& Line : Capture.GetLines())
			{
				// Lines of other categories or verbosities are left out, so the tests can compare
				// the whole text.
				if (Line.Category == FName(TEXT("LogPerformance")) && Line.Verbosity == ELogVerbosity::Display)
				{
					Lines += Line.Message + TEXT("\n");
				}
			}
			return Lines;
		}
	};

	// StopTimer gives the raw number, while the queries give text with two decimals, 12.5 becoming
	// "12.50". A query uses the value up: after it, the text form is empty and the optional form
	// unset.
	TEST_F(FPinnedTimerTest, StopAnswersTheDurationAndItIsReportedOnce)
	{
		EXPECT_NEAR(TimeFor(TEXT("A"), 12.5), 12.5, 1e-6);
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("A"))), FString(TEXT("12.50")));
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("A"))), FString());
		EXPECT_FALSE(Lib::GetPerformanceAsOptionalString(N(TEXT("A"))).IsSet());

		// The next stop is reported again; the category argument does not matter for the query.
		EXPECT_NEAR(TimeFor(TEXT("A"), 3.0), 3.0, 1e-6);
		// The timer ran without a category, yet asking with "Elsewhere" still finds it.
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("A")), N(TEXT("Elsewhere"))), FString(TEXT("3.00")));
	}

	TEST_F(FPinnedTimerTest, OverlappingSamplesEachFileTheirOwnDuration)
	{
		// Two workers time "Everything" at once: from 0 to 15 ms and from 10 to 30 ms.
		GPinnedSeconds.store(0.0);
		// The caller holds the start time, so overlapping samples of one name can't disturb each
		// other. First is taken at 0 ms and Second at 10 ms, which gives 15 - 0 = 15 and 30 - 10 =
		// 20.
		const double First = Store::BeginTimerSample();
		AdvanceMs(10.0);
		const double Second = Store::BeginTimerSample();
		AdvanceMs(5.0);
		EXPECT_NEAR(Store::EndTimerSample(N(TEXT("Everything")), First), 15.0, 1e-6);
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("Everything"))), FString(TEXT("15.00")));
		AdvanceMs(15.0);
		EXPECT_NEAR(Store::EndTimerSample(N(TEXT("Everything")), Second), 20.0, 1e-6);
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("Everything"))), FString(TEXT("20.00")));
		EXPECT_TRUE(PerformanceMap().Contains(N(TEXT("Everything"))));

		// The shared start and stop of the same pattern mix them: the first stop measures from the
		// second start.
		GPinnedSeconds.store(0.0);
		Lib::StartTimer(N(TEXT("Shared")));
		AdvanceMs(10.0);
		// This start replaces the one at 0 ms, so the stop at 15 ms gives 5 and not 15.
		Lib::StartTimer(N(TEXT("Shared")));
		AdvanceMs(5.0);
		EXPECT_NEAR(Lib::StopTimer(N(TEXT("Shared"))), 5.0, 1e-6);

		// A sample leaves a running start of the shared form alone.
		GPinnedSeconds.store(0.0);
		Lib::StartTimer(N(TEXT("Mixed")));
		{
			// The inner braces end the sample's life at 2 ms, which files its duration. The shared
			// start at 0 ms stays in place, so the stop at 5 ms gives the full 5.
			const FKestruneScopedTimerSample Sample(N(TEXT("Mixed")));
			AdvanceMs(2.0);
		}
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("Mixed"))), FString()) << "the shared start still runs";
		AdvanceMs(3.0);
		EXPECT_NEAR(Lib::StopTimer(N(TEXT("Mixed"))), 5.0, 1e-6);
	}

	// A stop without a start answers 0 and doesn't even create an entry, so the map stays empty.
	TEST_F(FPinnedTimerTest, StoppingATimerThatNeverStartedRecordsNothing)
	{
		EXPECT_DOUBLE_EQ(Lib::StopTimer(N(TEXT("Never"))), 0.0);
		EXPECT_DOUBLE_EQ(Lib::StopTimer(N(TEXT("Never")), N(TEXT("Cat"))), 0.0);
		EXPECT_EQ(PerformanceMap().Num(), 0);
		EXPECT_FALSE(Lib::GetPerformanceAsOptionalString(N(TEXT("Never"))).IsSet());

		// Stopping under another category than the start finds nothing either.
		Lib::StartTimer(N(TEXT("B")), N(TEXT("One")));
		AdvanceMs(4.0);
		// Starts are kept by name and category together. This failed stop must not clear the start
		// under "One", which still gives its 4 ms on the next line.
		EXPECT_DOUBLE_EQ(Lib::StopTimer(N(TEXT("B")), N(TEXT("Two"))), 0.0);
		EXPECT_NEAR(Lib::StopTimer(N(TEXT("B")), N(TEXT("One"))), 4.0, 1e-6);
	}

	TEST_F(FPinnedTimerTest, ARunningTimerReadsUnsetEvenWithOlderDurations)
	{
		// The 5 ms are left unread on purpose: the query below comes back unset because the timer
		// runs, not because the value was used up.
		TimeFor(TEXT("R"), 5.0);
		Lib::StartTimer(N(TEXT("R")));
		EXPECT_FALSE(Lib::GetPerformanceAsOptionalString(N(TEXT("R"))).IsSet());
		AdvanceMs(1.0);
		EXPECT_NEAR(Lib::StopTimer(N(TEXT("R"))), 1.0, 1e-6);
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("R"))), FString(TEXT("1.00")));
	}

	// The timer is known to the store after a stop of 0 ms, but a query can't tell that zero from
	// a value already read.
	TEST_F(FPinnedTimerTest, AZeroDurationIsNotReported)
	{
		EXPECT_NEAR(TimeFor(TEXT("Z"), 0.0), 0.0, 1e-6);
		EXPECT_FALSE(Lib::GetPerformanceAsOptionalString(N(TEXT("Z"))).IsSet());
		EXPECT_TRUE(PerformanceMap().Contains(N(TEXT("Z"))));
	}

	TEST_F(FPinnedTimerTest, TheWindowKeepsTheLastThirtyAndTheAverageIgnoresZeros)
	{
		// 31 stops of 1 .. 31 ms: the window keeps 2 .. 31, whose mean is 16.5 (with all 31 it would be 16).
		for (int32 Milliseconds = 1; Milliseconds <= 31; ++Milliseconds)
		{
			TimeFor(TEXT("W"), Milliseconds);
		}
		// Tracking is switched on after the stops because a name the store doesn't know yet is
		// ignored.
		Store::SetPerformanceTracking(N(TEXT("W")), true);
		EXPECT_EQ(ShownLines(true), FString(TEXT("W 16.50 ms\n")));

		// Zero durations push old ones out but do not pull the mean down: the window is now
		// 3 .. 31 plus a zero, whose non-zero mean is 17.
		TimeFor(TEXT("W"), 0.0);
		// The values 3 to 31 add up to 493, and 493 / 29 = 17. Counting the zero as well would
		// give 493 / 30, about 16.43.
		EXPECT_EQ(ShownLines(true), FString(TEXT("W 17.00 ms\n")));
	}

	TEST_F(FPinnedTimerTest, ShowPerformancePrintsOnlyTrackedTimersWithANewValue)
	{
		TimeFor(TEXT("Tracked"), 2.0, N(TEXT("Nav")));
		TimeFor(TEXT("Untracked"), 3.0, N(TEXT("Nav")));
		TMap<FName, bool> Map = PerformanceMap();
		ASSERT_EQ(Map.Num(), 2);
		EXPECT_FALSE(*Map.Find(N(TEXT("Tracked"))));

		// Passing over an untracked timer must not use up its value: the same 2 ms are printed
		// below once tracking is on.
		EXPECT_EQ(ShownLines(false), FString());
		Store::SetPerformanceTracking(N(TEXT("Tracked")), true);
		EXPECT_TRUE(*PerformanceMap().Find(N(TEXT("Tracked"))));
		EXPECT_EQ(ShownLines(false), FString(TEXT("Tracked 2.00 ms\n")));
		// Reported once.
		EXPECT_EQ(ShownLines(false), FString());

		// Unknown names change nothing.
		Store::SetPerformanceTracking(N(TEXT("Unknown")), true);
		EXPECT_EQ(PerformanceMap().Num(), 2);
		EXPECT_FALSE(PerformanceMap().Contains(N(TEXT("Unknown"))));
	}

	TEST_F(FPinnedTimerTest, ALaterStartUnderAnotherCategoryMovesTheTimer)
	{
		TimeFor(TEXT("M"), 2.0, N(TEXT("First")));
		// The name now belongs to "Second", so the query gives 7 and never falls back to the
		// unread 2 ms under "First".
		TimeFor(TEXT("M"), 7.0, N(TEXT("Second")));
		EXPECT_EQ(Lib::GetPerformance(N(TEXT("M"))), FString(TEXT("7.00")));
		// The first category still holds its own unread value, but queries go to the last category.
		EXPECT_FALSE(Lib::GetPerformanceAsOptionalString(N(TEXT("M"))).IsSet());
		// Timers without a category are filed under this readable key, which the debug page also
		// uses as its heading.
		EXPECT_EQ(Store::GetCategoryKey(NAME_None), FName(TEXT("No Category")));
	}

	TEST_F(FPinnedTimerTest, TheDebugPageShowsEveryTimerByCategoryAndItsButtonsSwitchTracking)
	{
		TimeFor(TEXT("GridTick"), 4.25, N(TEXT("Navigation")));
		TimeFor(TEXT("Search"), 1.5, N(TEXT("Navigation")));
		TimeFor(TEXT("Loose"), 2.0);
		// Restarting Search hides its unread 1.5 ms, so the page must show the button without a
		// value.
		Lib::StartTimer(N(TEXT("Search")), N(TEXT("Navigation")));

		// This component is never registered, so it doesn't begin play, which would empty the
		// store. It can still show the timers because they are static and not part of the
		// component.
		UKestrunePerformanceDebugMenu* Menu = NewObject<UKestrunePerformanceDebugMenu>();
		FDebugData Page = Menu->GetDebugData();
		EXPECT_EQ(Page.Headline.ToString(), FString(TEXT("Performance")));
		EXPECT_TRUE(Page.TitlesWithParagraphs.IsEmpty());
		EXPECT_TRUE(Page.DebugButtons.IsEmpty());
		ASSERT_EQ(Page.PerformanceButtons.Num(), 2);

		const TArray<FButtonWithTextData>* Navigation = Page.PerformanceButtons.Find(N(TEXT("Navigation")));
		ASSERT_NE(Navigation, nullptr);
		ASSERT_EQ(Navigation->Num(), 2);
		// Ids count from 0 within a category, so GridTick and Loose both have 0. An Id alone
		// doesn't identify a timer.
		const FButtonWithTextData& Grid = (*Navigation)[0];
		EXPECT_EQ(Grid.ButtonData.ButtonText.ToString(), FString(TEXT("GridTick")));
		EXPECT_TRUE(Grid.ButtonData.bIsPerformance);
		EXPECT_FALSE(Grid.ButtonData.bValue);
		EXPECT_EQ(Grid.ButtonData.Id, 0);
		ASSERT_TRUE(Grid.PerformanceText.IsSet());
		EXPECT_EQ(Grid.PerformanceText.GetValue().ToString(), FString(TEXT("4.25")));
		// Running: no value.
		EXPECT_EQ((*Navigation)[1].ButtonData.Id, 1);
		EXPECT_FALSE((*Navigation)[1].PerformanceText.IsSet());

		const TArray<FButtonWithTextData>* Loose = Page.PerformanceButtons.Find(N(TEXT("No Category")));
		ASSERT_NE(Loose, nullptr);
		ASSERT_EQ(Loose->Num(), 1);
		EXPECT_EQ((*Loose)[0].ButtonData.Id, 0);

		// The page read the value: the next page has none.
		EXPECT_FALSE(Menu->GetDebugData().PerformanceButtons.Find(N(TEXT("Navigation")))->operator[](0).PerformanceText.IsSet());

		// A press carries the wanted state in bValue: true switches tracking on, false switches it
		// off. The button is copied because the page is const here and stays as it was read.
		FDebugButtonData Press = Grid.ButtonData;
		Press.bValue = true;
		Menu->OnDebugMenuButtonPressed(Press);
		EXPECT_TRUE(*PerformanceMap().Find(N(TEXT("GridTick"))));
		EXPECT_TRUE(Menu->GetDebugData().PerformanceButtons.Find(N(TEXT("Navigation")))->operator[](0).ButtonData.bValue);
		Press.bValue = false;
		Menu->OnDebugMenuButtonPressed(Press);
		EXPECT_FALSE(*PerformanceMap().Find(N(TEXT("GridTick"))));
		Menu->MarkAsGarbage();
	}

	TEST(PerformanceDebugMenuComponent, BeginPlayEmptiesTheStoreAndRegistersThePage)
	{
		CoreFrameworkTest::FRunningEngine Engine;
		// Without a timer recorded beforehand, the empty map after begin play would prove nothing.
		Lib::StartTimer(N(TEXT("BeforePlay")));
		Lib::StopTimer(N(TEXT("BeforePlay")));

		AActor* Display = Engine.GetWorld()->SpawnActor<AActor>();
		ASSERT_NE(Display, nullptr);
		UKestrunePerformanceDebugMenu* Menu = NewObject<UKestrunePerformanceDebugMenu>(Display);
		// Registering with an actor of a world in play begins play for the component at once,
		// which clears the store and adds the page to the registry.
		Menu->RegisterComponent();
		ASSERT_TRUE(Menu->HasBegunPlay());

		TMap<FName, bool> Map;
		Store::GetPerformanceMap(Map);
		EXPECT_EQ(Map.Num(), 0);
		UKestruneDebugMenuSubsystem* Registry = Engine.GetGameInstance()->GetSubsystem<UKestruneDebugMenuSubsystem>();
		ASSERT_EQ(Registry->GetDebugDataInterfaces().Num(), 1);
		EXPECT_EQ(Registry->GetDebugDataInterfaces()[0].GetObject(), Menu);

		Lib::StartTimer(N(TEXT("DuringPlay")));
		Lib::StopTimer(N(TEXT("DuringPlay")));
		// Destroying the owner ends play for the component. That empties the store again and takes
		// the page out of the registry, so no entry for a destroyed component is left there.
		Display->Destroy();
		Map.Empty();
		Store::GetPerformanceMap(Map);
		EXPECT_EQ(Map.Num(), 0);
		EXPECT_TRUE(Registry->GetDebugDataInterfaces().IsEmpty());
	}

	// Worker threads start and stop their own and shared timers while the game thread reads the store.
	TEST(PerformanceTimersAcrossThreads, StartsAndStopsFromManyThreadsKeepTheStoreConsistent)
	{
		// This test isn't in the fixture, so it resets the store itself. It runs without the
		// pinned clock, so durations vary and just their sign is checked.
		Store::ResetPerformanceStore();
		constexpr int32 NumThreads = 8;
		constexpr int32 Rounds = 400;
		std::atomic<int32> NegativeDurations{0};
		std::atomic<bool> bWorkersDone{false};
		std::vector<std::thread> Workers;
		for (int32 ThreadIndex = 0; ThreadIndex < NumThreads; ++ThreadIndex)
		{
			// The index is captured by value because the loop changes it. The counter is captured
			// by reference and stays valid because the threads are joined before the test ends.
			Workers.emplace_back([ThreadIndex, &NegativeDurations]() {
				const FName Own(*FString::Printf(TEXT("Worker%d"), ThreadIndex));
				const FName Category(ThreadIndex % 2 == 0 ? TEXT("Even") : TEXT("Odd"));
				for (int32 Round = 0; Round < Rounds; ++Round)
				{
					Lib::StartTimer(Own, Category);
					Lib::StartTimer(N(TEXT("Shared")), N(TEXT("SharedCategory")));
					// Another worker may have stopped or restarted "Shared" in between. The answer
					// is then 0 or a shorter time, and both are accepted.
					const double Shared = Lib::StopTimer(N(TEXT("Shared")), N(TEXT("SharedCategory")));
					const double Mine = Lib::StopTimer(Own, Category);
					if (Shared < 0.0 || Mine < 0.0)
					{
						NegativeDurations.fetch_add(1);
					}
					// The timer has been stopped at least once by now, so its name is known. Round
					// 0 switches tracking on and round 399, the last, switches it off.
					Store::SetPerformanceTracking(Own, Round % 2 == 0);
				}
			});
		}
		// Reads go on until the flag is set, so they overlap with the workers' starts and stops.
		std::thread Reader([&bWorkersDone]() {
			UKestrunePerformanceDebugMenu* Menu = NewObject<UKestrunePerformanceDebugMenu>();
			while (!bWorkersDone.load())
			{
				TMap<FName, bool> Map;
				Store::GetPerformanceMap(Map);
				Store::ShowPerformance(1.0f, false, false, true);
				(void)Menu->GetDebugData();
				(void)Lib::GetPerformance(N(TEXT("Shared")));
			}
			Menu->MarkAsGarbage();
		});
		for (std::thread& Worker : Workers)
		{
			Worker.join();
		}
		// The flag is set after the workers are joined, so the reader keeps going for as long as
		// they write. Without it the reader would never end and its join would hang.
		bWorkersDone.store(true);
		Reader.join();

		EXPECT_EQ(NegativeDurations.load(), 0);
		TMap<FName, bool> Map;
		Store::GetPerformanceMap(Map);
		// Eight timers of the workers' own and the shared one make 9, however often they were
		// stopped.
		EXPECT_EQ(Map.Num(), NumThreads + 1);
		for (int32 ThreadIndex = 0; ThreadIndex < NumThreads; ++ThreadIndex)
		{
			const bool* bTracked = Map.Find(FName(*FString::Printf(TEXT("Worker%d"), ThreadIndex)));
			ASSERT_NE(bTracked, nullptr);
			// The last round (an odd one) switched tracking off.
			EXPECT_FALSE(*bTracked);
		}
		// Every worker stopped every timer: the page shows the per-thread timers under their categories.
		UKestrunePerformanceDebugMenu* Menu = NewObject<UKestrunePerformanceDebugMenu>();
		const FDebugData Page = Menu->GetDebugData();
		ASSERT_NE(Page.PerformanceButtons.Find(N(TEXT("Even"))), nullptr);
		// Thread indexes 0, 2, 4 and 6 file under "Even" and 1, 3, 5 and 7 under "Odd", four
		// timers each.
		EXPECT_EQ(Page.PerformanceButtons.Find(N(TEXT("Even")))->Num(), NumThreads / 2);
		EXPECT_EQ(Page.PerformanceButtons.Find(N(TEXT("Odd")))->Num(), NumThreads / 2);
		EXPECT_EQ(Page.PerformanceButtons.Find(N(TEXT("SharedCategory")))->Num(), 1);
		Menu->MarkAsGarbage();
		Store::ResetPerformanceStore();
	}
}
