/*
 * Forwards timer calls to the process-wide store and wraps the timing of one scope in an object.
 * Named starts and stops share one start time per timer and category, while
 * FKestruneScopedTimerSample holds its own from constructor to destructor. Reading a value
 * consumes it, so both getters draw on the same single read per stop.
 */
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"

void UKestrunePerformanceFunctionLibrary::StartTimer(FName TimerName, FName InCategory)
{
	UKestrunePerformanceDebugMenu::TryStartTimer(TimerName, InCategory);
}

double UKestrunePerformanceFunctionLibrary::StopTimer(FName TimerName, FName InCategory)
{
	return UKestrunePerformanceDebugMenu::TryStopTimer(TimerName, InCategory);
}

FString UKestrunePerformanceFunctionLibrary::GetPerformance(FName TimerName, FName InCategory)
{
	return UKestrunePerformanceDebugMenu::GetPerformance(TimerName, InCategory).Get(FString());
}

TOptional<FString> UKestrunePerformanceFunctionLibrary::GetPerformanceAsOptionalString(FName TimerName, FName InCategory)
{
	return UKestrunePerformanceDebugMenu::GetPerformance(TimerName, InCategory);
}

FKestruneScopedTimerSample::FKestruneScopedTimerSample(FName InTimerName, FName InCategory)
	: TimerName(InTimerName), Category(InCategory), StartTime(UKestrunePerformanceDebugMenu::BeginTimerSample())
{
}

FKestruneScopedTimerSample::~FKestruneScopedTimerSample()
{
	// Runs however the scope is left, early returns included; the returned milliseconds are
	// dropped.
	UKestrunePerformanceDebugMenu::EndTimerSample(TimerName, StartTime, Category);
}
