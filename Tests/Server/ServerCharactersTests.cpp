// The server's characters: every player gets the default content's gnome, the configured creatures stand
// near the player start under the AI controller their behaviour data names, each spawn is logged with
// its class's count, every character is filed in the grid query as a pawn, the in-process client's
// copies of the characters follow them within a grid tile, the engine navigation is built around the
// creatures on the server only, and a broken creature kind is reported without stopping the others.
#include "Server/ServerProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::RunServer;

	TEST(KestruneServerCharacters, PlayersAreGnomesAndCreaturesGetTheirAIController)
	{
		const FRunResult Run = RunServer({"--seconds", "1", "--fast"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
		// The host and the in-process client.
		EXPECT_TRUE(Contains(Run.Out, "Character BP_Gnome_C_0 spawned: 1 of class BP_Gnome_C.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Character BP_Gnome_C_1 spawned: 2 of class BP_Gnome_C.")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Character BP_Gnome_C_2 spawned")) << Run.Out;
		// The configured handful of mooses of the default content, each under the game's AI controller.
		EXPECT_TRUE(Contains(Run.Out, "Character BP_Moose_C_0 spawned: 1 of class BP_Moose_C.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Character BP_Moose_C_4 spawned: 5 of class BP_Moose_C.")) << Run.Out;
		// The population's own mooses come after them: its first update around the players.
		const std::string Population = ServerTest::LineWith(Run.Out, "Population of Character.Animal.Moose: ");
		const size_t ActiveAt = Population.rfind(", ");
		ASSERT_NE(ActiveAt, std::string::npos) << Run.Out;
		const int PopulationMooses = std::atoi(Population.c_str() + ActiveAt + 2);
		EXPECT_FALSE(Contains(Run.Out, "Character BP_Moose_C_" + std::to_string(5 + PopulationMooses) + " spawned")) << Run.Out;
		const int Characters = 7 + PopulationMooses;
		EXPECT_TRUE(Contains(Run.Out, "Creature BP_Moose_C_0 of kind Character.Animal.Moose at ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Creature BP_Moose_C_4 of kind Character.Animal.Moose at ")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "controlled by nothing")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, ", controlled by KestruneAIController.")) << Run.Out;
		// Counted as the configured creatures have spawned, before the population's.
		EXPECT_TRUE(Contains(Run.Out, "Grid query: 7 characters filed under GridQuery.Pawn.")) << Run.Out;
		EXPECT_LT(Run.Out.find("Character BP_Gnome_C_1 spawned"), Run.Out.find("Character BP_Moose_C_0 spawned"));
		// The in-process client's copies of all the characters stayed within a grid tile of them while the
		// characters moved.
		const size_t Copies = Run.Out.find("Client copies: " + std::to_string(Characters) + " characters followed over ");
		ASSERT_NE(Copies, std::string::npos) << Run.Out;
		const std::string Line = Run.Out.substr(Copies, Run.Out.find('\n', Copies) - Copies);
		EXPECT_TRUE(Contains(Line, "all within a tile (100 units)")) << Line;
		const size_t Travelled = Line.find("frames (");
		ASSERT_NE(Travelled, std::string::npos) << Line;
		EXPECT_GT(std::stod(Line.substr(Travelled + 8)), 10.0) << Line;
		EXPECT_FALSE(Contains(Run.Out, "was more than a tile")) << Run.Out;
	}

	TEST(KestruneServerCharacters, TheServerBuildsTheEngineNavigationAroundItsCreaturesAndTheClientBuildsNone)
	{
		const FRunResult Run = RunServer({"--seconds", "2", "--fast"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
		// At the first tick after the characters with navigation invokers (the mooses among them) spawn.
		EXPECT_TRUE(Contains(Run.Out, "LogNavigation: Navigation built around ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, " invokers: region X ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, " polygons (")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, " ms")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Navigation: Sandbox_Client is a client world, which builds no navigation data")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Navigation system settings:")) << "the ini's settings read without a complaint: " << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Navigation mesh settings:")) << Run.Out;
	}

	TEST(KestruneServerCharacters, ABrokenCreatureKindIsReportedAndTheOthersStillSpawn)
	{
		namespace fs = std::filesystem;
		const fs::path Source(KESTRUNE_PROJECT_DIR);
		const fs::path Root = fs::temp_directory_path() / ("kestrune-server-creatures-" + std::to_string(::getpid()));
		fs::remove_all(Root);
		fs::create_directories(Root);
		fs::copy(Source / "Config", Root / "Config", fs::copy_options::recursive);
		fs::copy(Source / "Content", Root / "Content", fs::copy_options::recursive);
		fs::create_directories(Root / "Content" / "CreaturesBad");
		// No character class and no tag: refused by its validation when it loads.
		std::ofstream(Root / "Content" / "CreaturesBad" / "DA_Nothing.json")
			<< R"({ "$Class": "/Game/Characters/DA_CharacterBase.DA_CharacterBase_C" })";
		std::ofstream(Root / "Config" / "DefaultGame.ini", std::ios::app)
			<< "\n[/Script/KestruneServer.Server.Characters]\n+CreatureKinds=/Game/CreaturesBad/DA_Nothing.DA_Nothing\n"
			   "+CreatureKinds=/Game/CreaturesBad/DA_Missing.DA_Missing\nCreaturesPerKind=1\n";

		const FRunResult Run = RunServer({"--seconds", "0.5", "--fast", "-ProjectDir=" + Root.string()});
		EXPECT_EQ(Run.ExitCode, 0) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Creature kind /Game/CreaturesBad/DA_Nothing.DA_Nothing refused: ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Character blueprint is nullptr, that's illegal! DA_Nothing")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "CharacterTag is not set, that's illegal! DA_Nothing")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Creature kind /Game/CreaturesBad/DA_Missing.DA_Missing refused: ")) << Run.Out;
		// The moose of the default kind still stands: one, as configured now.
		EXPECT_TRUE(Contains(Run.Out, "Creature BP_Moose_C_0 of kind Character.Animal.Moose")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Creature BP_Moose_C_1")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
		std::error_code Ignored;
		fs::remove_all(Root, Ignored);
	}
}
