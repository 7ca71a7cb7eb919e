// The server's debug-draw snapshots ("--debug-draw-out"): at the requested game times, or once at exit,
// what the game world shows through debug drawing is written as one snapshot file per time into the
// output folder (see Engine/Debug/DebugDrawSnapshot.h; Programs/DebugDrawViewer shows them). Game thread.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

#include <vector>

class UWorld;

namespace KestruneServer
{
	class FServerDebugDrawSnapshots
	{
	public:
		// Folder empty: takes no snapshots. Times ascending; empty takes one at exit. Recording the visual
		// log starts here, so that the snapshots carry it.
		FServerDebugDrawSnapshots(const FString& InFolder, std::vector<double> InTimes);

		bool IsEnabled() const { return !Folder.IsEmpty(); }
		// Takes the snapshots whose time GameSeconds has reached. False when one could not be written.
		bool TakeDue(const UWorld* World, double GameSeconds);
		// At the end of the run: the snapshot at exit when no times were given; times not reached are
		// logged. False when one could not be written.
		bool TakeAtExit(const UWorld* World, double GameSeconds);

		int32 GetNumWritten() const { return NumWritten; }

	private:
		bool Take(const UWorld* World, double GameSeconds);

		FString Folder;
		std::vector<double> Times;
		size_t NextTime = 0;
		uint64 VisualLogSerial = 0;
		int32 NumWritten = 0;
	};
}
