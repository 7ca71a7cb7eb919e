// The character population of the server's world: started once the voxel world stands and the players
// have joined (as the world generation's character step starts it), and summed up at exit.
#pragma once

class FEngineLoop;
class UWorld;

namespace KestruneServer
{
	// Starts the population and ticks until its managers exist (the spawn configs load asynchronously);
	// a population restored from a save is already running. True when nothing went wrong, also when no
	// spawn config exists.
	bool StartPopulation(FEngineLoop& EngineLoop, UWorld* World);
	// Logs each population's records and active characters.
	void LogPopulation(UWorld* World);
}
