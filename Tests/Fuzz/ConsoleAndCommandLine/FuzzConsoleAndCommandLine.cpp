// Console lines and the server's command line. An input whose first byte is even is a command line:
// the rest, cut at NUL bytes, are the arguments after the program name, parsed as the server parses
// them. An odd first byte makes the rest console input: each line runs, as a typed line would, in the
// world of a hosted game (the game module's console variables and commands are registered). Nothing
// may crash; a parsed command line must be usable (a positive, bounded run time; a named save slot).
#include "Core/Console/ConsoleManager.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/World/World.h"
#include "Fuzz/FuzzSupport.h"
#include "ServerCommandLine.h"

#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
	if (Size == 0)
	{
		return 0;
	}
	const std::string Rest = KestruneFuzz::ToString(Data + 1, Size - 1);
	if (Data[0] % 2 == 0)
	{
		std::vector<std::string> Arguments{"KestruneServer"};
		size_t Start = 0;
		while (Start < Rest.size())
		{
			size_t End = Rest.find('\0', Start);
			End = End == std::string::npos ? Rest.size() : End;
			Arguments.push_back(Rest.substr(Start, End - Start));
			Start = End + 1;
		}
		std::vector<const char*> ArgV;
		for (const std::string& Argument : Arguments)
		{
			ArgV.push_back(Argument.c_str());
		}
		KestruneServer::FServerOptions Options;
		int ExitCode = 0;
		const KestruneServer::EParseResult Result = KestruneServer::ParseCommandLine(int(ArgV.size()), ArgV.data(), Options, ExitCode);
		if (Result == KestruneServer::EParseResult::Run)
		{
			FUZZ_CHECK(ExitCode == 0);
			FUZZ_CHECK(!Options.Seconds.has_value() || (std::isfinite(*Options.Seconds) && *Options.Seconds > 0.0 && *Options.Seconds <= 31536000.0));
		}
		else if (Result == KestruneServer::EParseResult::UsageError)
		{
			FUZZ_CHECK(ExitCode != 0);
		}
		return 0;
	}

	static const bool bHosted = KestruneFuzz::HostGame(1) != nullptr;
	(void)bHosted;
	size_t Start = 0;
	while (Start < Rest.size())
	{
		size_t End = Rest.find('\n', Start);
		End = End == std::string::npos ? Rest.size() : End;
		const FString Line(Rest.substr(Start, End - Start));
		// A line may travel or end the world: take the one playing now.
		IConsoleManager::Get().ProcessUserConsoleInput(*Line, GEngine ? GEngine->GetGameWorld() : nullptr);
		Start = End + 1;
	}
	KestruneFuzz::TickEngine();
	return 0;
}
