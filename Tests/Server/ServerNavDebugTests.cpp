// The server's navigation debug step as a user asks for it: a map of Content/Maps/ (a floor with a hole,
// high above the terrain) hosted with --map, the navigation test actor placed with --nav-debug at a focus,
// and the snapshot of --debug-draw-out showing the walkable tiles of the focus partition, one green box per
// tile of the floor and none over the hole. Bad values are usage errors; an asset that does not load is
// said and the server runs on without the step.
#include "Server/ServerProcess.h"

#include "Core/Misc/FileHelper.h"
#include "Engine/Debug/DebugDrawSnapshot.h"

#include <filesystem>
#include <set>
#include <string>
#include <tuple>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::FServerProject;
	using ServerTest::RunServer;

	const std::string Map = "NavDebug_FloorWithHole";
	const std::string WalkableView = "/Game/AISystem/Navigation/DA_NavDebugData_WalkableTiles";

	TEST(KestruneServerNavDebug, TheSnapshotShowsTheWalkableTilesOfTheFloorAndNoneOverTheHole)
	{
		const FServerProject Project;
		const std::filesystem::path Out = Project.GetRoot() / "snapshots";
		const FRunResult Result = RunServer({"--seconds", "10", "--fast", "--creatures", "0", "--map", Map, "--nav-debug", WalkableView,
												"--nav-debug-focus", "800,800,6450", "--nav-debug-interval", "0.5", "--debug-draw-out", Out.string()},
			"", &Project);
		ASSERT_EQ(Result.ExitCode, 0) << Result.Err;
		EXPECT_TRUE(Contains(Result.Out, "Loaded map NavDebug_FloorWithHole")) << Result.Out;
		EXPECT_TRUE(Contains(Result.Out, "Navigation debug: test actor at")) << Result.Out;

		std::filesystem::path File;
		for (const auto& Entry : std::filesystem::directory_iterator(Out))
		{
			File = Entry.path();
		}
		ASSERT_FALSE(File.empty());
		FString Text;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FString(File.string().c_str())));
		FDebugDrawSnapshotContents Contents;
		FString Error;
		ASSERT_TRUE(FDebugDrawSnapshot::Read(Text, Contents, Error)) << *Error;

		// The floor: partition (0, 0, 4), tiles 0 to 15 on X and Y at height 64, without the 4 x 4 hole of tiles 6 to 9.
		std::set<std::tuple<int, int, int>> Expected;
		for (int X = 0; X < 16; ++X)
		{
			for (int Y = 0; Y < 16; ++Y)
			{
				if (!(X >= 6 && X <= 9 && Y >= 6 && Y <= 9))
				{
					Expected.insert({X, Y, 64});
				}
			}
		}
		std::set<std::tuple<int, int, int>> Drawn;
		for (const FDebugDrawEntry& Entry : Contents.Drawing)
		{
			if (Entry.Shape == EDebugDrawShape::Box && Entry.Color == FColor::Green)
			{
				Drawn.insert({int(std::floor(Entry.Start.X / 100.0)), int(std::floor(Entry.Start.Y / 100.0)), int(std::floor(Entry.Start.Z / 100.0))});
			}
		}
		EXPECT_EQ(Drawn, Expected) << Drawn.size() << " walkable tile boxes";
	}

	TEST(KestruneServerNavDebug, BadValuesAreUsageErrorsAndAnAssetThatDoesNotLoadIsSaid)
	{
		const std::vector<std::vector<std::string>> Bad = {
			{"--nav-debug", WalkableView},
			{"--nav-debug-focus", "1,2,3"},
			{"--nav-debug", WalkableView, "--nav-debug-focus", "1,2"},
			{"--nav-debug", WalkableView, "--nav-debug-focus", "1,2,x"},
			{"--nav-debug", WalkableView, "--nav-debug-focus", "1,2,3", "--nav-debug-interval", "0"},
			{"--map", "../Config"},
		};
		for (const std::vector<std::string>& Args : Bad)
		{
			const FRunResult Result = RunServer(Args);
			EXPECT_NE(Result.ExitCode, 0) << Args[0] << " " << Args.back();
			EXPECT_TRUE(Contains(Result.Err, "Run with --help")) << Args[0] << " " << Args.back() << "\n" << Result.Err;
			EXPECT_FALSE(Contains(Result.Out, "Server running")) << "nothing runs";
		}

		const FServerProject Project;
		const FRunResult Missing = RunServer({"--seconds", "0.5", "--fast", "--creatures", "0", "--nav-debug", "/Game/NoSuchAsset",
												 "--nav-debug-focus", "0,0,0"},
			"", &Project);
		EXPECT_EQ(Missing.ExitCode, 0) << Missing.Err;
		EXPECT_TRUE(Contains(Missing.Out + Missing.Err, "the navigation debug asset /Game/NoSuchAsset did not load"));
		EXPECT_TRUE(Contains(Missing.Out, "Server shut down cleanly"));
	}
}
