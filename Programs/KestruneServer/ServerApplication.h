// The headless dedicated server's start-up steps, each a function so that the program's main stays
// small and later steps (sessions, the voxel world, navigation) slot in between.
#pragma once

#include "Core/CoreTypes.h"
#include "ServerCommandLine.h"

namespace KestruneServer
{
	// SIGINT and SIGTERM ask the engine loop to stop after the current frame.
	void InstallShutdownSignalHandlers();

	// Loads the primary game module, logs what it registered and registers the content library's
	// classes. False when the module is not linked in.
	bool LoadGameModule();

	// "--validate-content": validates every asset under Content/, logging each problem with its asset
	// and a summary. Answers the exit code: 1 when there is an error, else 0.
	int32 ValidateContent();

	// Runs the engine headless as a dedicated server: game instance, game world, ticks at the
	// configured rate for the given span (or until asked to stop), then a clean shutdown. Answers the
	// process exit code.
	int32 RunEngine(const FServerOptions& Options);

	// Unloads the modules.
	void ShutdownModules();
}
