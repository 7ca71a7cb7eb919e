// The headless server as a user runs it: the built binary, its exit codes, its log and its usage
// errors.
#include "Server/ServerProcess.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>
#include <regex>
#include <string>
#include <vector>

namespace
{
	using ServerTest::Contains;
	using ServerTest::FRunResult;
	using ServerTest::LineWith;
	using ServerTest::RunServer;

	// How many times Part occurs in Text.
	int CountOf(const std::string& Text, const std::string& Part)
	{
		int Count = 0;
		for (size_t At = Text.find(Part); At != std::string::npos; At = Text.find(Part, At + Part.size()))
		{
			++Count;
		}
		return Count;
	}

	TEST(KestruneServer, RunsTwoSecondsFastAndShutsDownCleanly)
	{
		const FRunResult Run = RunServer({"--seconds", "2", "--fast"});
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_TRUE(Contains(Run.Out, "LogModuleManager: Loaded module KestruneGame.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Server running: fixed tick at 30.00 Hz, unpaced, for 2.00 s of game time.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly after 60 frames and 2.00 s of game time.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Unloaded module KestruneGame.")) << Run.Out;
		// The voxel world of the configured seed is built before the run, and the navigation starts on it.
		EXPECT_TRUE(Contains(Run.Out, "Voxel world for seed 1337: 128 chunks")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, " triangles, built in ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Navigation grid: started with DA_NavGeneration_SmallCharacter (grid size 16, tile size 100)")) << Run.Out;
		EXPECT_LT(Run.Out.find("Voxel world for seed"), Run.Out.find("Server running"));
		// The engine AI settings come from Config/, and the default trees load and are ready.
		EXPECT_TRUE(Contains(Run.Out,
			"AI system settings: acceptance radius 5.0, finish move on goal overlap on, partial paths on, strafing off.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Default behaviour tree /Game/AISystem/BehaviourTrees/BT_Idle.BT_Idle ready: 3 nodes, blackboard "
			"/Game/AISystem/BehaviourTrees/BB_Idle.BB_Idle.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Default state tree /Game/AISystem/StateTrees/ST_Idle.ST_Idle ready: 3 states, 2 tasks.")) << Run.Out;
		EXPECT_LT(Run.Out.find("Default state tree"), Run.Out.find("Server running"));
		// The population starts on the built world before the run, and is summed up at exit.
		EXPECT_TRUE(Contains(Run.Out, "LogGXCharacterPopulationSubsystem: Initialized 1 Character Population Managers.")) << Run.Out;
		EXPECT_LT(Run.Out.find("Voxel world for seed"), Run.Out.find("Initialized 1 Character Population Managers."));
		EXPECT_LT(Run.Out.find("Initialized 1 Character Population Managers."), Run.Out.find("Server running"));
		EXPECT_TRUE(Contains(Run.Out, "Population of Character.Animal.Moose: ")) << Run.Out;
		EXPECT_EQ(Run.Err, std::string());
		// The default content and configuration load without a single error or warning: the nine
		// gameplay-effect classes and the revel actor are content classes the start-up jobs load.
		EXPECT_FALSE(Contains(Run.Out, ": Error: ")) << Run.Out;
		EXPECT_FALSE(Contains(Run.Out, ": Warning: ")) << Run.Out;
		// The in-process client got each character's identity (the host's gnome draws one) and knows
		// every member of the revel by its id.
		EXPECT_TRUE(Contains(Run.Out, "Identity on the client: ")) << Run.Out;
		EXPECT_TRUE(Contains(LineWith(Run.Out, "Identity on the client: "), " is Gnome ")) << Run.Out;
		const std::string Revel = LineWith(Run.Out, "revel members (ids ");
		EXPECT_TRUE(Contains(Revel, "Replicated to the client: ")) << Run.Out;
		EXPECT_FALSE(Contains(Revel, " 0 revel members")) << Revel;
		EXPECT_LT(Run.Out.find("revel members (ids "), Run.Out.find("shut down cleanly"));
		// Start-up comes before the run, the run before the shutdown.
		EXPECT_LT(Run.Out.find("Loaded module KestruneGame"), Run.Out.find("Server running"));
		EXPECT_LT(Run.Out.find("Server running"), Run.Out.find("shut down cleanly"));
	}

	// The module's registrations exist in the server binary (a static library could have dropped them).
	TEST(KestruneServer, TheModulesRegistrationsAreLinkedIn)
	{
		const FRunResult Run = RunServer({"--seconds", "0.1", "--fast"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Err;

		const std::string Variables = LineWith(Run.Out, "KestruneGame console variables");
		EXPECT_TRUE(Contains(Variables, "console variables (32): ")) << Variables;
		for (const char* Name : {"ks.stt.ShowSmartObject", "ks.stt.ShowSmartObjectDistance", "ks.DebugNavGrid", "ks.DebugCamera",
				 "ks.DebugMovementTrailCapsule", "ks.DebugMovementTrailLength", "ks.camera.springarm.debug",
				 "Population.EnableTraceSpawning", "Population.DebugAll", "Population.DebugCharacters", "Population.DebugCulling",
				 "Population.DebugSpawnRadius", "Population.DebugZones", "ks.DebugText.DistanceRenderThreshold",
				 "ks.DebugText.DesiredPixelOffset", "ks.time.hour", "ks.time.startenabled", "ks.time.timespeedscale", "FoliageParallelFor",
				 "KS.Settings.ApplyDeviceProfilesInPIE", "KS.Settings.ApplyFrameRateSettingsInPIE",
				 "KS.Settings.ApplyFrontEndPerformanceOptionsInPIE", "KS.DeviceProfile.Console.FrameSyncType",
				 "KS.DeviceProfile.Console.TargetFPS", "KS.DeviceProfile.Mobile.DefaultFrameRate", "KS.DeviceProfile.Mobile.MaxFrameRate",
				 "KS.DeviceProfile.Mobile.OverallQualityLimits", "KS.DeviceProfile.Mobile.ResolutionQualityLimits",
				 "KS.DeviceProfile.Mobile.ResolutionQualityRecommendation", "gpad.DefaultLeftStickInnerDeadZone",
				 "gpad.DefaultRightStickInnerDeadZone", "GX.ShowLoadingScreenReason"})
		{
			EXPECT_TRUE(Contains(Variables, std::string(" ") + Name)) << Name;
		}

		const std::string Tags = LineWith(Run.Out, "KestruneGame native gameplay tags");
		EXPECT_TRUE(Contains(Tags, "native gameplay tags (20): ")) << Tags;
		for (const char* Name : {"Customization.Slot.Body", "Customization.Slot.Clothing", "Customization.Slot.Hair", "Customization.Slot.Hat",
				 "Triggers.DialogueFinished", "Triggers.Gather", "Triggers.Tags.Granted", "UI.HUD.EquipmentHotbar",
				 "UI.HUD.Shortcut.FieldGuide", "UI.HUD.Shortcut.Inventory", "UI.HUD.Shortcut.QuestJournal",
				 "UI.HUD.WidgetSelector.FieldGuide", "UI.HUD.WidgetSelector.Inventory", "UI.HUD.WidgetSelector.QuestJournal",
				 "Gameplay.AbilityInputBlocked", "Platform.Trait.NeedsBrightnessAdjustment", "Platform.Trait.SupportsWindowedMode",
				 "Platform.Trait.BinauralSettingControlledByOS", "Platform.Trait.SupportsBackgroundAudio", "UI.Layer.Modal"})
		{
			EXPECT_TRUE(Contains(Tags, std::string(" ") + Name)) << Name;
		}

		const std::string Categories = LineWith(Run.Out, "KestruneGame log categories");
		EXPECT_TRUE(Contains(Categories, "log categories (20): ")) << Categories;
		for (const char* Entry : {"LogKestrune=Log", "LogKestruneAssetManager=Log", "LogKestruneAbilitySystem=Log", "LogKestruneGASLibrary=Log",
				 "LogKestruneCheatManager=Log", "LogKestruneUIActionRouter=Log", "LogKestruneInventory=Display",
				 "LogKestruneCamera=Display", "LogKestruneSpringArm=Display", "LogKSLandscape=Log",
				 "LogGXCharacterPopulationSubsystem=Log", "LogGXSignificance=Log", "LogGXFoliage=Log", "LogDEZaror=Log",
				 "LogGXGauntlet=Log", "LogSkarnNavigation=Display", "LogCharacterMovement=Log", "LogMutatorSubsystem=Log",
				 "LogPerformance=Display", "LogStaticMeshFunctionLibrary=Log"})
		{
			EXPECT_TRUE(Contains(Categories, std::string(" ") + Entry)) << Entry;
		}
	}

	TEST(KestruneServer, PacedRunFollowsTheWallClock)
	{
		const FRunResult Run = RunServer({"--seconds", "0.5"});
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_TRUE(Contains(Run.Out, "paced to the wall clock, for 0.50 s of game time.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "after 15 frames and 0.50 s of game time.")) << Run.Out;
		// Fifteen frames at 30 Hz cannot take less than their slots.
		EXPECT_GE(Run.WallSeconds, 0.45);
	}

	TEST(KestruneServer, RunsUntilSigtermThenShutsDownCleanly)
	{
		const FRunResult Run = RunServer({}, "Server running");
		EXPECT_EQ(Run.ExitCode, 0) << Run.Err;
		EXPECT_TRUE(Contains(Run.Out, "paced to the wall clock, until interrupted.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Shutdown requested.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly after")) << Run.Out;
	}

	TEST(KestruneServer, HelpListsTheOptions)
	{
		const FRunResult Run = RunServer({"--help"});
		EXPECT_EQ(Run.ExitCode, 0);
		EXPECT_TRUE(Contains(Run.Out, "--seconds")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "--fast")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "--creatures")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "--help")) << Run.Out;
		// Help does not start the engine.
		EXPECT_FALSE(Contains(Run.Out, "Loaded module")) << Run.Out;
	}

	TEST(KestruneServer, UsageErrorsAreClearAndNonZero)
	{
		struct FRow
		{
			std::vector<std::string> Args;
			const char* Message;
		};
		const FRow Rows[] = {
			{{"--bogus"}, "The following argument was not expected: --bogus"},
			{{"--seconds", "abc"}, "--seconds: must be a positive number of seconds up to 31536000, got 'abc'"},
			{{"--seconds", "0"}, "--seconds: must be a positive number of seconds up to 31536000, got '0'"},
			{{"--seconds", "-3"}, "must be a positive number of seconds"},
			{{"--seconds", "inf"}, "must be a positive number of seconds"},
			{{"--seconds"}, "--seconds"},
			{{"--seconds", "1e18"}, "--seconds: must be a positive number of seconds up to 31536000, got '1e18'"},
			{{"--seconds", "31536001"}, "up to 31536000"},
			{{"--load-save", ""}, "--load-save: names no save slot"},
			{{"--creatures", "-1"}, "--creatures: must be a whole number from 0 to 1000, got '-1'"},
			{{"--creatures", "abc"}, "--creatures: must be a whole number from 0 to 1000, got 'abc'"},
			{{"--creatures", "2.5"}, "--creatures: must be a whole number from 0 to 1000, got '2.5'"},
			{{"--creatures", "1001"}, "--creatures: must be a whole number from 0 to 1000, got '1001'"},
			{{"--creatures", "99999999999999999999"}, "must be a whole number from 0 to 1000"},
			{{"--creatures"}, "--creatures"},
			{{"--activity-creatures", "-1"}, "--activity-creatures: must be a whole number from 0 to 1000, got '-1'"},
			{{"--activity-creatures", "1001"}, "--activity-creatures: must be a whole number from 0 to 1000, got '1001'"},
			{{"--fast", "extra"}, "The following argument was not expected: extra"},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Args[0] + (Row.Args.size() > 1 ? " " + Row.Args[1] : std::string()));
			const FRunResult Run = RunServer(Row.Args);
			EXPECT_NE(Run.ExitCode, 0);
			EXPECT_TRUE(Contains(Run.Err, Row.Message)) << Run.Err;
			EXPECT_TRUE(Contains(Run.Err, "Run with --help for more information.")) << Run.Err;
			EXPECT_FALSE(Contains(Run.Out, "Loaded module")) << Run.Out;
		}
	}

	// The slot name of the autosave that a run wrote ("Saved the game as <slot>."), or empty.
	std::string SavedSlot(const std::string& Out)
	{
		std::smatch Match;
		static const std::regex Pattern("Saved the game as (AutoSave_[0-9]{8}-[0-9]{6})\\.");
		return std::regex_search(Out, Match, Pattern) ? Match[1].str() : std::string();
	}

	// Removes the save folder a test run wrote, found through the save's log line.
	void RemoveSaveFolder(const std::string& Out, const std::string& Slot)
	{
		const std::string Line = LineWith(Out, "/" + Slot + ".sav'");
		const size_t Begin = Line.find(" to '");
		if (Slot.empty() || Begin == std::string::npos)
		{
			return;
		}
		const std::filesystem::path File(Line.substr(Begin + 5, Line.size() - Begin - 7));
		if (File.parent_path().filename() == Slot)
		{
			std::filesystem::remove_all(File.parent_path());
		}
	}

	// Start-up as the game runs it: the asset manager's jobs, the hosted session on its map, the game
	// flow's four steps, the match once the player start exists, and the save on exit; then a restart
	// from that autosave restores its map and seed and loads the saved level.
	TEST(KestruneServer, HostsTheSessionRunsTheGameFlowAndRestartsFromTheAutosave)
	{
		const FRunResult Run = RunServer({"--seconds", "2", "--fast"});
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
		const std::vector<std::string> Order = {"Running Startup Jobs... (2)", "Startup job PreloadRevelMemberActor",
			"Startup job PreloadGameplayEffects", "Startup jobs done: 2 of 2 units of work.",
			"Hosting a new game on Map:Sandbox with seed 1337.", "GameFlow: Wait For Players", "GameFlow: Wait For Ready",
			"GameFlow: Wait For Game Intro", "GameFlow: Finalize Experience", "Loaded map Sandbox (ListenServer).",
			"Session hosted: map Map:Sandbox, seed 1337.", "Voxel world for seed 1337", "Autosave of AutoSave_",
			"Match State Changed from WaitingToStart to InProgress", "Saved the game as AutoSave_", "shut down cleanly"};
		size_t Previous = 0;
		for (const std::string& Marker : Order)
		{
			SCOPED_TRACE(Marker);
			const size_t At = Run.Out.find(Marker, Previous);
			ASSERT_NE(At, std::string::npos) << Run.Out;
			Previous = At;
		}
		// The match waits for the generated player start: it never starts before the terrain stands.
		EXPECT_LT(Run.Out.find("Voxel world for seed"), Run.Out.find("to InProgress"));
		EXPECT_EQ(CountOf(Run.Out, "GameFlow: Finalize Experience"), 1);

		const std::string Slot = SavedSlot(Run.Out);
		ASSERT_FALSE(Slot.empty()) << Run.Out;
		const FRunResult Reload = RunServer({"--seconds", "1", "--fast", "--load-save", Slot});
		EXPECT_EQ(Reload.ExitCode, 0) << Reload.Out;
		EXPECT_TRUE(Contains(Reload.Out, "Hosting the saved game " + Slot + ".")) << Reload.Out;
		EXPECT_TRUE(Contains(Reload.Out, "?game=Lobby?newgame=true?")) << Reload.Out;
		EXPECT_TRUE(Contains(Reload.Out, "Session hosted: map Map:Sandbox, seed 1337.")) << Reload.Out;
		EXPECT_TRUE(Contains(Reload.Out, "UGX_SaveLoadObject::Load: loaded GX_GameSaveLoadObject")) << Reload.Out;
		// The saved population comes back with the level instead of starting anew, with the records it had.
		EXPECT_TRUE(Contains(Reload.Out, "Restored 1 Character Population Managers.")) << Reload.Out;
		EXPECT_FALSE(Contains(Reload.Out, "Initialized 1 Character Population Managers.")) << Reload.Out;
		const std::string Saved = LineWith(Run.Out, "Population of Character.Animal.Moose: ");
		const std::string Restored = LineWith(Reload.Out, "Population of Character.Animal.Moose: ");
		const auto RecordsOf = [](const std::string& Line) {
			const size_t At = Line.find("Moose: ");
			return At == std::string::npos ? -1 : std::atoi(Line.c_str() + At + 7);
		};
		EXPECT_GE(RecordsOf(Restored), RecordsOf(Saved)) << Saved << "\n" << Restored;
		EXPECT_GE(RecordsOf(Saved), 0) << Saved;
		// The restarted game keeps autosaving into the same slot.
		EXPECT_TRUE(Contains(Reload.Out, "Autosave of " + Slot + " every 150 s.")) << Reload.Out;
		EXPECT_EQ(SavedSlot(Reload.Out), Slot);
		RemoveSaveFolder(Run.Out, Slot);
	}

	// The autosave writes every 150 s of game time and once more on exit.
	TEST(KestruneServer, AutosavesEvery150SecondsOfGameTimeAndOnExit)
	{
		// The interval is game time, whatever the tick rate: at 10 Hz the two runs cost a third of the
		// frames, and they run side by side.
		ServerTest::FServerProject LongProject;
		ServerTest::FServerProject ShortProject;
		for (ServerTest::FServerProject* Project : {&LongProject, &ShortProject})
		{
			Project->AppendToConfig("DefaultEngine.ini", "[/Script/Engine.Engine]\nFixedFrameRate=10");
		}
		auto LongRun = std::async(std::launch::async, [&] { return RunServer({"--seconds", "301", "--fast"}, {}, &LongProject); });
		const FRunResult Short = RunServer({"--seconds", "149", "--fast"}, {}, &ShortProject);
		const FRunResult Run = LongRun.get();
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "fixed tick at 10.00 Hz")) << Run.Out;
		EXPECT_EQ(CountOf(Run.Out, "UGX_SaveLoadObject::Save: saved GX_GameSaveLoadObject"), 3) << Run.Out;
		ASSERT_EQ(Short.ExitCode, 0) << Short.Out;
		EXPECT_EQ(CountOf(Short.Out, "UGX_SaveLoadObject::Save: saved GX_GameSaveLoadObject"), 1) << Short.Out;
	}

	// Default trees that are missing or invalid are refused with their path and reason; the server
	// runs on without them.
	TEST(KestruneServer, RefusesInvalidDefaultTreesWithClearErrors)
	{
		namespace fs = std::filesystem;
		const fs::path Source(KESTRUNE_PROJECT_DIR);
		const fs::path Root = fs::temp_directory_path() / ("kestrune-server-aitrees-" + std::to_string(::getpid()));
		fs::remove_all(Root);
		fs::create_directories(Root);
		// Copies (content is read only from inside the project, links out of it are refused).
		fs::copy(Source / "Config", Root / "Config", fs::copy_options::recursive);
		fs::copy(Source / "Content", Root / "Content", fs::copy_options::recursive);
		fs::create_directories(Root / "Content" / "AIBad");
		std::ofstream(Root / "Content" / "AIBad" / "BT_Empty.json")
			<< R"({ "$Class": "/Script/AIModule.BehaviorTree", "RootNode": { "$Class": "BTComposite_Selector", "Children": [] } })";
		std::ofstream(Root / "Content" / "AIBad" / "ST_Lost.json")
			<< R"({ "$Class": "/Script/StateTreeModule.StateTree", "Schema": { "$Class": "StateTreeAIComponentSchema" },
				"States": [ { "Name": "Root", "Transitions": [ { "Type": "GotoState", "State": "Nowhere" } ] } ] })";
		std::ofstream(Root / "Config" / "DefaultGame.ini", std::ios::app)
			<< "\n[/Script/KestruneServer.Server]\n+DefaultBehaviorTrees=/Game/AIBad/BT_Empty.BT_Empty\n"
			   "+DefaultBehaviorTrees=/Game/AIBad/BT_Missing.BT_Missing\n+DefaultStateTrees=/Game/AIBad/ST_Lost.ST_Lost\n";

		const FRunResult Run = RunServer({"--seconds", "0.5", "--fast", "-ProjectDir=" + Root.string()});
		EXPECT_EQ(Run.ExitCode, 0) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Default behaviour tree /Game/AIBad/BT_Empty.BT_Empty refused: composite 'Selector' has no children.")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Default behaviour tree /Game/AIBad/BT_Missing.BT_Missing refused: ")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Default state tree /Game/AIBad/ST_Lost.ST_Lost refused: state 'Root': transition to the missing state 'Nowhere'."))
			<< Run.Out;
		// The good ones still load.
		EXPECT_TRUE(Contains(Run.Out, "Default behaviour tree /Game/AISystem/BehaviourTrees/BT_Idle.BT_Idle ready")) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "Server shut down cleanly")) << Run.Out;
		std::error_code Ignored;
		fs::remove_all(Root, Ignored);
	}

	// A save slot from the command line is a plain file name; anything else, or a slot without a
	// save, stops the server with an error and hosts nothing.
	TEST(KestruneServer, RefusesABadOrMissingSaveSlot)
	{
		for (const char* Slot : {"../../etc/passwd", "NoSuchSave_19700101-000000"})
		{
			SCOPED_TRACE(Slot);
			const FRunResult Run = RunServer({"--seconds", "1", "--fast", "--load-save", Slot});
			EXPECT_NE(Run.ExitCode, 0);
			EXPECT_TRUE(Contains(Run.Out, std::string("HostGameFromSave: the save '") + Slot + "' could not be loaded")) << Run.Out;
			EXPECT_FALSE(Contains(Run.Out, "Session hosted")) << Run.Out;
			EXPECT_FALSE(Contains(Run.Out, "Saved the game as")) << Run.Out;
		}
	}

	// The default map's performance display prints the tracked named timers to the log every 0.25 s
	// (the navigation passes time themselves once the grid is analysed, which takes a paced run), and
	// not on screen: a run without snapshots has no screen.
	TEST(KestruneServer, ThePerformanceDisplayPrintsTheNamedTimersEveryQuarterSecond)
	{
		const ServerTest::FServerProject Project;
		const FRunResult Run = RunServer({"--seconds", "4"}, {}, &Project);
		ASSERT_EQ(Run.ExitCode, 0) << Run.Out;
		std::vector<int> Frames;
		static const std::regex Line("\\]\\[ *([0-9]+)\\]LogPerformance: Display: ([A-Za-z]+) [0-9.]+ ms");
		for (auto It = std::sregex_iterator(Run.Out.begin(), Run.Out.end(), Line); It != std::sregex_iterator(); ++It)
		{
			const int Frame = std::stoi((*It)[1].str());
			if (Frames.empty() || Frames.back() != Frame)
			{
				Frames.push_back(Frame);
			}
		}
		ASSERT_FALSE(Frames.empty()) << Run.Out;
		EXPECT_TRUE(Contains(Run.Out, "LogPerformance: Display: Everything ")) << Run.Out;
		// At 30 Hz a quarter of a second is 7.5 frames: prints come 7 or 8 frames apart, or further
		// when no timer had a new value.
		for (size_t Index = 1; Index < Frames.size(); ++Index)
		{
			EXPECT_GE(Frames[Index] - Frames[Index - 1], 7) << Frames[Index];
		}
		EXPECT_FALSE(Contains(Run.Out, "LogEngine: On screen:")) << Run.Out;
	}

	// A default input component class that is not an enhanced input component stops the server at
	// start-up with one clear error, before the engine starts.
	TEST(KestruneServer, AMisconfiguredInputComponentClassIsOneErrorAndANonZeroExit)
	{
		const std::filesystem::path Source(KESTRUNE_PROJECT_DIR);
		const std::filesystem::path Root = std::filesystem::temp_directory_path() / ("kestrune-server-input-" + std::to_string(::getpid()));
		std::filesystem::remove_all(Root);
		std::filesystem::create_directories(Root / "Config");
		for (const auto& Entry : std::filesystem::directory_iterator(Source / "Config"))
		{
			std::filesystem::copy_file(Entry.path(), Root / "Config" / Entry.path().filename());
		}
		std::filesystem::create_directory_symlink(Source / "Content", Root / "Content");
		{
			std::ofstream Input(Root / "Config" / "DefaultInput.ini", std::ios::trunc);
			Input << "[/Script/Engine.InputSettings]\nDefaultInputComponentClass=/Script/Engine.InputComponent\n";
		}
		const FRunResult Run = RunServer({"--seconds", "0.5", "--fast", "-ProjectDir=" + Root.string()});
		std::filesystem::remove_all(Root);
		EXPECT_EQ(Run.ExitCode, 1) << Run.Out;
		const std::string Message = "DefaultInputComponentClass in [/Script/Engine.InputSettings] of the input configuration is '/Script/Engine.InputComponent', which is not an enhanced input component class";
		EXPECT_TRUE(Contains(Run.Out + Run.Err, Message)) << Run.Out << Run.Err;
		EXPECT_FALSE(Contains(Run.Out, "Server running")) << Run.Out;
		size_t Errors = 0;
		for (size_t At = Run.Out.find("Error:"); At != std::string::npos; At = Run.Out.find("Error:", At + 1))
		{
			++Errors;
		}
		EXPECT_EQ(Errors, 1u) << Run.Out;
	}
}
