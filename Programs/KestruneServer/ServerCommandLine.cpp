// The server's command line. Kept apart from the platform headers: CLI11 and the engine's check
// macro cannot share a translation unit.
#include "ServerCommandLine.h"

#include <CLI/CLI.hpp>

#include <cmath>
#include <string>

namespace KestruneServer
{
	EParseResult ParseCommandLine(int ArgC, const char* const* ArgV, FServerOptions& OutOptions, int& OutExitCode)
	{
		CLI::App App{"KestruneGame headless dedicated server.", "KestruneServer"};
		double Seconds = 0.0;
		CLI::Option* SecondsOption = App.add_option("--seconds", Seconds,
				"Game time to run, in seconds (a positive number); without it the server runs until SIGINT or SIGTERM")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					double Value = 0.0;
					if (!CLI::detail::lexical_cast(Text, Value) || !std::isfinite(Value) || Value <= 0.0)
					{
						return "must be a positive number of seconds, got '" + Text + "'";
					}
					return std::string();
				},
				"SECONDS>0", "PositiveSeconds"));
		App.add_flag("--fast", OutOptions.bFast, "Run the same fixed-step ticks back to back, not paced to the wall clock");
		App.add_option("--load-save", OutOptions.LoadSave, "Restart from the game saved in this slot (for example an AutoSave_... slot)");

		try
		{
			App.parse(ArgC, ArgV);
		}
		catch (const CLI::CallForHelp& Help)
		{
			OutExitCode = App.exit(Help);
			return EParseResult::Exit;
		}
		catch (const CLI::ParseError& Error)
		{
			OutExitCode = App.exit(Error);
			if (OutExitCode == 0)
			{
				OutExitCode = 2;
			}
			return EParseResult::UsageError;
		}
		if (SecondsOption->count() > 0)
		{
			OutOptions.Seconds = Seconds;
		}
		OutExitCode = 0;
		return EParseResult::Run;
	}

}
