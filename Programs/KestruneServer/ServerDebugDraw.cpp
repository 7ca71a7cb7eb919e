/*
 * Writes debug-draw snapshots as game time passes the requested times. TakeDue moves NextTime
 * forward through the ascending list as the game runs; TakeAtExit then writes the single exit
 * snapshot or warns about the times left over. An empty folder turns all of it off.
 */
#include "ServerDebugDraw.h"

#include "Core/Logging/Log.h"
#include "Core/Misc/Paths.h"
#include "Engine/Debug/DebugDrawSnapshot.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServerDebugDraw, Log, All)

namespace KestruneServer
{
	FServerDebugDrawSnapshots::FServerDebugDrawSnapshots(const FString& InFolder, std::vector<double> InTimes)
		: Folder(InFolder)
		, Times(std::move(InTimes))
	{
		if (IsEnabled())
		{
			FVisualLogger::Get().SetIsRecording(true);
			VisualLogSerial = FVisualLogger::Get().GetLastSerial();
		}
	}

	bool FServerDebugDrawSnapshots::TakeDue(const UWorld* World, double GameSeconds)
	{
		bool bWritten = true;
		// A small tolerance: game time is a sum of fixed steps.
		while (IsEnabled() && NextTime < Times.size() && GameSeconds + 1e-6 >= Times[NextTime])
		{
			// Take stands first so that it runs even after an earlier failure; a failed time is
			// passed over, not tried again.
			bWritten = Take(World, GameSeconds) && bWritten;
			++NextTime;
		}
		return bWritten;
	}

	bool FServerDebugDrawSnapshots::TakeAtExit(const UWorld* World, double GameSeconds)
	{
		if (!IsEnabled())
		{
			return true;
		}
		if (Times.empty())
		{
			return Take(World, GameSeconds);
		}
		bool bWritten = TakeDue(World, GameSeconds);
		for (; NextTime < Times.size(); ++NextTime)
		{
			UE_LOG(LogKestruneServerDebugDraw, Warning, TEXT("The debug-draw snapshot at %.3f s was not taken: the run ended at %.3f s."),
				Times[NextTime], GameSeconds);
		}
		return bWritten;
	}

	bool FServerDebugDrawSnapshots::Take(const UWorld* World, double GameSeconds)
	{
		// Named by order and game time, so that a folder listing sorts them.
		const FString File = FPaths::Combine(Folder, FString::Printf(TEXT("debug-draw-%04d-%010.3fs.json"), NumWritten + 1, GameSeconds));
		if (!FDebugDrawSnapshot::Write(World, File, VisualLogSerial))
		{
			return false;
		}
		// Raised only after a successful write, so a failed one leaves its number to the next. A
		// first snapshot at 12.5 s is named debug-draw-0001-000012.500s.json.
		++NumWritten;
		UE_LOG(LogKestruneServerDebugDraw, Log, TEXT("Debug-draw snapshot at %.3f s of game time written to %s."), GameSeconds, *File);
		return true;
	}
}
