// The server's smart objects, end to end: the default stations placed on the seeded terrain with their
// slots and activity contexts, every slot reachable, activity creatures that go round eating, drinking
// and sitting (each time they claim a slot offering it, walk to its entrance, perform the activity and
// release it; each use and each state change logged), so that both activities of the trough are used,
// every slot free and every context Ready at exit, the in-process client finding the contexts by their
// slot, and with "ks.stt.ShowSmartObject" on the contexts' debug lines on the host's HUD.
#include "Server/ServerProcess.h"

#include "Core/Misc/FileHelper.h"
#include "Engine/Debug/DebugDrawSnapshot.h"

#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::FServerProject;
	using ServerTest::LineWith;
	using ServerTest::RunServer;

	int CountOf(const std::string& Text, const std::regex& Pattern)
	{
		return static_cast<int>(std::distance(std::sregex_iterator(Text.begin(), Text.end(), Pattern), std::sregex_iterator()));
	}

	TEST(KestruneServerSmartObjects, CreaturesClaimWalkPerformAndReleaseTheDefaultStations)
	{
		const FServerProject Project;
		const std::filesystem::path Out = Project.GetRoot() / "snapshots";
		const FRunResult Run = RunServer({"--seconds", "30", "--fast", "--creatures", "0", "--activity-creatures", "2", "--exec", "ks.stt.ShowSmartObject 1",
											 "--debug-draw-out", Out.string()},
			std::string(), &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err << Run.Out;

		// Placed once the world is built, each with its slots and contexts.
		EXPECT_TRUE(Contains(Run.Out, "Smart object BP_Bench_C_0 (SO_Bench) placed at ")) << Run.Out;
		EXPECT_TRUE(Contains(LineWith(Run.Out, "Smart object BP_Bench_C_0 (SO_Bench) placed at "), ": 2 slots, 2 activity contexts."));
		EXPECT_TRUE(Contains(LineWith(Run.Out, "Smart object BP_Trough_C_0 (SO_Trough) placed at "), ": 1 slots, 2 activity contexts."));
		const std::string TroughSlot = LineWith(Run.Out, "Smart object BP_Trough_C_0 slot 0 at ");
		EXPECT_TRUE(std::regex_search(TroughSlot, std::regex(": Activity\\.Eat \\(GX_ActivityContext_[0-9]+, EActivityContextState::Ready\\), "
																  "Activity\\.Drink \\(GX_ActivityContext_[0-9]+, EActivityContextState::Ready\\)\\.")))
			<< TroughSlot;
		EXPECT_TRUE(Contains(Run.Out, "Smart objects: 2 placed, 3 slots, 4 activity contexts; 2 creatures use them by the state tree "
									  "/Game/AISystem/StateTrees/ST_UseSmartObjects.ST_UseSmartObjects."))
			<< Run.Out;
		for (const char* Slot : {"BP_Bench_C_0 slot 0", "BP_Bench_C_0 slot 1", "BP_Trough_C_0 slot 0"})
		{
			EXPECT_TRUE(Contains(Run.Out, std::string("Smart object ") + Slot + ": reachable, entrance at X=")) << Slot << "\n" << Run.Out;
		}

		// Each use starts and ends (the creature, the object, the slot, the activity, the result), claimed
		// and released on the context, with the slot claimed, occupied and freed.
		static const std::regex Started("Creature (BP_Moose_C_[0-9]+) uses smart object (BP_\\w+) slot ([0-9]), (Activity[.A-Za-z]+)\\.");
		static const std::regex Ended(
			"Creature (BP_Moose_C_[0-9]+) used smart object (BP_\\w+) slot ([0-9]), (Activity[.A-Za-z]+): (Succeeded|Failed) after ([0-9.]+) s\\.");
		std::map<std::string, int> Results;
		std::map<std::string, int> PerCreature;
		std::map<std::string, int> PerActivity;
		for (std::sregex_iterator It(Run.Out.begin(), Run.Out.end(), Ended), End; It != End; ++It)
		{
			const std::smatch& Match = *It;
			++Results[Match[5].str()];
			const std::string Object = Match[2].str();
			const std::string Tag = Match[4].str();
			EXPECT_TRUE(Object == "BP_Bench_C_0" ? Tag == "Activity.Rest.Sit" : Object == "BP_Trough_C_0" && (Tag == "Activity.Eat" || Tag == "Activity.Drink"))
				<< Match[0].str();
			if (Match[5].str() == "Succeeded")
			{
				++PerCreature[Match[1].str()];
				++PerActivity[Tag];
				// The activity trees take 1.5 to 4.5 s.
				EXPECT_GE(std::stod(Match[6].str()), 1.4) << Match[0].str();
				EXPECT_LE(std::stod(Match[6].str()), 5.0) << Match[0].str();
			}
		}
		const int Uses = CountOf(Run.Out, Started);
		EXPECT_GE(Results["Succeeded"], 4) << Run.Out;
		EXPECT_EQ(Uses, Results["Succeeded"] + Results["Failed"]) << "every use that started ended";
		EXPECT_GE(PerCreature["BP_Moose_C_0"], 1) << Run.Out;
		EXPECT_GE(PerCreature["BP_Moose_C_1"], 1) << Run.Out;
		// The creatures go round eating, drinking and sitting: the trough's two activities are both
		// performed, each by its own context.
		for (const char* Tag : {"Activity.Eat", "Activity.Drink", "Activity.Rest.Sit"})
		{
			EXPECT_GE(PerActivity[Tag], 1) << Tag << "\n" << Run.Out;
		}
		for (const char* Tag : {"Activity.Eat", "Activity.Drink"})
		{
			EXPECT_TRUE(std::regex_search(Run.Out, std::regex(std::string("Activity context GX_ActivityContext_[0-9]+ \\(BP_Trough_C_0 slot 0, ") + Tag
																 + "\\): EActivityContextState::Continue\\.")))
				<< Tag;
		}
		// One claim (Continue) and one release (Ready) per use.
		EXPECT_EQ(CountOf(Run.Out, std::regex("Activity context GX_ActivityContext_[0-9]+ \\(BP_\\w+ slot [0-9], Activity[.A-Za-z]+\\): "
												  "EActivityContextState::Continue\\.")),
			Uses);
		EXPECT_EQ(CountOf(Run.Out, std::regex("Activity context GX_ActivityContext_[0-9]+ \\(BP_\\w+ slot [0-9], Activity[.A-Za-z]+\\): "
												  "EActivityContextState::Ready\\.")),
			Uses);
		EXPECT_GE(CountOf(Run.Out, std::regex("Smart object BP_\\w+ slot [0-9]: Claimed by BP_Moose_C_[01]\\.")), Uses);
		EXPECT_GE(CountOf(Run.Out, std::regex("Smart object BP_\\w+ slot [0-9]: Occupied by BP_Moose_C_[01]\\.")), Uses - 1);

		// At exit every slot is free and every context Ready; the counts match the uses logged.
		const std::string AtExit = LineWith(Run.Out, "Smart objects at exit: ");
		EXPECT_TRUE(Contains(AtExit, "Smart objects at exit: " + std::to_string(Uses) + " uses ended (Succeeded " + std::to_string(Results["Succeeded"])
										 + ", Failed " + std::to_string(Results["Failed"]) + "), 0 still running; 3 of 3 slots free, 4 of 4 activity contexts Ready."))
			<< AtExit;
		EXPECT_FALSE(Contains(Run.Out, "at exit (held by")) << Run.Out;

		// The client has every context and finds each by its slot.
		EXPECT_TRUE(Contains(Run.Out, "Client: smart object BP_Bench_C_0 arrived with 2 of 2 activity contexts over 2 slots (2 counted), 2 found by their slot."))
			<< Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Client: smart object BP_Trough_C_0 arrived with 2 of 2 activity contexts over 1 slots (1 counted), 2 found by their slot."))
			<< Run.Out;

		// The debug lines of the four contexts reach the host's HUD.
		EXPECT_TRUE(Contains(Run.Out, "Smart-object debug text: 4 texts of 4 activity contexts on the HUD of ")) << Run.Out;
		std::vector<std::filesystem::path> Files;
		for (const auto& Entry : std::filesystem::directory_iterator(Out))
		{
			Files.push_back(Entry.path());
		}
		ASSERT_EQ(Files.size(), 1u);
		FString Text;
		FString Error;
		FDebugDrawSnapshotContents Contents;
		ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FString(Files[0].string().c_str())));
		ASSERT_TRUE(FDebugDrawSnapshot::Read(Text, Contents, Error)) << *Error;
		std::map<std::string, int> Tags;
		for (const FDebugDrawSnapshotText& Hud : Contents.HudTexts)
		{
			const std::string Line = Hud.Text.ToStdString();
			if (Line.find("--- Activity Context ---") == std::string::npos)
			{
				continue;
			}
			EXPECT_EQ(Hud.Color, FColor(255, 255, 0, 255));
			std::smatch Match;
			ASSERT_TRUE(std::regex_search(Line, Match, std::regex("Activity Tag: (Activity[.A-Za-z]+)\n"))) << Line;
			++Tags[Match[1].str()];
			EXPECT_TRUE(std::regex_search(Line, std::regex("\nIs Slot Reachable: true$"))) << Line;
		}
		EXPECT_EQ(Tags["Activity.Rest.Sit"], 2);
		EXPECT_EQ(Tags["Activity.Eat"], 1);
		EXPECT_EQ(Tags["Activity.Drink"], 1);
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
	}
}
