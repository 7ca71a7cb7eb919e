// The server's console as an operator meets it: lines from --exec and then from standard input run in
// the game between ticks; variables are set and shown, a cheat runs through the host's controller, an
// unknown name is reported, and a line that looks like a shell command is only ever a console line.
#include "Server/ServerProcess.h"

#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::RunServer;

	TEST(KestruneServerConsole, ExecAndStandardInputLinesRunInTheGame)
	{
		const std::filesystem::path Marker = std::filesystem::temp_directory_path()
			/ ("kestrune-console-marker-" + std::to_string(::getpid()));
		std::filesystem::remove(Marker);
		const std::string Input = "ks.DebugNavGrid 1\nks.DebugCamera\ntouch " + Marker.string() + "\n";
		const FRunResult Run = RunServer({"--seconds", "1", "--exec", "ks.DebugCamera 1; NoSuchThing 1; CheatDebugTrigger hello"},
			std::string(), nullptr, Input);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
		EXPECT_TRUE(Contains(Run.Out, "ks.DebugCamera = \"true\"")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Command not recognized: NoSuchThing 1")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "ks.DebugNavGrid = \"true\"")) << Run.Out;
		// The host's cheats are enabled: the cheat runs, it is neither refused nor unknown.
		EXPECT_TRUE(Contains(Run.Out, "> CheatDebugTrigger hello")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Command not recognized: CheatDebugTrigger")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "refused")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Command not recognized: touch ")) << Run.Out;
		EXPECT_FALSE(std::filesystem::exists(Marker));
		// The command line's lines run first, in order, then standard input's.
		EXPECT_LT(Run.Out.find("> ks.DebugCamera 1"), Run.Out.find("> NoSuchThing 1"));
		EXPECT_LT(Run.Out.find("> CheatDebugTrigger hello"), Run.Out.find("> ks.DebugNavGrid 1"));
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
	}
}

namespace
{
	// The population's four commands from the console of a running server, through the host's cheats.
	TEST(KestruneServerConsole, ThePopulationCommandsRunOnTheServersPopulation)
	{
		const FRunResult Run = RunServer({"--seconds", "1", "--fast", "--exec",
			"Population_DumpCharacterPopulations; Population_DumpCharacterPopulationInCurrentZone; Population_ForcePopulate; Population_Initialize"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
		EXPECT_TRUE(Contains(Run.Out, "START: Population for Character.Animal.Moose:")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, ", Level 0): ")) << "the zone of the first update's records: " << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "END: Population for Character.Animal.Moose.")) << Run.Out;
		// The host's gnome stands in the zone of those records.
		EXPECT_TRUE(Contains(Run.Out, "Character.Animal.Moose in current zone (Cell (")) << Run.Out;
		// The population already runs: starting it again changes nothing.
		EXPECT_TRUE(Contains(Run.Out, "InitializeCharacterPopulation called on already initialized Character Population Subsystem.")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Command not recognized: Population_")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
	}
}
