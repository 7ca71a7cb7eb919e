// The server's world content: the voxel terrain built for the configured seed, then the navigation on
// it. Game thread only; called once the game world plays.
#pragma once

#include "Core/Math/Vector.h"
#include "Core/String/String.h"

#include "Core/CoreTypes.h"

class AKestrunePerformanceDisplay;
class UWorld;

namespace KestruneServer
{
	// The seed of the server's voxel world: "WorldSeed" in the section "/Script/KestruneServer.Server" of the
	// game config, 1 when unset.
	int32 GetConfiguredWorldSeed();

	// Spawns the world's voxel terrain for the configured seed, builds it before the first frame and logs
	// its chunk count, triangle count and build time. False, with an error in the log, when it fails.
	bool BuildVoxelWorld(UWorld* World);
	// The same for the given seed (the hosted session's).
	bool BuildVoxelWorld(UWorld* World, int32 Seed);

	// Starts the world's navigation for the default navigation asset, on which the server's creatures
	// register as they spawn. False, with an error in the log, when the world cannot navigate.
	bool StartNavigation(UWorld* World);
	// "--nav-debug": places the navigation test actor at the focus, working in the game with the game
	// mode's navigation, drawing the views of the debug asset every interval. An asset that does not load
	// is logged as an error and the server runs on without it.
	void StartNavigationDebug(UWorld* World, const FString& DebugAssetPath, const FVector& Focus, float Interval);

	// Places the default map's performance display: the named timers listed under "PerformanceTrackers"
	// in the section "/Script/KestruneServer.Server" of the game config are tracked and printed to the
	// log every 0.25 s; on screen too with bPrintOnScreen (a headless server's screen is its debug-draw
	// snapshots: without them its on-screen messages would only repeat the log). Answers the display, or
	// null when it could not be spawned.
	AKestrunePerformanceDisplay* PlacePerformanceDisplay(UWorld* World, bool bPrintOnScreen);
}
