// The server as a listen server: the session it hosts, the in-process client that joins it and what
// reaches that client's world, and the save it writes to its project's Saved/ folder on exit.
#include "Server/ServerProcess.h"

#include "Core/String/String.h"
#include "Engine/SaveGame/SaveGameFile.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::FServerProject;
	using ServerTest::RunServer;

	// The save file of the slot named in "Saved the game as <slot>.", under the project's Saved/SaveGames/.
	std::filesystem::path SaveFileOf(const FServerProject& Project, const std::string& Out)
	{
		const std::string Marker = "Saved the game as ";
		const size_t At = Out.find(Marker);
		if (At == std::string::npos)
		{
			return std::filesystem::path();
		}
		const size_t Begin = At + Marker.size();
		const std::string Slot = Out.substr(Begin, Out.find(".\n", Begin) - Begin);
		return Project.GetRoot() / "Saved" / "SaveGames" / Slot / (Slot + ".sav");
	}

	// The record the server wrote, read back through the save file container.
	nlohmann::json ReadRecord(const std::filesystem::path& Path)
	{
		FString Payload;
		FString Error;
		if (!FSaveGameFile::ReadFile(FString(Path.string().c_str()), Payload, &Error))
		{
			ADD_FAILURE() << *Error;
			return nlohmann::json();
		}
		return nlohmann::json::parse(std::string(*Payload), nullptr, false);
	}

	// Where Marker first appears in Out; fails the test when it does not.
	size_t PositionOf(const std::string& Out, const std::string& Marker)
	{
		const size_t At = Out.find(Marker);
		EXPECT_NE(At, std::string::npos) << "missing: " << Marker << "\n" << Out;
		return At;
	}

	TEST(KestruneServerNetwork, HostsAListenSessionReplicatesToTheInProcessClientAndSavesOnExit)
	{
		FServerProject Project;
		const FRunResult Run = RunServer({"--seconds", "1", "--fast"}, std::string(), &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err << Run.Out;
		EXPECT_EQ(Run.Err, std::string());
		EXPECT_FALSE(Contains(Run.Out, "LogKestruneServerNetwork: Error: ")) << Run.Out;

		// The steps in their order: the session's map as a listen server, its content, the session
		// confirmed, the client, what reached it, the run, the save, the shutdown.
		const size_t Travelled = PositionOf(Run.Out, "Loaded map Sandbox (ListenServer).");
		const size_t Terrain = PositionOf(Run.Out, "Voxel world for seed 1337: 128 chunks");
		const size_t Hosted = PositionOf(Run.Out, "Session hosted: mode Sandbox, at most 8 players, listen server on map Sandbox (1 player logged in).");
		const size_t Joined = PositionOf(Run.Out, "In-process client joined Sandbox as Client (2 of at most 8 players).");
		const size_t Replicated = PositionOf(Run.Out, "Replicated to the client: game state KestruneGameState and 2 player states (Player0, Client).");
		const size_t Running = PositionOf(Run.Out, "Server running: fixed tick at 30.00 Hz, unpaced, for 1.00 s of game time.");
		const size_t Saved = PositionOf(Run.Out, "Saved the game as AutoSave_");
		const size_t Down = PositionOf(Run.Out, "Server shut down cleanly after ");
		EXPECT_LT(Travelled, Terrain);
		EXPECT_LT(Terrain, Hosted);
		EXPECT_LT(Hosted, Joined);
		EXPECT_LT(Joined, Replicated);
		EXPECT_LT(Replicated, Running);
		EXPECT_LT(Running, Saved);
		EXPECT_LT(Saved, Down);
		// The host's game flow runs to its end on the listen server.
		EXPECT_TRUE(Contains(Run.Out, "GameFlow: Finalize Experience")) << Run.Out;

		// The save is a real record under the run's own project folder, and the log names the file.
		const std::filesystem::path SaveFile = SaveFileOf(Project, Run.Out);
		ASSERT_FALSE(SaveFile.empty()) << Run.Out;
		ASSERT_TRUE(std::filesystem::is_regular_file(SaveFile)) << SaveFile;
		EXPECT_TRUE(Contains(Run.Out, "to '" + SaveFile.string() + "'.")) << Run.Out;
		const nlohmann::json Record = ReadRecord(SaveFile);
		ASSERT_TRUE(Record.is_object()) << Record.dump();
		EXPECT_EQ(Record.value("SaveName", std::string()), SaveFile.stem().string());
		ASSERT_TRUE(Record.contains("Properties")) << Record.dump();
		EXPECT_EQ(Record["Properties"].value("WorldSeed", 0), 1337);
		ASSERT_TRUE(Record.contains("Sections") && Record["Sections"].contains("Level")) << Record.dump();
		EXPECT_TRUE(Record["Sections"]["Level"]["Actors"].contains("KestruneGameState_0")) << Record.dump();
	}

	// A clean shutdown asked for by a signal disconnects the client and saves as well.
	TEST(KestruneServerNetwork, ASignalledShutdownSavesToo)
	{
		FServerProject Project;
		const FRunResult Run = RunServer({}, "Server running", &Project);
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_TRUE(Contains(Run.Out, "Replicated to the client: ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Shutdown requested.")) << Run.Out;
		const std::filesystem::path SaveFile = SaveFileOf(Project, Run.Out);
		ASSERT_FALSE(SaveFile.empty()) << Run.Out;
		EXPECT_TRUE(ReadRecord(SaveFile).is_object());
	}

	TEST(KestruneServerNetwork, AProjectFolderThatDoesNotExistIsAUsageError)
	{
		const std::vector<std::string> Args = {"--seconds", "0.1", "-ProjectDir=/nonexistent/kestrune-project"};
		const FRunResult Run = RunServer(Args);
		EXPECT_NE(Run.ExitCode, 0);
		EXPECT_TRUE(Contains(Run.Err, "-ProjectDir: '/nonexistent/kestrune-project' is not a folder.")) << Run.Err;
		EXPECT_TRUE(Contains(Run.Err, "Run with --help for more information.")) << Run.Err;
		EXPECT_FALSE(Contains(Run.Out, "Loaded module")) << Run.Out;
	}

	// A save that cannot be written is not a clean shutdown: the server says so and exits non-zero.
	TEST(KestruneServerNetwork, AFailedSaveOnExitIsAnErrorAndANonZeroExit)
	{
		const FServerProject Project;
		{
			// A file where the Saved/ folder should be: nothing can be written below it.
			std::ofstream Blocker(Project.GetRoot() / "Saved");
			Blocker << "not a folder";
		}
		const FRunResult Run = RunServer({"--seconds", "0.5", "--fast"}, std::string(), &Project);
		EXPECT_EQ(Run.ExitCode, 1) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "The game could not be saved as ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "but the game was not saved.")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
	}
}
