// UKestrunePerformanceDebugMenu: the process-wide store of named performance timers, and the actor
// component that shows them as a debug page whose buttons switch each timer's tracking.
//
// Timers are started and stopped by name, optionally under a category (None stands for
// "No Category"), from the game thread and from worker threads: every static operation takes
// PerformanceLock for its whole access to the store, and takes no other lock meanwhile. A stop is
// reported once by the value queries; each timer keeps its last 30 durations.
//
// BeginPlay and EndPlay of a component empty the store, so timers started before a performance menu
// begins play are forgotten.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/HAL/CriticalSection.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Engine/Components/ActorComponent.h"
#include "KestruneGame/DebugSystem/KestruneDebugMenu.h"
#include "KestruneGame/Performance/KestrunePerformanceTimerRecord.h"

class UKestrunePerformanceDebugMenu : public UActorComponent, public IKestruneDebugMenu
{
	KCLASS(UKestrunePerformanceDebugMenu, UActorComponent)

public:
	UKestrunePerformanceDebugMenu() = default;

	// Timers measured by several threads at once: each caller keeps its own start (BeginTimerSample), and
	// EndTimerSample files the caller's own duration as one stop of the named timer under the lock, so
	// samples of concurrent callers do not mix (a shared start would be overwritten by the latest start).
	// EndTimerSample returns the milliseconds filed. Any thread.
	static double BeginTimerSample();
	static double EndTimerSample(FName TimerName, double StartTime, FName InCategory = NAME_None);

	// Any thread.
	static void TryStartTimer(FName TimerName, FName InCategory = NAME_None);
	// The measured milliseconds; 0.0 when the store holds no such started timer. Any thread.
	static double TryStopTimer(FName TimerName, FName InCategory = NAME_None);
	// The newest duration (two fractional digits at least) of the category the timer was last
	// started under, once per stop; unset while it runs, after it has been read, or when unknown.
	// InCategory does not change the result. Any thread.
	static TOptional<FString> GetPerformance(FName TimerName, FName InCategory = NAME_None);
	// Every known timer name with its tracking flag (OutMap is not cleared first). Any thread.
	static void GetPerformanceMap(TMap<FName, bool>& OutMap);
	// Sets the tracking flag of a known timer; does nothing for an unknown one. Any thread.
	static void SetPerformanceTracking(FName TimerName, bool bEnable);
	// Prints "<name> <value> ms" for every tracked timer with a new value: to the log, and on screen as
	// the engine's on-screen message of key 5000 + the timer's place in its category (10 s, yellow).
	// DisplayTime is not used. Any thread (on screen only from the game thread, with an engine).
	static void ShowPerformance(float DisplayTime, bool bPrintToScreen, bool bPrintToLog, bool bAverage);
	// Empties the store. Any thread.
	static void ResetPerformanceStore();

	// The category key a timer is filed under.
	static FName GetCategoryKey(FName InCategory);

	// The clock timers read (FPlatformTime::Seconds by default); tests pin it. Null restores the
	// default.
	using FTimeSource = double (*)();
	static void SetTimeSource(FTimeSource InTimeSource);

	// UActorComponent
	void BeginPlay() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

	// IKestruneDebugMenu
	FDebugData GetDebugData() override;
	void OnDebugMenuButtonPressed(FDebugButtonData& Button) override;

private:
	// Reads a category's value of the timer and marks it read. Called with PerformanceLock held.
	static TOptional<FString> ReadCategoryValue(FKestrunePerformanceTimerCategory& Category, FName TimerName, bool bAverage);
	static double Now();

	static TMap<FName, FKestrunePerformanceTimerCategory> PerformanceCategories;
	static TMap<FName, FName> TimerCategories;
	static FCriticalSection PerformanceLock;
};
