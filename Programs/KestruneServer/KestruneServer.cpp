// KestruneServer: the game as a headless listen server that hosts the session, with one client in
// the same process joined through the loopback network.
//
//   KestruneServer [--seconds S] [--fast] [--load-save SLOT] [--creatures N] [--debug-draw-out DIR [--debug-draw-at T1,T2,...]]
//                  [--exec LINES] [--validate-content] [-ProjectDir=FOLDER]
//
// Runs S seconds of game time at the configured tick rate (without --seconds, until SIGINT/SIGTERM),
// paced to the wall clock unless --fast is given; --load-save restarts from a saved game (an
// autosave slot); --creatures spawns N creatures that walk to one random reachable goal after another,
// each move logged, and the moves counted per result at exit; --debug-draw-out writes debug-draw
// snapshots at the given game times (or at exit). Exit code 0 after a clean shutdown.
// --validate-content validates every asset under Content/ instead of running (exit code 1 on an error).
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "ServerApplication.h"

#include <cstdio>

KESTRUNE_LINK_MODULE(KestruneGame)

int main(int ArgC, char** ArgV)
{
	using namespace KestruneServer;

	// The log goes out line by line, also into a pipe or a file, as a server's log must.
	std::setvbuf(stdout, nullptr, _IOLBF, 0);

	FServerOptions Options;
	int ExitCode = 0;
	if (ParseCommandLine(ArgC, ArgV, Options, ExitCode) != EParseResult::Run)
	{
		return ExitCode;
	}
	if (!Options.ProjectDir.empty())
	{
		FPaths::SetProjectDir(FString(Options.ProjectDir.c_str()));
	}
	InstallShutdownSignalHandlers();
	if (!LoadGameModule())
	{
		return 1;
	}
	ExitCode = Options.bValidateContent ? ValidateContent() : RunEngine(Options);
	ShutdownModules();
	return ExitCode;
}
