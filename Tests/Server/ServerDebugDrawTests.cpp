// The server's debug-draw snapshots as a user asks for them on the command line: one file per
// requested game time (or one at exit) in the given folder, each a snapshot that reads back; bad
// folders and time lists refused before anything runs.
#include "Server/ServerProcess.h"

#include "Core/Misc/FileHelper.h"
#include "Engine/Debug/DebugDrawSnapshot.h"

#include <algorithm>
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

	std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& Folder)
	{
		std::vector<std::filesystem::path> Files;
		for (const auto& Entry : std::filesystem::directory_iterator(Folder))
		{
			Files.push_back(Entry.path());
		}
		std::sort(Files.begin(), Files.end());
		return Files;
	}

	FDebugDrawSnapshotContents ReadSnapshot(const std::filesystem::path& File)
	{
		FString Text;
		FDebugDrawSnapshotContents Contents;
		FString Error;
		EXPECT_TRUE(FFileHelper::LoadFileToString(Text, *FString(File.string().c_str()))) << File;
		EXPECT_TRUE(FDebugDrawSnapshot::Read(Text, Contents, Error)) << File << ": " << *Error;
		return Contents;
	}

	TEST(KestruneServerDebugDraw, WritesOneSnapshotPerRequestedGameTime)
	{
		const FServerProject Project;
		// A folder that does not exist yet is made.
		const std::filesystem::path Out = Project.GetRoot() / "snapshots" / "run";
		const FRunResult Run = RunServer({"--seconds", "1", "--fast", "--debug-draw-out", Out.string(), "--debug-draw-at", "1,0.5,0"}, {}, &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
		const std::vector<std::filesystem::path> Files = FilesIn(Out);
		ASSERT_EQ(Files.size(), 3u) << Run.Out;
		// Sorted by name is sorted by time, and each snapshot says when it was taken: its world's time, within
		// a few frames of the request (the session starts in the first frames of the run).
		const double Expected[] = {0.0, 0.5, 1.0};
		for (size_t Index = 0; Index < Files.size(); ++Index)
		{
			SCOPED_TRACE(Files[Index].string());
			EXPECT_EQ(Files[Index].extension(), ".json");
			const FDebugDrawSnapshotContents Contents = ReadSnapshot(Files[Index]);
			EXPECT_NEAR(Contents.GameTime, Expected[Index], 3.0 / 30.0 + 1e-6);
			EXPECT_FALSE(Contents.WorldName.IsEmpty());
			EXPECT_TRUE(Contains(Run.Out, "written to " + Files[Index].string() + ".")) << Run.Out;
		}
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
	}

	TEST(KestruneServerDebugDraw, WithoutTimesWritesOneSnapshotAtExit)
	{
		const FServerProject Project;
		const std::filesystem::path Out = Project.GetRoot() / "snapshots";
		const FRunResult Run = RunServer({"--seconds", "0.5", "--fast", "--debug-draw-out", Out.string()}, {}, &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
		const std::vector<std::filesystem::path> Files = FilesIn(Out);
		ASSERT_EQ(Files.size(), 1u) << Run.Out;
		EXPECT_NEAR(ReadSnapshot(Files[0]).GameTime, 0.5, 1.0 / 30.0 + 1e-6);
	}

	// With snapshots the performance display prints on screen too, so that its timers reach them as the
	// engine's on-screen messages (a paced run: the navigation passes it times finish in wall time).
	TEST(KestruneServerDebugDraw, ThePerformanceTimersReachTheSnapshotAsOnScreenMessages)
	{
		const FServerProject Project;
		const std::filesystem::path Out = Project.GetRoot() / "snapshots";
		const FRunResult Run = RunServer({"--seconds", "4", "--debug-draw-out", Out.string()}, {}, &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out << Run.Err;
		const std::vector<std::filesystem::path> Files = FilesIn(Out);
		ASSERT_EQ(Files.size(), 1u) << Run.Out;
		const FDebugDrawSnapshotContents Contents = ReadSnapshot(Files[0]);
		bool bFound = false;
		for (const FOnScreenDebugMessage& Message : Contents.OnScreen)
		{
			if (Message.Text.ToStdString().rfind("Everything ", 0) == 0)
			{
				bFound = true;
				EXPECT_EQ(Message.Color, FColor(255, 255, 0, 255));
				EXPECT_TRUE(Message.Key > 5000 && Message.Key < 6000) << Message.Key;
			}
		}
		EXPECT_TRUE(bFound) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "LogEngine: On screen: Everything ")) << Run.Out;
	}

	// A snapshot that cannot be written (here a folder stands where its file goes) is an error, not a
	// clean exit.
	TEST(KestruneServerDebugDraw, AnUnwritableSnapshotFailsTheRun)
	{
		const FServerProject Project;
		const std::filesystem::path Out = Project.GetRoot() / "snapshots";
		std::filesystem::create_directories(Out / "debug-draw-0001-000001.000s.json");
		const FRunResult Run = RunServer({"--seconds", "1", "--fast", "--debug-draw-out", Out.string(), "--debug-draw-at", "1"}, {}, &Project);
		EXPECT_NE(Run.ExitCode, 0);
		EXPECT_TRUE(Contains(Run.Out, "Could not write the debug-draw snapshot")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "but a debug-draw snapshot was not written.")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, "shut down cleanly")) << Run.Out;
	}

	TEST(KestruneServerDebugDraw, RefusesABadFolderOrTimeList)
	{
		const FServerProject Project;
		const std::filesystem::path File = Project.GetRoot() / "a-file";
		std::ofstream(File) << "not a folder";
		const std::string Folder = (Project.GetRoot() / "out").string();
		struct FRow
		{
			std::vector<std::string> Args;
			const char* Message;
		};
		const FRow Rows[] = {
			{{"--debug-draw-out", File.string()}, "is not a folder and cannot be made one"},
			{{"--debug-draw-out", (File / "below").string()}, "is not a folder and cannot be made one"},
			{{"--debug-draw-out", ""}, "--debug-draw-out: names no folder"},
			{{"--debug-draw-out", Folder, "--debug-draw-at", "1,x"}, "--debug-draw-at: 'x' is not a game time in seconds"},
			{{"--debug-draw-out", Folder, "--debug-draw-at", "-1"}, "'-1' is not a game time"},
			{{"--debug-draw-out", Folder, "--debug-draw-at", "1,,2"}, "'' is not a game time"},
			{{"--debug-draw-out", Folder, "--debug-draw-at", ""}, "'' is not a game time"},
			{{"--debug-draw-out", Folder, "--debug-draw-at", "nan"}, "'nan' is not a game time"},
			{{"--debug-draw-out", Folder, "--debug-draw-at", "1e9"}, "'1e9' is not a game time"},
			{{"--seconds", "2", "--debug-draw-out", Folder, "--debug-draw-at", "1,3"}, "--debug-draw-at: 3 is after the end of the run"},
			{{"--debug-draw-at", "1"}, "--debug-draw-at requires --debug-draw-out"},
		};
		for (const FRow& Row : Rows)
		{
			std::string Trace;
			for (const std::string& Arg : Row.Args)
			{
				Trace += "'" + Arg + "' ";
			}
			SCOPED_TRACE(Trace);
			const FRunResult Run = RunServer(Row.Args, {}, &Project);
			EXPECT_NE(Run.ExitCode, 0);
			EXPECT_TRUE(Contains(Run.Err, Row.Message)) << Run.Err;
			EXPECT_TRUE(Contains(Run.Err, "Run with --help for more information.")) << Run.Err;
			EXPECT_FALSE(Contains(Run.Out, "Loaded module")) << Run.Out;
		}
	}
}
