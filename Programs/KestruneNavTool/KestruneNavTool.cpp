// KestruneNavTool: the editor's navigation test tools without the editor. Builds an editor world (a map of
// Content/Maps/ or the seeded voxel terrain), places the navigation test actor and, when asked, the trace
// tester with the property values of a setup file, ticks the world's viewports a number of frames, presses
// the buttons the file names, and writes what was drawn (the debug-draw snapshot format that the browser
// viewer of Programs/DebugDrawViewer shows), the properties the tools fill and the named timers.
//
// Exit codes: 0 done; 1 a run-time failure (content that does not load, an output that cannot be written);
// 2 a usage error (bad command line, or a setup file that is missing, malformed or names an unknown
// property or button).

// First: the engine headers define a check macro.
#include <CLI/CLI.hpp>

#include "Core/Async/GameThreadQueue.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/Logging/Log.h"
#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/DebugDrawSnapshot.h"
#include "Engine/GameFramework/GameMapContent.h"
#include "Engine/World/World.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneTraceTester.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/Performance/KestrunePerformanceDebugMenu.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Object/Reflection/PropertyJson.h"
#include "Voxel/Meshing/VoxelChunkRegion.h"
#include "Voxel/World/VoxelWorld.h"

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

// Links the game module into this executable; main finds it through GetPrimaryGameModuleName and
// gives up with exit code 1 when it is absent.
KESTRUNE_LINK_MODULE(KestruneGame)

DEFINE_LOG_CATEGORY_STATIC(LogKestruneNavTool, Log, All)

namespace
{
	// CLI::App prints this text for --help. The button names, the afterFrame default, the terrain
	// numbers and the exit codes in it are plain text, so a change to Buttons, ReadSetup or
	// BuildSeededTerrain has to be carried over here by hand.
	constexpr const char* Description = R"(KestruneNavTool: run the navigation test tools of the editor on a map, headless.

The tool builds an editor world, places the navigation test actor (AKestruneEditorNavSystem) and, when the
setup asks for it, the trace tester (AKestruneTraceTester), ticks the world's viewports, presses buttons and
writes what the tools drew, in the debug-draw snapshot format that Programs/DebugDrawViewer shows.

The world: --map NAME builds Content/Maps/NAME.json (static boxes and actors); without --map it is the
seeded voxel terrain (seed 1234, heights 600 +- 400 over X and Y -800 to 2400), whose navigation partition
(0, 0, 0) spans 0 to 1600 on every axis.

The setup file (JSON):
  {
    "navSystem": {                       properties of the test actor, by name
      "location": [800, 800, 900],       where it stands (default 0, 0, 0)
      "NavGenerationData": "/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter",
      "NavDebugData": "/Game/AISystem/Navigation/DA_NavDebugData",
      "TryCalculatePath": true, "EndPathLocation": {"X": 400, "Y": 0, "Z": -300}
    },
    "traceTester": {                     optional: properties of the trace tester
      "location": [800, 800, 1500], "end": [800, 800, 0], "DoLineTrace": true
    },
    "buttons": ["RunOnce", {"name": "TestPath", "afterFrame": 120}],
    "waitForGrids": true                 before each button pressed after a frame, tick until the
  }                                      requested partitions are analysed (default true)

Buttons: RunOnce, TestPath, ResetGrid, FindRandomValidPoint, ResetIsolatedLocation. A button without
"afterFrame" is pressed before the first frame; "afterFrame": N presses it after N frames.
Property names and values are those of the classes (vectors as {"X": .., "Y": .., "Z": ..}, assets by their
path). With no NavGenerationData the small character's asset is used.

The output file (JSON): the snapshot ("format": "kestrune-debug-draw", "drawing" holds what is drawn at the
end of the run) with a member "navTool": "frames", "properties" (TestPathResult, FocusWorldLocation, the
focus tiles, Tile, CurrentGridTile), "grids" (partitions requested, analysed) and "timers" (the named
timers' last durations in milliseconds).

-ProjectDir=FOLDER reads Config/ and Content/ of another project folder (default: the source tree).

Exit codes: 0 done; 1 content that does not load or an output that cannot be written; 2 a usage error,
also for a setup file that is missing or malformed or names an unknown property or button.)";

	// Loaded by main when the test actor still has no NavGenerationData after the setup's
	// properties are applied.
	constexpr const char* DefaultNavGeneration = "/Game/AISystem/Navigation/DA_NavGeneration_SmallCharacter";
	// ReadSetup accepts a name if it is in this list, and Press maps it to a call through its own
	// chain of comparisons. A name added here alone would pass the check and then do nothing in
	// Press; the error text in ReadSetup spells the names out once more.
	const char* const Buttons[] = {"RunOnce", "TestPath", "ResetGrid", "FindRandomValidPoint", "ResetIsolatedLocation"};

	// One entry of the setup's "buttons". AfterFrame 0 means before the first frame; entries with
	// the same AfterFrame are pressed in the order of the file.
	struct FButtonPress
	{
		std::string Name;
		int AfterFrame = 0;
	};

	// The setup file after ReadSetup. NavSystem and TraceTester hold what is left once
	// ReadLocation has taken the placement keys out, so they can go to ApplyProperties as they
	// are; their names and values are not checked until the actors exist.
	struct FSetup
	{
		nlohmann::json NavSystem = nlohmann::json::object();
		FVector NavSystemLocation = FVector(0.0, 0.0, 0.0);
		// Set by the mere presence of "traceTester": an empty object still spawns a tester, with
		// its start and end both at the origin.
		bool bTraceTester = false;
		nlohmann::json TraceTester = nlohmann::json::object();
		FVector TraceStart = FVector(0.0, 0.0, 0.0);
		FVector TraceEnd = FVector(0.0, 0.0, 0.0);
		std::vector<FButtonPress> Presses;
		bool bWaitForGrids = true;
	};

	// Moves an optional [X, Y, Z] member out of Object and into Out. A missing key is a success
	// that leaves Out at its default; a value of another form fails with a message such as
	// "navSystem.location: expected [X, Y, Z]".
	bool ReadLocation(nlohmann::json& Object, const char* Key, FVector& Out, const std::string& Where, std::string& OutError)
	{
		const auto It = Object.find(Key);
		if (It == Object.end())
		{
			return true;
		}
		if (!It->is_array() || It->size() != 3 || !(*It)[0].is_number() || !(*It)[1].is_number() || !(*It)[2].is_number())
		{
			OutError = Where + "." + Key + ": expected [X, Y, Z]";
			return false;
		}
		Out = FVector((*It)[0].get<double>(), (*It)[1].get<double>(), (*It)[2].get<double>());
		// The key has to go, because the rest of the object is applied as properties with unknown
		// names refused, and a placement key left in it would be looked up as a property.
		Object.erase(It);
		return true;
	}

	// Reads the setup's own members; the property objects are checked against the classes later.
	bool ReadSetup(const std::string& Path, FSetup& Out, std::string& OutError)
	{
		FString Text;
		// A missing file and an unreadable one end in the same message, and both become exit code
		// 2 in main.
		if (!FPaths::FileExists(FString(Path.c_str())) || !FFileHelper::LoadFileToString(Text, *FString(Path.c_str())))
		{
			OutError = "the setup file " + Path + " does not exist or cannot be read";
			return false;
		}
		nlohmann::json Root;
		FString ParseError;
		if (!FPropertyJson::ParseJson(Text, Root, &ParseError) || !Root.is_object())
		{
			OutError = "the setup file " + Path + " is not a JSON object: " + std::string(*ParseError);
			return false;
		}
		// Unknown members are refused, so a misspelt "waitForGrid" stops the run instead of
		// leaving bWaitForGrids silently at true.
		for (auto It = Root.begin(); It != Root.end(); ++It)
		{
			const std::string& Key = It.key();
			if (Key != "navSystem" && Key != "traceTester" && Key != "buttons" && Key != "waitForGrids")
			{
				OutError = "the setup file names an unknown member \"" + Key + "\" (known: navSystem, traceTester, buttons, waitForGrids)";
				return false;
			}
		}
		if (const auto It = Root.find("navSystem"); It != Root.end())
		{
			if (!It->is_object())
			{
				OutError = "navSystem: expected an object of property values";
				return false;
			}
			// Works on a copy, since ReadLocation erases the keys it reads from the object it is
			// given.
			Out.NavSystem = *It;
			if (!ReadLocation(Out.NavSystem, "location", Out.NavSystemLocation, "navSystem", OutError))
			{
				return false;
			}
		}
		if (const auto It = Root.find("traceTester"); It != Root.end())
		{
			if (!It->is_object())
			{
				OutError = "traceTester: expected an object of property values";
				return false;
			}
			Out.bTraceTester = true;
			Out.TraceTester = *It;
			// Both keys are optional and independent: with just "location" given, the trace ends
			// at the origin.
			if (!ReadLocation(Out.TraceTester, "location", Out.TraceStart, "traceTester", OutError)
				|| !ReadLocation(Out.TraceTester, "end", Out.TraceEnd, "traceTester", OutError))
			{
				return false;
			}
		}
		if (const auto It = Root.find("waitForGrids"); It != Root.end())
		{
			if (!It->is_boolean())
			{
				OutError = "waitForGrids: expected true or false";
				return false;
			}
			Out.bWaitForGrids = It->get<bool>();
		}
		if (const auto It = Root.find("buttons"); It != Root.end())
		{
			if (!It->is_array())
			{
				OutError = "buttons: expected an array of button names";
				return false;
			}
			// Counts by index so that a message can point at the entry: the third one is reported
			// as "buttons[2]".
			for (size_t Index = 0; Index < It->size(); ++Index)
			{
				const nlohmann::json& Entry = (*It)[Index];
				const std::string Where = "buttons[" + std::to_string(Index) + "]";
				FButtonPress Press;
				if (Entry.is_string())
				{
					// The short form leaves AfterFrame at 0, so "RunOnce" means the same as
					// {"name": "RunOnce"}.
					Press.Name = Entry.get<std::string>();
				}
				else if (Entry.is_object() && Entry.contains("name") && Entry["name"].is_string())
				{
					Press.Name = Entry["name"].get<std::string>();
					for (auto Member = Entry.begin(); Member != Entry.end(); ++Member)
					{
						if (Member.key() != "name" && Member.key() != "afterFrame")
						{
							OutError = Where + ": unknown member \"" + Member.key() + "\" (known: name, afterFrame)";
							return false;
						}
					}
					if (Entry.contains("afterFrame"))
					{
						// Checked as long long before the cast below, so the value is known to fit
						// an int. 120 passes; -1, 1000001 and 1.5 are refused. Whether the frame
						// is reached at all is checked in main, which knows --frames.
						if (!Entry["afterFrame"].is_number_integer() || Entry["afterFrame"].get<long long>() < 0
							|| Entry["afterFrame"].get<long long>() > 1000000)
						{
							OutError = Where + ".afterFrame: expected a whole number from 0 to 1000000";
							return false;
						}
						Press.AfterFrame = int(Entry["afterFrame"].get<long long>());
					}
				}
				else
				{
					OutError = Where + ": expected a button name or {\"name\": ..., \"afterFrame\": N}";
					return false;
				}
				bool bKnown = false;
				for (const char* Button : Buttons)
				{
					// Compares a std::string with a C string, so the characters count, not the
					// pointers; upper and lower case differ.
					bKnown = bKnown || Press.Name == Button;
				}
				if (!bKnown)
				{
					OutError = Where + ": unknown button \"" + Press.Name
						+ "\" (known: RunOnce, TestPath, ResetGrid, FindRandomValidPoint, ResetIsolatedLocation)";
					return false;
				}
				Out.Presses.push_back(Press);
			}
		}
		return true;
	}

	// Turns a button name into the call on the test actor. ReadSetup has already refused names
	// outside Buttons, so there is no branch for an unknown one.
	void Press(AKestruneEditorNavSystem& Tool, const std::string& Name)
	{
		UE_LOG(LogKestruneNavTool, Log, TEXT("Pressing %s"), Name.c_str());
		if (Name == "RunOnce")
		{
			Tool.RunOnce();
		}
		else if (Name == "TestPath")
		{
			// TestPath is a bool property of the actor, not a function. Setting it from code tells
			// nobody, so the change notification follows, as it would after an edit of the
			// property in the editor.
			Tool.TestPath = true;
			PropertyEditing::NotifyPropertyChanged(&Tool, FName(TEXT("TestPath")));
		}
		else if (Name == "ResetGrid")
		{
			Tool.ResetGrid();
		}
		else if (Name == "FindRandomValidPoint")
		{
			Tool.FindRandomValidPoint();
		}
		else if (Name == "ResetIsolatedLocation")
		{
			Tool.ResetIsolatedLocation();
		}
	}

	// The seeded voxel terrain of the navigation benchmarks.
	bool BuildSeededTerrain(UWorld* World)
	{
		// Spawned deferred so that the settings below are in place before FinishSpawning completes
		// the actor; a plain spawn would complete it with the class defaults.
		AVoxelWorld* Voxel = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
		if (Voxel == nullptr)
		{
			return false;
		}
		// The runtime is created explicitly at the end of this function, where the call can wait
		// for it.
		Voxel->bCreateRuntimeOnBeginPlay = false;
		Voxel->SeedFunction = NAME_None;
		Voxel->Seed = 1234;
		Voxel->TerrainSettings.Height.BaseHeight = 600.0;
		Voxel->TerrainSettings.Height.Amplitude = 400.0;
		// A chunk is 16 voxels of 50 units, so 800 units wide. The region below includes its upper
		// corner: chunks -1 to 2 span -800 to 2400 on X and Y, and chunks 0 to 1 span 0 to 1600 on
		// Z, which holds the heights of 200 to 1000 (600 +- 400). The help text states these
		// numbers too.
		Voxel->MeshingParams.VoxelSize = 50.0;
		Voxel->MeshingParams.ChunkSize = 16;
		Voxel->MeshingParams.Mode = EVoxelMeshingMode::Smooth;
		Voxel->Region = FVoxelChunkRegion(FIntVector(-1, -1, 0), FIntVector(2, 2, 1));
		Voxel->FinishSpawning(FTransform::Identity);
		// Waits for the terrain, so the test actor that main spawns next does not meet a
		// half-built world.
		Voxel->CreateRuntimeAndWait();
		return true;
	}

	// Vectors are written as [X, Y, Z], the form of "location" in the setup, not the {"X": ..}
	// form that property values use there.
	nlohmann::json IntVectorJson(const FIntVector& Value) { return nlohmann::json::array({Value.X, Value.Y, Value.Z}); }
	nlohmann::json VectorJson(const FVector& Value) { return nlohmann::json::array({Value.X, Value.Y, Value.Z}); }

	// The state of one run, passed to the helpers. World and Tool are plain pointers: main
	// destroys the world at the end, and Tool must not be used after that. Frames counts the
	// waiting ticks as well, so it can end above --frames.
	struct FRun
	{
		UWorld* World = nullptr;
		AKestruneEditorNavSystem* Tool = nullptr;
		int Frames = 0;
		float DeltaSeconds = 0.f;
	};

	// Finds the grid controller that belongs to the tool's generation data. The call can create
	// one, so asking is not a pure read. Answers null while the tool lacks its system controller
	// or its data; IsBusy takes null as idle and WriteOutput reports zero grids.
	UGX_WorldGridController* ToolGrids(const AKestruneEditorNavSystem& Tool)
	{
		if (!IsValid(Tool.NavGridSystemController) || !IsValid(Tool.NavGenerationData))
		{
			return nullptr;
		}
		return Tool.NavGridSystemController->GetOrCreateWorldGridController(*Tool.NavGenerationData);
	}

	// Work can sit in any of four places: grids queued, grids in analysis, queued world grid tasks
	// and the task worker itself. All four must be empty, or a wait could end while the work is
	// passing from one to the next.
	bool IsBusy(const UGX_WorldGridController* Grids)
	{
		return Grids != nullptr
			&& (Grids->GetNumQueuedGridsToAnalyze() > 0 || Grids->GetNumGridsInAnalysis() > 0 || Grids->GetNumQueuedWorldGridTasks() > 0
				|| Grids->IsWorldGridTaskWorkerWorking());
	}

	void TickFrame(FRun& Run)
	{
		// Tasks handed to the game thread since the last frame run first, so the world tick below
		// already sees their results.
		FGameThreadTaskQueue::Get().ProcessTasks();
		Run.World->Tick(LEVELTICK_ViewportsOnly, Run.DeltaSeconds);
		++Run.Frames;
	}

	// Builds the output from the state at the end of the run and returns the exit code: 0, or 1
	// when the file cannot be written. Must be called while the world and the tool still exist.
	int WriteOutput(const FRun& Run, const std::string& OutPath)
	{
		// The snapshot is the root of the document and "navTool" is added to it below, so the file
		// keeps the snapshot's own form.
		nlohmann::json Document = FDebugDrawSnapshot::Make(Run.World, 0);
		nlohmann::json Properties;
		const AKestruneEditorNavSystem& Tool = *Run.Tool;
		Properties["TestPathResult"] = std::string(*Tool.TestPathResult);
		Properties["FocusWorldLocation"] = VectorJson(Tool.FocusWorldLocation);
		Properties["FocusLocationTile"] = IntVectorJson(Tool.FocusLocationTile);
		Properties["FocusLocationGridTile"] = IntVectorJson(Tool.FocusLocationGridTile);
		Properties["FocusLocationOctreeTile"] = IntVectorJson(Tool.FocusLocationOctreeTile);
		Properties["Tile"] = IntVectorJson(Tool.Tile);
		Properties["CurrentGridTile"] = IntVectorJson(Tool.CurrentGridTile);
		nlohmann::json Timers = nlohmann::json::object();
		TMap<FName, bool> Names;
		UKestrunePerformanceDebugMenu::GetPerformanceMap(Names);
		for (const auto& Pair : Names)
		{
			// A name without a recorded value is left out of "timers" rather than written as 0.
			if (const TOptional<FString> Value = UKestrunePerformanceDebugMenu::GetPerformance(Pair.Key))
			{
				// The values are kept as text; atof turns them into JSON numbers, so "1.25" is
				// written as 1.25.
				Timers[std::string(*Pair.Key.ToString())] = std::atof(**Value);
			}
		}
		const UGX_WorldGridController* Grids = ToolGrids(Tool);
		nlohmann::json NavTool;
		NavTool["frames"] = Run.Frames;
		NavTool["properties"] = Properties;
		NavTool["grids"] = {{"requested", Grids ? Grids->GetNumActiveGrids() : 0}, {"analysed", Grids ? Grids->GetNumGeneratedGrids() : 0}};
		NavTool["timers"] = Timers;
		Document["navTool"] = NavTool;
		const FString Text(Document.dump(1).c_str());
		if (!FFileHelper::SaveStringToFile(Text, *FString(OutPath.c_str())))
		{
			UE_LOG(LogKestruneNavTool, Error, TEXT("The output %s could not be written."), OutPath.c_str());
			return 1;
		}
		UE_LOG(LogKestruneNavTool, Display, TEXT("Wrote %s: %d frames, %d primitives, test path result \"%s\"."), OutPath.c_str(), Run.Frames,
			Run.World->GetDebugDrawRecorder().Num(), *Tool.TestPathResult);
		return 0;
	}

	// Prints to stderr, apart from the log, and answers 2, so a caller can return the result
	// directly or store it in ExitCode.
	int UsageError(const std::string& Message)
	{
		std::fprintf(stderr, "KestruneNavTool: %s\nRun KestruneNavTool --help for the setup file's form.\n", Message.c_str());
		return 2;
	}

	// The property objects applied to Object; unknown names are refused.
	bool ApplyProperties(UObject* Object, const nlohmann::json& Properties, const char* Where, std::string& OutError)
	{
		FPropertyJsonOptions Options;
		// Turns a misspelt property name into an error; main reports it as a usage error although
		// the world already exists by then.
		Options.bRefuseUnknownProperties = true;
		FString Error;
		if (!FPropertyJson::JsonToObject(Properties, Object, &Error, Options))
		{
			OutError = std::string(Where) + ": " + std::string(*Error);
			return false;
		}
		return true;
	}
}

// Checks come in the order of what they need. The command line, the setup file's form and the map
// name are checked first, before a module is loaded or a world built; property names need the real
// classes, so they wait until the actors are spawned. From the world's creation on, failures set
// ExitCode instead of returning, so the teardown at the end runs in every case.
int main(int ArgC, char** ArgV)
{
	// Line buffering makes log lines appear as they are written even when stdout is a pipe or a
	// file; it must be set before the first output.
	std::setvbuf(stdout, nullptr, _IOLBF, 0);
	CLI::App App(Description, "KestruneNavTool");
	std::string SetupPath;
	std::string OutPath;
	std::string MapName;
	int NumFrames = 60;
	double DeltaSeconds = 1.0 / 30.0;
	std::string ProjectDir;
	App.add_option("--setup", SetupPath, "the setup file (JSON): the tools' properties and the buttons to press")->required();
	App.add_option("--out", OutPath, "the output file (JSON) to write")->required();
	App.add_option("--map", MapName, "a map of Content/Maps/ (its name, without .json); default: the seeded voxel terrain");
	App.add_option("--frames", NumFrames, "how many viewport frames to tick")->capture_default_str();
	App.add_option("--delta", DeltaSeconds, "seconds per frame")->capture_default_str();
	// Keeps a value that begins with a slash, such as an absolute path, from being read as an
	// option.
	App.allow_windows_style_options(false);
	// The engine's own form "-ProjectDir=FOLDER".
	std::vector<std::string> Args;
	for (int Index = 1; Index < ArgC; ++Index)
	{
		std::string Arg = ArgV[Index];
		// A single dash followed by a word would be read by CLI11 as a group of short options, so
		// this argument is taken out before parsing. The prefix has 12 characters, hence
		// substr(12); if it is given twice, the last one wins.
		if (Arg.rfind("-ProjectDir=", 0) == 0)
		{
			ProjectDir = Arg.substr(12);
			continue;
		}
		Args.push_back(Arg);
	}
	// CLI11's parse for a vector takes the arguments from the back, so they are handed over
	// reversed: "--out a.json" goes in as "a.json", "--out".
	std::reverse(Args.begin(), Args.end());
	try
	{
		App.parse(Args);
	}
	catch (const CLI::ParseError& Error)
	{
		// --help arrives here as an exception too, with exit code 0. The other codes of CLI11 are
		// folded into 2, this program's code for a usage error.
		return App.exit(Error) == 0 ? 0 : 2;
	}

	if (NumFrames < 1 || NumFrames > 100000)
	{
		return UsageError("--frames " + std::to_string(NumFrames) + ": expected 1 to 100000");
	}
	// Written as a negated range so that NaN, for which both comparisons are false, is refused as
	// well.
	if (!(DeltaSeconds >= 0.001 && DeltaSeconds <= 1.0))
	{
		return UsageError("--delta " + std::to_string(DeltaSeconds) + ": expected 0.001 to 1 seconds");
	}
	FSetup Setup;
	std::string Error;
	if (!ReadSetup(SetupPath, Setup, Error))
	{
		return UsageError(Error);
	}
	for (const FButtonPress& Button : Setup.Presses)
	{
		// Such a button would not be pressed at all. With the default of 60 frames, "afterFrame":
		// 120 is an error, while 60 is allowed, because buttons are also looked at after the last
		// tick.
		if (Button.AfterFrame > NumFrames)
		{
			return UsageError("the button " + Button.Name + " is to be pressed after frame " + std::to_string(Button.AfterFrame) + ", but only "
				+ std::to_string(NumFrames) + " frames are ticked (--frames)");
		}
	}
	// The name's characters are checked before GetMapFile makes a path of it below, so "sub/map"
	// is refused here and not looked up.
	if (!MapName.empty() && !FGameMapContent::IsValidMapName(FString(MapName.c_str())))
	{
		return UsageError("--map " + MapName + ": a map name has letters, digits, '_' and '-' only");
	}
	if (!ProjectDir.empty())
	{
		// Has to come before the map file is looked up and before content is loaded, as those
		// paths depend on the project folder.
		FPaths::SetProjectDir(FString(ProjectDir.c_str()));
	}
	if (!MapName.empty() && !FPaths::FileExists(FGameMapContent::GetMapFile(FString(MapName.c_str()))))
	{
		return UsageError("--map " + MapName + ": there is no map " + std::string(*FGameMapContent::GetMapFile(FString(MapName.c_str()))));
	}

	const FName ModuleName = FModuleManager::Get().GetPrimaryGameModuleName();
	if (ModuleName.IsNone() || FModuleManager::Get().LoadModule(ModuleName) == nullptr)
	{
		UE_LOG(LogKestruneNavTool, Error, TEXT("The game module is not linked into this program."));
		return 1;
	}
	// Classes, data types and loader hooks are installed before the world is created and before
	// LoadObject is first called, since both may need them.
	KestruneContent::RegisterContentClasses();
	KestruneNavigationDataTypes::RegisterTypes();
	ContentLoader::InstallLoaderHooks();
	SkarnNavigationDebug::bGenerate = true;

	int ExitCode = 0;
	{
		FRun Run;
		Run.DeltaSeconds = float(DeltaSeconds);
		Run.World = UWorld::CreateWorld(EWorldType::Editor, false);
		Run.World->InitializeActorsForPlay();
		// Added before the map is built and the test actor spawned, so that the subsystem is
		// already in the world when they arrive.
		Run.World->AddSubsystem<UKestruneSkarnNavigationSubsystem>();

		FString MapError;
		// BuildSeededTerrain gives no reason for a failure, so MapError stays empty for it and the
		// log line below puts in a fixed text.
		const bool bBuilt = MapName.empty() ? BuildSeededTerrain(Run.World) : FGameMapContent::BuildMap(Run.World, FString(MapName.c_str()), MapError);
		if (!bBuilt)
		{
			UE_LOG(LogKestruneNavTool, Error, TEXT("The world could not be built: %s"), MapError.IsEmpty() ? TEXT("the voxel terrain failed") : *MapError);
			ExitCode = 1;
		}

		if (ExitCode == 0)
		{
			Run.Tool = Run.World->SpawnActor<AKestruneEditorNavSystem>();
			// The actor is moved before its properties are applied, so anything that reacts to a
			// property finds it at the setup's location.
			Run.Tool->SetActorLocation(Setup.NavSystemLocation);
			if (!ApplyProperties(Run.Tool, Setup.NavSystem, "navSystem", Error))
			{
				ExitCode = UsageError(Error);
			}
			else if (Run.Tool->NavGenerationData == nullptr)
			{
				FString LoadError;
				// Tested after the setup's properties are applied, so an asset named there wins
				// over the default. Failing to load is a content error, exit code 1, not a usage
				// error.
				Run.Tool->NavGenerationData = LoadObject<UNavGenerationDataAsset>(nullptr, FString(DefaultNavGeneration), &LoadError);
				if (Run.Tool->NavGenerationData == nullptr)
				{
					UE_LOG(LogKestruneNavTool, Error, TEXT("The navigation asset %s did not load: %s"), DefaultNavGeneration, *LoadError);
					ExitCode = 1;
				}
			}
		}
		if (ExitCode == 0 && Setup.bTraceTester)
		{
			AKestruneTraceTester* Tester = Run.World->SpawnActor<AKestruneTraceTester>();
			Tester->SetActorLocation(Setup.TraceStart);
			// Set after the actor has been moved: this is a world position, and a component
			// attached to the actor would be carried along by a later move.
			Tester->EndPosition->SetWorldLocation(Setup.TraceEnd);
			if (!ApplyProperties(Tester, Setup.TraceTester, "traceTester", Error))
			{
				ExitCode = UsageError(Error);
			}
		}

		if (ExitCode == 0)
		{
			// Presses, in the order of the file, the buttons due after exactly this many regular
			// frames.
			const auto PressDue = [&Run, &Setup](int AfterFrame) {
				for (const FButtonPress& Button : Setup.Presses)
				{
					if (Button.AfterFrame != AfterFrame)
					{
						continue;
					}
					// A button pressed after frames sees the partitions asked for until then analysed.
					for (int Wait = 0; AfterFrame > 0 && Setup.bWaitForGrids && IsBusy(ToolGrids(*Run.Tool)) && Wait < 200000; ++Wait)
					{
						// Waiting ticks raise Run.Frames but not the loop's Frame: a button due
						// after frame 120 that waits 30 ticks is pressed at 150 ticks in all. The
						// test runs again for the next button, so that one also waits for
						// partitions the previous press asked for. After 200000 ticks the button
						// is pressed even if work remains.
						TickFrame(Run);
						// Gives the worker threads time; without it the loop would race through
						// its tick limit before the analysis had a chance to finish.
						FPlatformProcess::Sleep(0.001f);
					}
					Press(*Run.Tool, Button.Name);
				}
			};
			// Buttons due at 0 are pressed without any wait, whatever "waitForGrids" says.
			PressDue(0);
			for (int Frame = 1; Frame <= NumFrames; ++Frame)
			{
				TickFrame(Run);
				// A press after the last frame has no regular tick behind it, so what it would
				// draw in later ticks does not reach the output.
				PressDue(Frame);
			}
			ExitCode = WriteOutput(Run, OutPath);
		}
		// Tasks still queued may refer to the world, so they run before it is destroyed.
		FGameThreadTaskQueue::Get().ProcessTasks();
		Run.World->DestroyWorld(false);
	}
	// The world is gone by now, so no object of the module's classes in it outlives the module.
	// The flush comes last to catch what the unloading logs.
	FModuleManager::Get().UnloadModulesAtShutdown();
	FLogManager::Flush();
	return ExitCode;
}
