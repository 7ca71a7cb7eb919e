// The server's session start-up: the game's classes, the hosted session (a new game, or the game of
// a save slot), the world content of its seed, the player start, the autosave, and the save on exit.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/String.h"

class FEngineLoop;
class UWorld;

namespace KestruneServer
{
	struct FServerOptions;

	// Names the game's asset manager, game instance and game mode for the engine unless the config
	// names them already. Call before the engine starts.
	void ConfigureGameClasses();

	// Hosts the session (from Options.LoadSave when set) and runs frames until its map plays; then
	// builds the voxel world of the session's seed, generates the player start and arms the
	// autosave. Answers the session's world, or null (with an error in the log) on failure.
	UWorld* StartServerSession(FEngineLoop& EngineLoop, const FServerOptions& Options);

	// Saves the game into its save object before the engine stops. False, with an error in the log, when
	// the save failed (a world without a game save object has nothing to save and answers true).
	bool SaveServerSession(UWorld* World);
}
