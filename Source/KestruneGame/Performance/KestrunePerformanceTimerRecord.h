// The records of the named performance timers (see UKestrunePerformanceDebugMenu): one timer's
// recent durations, and one category's timers.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/String/Name.h"

struct FKestrunePerformanceTimerRecord
{
	// How many recent durations a timer keeps.
	static constexpr int32 MaxDurations = 30;

	// Recent durations in milliseconds, oldest first.
	TArray<double> Durations;
	// FPlatformTime::Seconds() at the last start.
	double StartTime = 0.0;

	// Appends a duration, dropping the oldest beyond MaxDurations.
	void AddDuration(double Milliseconds)
	{
		Durations.Add(Milliseconds);
		if (Durations.Num() > MaxDurations)
		{
			Durations.RemoveAt(0);
		}
	}
};

struct FKestrunePerformanceTimerCategory
{
	TMap<FName, FKestrunePerformanceTimerRecord> TimerRecords;
	// True from a start until the next stop.
	TMap<FName, bool> RunningTimers;
	// True from a stop until the duration has been read once.
	TMap<FName, bool> FinishedTimers;
	// Whether the debug page and ShowPerformance show the timer; false from its first start.
	TMap<FName, bool> TrackedTimers;
};
