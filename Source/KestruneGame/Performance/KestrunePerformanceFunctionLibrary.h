// UKestrunePerformanceFunctionLibrary: named performance timers for scripts and native code
// (forwards to the store of UKestrunePerformanceDebugMenu). Any thread.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/String/Name.h"
#include "Core/String/String.h"
#include "Engine/Kismet/BlueprintFunctionLibrary.h"

class UKestrunePerformanceFunctionLibrary : public UBlueprintFunctionLibrary
{
	KCLASS(UKestrunePerformanceFunctionLibrary, UBlueprintFunctionLibrary)

public:
	static void StartTimer(FName TimerName, FName InCategory = NAME_None);
	// The measured milliseconds (0.0 for a timer that was never started).
	static double StopTimer(FName TimerName, FName InCategory = NAME_None);
	// The new value of the timer, or an empty string when there is none.
	static FString GetPerformance(FName TimerName, FName InCategory = NAME_None);
	static TOptional<FString> GetPerformanceAsOptionalString(FName TimerName, FName InCategory = NAME_None);
};

// Times its own scope and files the duration as one stop of the named timer when it ends: for timers
// that several threads run at once, whose shared start and stop would mix their samples.
class FKestruneScopedTimerSample
{
public:
	explicit FKestruneScopedTimerSample(FName InTimerName, FName InCategory = NAME_None);
	~FKestruneScopedTimerSample();
	FKestruneScopedTimerSample(const FKestruneScopedTimerSample&) = delete;
	FKestruneScopedTimerSample& operator=(const FKestruneScopedTimerSample&) = delete;

private:
	FName TimerName;
	FName Category;
	double StartTime;
};
