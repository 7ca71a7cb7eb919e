/*
 * Collects named timings by category in static maps shared by all threads, and shows them on
 * screen, in the log and on a debug menu page. A timing comes either from a start and stop that
 * share the stored start time, or from a sample whose start time the caller holds. PerformanceLock
 * guards both maps, and ReadCategoryValue relies on its caller holding it. Readers consume: a
 * finished measurement is handed out once, to whichever reader asks first. The maps outlive any
 * one menu object, so BeginPlay and EndPlay empty them.
 */
#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"

#include "Core/HAL/ThreadingBase.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"

#include "Core/HAL/PlatformTime.h"
#include "Core/Math/MathUtility.h"
#include "Core/String/Text.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenuFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"

#include <atomic>
#include <cmath>

TMap<FName, FKestrunePerformanceTimerCategory> UKestrunePerformanceDebugMenu::PerformanceCategories;
TMap<FName, FName> UKestrunePerformanceDebugMenu::TimerCategories;
FCriticalSection UKestrunePerformanceDebugMenu::PerformanceLock;

namespace
{
	// Atomic because timers on any thread read it while it may be replaced; null selects the
	// platform clock.
	std::atomic<UKestrunePerformanceDebugMenu::FTimeSource> GTimeSource{nullptr};
}

void UKestrunePerformanceDebugMenu::SetTimeSource(FTimeSource InTimeSource)
{
	GTimeSource.store(InTimeSource);
}

double UKestrunePerformanceDebugMenu::Now()
{
	const FTimeSource Source = GTimeSource.load();
	return Source ? Source() : FPlatformTime::Seconds();
}

FName UKestrunePerformanceDebugMenu::GetCategoryKey(FName InCategory)
{
	// Timers without a category share this key, also with callers that pass the same name
	// explicitly.
	static const FName NoCategory(TEXT("No Category"));
	return InCategory.IsNone() ? NoCategory : InCategory;
}

void UKestrunePerformanceDebugMenu::TryStartTimer(FName TimerName, FName InCategory)
{
	const FName CategoryKey = GetCategoryKey(InCategory);

	// The clock is read under the lock, so that starts and stops of one name from different threads
	// are ordered as their clock readings are (a stop never sees a later start's time).
	FScopeLock Lock(&PerformanceLock);
	const double StartTime = Now();
	FKestrunePerformanceTimerCategory& Category = PerformanceCategories.FindOrAdd(CategoryKey);
	// New timers begin with tracking off, so ShowPerformance skips them until it is switched on.
	// The check keeps a later start from undoing that choice.
	if (!Category.TrackedTimers.Contains(TimerName))
	{
		Category.TrackedTimers.Add(TimerName, false);
	}
	FKestrunePerformanceTimerRecord& Record = Category.TimerRecords.FindOrAdd(TimerName);
	Category.RunningTimers.FindOrAdd(TimerName) = true;
	Category.FinishedTimers.FindOrAdd(TimerName) = false;
	// Starting again before a stop moves the start time, so the stop measures from the latest
	// start.
	Record.StartTime = StartTime;
	// The latest category wins: lookups by name alone go to the category that last started or
	// sampled the timer.
	TimerCategories.FindOrAdd(TimerName) = CategoryKey;
}

// Stores nothing: the caller keeps the returned time and passes it to EndTimerSample, so
// overlapping samples of one name do not overwrite each other's start.
double UKestrunePerformanceDebugMenu::BeginTimerSample()
{
	FScopeLock Lock(&PerformanceLock);
	return Now();
}

double UKestrunePerformanceDebugMenu::EndTimerSample(FName TimerName, double StartTime, FName InCategory)
{
	const FName CategoryKey = GetCategoryKey(InCategory);

	FScopeLock Lock(&PerformanceLock);
	const double StopTime = Now();
	FKestrunePerformanceTimerCategory& Category = PerformanceCategories.FindOrAdd(CategoryKey);
	if (!Category.TrackedTimers.Contains(TimerName))
	{
		Category.TrackedTimers.Add(TimerName, false);
	}
	FKestrunePerformanceTimerRecord& Record = Category.TimerRecords.FindOrAdd(TimerName);
	// A start of the shared form may be under way: its start time and running flag stay as they are.
	Category.RunningTimers.FindOrAdd(TimerName);
	// Seconds to milliseconds: a start at 2.0 and a stop at 2.5 record 500.
	Record.AddDuration((StopTime - StartTime) * 1000.0);
	Category.FinishedTimers.FindOrAdd(TimerName) = true;
	TimerCategories.FindOrAdd(TimerName) = CategoryKey;
	return Record.Durations.Last();
}

double UKestrunePerformanceDebugMenu::TryStopTimer(FName TimerName, FName InCategory)
{
	const FName CategoryKey = GetCategoryKey(InCategory);

	FScopeLock Lock(&PerformanceLock);
	const double StopTime = Now();
	FKestrunePerformanceTimerCategory* Category = PerformanceCategories.Find(CategoryKey);
	// The category must be the one used at the start, as it is not looked up from the name here.
	// An unknown timer, or one cleared by a reset, answers 0 and records nothing.
	if (Category == nullptr || !Category->TrackedTimers.Contains(TimerName))
	{
		return 0.0;
	}
	Category->RunningTimers.FindOrAdd(TimerName) = false;
	FKestrunePerformanceTimerRecord* Record = Category->TimerRecords.Find(TimerName);
	if (Record == nullptr)
	{
		return 0.0;
	}
	Record->AddDuration((StopTime - Record->StartTime) * 1000.0);
	Category->FinishedTimers.FindOrAdd(TimerName) = true;
	return Record->Durations.Last();
}

TOptional<FString> UKestrunePerformanceDebugMenu::ReadCategoryValue(FKestrunePerformanceTimerCategory& Category, FName TimerName, bool bAverage)
{
	const FKestrunePerformanceTimerRecord* Record = Category.TimerRecords.Find(TimerName);
	if (Record == nullptr)
	{
		return TOptional<FString>();
	}
	double Value = Record->Durations.IsEmpty() ? 0.0 : Record->Durations.Last();
	if (bAverage)
	{
		double Sum = 0.0;
		int32 Count = 0;
		for (const double Duration : Record->Durations)
		{
			// Near-zero durations are left out of the average: 4, 0 and 8 give 12 / 2 = 6. When
			// none remain the divisor is 1, and the resulting 0 counts as no value below.
			if (std::fabs(Duration) > 1e-8)
			{
				Sum += Duration;
				++Count;
			}
		}
		Value = Sum / static_cast<double>(Count > 0 ? Count : 1);
	}
	const bool* bRunning = Category.RunningTimers.Find(TimerName);
	bool* bFinished = Category.FinishedTimers.Find(TimerName);
	// Nothing is reported for a zero value, while a shared start is still running, or when the
	// last result was already read. Otherwise the finished flag is cleared, and the next stop or
	// sample sets it again.
	if (Value == 0.0 || (bRunning && *bRunning) || bFinished == nullptr || !*bFinished)
	{
		return TOptional<FString>();
	}
	*bFinished = false;
	return TOptional<FString>(FString::SanitizeFloat(Value, 2));
}

TOptional<FString> UKestrunePerformanceDebugMenu::GetPerformance(FName TimerName, FName InCategory)
{
	FScopeLock Lock(&PerformanceLock);
	const FName* CategoryKey = TimerCategories.Find(TimerName);
	if (CategoryKey == nullptr)
	{
		return TOptional<FString>();
	}
	FKestrunePerformanceTimerCategory* Category = PerformanceCategories.Find(*CategoryKey);
	if (Category == nullptr)
	{
		return TOptional<FString>();
	}
	return ReadCategoryValue(*Category, TimerName, false);
}

void UKestrunePerformanceDebugMenu::GetPerformanceMap(TMap<FName, bool>& OutMap)
{
	FScopeLock Lock(&PerformanceLock);
	// Adds to or overwrites entries in OutMap without emptying it first.
	for (const TPair<FName, FName>& Entry : TimerCategories)
	{
		const FKestrunePerformanceTimerCategory* Category = PerformanceCategories.Find(Entry.Value);
		const bool* bTracked = Category ? Category->TrackedTimers.Find(Entry.Key) : nullptr;
		OutMap.FindOrAdd(Entry.Key) = bTracked ? *bTracked : false;
	}
}

void UKestrunePerformanceDebugMenu::SetPerformanceTracking(FName TimerName, bool bEnable)
{
	FScopeLock Lock(&PerformanceLock);
	const FName* CategoryKey = TimerCategories.Find(TimerName);
	FKestrunePerformanceTimerCategory* Category = CategoryKey ? PerformanceCategories.Find(*CategoryKey) : nullptr;
	bool* bTracked = Category ? Category->TrackedTimers.Find(TimerName) : nullptr;
	// A name that was not started or sampled since the last reset is ignored.
	if (bTracked)
	{
		*bTracked = bEnable;
	}
}

void UKestrunePerformanceDebugMenu::ShowPerformance(float DisplayTime, bool bPrintToScreen, bool bPrintToLog, bool bAverage)
{
	FScopeLock Lock(&PerformanceLock);
	for (TPair<FName, FKestrunePerformanceTimerCategory>& CategoryEntry : PerformanceCategories)
	{
		FKestrunePerformanceTimerCategory& Category = CategoryEntry.Value;
		// The on-screen key counts the timer's place in its category from 5001.
		uint64 ScreenKey = 5000;
		for (const TPair<FName, bool>& Tracked : Category.TrackedTimers)
		{
			// Counted before the skips below, so a timer's key does not depend on which others are
			// tracked: the second is 5002 even when the first prints nothing.
			++ScreenKey;
			if (!Tracked.Value)
			{
				continue;
			}
			// Reading uses up the result, so a later call prints this timer again only after a new
			// measurement.
			const TOptional<FString> Value = ReadCategoryValue(Category, Tracked.Key, bAverage);
			if (!Value.IsSet())
			{
				continue;
			}
			const FString Line = FString::Printf(TEXT("%s %s ms"), *Tracked.Key.ToString(), *Value.GetValue());
			if (bPrintToLog)
			{
				UE_LOG(LogPerformance, Display, TEXT("%s"), *Line);
			}
			// On-screen messages belong to the game thread; a print from elsewhere goes to the log only.
			if (bPrintToScreen && GEngine && IsInGameThread())
			{
				GEngine->AddOnScreenDebugMessage(ScreenKey, 10.f, FColor(255, 255, 0, 255), Line);
			}
		}
	}
}

void UKestrunePerformanceDebugMenu::ResetPerformanceStore()
{
	// A shared timer running across the reset loses its start; a sample still ends normally, since
	// its caller holds the start time.
	FScopeLock Lock(&PerformanceLock);
	PerformanceCategories.Empty();
	TimerCategories.Empty();
}

void UKestrunePerformanceDebugMenu::BeginPlay()
{
	Super::BeginPlay();
	// Emptied before the page is registered, so it starts without timings from before this point.
	ResetPerformanceStore();
	UKestruneDebugMenuFunctionLibrary::AddDebugContext(TScriptInterface<IKestruneDebugMenu>(this), this);
}

void UKestrunePerformanceDebugMenu::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	ResetPerformanceStore();
	UKestruneDebugMenuFunctionLibrary::RemoveDebugContext(TScriptInterface<IKestruneDebugMenu>(this), this);
	Super::EndPlay(EndPlayReason);
}

FDebugData UKestrunePerformanceDebugMenu::GetDebugData()
{
	FDebugData Page;
	Page.Headline = FText::FromString(TEXT("Performance"));

	FScopeLock Lock(&PerformanceLock);
	for (TPair<FName, FKestrunePerformanceTimerCategory>& CategoryEntry : PerformanceCategories)
	{
		FKestrunePerformanceTimerCategory& Category = CategoryEntry.Value;
		TArray<FButtonWithTextData>& Buttons = Page.PerformanceButtons.FindOrAdd(CategoryEntry.Key);
		for (const TPair<FName, bool>& Tracked : Category.TrackedTimers)
		{
			FButtonWithTextData Entry;
			Entry.ButtonData.ButtonText = FText::FromName(Tracked.Key);
			Entry.ButtonData.bIsPerformance = true;
			Entry.ButtonData.bValue = Tracked.Value;
			// The button's index within its own category, starting at 0.
			Entry.ButtonData.Id = Buttons.Num();
			// This read also consumes the result: a page built again before a new measurement
			// leaves the text unset.
			const TOptional<FString> Value = ReadCategoryValue(Category, Tracked.Key, false);
			if (Value.IsSet())
			{
				Entry.PerformanceText = FText::FromString(Value.GetValue());
			}
			Buttons.Add(Entry);
		}
	}
	return Page;
}

void UKestrunePerformanceDebugMenu::OnDebugMenuButtonPressed(FDebugButtonData& Button)
{
	// The button's text is the timer's name as GetDebugData wrote it, and it is the key back to
	// the timer, so it must stay the plain name.
	SetPerformanceTracking(FName(*Button.ButtonText.ToString()), Button.bValue);
}
