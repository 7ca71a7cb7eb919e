// The navigation tool as a level designer runs it: its --help tells the whole setup; a missing or malformed
// setup file, an unknown property or button are usage errors that say what is wrong; a run on the seeded
// terrain writes a drawing that reads back as a debug-draw snapshot, with the tools' properties, the
// analysed partitions and the named timers beside it.
#include "Server/ServerProcess.h"

#include "Core/Misc/FileHelper.h"
#include "Engine/Debug/DebugDrawSnapshot.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <string>

#ifdef KESTRUNE_NAV_TOOL_BINARY
namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::FServerProject;

	// The build must define KESTRUNE_NAV_TOOL_BINARY for this namespace to compile at all; without
	// it these tests are absent, not failed.
	FRunResult RunTool(const std::vector<std::string>& Args) { return ServerTest::RunBinary(KESTRUNE_NAV_TOOL_BINARY, Args); }

	// A setup file in Project's folder.
	std::string WriteSetup(const FServerProject& Project, const std::string& Name, const std::string& Text)
	{
		const std::filesystem::path File = Project.GetRoot() / Name;
		// The stream is a temporary, so it is flushed and closed at the end of this statement,
		// before the tool is started on the returned path.
		std::ofstream(File) << Text;
		return File.string();
	}

	TEST(KestruneNavTool, HelpTellsTheSetupFileAndTheButtons)
	{
		// Help has to work with no setup, output or project given, and its text is expected on
		// standard output, not on the error stream.
		const FRunResult Result = RunTool({"--help"});
		EXPECT_EQ(Result.ExitCode, 0) << Result.Err;
		for (const char* Part : {"--setup", "--out", "--map", "--frames", "navSystem", "traceTester", "afterFrame", "RunOnce", "TestPath",
				 "ResetGrid", "FindRandomValidPoint", "ResetIsolatedLocation", "seeded voxel terrain", "Exit codes"})
		{
			EXPECT_TRUE(Contains(Result.Out, Part)) << Part;
		}
	}

	TEST(KestruneNavTool, BadSetupsAreUsageErrorsThatSayWhatIsWrong)
	{
		const FServerProject Project;
		const std::string Out = (Project.GetRoot() / "out.json").string();
		struct FCase
		{
			const char* Label;
			// The path of the setup file, not its text. Empty stands for a file that was never
			// written; the loop then passes none.json.
			std::string Setup;
			const char* Says;
		};
		// The setup files are all written while this array is initialised, before the first run,
		// so each needs its own name within the shared project folder.
		const FCase Cases[] = {
			{"missing file", "", "does not exist"},
			{"malformed", WriteSetup(Project, "malformed.json", "{\"navSystem\": {"), "is not a JSON object"},
			{"unknown property", WriteSetup(Project, "property.json", "{\"navSystem\": {\"Activatd\": true}}"), "Activatd"},
			{"wrong value", WriteSetup(Project, "value.json", "{\"navSystem\": {\"Activated\": \"yes\"}}"), "Activated"},
			{"unknown button", WriteSetup(Project, "button.json", "{\"buttons\": [\"RunTwice\"]}"), "unknown button \"RunTwice\""},
			{"unknown member", WriteSetup(Project, "member.json", "{\"nav\": {}}"), "unknown member \"nav\""},
			{"button too late", WriteSetup(Project, "late.json", "{\"buttons\": [{\"name\": \"TestPath\", \"afterFrame\": 99}]}"), "--frames"},
		};
		for (const FCase& Case : Cases)
		{
			const std::string Setup = Case.Setup.empty() ? (Project.GetRoot() / "none.json").string() : Case.Setup;
			// With only 2 frames to run, the button asked for after frame 99 in the last case can
			// never be pressed, and the message has to point at --frames.
			const FRunResult Result = RunTool({"--setup", Setup, "--out", Out, "--frames", "2", Project.ProjectDirArgument()});
			EXPECT_EQ(Result.ExitCode, 2) << Case.Label << "\n" << Result.Err;
			EXPECT_TRUE(Contains(Result.Err, Case.Says)) << Case.Label << "\n" << Result.Err;
			// The cases share one output path, so a drawing written by one of them would fail the
			// later ones too; the label of the first failure is the one to look at.
			EXPECT_FALSE(std::filesystem::exists(Out)) << Case.Label;
		}
		// An empty object is a setup without complaints, which leaves the map as the only thing
		// wrong in the next two runs.
		const std::string Good = WriteSetup(Project, "good.json", "{}");
		const FRunResult NoMap = RunTool({"--setup", Good, "--out", Out, "--map", "NoSuchMap", Project.ProjectDirArgument()});
		EXPECT_EQ(NoMap.ExitCode, 2);
		EXPECT_TRUE(Contains(NoMap.Err, "no map")) << NoMap.Err;
		const FRunResult BadMap = RunTool({"--setup", Good, "--out", Out, "--map", "../Config", Project.ProjectDirArgument()});
		EXPECT_EQ(BadMap.ExitCode, 2);
		const FRunResult NoOut = RunTool({"--setup", Good});
		EXPECT_EQ(NoOut.ExitCode, 2);
	}

	TEST(KestruneNavTool, OnTheSeededTerrainItWritesADrawingThatReadsBack)
	{
		const FServerProject Project;
		const std::string Out = (Project.GetRoot() / "drawing.json").string();
		// Locations are written both as arrays and as X, Y, Z objects. TestPath waits for frame
		// 10, equal to the --frames given below, so that limit is still accepted.
		const std::string Setup = WriteSetup(Project, "setup.json", R"({
			"navSystem": {"location": [800, 800, 1000], "TryCalculatePath": true, "DrawStartAndEndLocation": true,
				"StartPathLocation": {"X": 0, "Y": 0, "Z": -200}, "EndPathLocation": {"X": 600, "Y": 0, "Z": -200},
				"FocusLocation": {"X": 0, "Y": 0, "Z": 0}, "FindClosestGroundDirection": true, "ShowFindNearbyGridsThreshold": true},
			"traceTester": {"location": [800, 800, 1500], "end": [800, 800, 0], "DoLineTrace": true},
			"buttons": ["RunOnce", {"name": "TestPath", "afterFrame": 10}]
		})");
		const FRunResult Result = RunTool({"--setup", Setup, "--out", Out, "--frames", "10", Project.ProjectDirArgument()});
		// Stops the test here, as everything below reads the file a successful run leaves.
		ASSERT_EQ(Result.ExitCode, 0) << Result.Out << Result.Err;

		FString Text;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FString(Out.c_str())));
		FDebugDrawSnapshotContents Contents;
		FString Error;
		ASSERT_TRUE(FDebugDrawSnapshot::Read(Text, Contents, Error)) << *Error;
		// Counted per shape and compared with lower bounds below, so further drawing by the tools
		// does not break the test.
		int32 Spheres = 0;
		int32 Lines = 0;
		int32 Points = 0;
		for (const FDebugDrawEntry& Entry : Contents.Drawing)
		{
			Spheres += Entry.Shape == EDebugDrawShape::Sphere ? 1 : 0;
			Lines += Entry.Shape == EDebugDrawShape::Line ? 1 : 0;
			Points += Entry.Shape == EDebugDrawShape::Point ? 1 : 0;
		}
		EXPECT_GE(Spheres, 1) << "the nearby-grids probe's sphere";
		EXPECT_GE(Lines, 1) << "the trace tester's line";
		EXPECT_GE(Points, 3) << "start, end and the trace's hit on the terrain";

		// The same text is parsed again as plain JSON to reach the navTool member. A missing key
		// makes at() throw, which fails the test.
		const nlohmann::json Document = nlohmann::json::parse(std::string(*Text));
		const nlohmann::json& Tool = Document.at("navTool");
		EXPECT_GE(Tool.at("frames").get<int>(), 10);
		EXPECT_EQ(Tool.at("grids").at("requested").get<int>(), 27);
		// Equal counts mean that no requested grid was still pending when the file was written.
		EXPECT_EQ(Tool.at("grids").at("analysed").get<int>(), 27) << "the test path waited for the analysis";
		const nlohmann::json& Properties = Tool.at("properties");
		const std::string TestResult = Properties.at("TestPathResult").get<std::string>();
		// Either answer passes: the path calculation has to finish, whatever the terrain allows.
		EXPECT_TRUE(TestResult == "Has path!" || TestResult == "Has no path") << TestResult;
		// The focus is relative to the navigation system's location: (800, 800, 1000) plus (0, 0,
		// 0), divided by tiles of 100 units, gives tile (8, 8, 10).
		EXPECT_EQ(Properties.at("FocusLocationTile"), nlohmann::json::array({8, 8, 10}));
		EXPECT_EQ(Properties.at("CurrentGridTile"), nlohmann::json::array({0, 0, 0}));
		for (const char* Timer : {"Editor::CalculatePath", "Editor::UnrealPath", "ShowClosestGroundTile"})
		{
			ASSERT_TRUE(Tool.at("timers").contains(Timer)) << Timer;
			// Zero is allowed, since a short step may measure as no time.
			EXPECT_GE(Tool.at("timers").at(Timer).get<double>(), 0.0) << Timer;
		}
	}
}
#endif
