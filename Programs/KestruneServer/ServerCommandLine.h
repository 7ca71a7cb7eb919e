// The options of the headless server and their parsing (CLI11).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace KestruneServer
{
	struct FServerOptions
	{
		// Game seconds to run (more than 0, at most 31536000, a year); unset runs until SIGINT or SIGTERM.
		std::optional<double> Seconds;
		// Run the same fixed-step ticks back to back instead of pacing them to the wall clock.
		bool bFast = false;
		// "--validate-content": validate every asset under Content/ and exit (1 on an error) instead of running.
		bool bValidateContent = false;
		// The save slot to restart from ("--load-save", which must name one); empty hosts a new game.
		std::string LoadSave;
		// The project folder ("-ProjectDir=", the engine's form): its Config/ and Content/ are read and
		// its Saved/ written. Empty keeps the default (the source tree).
		std::string ProjectDir;
		// "--debug-draw-out": the folder that receives the debug-draw snapshots (created when missing);
		// empty writes none.
		std::string DebugDrawOut;
		// "--debug-draw-at": the game times of the snapshots, ascending and without repeats; empty takes
		// one at exit.
		std::vector<double> DebugDrawTimes;
		// "--creatures": how many creatures the server spawns and walks to random reachable goals (0 to
		// MaxCreatures); unset takes the configured count.
		std::optional<int> Creatures;
		// "--activity-creatures": how many creatures the server spawns among its smart objects to use them (0
		// to MaxCreatures); unset takes the configured count.
		std::optional<int> ActivityCreatures;
		// "--exec": console lines separated by semicolons, run once the world is up, before the lines
		// typed on standard input.
		std::string Exec;
		// "--map": a map of Content/Maps/ (its name) to host instead of the configured lobby map.
		std::string Map;
		// "--nav-debug": the navigation debug asset whose views the navigation test actor draws (an object
		// path); empty runs no navigation debug step.
		std::string NavDebug;
		// "--nav-debug-focus": where the test actor stands (required with --nav-debug).
		double NavDebugFocus[3] = {0.0, 0.0, 0.0};
		// "--nav-debug-interval": seconds between two debug steps (more than 0, at most 60).
		double NavDebugInterval = 0.5;
	};

	// The most creatures "--creatures" accepts.
	inline constexpr int MaxCreatures = 1000;

	// Parses a list of game times "T1,T2,..." (seconds, each at least 0 and at most MaxSeconds, finite);
	// answers them sorted without repeats, or an empty optional with the reason in OutError.
	std::optional<std::vector<double>> ParseGameTimes(const std::string& Text, double MaxSeconds, std::string& OutError);

	// Parses "X,Y,Z" (three finite numbers); false with the reason in OutError.
	bool ParseVector(const std::string& Text, double OutValues[3], std::string& OutError);

	enum class EParseResult : std::uint8_t
	{
		Run,
		// --help was printed.
		Exit,
		// A usage error was printed.
		UsageError,
	};

	// Parses the command line. Help goes to standard output, usage errors to standard error;
	// OutExitCode is the process exit code when the result is not Run.
	EParseResult ParseCommandLine(int ArgC, const char* const* ArgV, FServerOptions& OutOptions, int& OutExitCode);
}
