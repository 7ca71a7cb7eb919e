// The server's command line. Kept apart from the platform headers: CLI11 and the engine's check
// macro cannot share a translation unit.
#include "ServerCommandLine.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <filesystem>
#include <string>
#include <vector>

namespace KestruneServer
{
	namespace
	{
		// The equals sign is part of the prefix, so a bare "-ProjectDir" does not match and goes
		// on to CLI11.
		constexpr const char* ProjectDirPrefix = "-ProjectDir=";
		// A year of game time: beyond it the frame count of a run is no longer a sound integer.
		constexpr double MaxSeconds = 365.0 * 24.0 * 3600.0;

		bool IsProjectDirArgument(const std::string& Arg)
		{
			// The length test must come before the comparison, which walks the whole prefix and
			// would read past a shorter argument. Case is ignored, so "-projectdir=" matches too.
			// The casts are there because tolower is undefined for negative char values.
			const std::string Prefix(ProjectDirPrefix);
			return Arg.size() >= Prefix.size()
				&& std::equal(Prefix.begin(), Prefix.end(), Arg.begin(),
					[](char A, char B) { return std::tolower(static_cast<unsigned char>(A)) == std::tolower(static_cast<unsigned char>(B)); });
		}
	}

	// Values are stored as they are read, so after a failure OutValues may be partly overwritten:
	// "1,2,x" leaves 1 and 2 in it.
	bool ParseVector(const std::string& Text, double OutValues[3], std::string& OutError)
	{
		std::stringstream Stream(Text);
		std::string Part;
		int Count = 0;
		while (std::getline(Stream, Part, ','))
		{
			double Value = 0.0;
			// The count is tested first so that a fourth part, as in "1,2,3,4", is refused before
			// it could be written past the array.
			if (Count >= 3 || !CLI::detail::lexical_cast(Part, Value) || !std::isfinite(Value))
			{
				OutError = "must be three finite numbers X,Y,Z, got '" + Text + "'";
				return false;
			}
			OutValues[Count++] = Value;
		}
		// getline yields no empty part after a final comma, so "1,2,3," also counts three and
		// needs the test of the last character.
		if (Count != 3 || (!Text.empty() && Text.back() == ','))
		{
			OutError = "must be three finite numbers X,Y,Z, got '" + Text + "'";
			return false;
		}
		return true;
	}

	// A successful answer holds at least one time, because empty text is itself one empty item and
	// is refused. ParseCommandLine relies on this when it takes the last element.
	std::optional<std::vector<double>> ParseGameTimes(const std::string& Text, double MaxSeconds, std::string& OutError)
	{
		std::vector<double> Times;
		size_t Begin = 0;
		while (true)
		{
			// find answers npos when no comma is left, and the minimum turns that into the end of
			// the text. After a trailing comma Begin equals the size, so the last item is empty
			// and refused.
			const size_t End = std::min(Text.find(',', Begin), Text.size());
			const std::string Item = Text.substr(Begin, End - Begin);
			double Value = 0.0;
			if (Item.empty() || !CLI::detail::lexical_cast(Item, Value) || !std::isfinite(Value) || Value < 0.0 || Value > MaxSeconds)
			{
				OutError = "'" + Item + "' is not a game time in seconds (0 to " + std::to_string(static_cast<long long>(MaxSeconds)) + ")";
				return std::nullopt;
			}
			Times.push_back(Value);
			if (End == Text.size())
			{
				break;
			}
			Begin = End + 1;
		}
		std::sort(Times.begin(), Times.end());
		// unique drops only neighbouring repeats, hence the sort before it: "5,2,5" becomes 2, 5,
		// 5 and then 2, 5.
		Times.erase(std::unique(Times.begin(), Times.end()), Times.end());
		return Times;
	}

	// Works in three stages: take out the project folder, let CLI11 check and store the options,
	// then copy over the values that need to know whether they were given. OutOptions may already
	// be partly filled when the result is not Run.
	EParseResult ParseCommandLine(int ArgC, const char* const* ArgV, FServerOptions& OutOptions, int& OutExitCode)
	{
		// The engine-style "-ProjectDir=<folder>" is taken out before the options are parsed.
		std::vector<const char*> Arguments;
		for (int Index = 0; Index < ArgC; ++Index)
		{
			const std::string Arg = ArgV[Index] ? ArgV[Index] : "";
			// The first argument is the program's own name and is kept whatever it looks like,
			// since CLI11 expects it there.
			if (Index == 0 || !IsProjectDirArgument(Arg))
			{
				Arguments.push_back(ArgV[Index]);
				continue;
			}
			const std::string Folder = Arg.substr(std::string(ProjectDirPrefix).size());
			std::error_code Error;
			// The error code overload reports a bad path as false instead of throwing. This check
			// runs ahead of CLI11, so a bad folder is a usage error even beside --help. When the
			// argument is repeated, each folder is checked and the last one wins.
			if (Folder.empty() || !std::filesystem::is_directory(Folder, Error))
			{
				std::fprintf(stderr, "-ProjectDir: '%s' is not a folder.\nRun with --help for more information.\n", Folder.c_str());
				OutExitCode = 2;
				return EParseResult::UsageError;
			}
			OutOptions.ProjectDir = Folder;
		}

		CLI::App App{"KestruneGame headless dedicated server.", "KestruneServer"};
		// CLI11 never sees this argument, so the help has to mention it by hand.
		App.footer("-ProjectDir=FOLDER  The project folder whose Config/ and Content/ are read and whose Saved/ is written\n"
				   "                    (default: the source tree the server was built from)");
		// Parsed into a local because the option is optional in FServerOptions; the count of
		// SecondsOption later tells "not given" apart from a value.
		double Seconds = 0.0;
		CLI::Option* SecondsOption = App.add_option("--seconds", Seconds,
				"Game time to run, in seconds (a positive number, at most a year: 31536000); without it the server runs until SIGINT "
				"or SIGTERM")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					double Value = 0.0;
					// The finiteness test is needed beside the range, since both comparisons are
					// false for NaN and would let it through. The limit itself is accepted: 365 *
					// 24 * 3600 = 31536000.
					if (!CLI::detail::lexical_cast(Text, Value) || !std::isfinite(Value) || Value <= 0.0 || Value > MaxSeconds)
					{
						return "must be a positive number of seconds up to 31536000, got '" + Text + "'";
					}
					return std::string();
				},
				"0<SECONDS<=31536000", "PositiveSeconds"));
		App.add_flag("--fast", OutOptions.bFast, "Run the same fixed-step ticks back to back, not paced to the wall clock");
		App.add_flag("--validate-content", OutOptions.bValidateContent,
			"Validate every asset under Content/ instead of running the game: print each problem with its asset and exit with 1 "
			"when there is an error");
		App.add_option("--load-save", OutOptions.LoadSave, "Restart from the game saved in this slot (for example an AutoSave_... slot)")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string { return Text.empty() ? std::string("names no save slot") : std::string(); },
				"SLOT", "SlotName"));

		CLI::Option* DebugDrawOutOption = App.add_option("--debug-draw-out", OutOptions.DebugDrawOut,
				"Write snapshots of the debug drawing (world drawing, HUD texts, on-screen messages, visual log) into this folder, "
				"created when missing; see Programs/DebugDrawViewer to look at them")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					std::error_code Error;
					const std::filesystem::path Folder(Text);
					if (Text.empty())
					{
						return "names no folder";
					}
					// The folder is created during parsing, so it can remain behind when a later
					// option turns out wrong. The result of the creation is not looked at; the
					// folder test below decides, and it also refuses a path that names an existing
					// file.
					if (!std::filesystem::exists(Folder, Error))
					{
						std::filesystem::create_directories(Folder, Error);
					}
					if (!std::filesystem::is_directory(Folder, Error))
					{
						return "'" + Text + "' is not a folder and cannot be made one";
					}
					return std::string();
				},
				"DIR", "DebugDrawFolder"));
		// A count of creatures: a whole number from 0 to MaxCreatures.
		const auto CreatureCount = [](const char* Name) {
			return CLI::Validator(
				[](std::string& Text) -> std::string {
					// A long long lets a number too big for int, such as 3000000000, still be read
					// and then refused by the range.
					long long Value = 0;
					if (!CLI::detail::lexical_cast(Text, Value) || Value < 0 || Value > MaxCreatures)
					{
						return "must be a whole number from 0 to " + std::to_string(MaxCreatures) + ", got '" + Text + "'";
					}
					return std::string();
				},
				"0<=N<=" + std::to_string(MaxCreatures), Name);
		};
		int Creatures = 0;
		CLI::Option* CreaturesOption = App.add_option("--creatures", Creatures,
				"Creatures of the default content to spawn near the players, each walking to one random reachable goal after "
				"another (a whole number from 0 to " + std::to_string(MaxCreatures) + "; default: the configured handful)")
			->check(CreatureCount("CreatureCount"));
		int ActivityCreatures = 0;
		CLI::Option* ActivityCreaturesOption = App.add_option("--activity-creatures", ActivityCreatures,
				"Creatures of the default content to spawn among the smart objects, each claiming a free slot nearby, walking to its "
				"entrance and performing its activity, again and again (a whole number from 0 to " + std::to_string(MaxCreatures)
					+ "; default: the configured number)")
			->check(CreatureCount("ActivityCreatureCount"));
		App.add_option("--exec", OutOptions.Exec,
			"Console lines to run once the world is up, separated by semicolons (for example \"ks.DebugCamera 1; Population_Initialize\"); "
			"lines typed on standard input, one per line, run too, between ticks");
		std::string DebugDrawAt;
		App.add_option("--debug-draw-at", DebugDrawAt,
				"Game times in seconds, comma separated, at which the snapshots are taken (default: one at exit)")
			->needs(DebugDrawOutOption)
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					std::string Error;
					// The text is parsed here only to be judged; the times are parsed again into
					// OutOptions once the whole line is accepted.
					return ParseGameTimes(Text, MaxSeconds, Error).has_value() ? std::string() : Error;
				},
				"T1,T2,...", "GameTimes"));

		App.add_option("--map", OutOptions.Map, "Host this map of Content/Maps/ (its name, without .json) instead of the configured lobby map")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					// all_of is true for empty text, hence the separate test. Dots and slashes are
					// refused, so neither "Lobby.json" nor "../Lobby" passes.
					const bool bPlain = !Text.empty() && std::all_of(Text.begin(), Text.end(), [](char Char) {
						return std::isalnum(static_cast<unsigned char>(Char)) || Char == '_' || Char == '-';
					});
					return bPlain ? std::string() : "'" + Text + "' is not a map name (letters, digits, '_' and '-')";
				},
				"NAME", "MapName"));
		CLI::Option* NavDebugOption = App.add_option("--nav-debug", OutOptions.NavDebug,
				"Place the navigation test actor at --nav-debug-focus for the first registered navigation asset and let it draw the "
				"views of this navigation debug asset (an object path, for example /Game/AISystem/Navigation/DA_NavDebugData) "
				"every --nav-debug-interval seconds; with --debug-draw-out the snapshots carry them")
			->check(CLI::Validator(
				[](std::string& Text) -> std::string { return Text.empty() ? std::string("names no asset") : std::string(); }, "ASSET",
				"AssetPath"));
		std::string NavDebugFocus;
		CLI::Option* FocusOption = App.add_option("--nav-debug-focus", NavDebugFocus, "Where the navigation test actor stands: X,Y,Z")
			->needs(NavDebugOption)
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					double Values[3];
					std::string Error;
					return ParseVector(Text, Values, Error) ? std::string() : Error;
				},
				"X,Y,Z", "Location"));
		// This completes the pair: the focus already needs --nav-debug, and now the reverse holds,
		// so either one alone is a usage error. It comes late because FocusOption has to exist
		// first.
		NavDebugOption->needs(FocusOption);
		// Bound directly to OutOptions, so the 0.5 set there stays when the option is absent.
		App.add_option("--nav-debug-interval", OutOptions.NavDebugInterval, "Seconds between two navigation debug steps (default 0.5)")
			->needs(NavDebugOption)
			->check(CLI::Validator(
				[](std::string& Text) -> std::string {
					double Value = 0.0;
					if (!CLI::detail::lexical_cast(Text, Value) || !std::isfinite(Value) || Value <= 0.0 || Value > 60.0)
					{
						return "must be a number of seconds above 0 and at most 60, got '" + Text + "'";
					}
					return std::string();
				},
				"0<S<=60", "Interval"));

		try
		{
			// Validators and the needs links are applied in here, so the code after the handlers
			// works on values that have passed them.
			App.parse(static_cast<int>(Arguments.size()), Arguments.data());
		}
		catch (const CLI::CallForHelp& Help)
		{
			// CallForHelp derives from ParseError, so its handler has to stand first or a request
			// for help would end as a usage error. exit prints the text and answers the code.
			OutExitCode = App.exit(Help);
			return EParseResult::Exit;
		}
		catch (const CLI::ParseError& Error)
		{
			OutExitCode = App.exit(Error);
			// Keeps a usage error from ever leaving the process with the code of success.
			if (OutExitCode == 0)
			{
				OutExitCode = 2;
			}
			return EParseResult::UsageError;
		}
		if (!NavDebugFocus.empty())
		{
			std::string Error;
			// The answer is ignored because the option's validator has accepted this same text
			// with the same function.
			ParseVector(NavDebugFocus, OutOptions.NavDebugFocus, Error);
		}
		if (SecondsOption->count() > 0)
		{
			OutOptions.Seconds = Seconds;
		}
		// Going by the count rather than the value keeps "--creatures 0", which asks for none,
		// distinct from leaving the option out, which takes the configured number.
		if (CreaturesOption->count() > 0)
		{
			OutOptions.Creatures = Creatures;
		}
		if (ActivityCreaturesOption->count() > 0)
		{
			OutOptions.ActivityCreatures = ActivityCreatures;
		}
		if (!DebugDrawAt.empty())
		{
			std::string Error;
			OutOptions.DebugDrawTimes = *ParseGameTimes(DebugDrawAt, MaxSeconds, Error);
			// A snapshot after the end of the run would never be written.
			if (OutOptions.Seconds.has_value() && OutOptions.DebugDrawTimes.back() > *OutOptions.Seconds + 1e-9)
			{
				std::fprintf(stderr, "--debug-draw-at: %g is after the end of the run (--seconds %g).\nRun with --help for more information.\n",
					OutOptions.DebugDrawTimes.back(), *OutOptions.Seconds);
				OutExitCode = 2;
				return EParseResult::UsageError;
			}
		}
		OutExitCode = 0;
		return EParseResult::Run;
	}

}
