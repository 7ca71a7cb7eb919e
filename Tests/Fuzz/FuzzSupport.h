// What the fuzz targets share: a project folder of their own (a copy of the repository's Config/ and
// Content/ in a temporary folder, so that nothing a run writes lands in the source tree), the game
// module, and a running engine, made once per process.
//
// Every target is a libFuzzer target: LLVMFuzzerTestOneInput runs one input; a crash, a sanitizer
// report or a failed FUZZ_CHECK is a finding. Logging to standard output is off unless the
// environment sets KESTRUNE_FUZZ_LOG=1.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/String/String.h"
#include "Engine/Engine/EngineTypes.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

class UWorld;

// A property the target checks on every input (a round trip, an invariant); failing it aborts, which
// libFuzzer reports with the input.
#define FUZZ_CHECK(Condition, ...)                                                                                               \
	do                                                                                                                           \
	{                                                                                                                            \
		if (!(Condition))                                                                                                        \
		{                                                                                                                        \
			std::fprintf(stderr, "FUZZ_CHECK failed: %s (%s:%d)\n", #Condition, __FILE__, __LINE__);                           \
			std::fprintf(stderr, " " __VA_ARGS__);                                                                               \
			std::fprintf(stderr, "\n");                                                                                          \
			std::abort();                                                                                                        \
		}                                                                                                                        \
	} while (false)

namespace KestruneFuzz
{
	// Makes the temporary project folder current (once) and turns standard-output logging off.
	// Returns the folder, ending in '/'.
	const std::string& UseFuzzProject();
	// UseFuzzProject, then loads the game module (its classes, console variables, tags), once.
	void LoadGameModule();
	// LoadGameModule, then starts the engine (unpaced, fixed 30 Hz, the game's game instance) in
	// NetMode, once per process. The engine's game world.
	UWorld* StartEngine(ENetMode NetMode = NM_DedicatedServer);
	// Hosts a new game without lobby on the engine's game instance and ticks until its map plays.
	UWorld* HostGame(int32 Seed);
	// Ticks the engine.
	void TickEngine(int32 Frames = 1);

	std::string ToString(const uint8_t* Data, size_t Size);
	TArray<uint8> ToArray(const uint8_t* Data, size_t Size);
	// Writes a file below the fuzz project (folders made as needed).
	void WriteProjectFile(const std::string& Relative, const std::string& Bytes);
}
