// The server's command line. Kept apart from the platform headers: CLI11 and the engine's check
// macro cannot share a translation unit.
#include "ServerCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace KestruneServer
{
	namespace
	{
		constexpr const char* ProjectDirPrefix = "-ProjectDir=";
		// A year of game time: beyond it the frame count of a run is no longer a sound integer.
		constexpr double MaxSeconds = 365.0 * 24.0 * 3600.0;

		bool IsProjectDirArgument(const std::string& Arg)
		{
			const std::string Prefix(ProjectDirPrefix);
			return Arg.size() >= Prefix.size()
				&& std::equal(Prefix.begin(), Prefix.end(), Arg.begin(),
					[](char A, char B) { return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B)); });
		}
	}

	EParseResult ParseCommandLine(int ArgC, const char* const* ArgV, FServerOptions& OutOptions, int& OutExitCode)
	{
		// The engine-style "-ProjectDir=<folder>" is taken out before the options are parsed.
		std::vector<const char*> Arguments;
		for (int Index = 0; Index < ArgC; ++Index)
		{
			const std::string Arg = ArgV[Index] ? ArgV[Index] : "";
			if (Index == 0 || !IsProjectDirArgument(Arg))
			{
				Arguments.push_back(ArgV[Index]);
				continue;
			}
			const std::string Folder = Arg.substr(std::string(ProjectDirPrefix).size());
			std::error_code Error;
			if (Folder.empty() || !std::filesystem::is_directory(Folder, Error))
			{
				std::fprintf(stderr, "-ProjectDir: '%s' is not a folder.\nRun with --help for more information.\n", Folder.c_str());
				OutExitCode = 2;
				return EParseResult::UsageError;
			}
			OutOptions.ProjectDir = Folder;
		}

		CLI::App App{"KestruneGame headless dedicated server.", "KestruneServer"};
		App.footer("-ProjectDir=FOLDER  The project folder whose Config/ and Content/ are read and whose Saved/ is written\n"
				   "                    (default: the source tree the server was built from)");
		double Seconds = 0.0;
		CLI::Option* SecondsOption = App.add_option("--seconds", Seconds,
				"Game time to run, in seconds (a positive number, at most a year: 31536000); without it the server runs until SIGINT "
				"or SIGTERM")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					double Value = 0.0;
					if (!CLI::detail::lexical_cast(Text, Value) || !std::isfinite(Value) || Value <= 0.0 || Value > MaxSeconds)
					{
						return "must be a positive number of seconds up to 31536000, got '" + Text + "'";
					}
					return std::string();
				},
				"0<SECONDS<=31536000", "PositiveSeconds"));
		App.add_flag("--fast", OutOptions.bFast, "Run the same fixed-step ticks back to back, not paced to the wall clock");
		App.add_option("--load-save", OutOptions.LoadSave, "Restart from the game saved in this slot (for example an AutoSave_... slot)")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string { return Text.empty() ? std::string("names no save slot") : std::string(); },
				"SLOT", "SlotName"));

		try
		{
			App.parse(static_cast<int>(Arguments.size()), Arguments.data());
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
