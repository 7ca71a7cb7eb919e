/*
 * Carries the server from its signal handlers to its exit code. LoadGameModule must succeed before
 * either ValidateContent or RunEngine is called, and ShutdownModules comes last. RunEngine starts
 * the engine, the listen session and the in-process client, fills the world, then alternates
 * console lines, snapshots and ticks until the time is up or an exit is requested. The signal
 * handler and that loop share the engine's exit request, so an interrupt ends the run at the next
 * turn of the loop and still passes through the save.
 */
#include "ServerApplication.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Core/String/String.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/ServerConsole.h"
#include "Engine/World/World.h"
#include "EnhancedInput/Components/EnhancedInputComponent.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Object/UObject/Class.h"
#include "Engine/Assets/ContentValidation.h"
#include "KestruneGame/KestruneGameModule.h"
#include "KestruneGame/KestruneGameTypes.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "Object/UObject/WeakObjectPtr.h"
#include "ServerAI.h"
#include "ServerCharacters.h"
#include "ServerCreatureMoves.h"
#include "ServerDebugDraw.h"
#include "ServerNetwork.h"
#include "ServerPopulation.h"
#include "ServerSession.h"
#include "ServerSmartObjects.h"
#include "ServerWorld.h"

#include <cmath>
#include <csignal>
#include <unistd.h>

DEFINE_LOG_CATEGORY_STATIC(LogKestruneServer, Log, All)

namespace KestruneServer
{
	namespace
	{
		// Has C linkage, as a handler given to sigaction should. SIGINT and SIGTERM are treated
		// alike, so the number is ignored.
		extern "C" void HandleShutdownSignal(int)
		{
			// Only sets a flag: safe in a signal handler.
			RequestEngineExit(TEXT("signal"));
		}

		// Puts the separator before an item once there is text in front of it, so three names give
		// "A, B, C" and an empty array gives an empty string.
		template <typename T, typename NameOf>
		FString JoinNames(const TArray<T>& Items, NameOf&& GetName)
		{
			FString Result;
			for (const T& Item : Items)
			{
				if (!Result.IsEmpty())
				{
					Result += TEXT(", ");
				}
				Result += GetName(Item);
			}
			return Result;
		}

		void LogModuleRegistrations()
		{
			const TArray<IConsoleVariable*> Variables = KestruneGameTypes::GetConsoleVariables();
			UE_LOG(LogKestruneServer, Log, TEXT("KestruneGame console variables (%d): %s"), Variables.Num(),
				*JoinNames(Variables, [](IConsoleVariable* Variable) { return FString(Variable->GetName()); }));

			const TArray<FGameplayTag> Tags = KestruneGameTypes::GetNativeGameplayTags();
			UE_LOG(LogKestruneServer, Log, TEXT("KestruneGame native gameplay tags (%d): %s"), Tags.Num(),
				*JoinNames(Tags, [](const FGameplayTag& Tag) { return Tag.ToString(); }));

			const TArray<const FLogCategoryBase*> Categories = KestruneGameTypes::GetLogCategories();
			UE_LOG(LogKestruneServer, Log, TEXT("KestruneGame log categories (%d): %s"), Categories.Num(),
				*JoinNames(Categories, [](const FLogCategoryBase* Category) {
					return FString::Printf(TEXT("%s=%s"), Category->GetCategoryName(), ToString(Category->GetDefaultVerbosity()));
				}));
		}
	}

	// The game's pawns bind their input through enhanced input components: a configured default input
	// component class that is not one would stop the first player's pawn at its input set-up, so it
	// stops the server here instead, with one clear line.
	bool CheckInputConfiguration()
	{
		FString ClassName;
		if (GConfig)
		{
			GConfig->GetString(TEXT("/Script/Engine.InputSettings"), TEXT("DefaultInputComponentClass"), ClassName, GInputIni);
		}
		ClassName = ClassName.TrimStartAndEnd();
		// An unset class name stands for the plain UInputComponent, so leaving the setting out
		// fails the test below just as a wrong class does. FindClass answering null fails it too.
		const UClass* Class = ClassName.IsEmpty() ? UInputComponent::StaticClass() : FindClass(ClassName);
		// IsChildOf also accepts the enhanced input class itself. An abstract class is refused
		// because no component could be created from it.
		if (Class && Class->IsChildOf(UEnhancedInputComponent::StaticClass()) && !Class->HasAnyClassFlags(CLASS_Abstract))
		{
			return true;
		}
		UE_LOG(LogKestruneServer, Error,
			TEXT("DefaultInputComponentClass in [/Script/Engine.InputSettings] of the input configuration is '%s', which is not an enhanced input component class; the game's pawns need one (for example /Script/EnhancedInput.EnhancedInputComponent)."),
			ClassName.IsEmpty() ? TEXT("(not set)") : *ClassName);
		return false;
	}

	void InstallShutdownSignalHandlers()
	{
		// Zero-initialised, so no flags are set: without SA_RESTART a system call blocked in the
		// thread that takes the signal returns early instead of resuming.
		struct sigaction Action = {};
		Action.sa_handler = &HandleShutdownSignal;
		sigemptyset(&Action.sa_mask);
		sigaction(SIGINT, &Action, nullptr);
		sigaction(SIGTERM, &Action, nullptr);
	}

	// The project folder must be set before this call. The registrations are listed after the
	// module is loaded, since they are the module's own, and the content classes are registered
	// before the input class is looked up by name.
	bool LoadGameModule()
	{
		UE_LOG(LogKestruneServer, Log, TEXT("Project %s, configuration from %s"), *FPaths::ProjectDir(), *FPaths::ProjectConfigDir());
		const FName ModuleName = FModuleManager::Get().GetPrimaryGameModuleName();
		if (ModuleName.IsNone() || FModuleManager::Get().LoadModule(ModuleName) == nullptr)
		{
			UE_LOG(LogKestruneServer, Error, TEXT("The primary game module is not linked into this program."));
			return false;
		}
		LogModuleRegistrations();
		KestruneContent::RegisterContentClasses();
		return CheckInputConfiguration();
	}

	// Answers the process exit code. Warnings are logged but do not count: a report with 5
	// warnings and no errors gives 0.
	int32 ValidateContent()
	{
		UE_LOG(LogKestruneServer, Log, TEXT("Validating the content in %s"), *FPaths::ProjectContentDir());
		const FContentValidationReport Report = ContentValidation::ValidateContent();
		for (const FContentValidationMessage& Message : Report.Messages)
		{
			if (Message.bError)
			{
				UE_LOG(LogKestruneServer, Error, TEXT("%s"), *FContentValidationReport::FormatMessage(Message));
			}
			else
			{
				UE_LOG(LogKestruneServer, Warning, TEXT("%s"), *FContentValidationReport::FormatMessage(Message));
			}
		}
		UE_LOG(LogKestruneServer, Display, TEXT("Content validation: %d assets, %d errors, %d warnings."), Report.NumAssets, Report.NumErrors,
			Report.NumWarnings);
		return Report.HasErrors() ? 1 : 0;
	}

	int32 RunEngine(const FServerOptions& Options)
	{
		FEngineLoopInitParams Params;
		Params.NetMode = NM_ListenServer;
		Params.bPaceToWallClock = !Options.bFast;
		if (Options.bFast)
		{
			// The same ticks as a paced fixed-rate server, back to back.
			Params.bUseFixedFrameRate = true;
		}

		// Must precede Init, which already starts the game world: afterwards the world has begun
		// play with whatever classes were set.
		ConfigureGameClasses();
		WatchCharacterNotices();
		FEngineLoop EngineLoop;
		if (!EngineLoop.Init(Params))
		{
			UE_LOG(LogKestruneServer, Error, TEXT("The engine could not start."));
			return 1;
		}
		const UEngine* Engine = EngineLoop.GetEngine();
		UWorld* World = Engine->GetGameWorld();
		if (!World || !World->HasBegunPlay())
		{
			UE_LOG(LogKestruneServer, Error, TEXT("The game world did not start."));
			EngineLoop.Exit();
			return 1;
		}
		FServerNetwork Network;
		// The host is prepared before the session starts. The session may answer a world other
		// than the one checked above, so World is replaced; null stands for a failure of either
		// step.
		World = Network.PrepareListenHost(EngineLoop.GetEngine()) ? StartServerSession(EngineLoop, Options) : nullptr;
		// The steps run from left to right and stop at the first failure. The order matters: the
		// listen session is confirmed before the in-process client tries to join it.
		if (!World || !PlacePerformanceDisplay(World, !Options.DebugDrawOut.empty()) || !StartNavigation(World)
			|| !Network.ConfirmListenSession(World) || !Network.JoinInProcessClient(World))
		{
			// As at the normal end, the network goes down before the engine that it runs on.
			Network.Shutdown();
			EngineLoop.Exit();
			return 1;
		}
		if (!Options.NavDebug.empty())
		{
			StartNavigationDebug(World, FString(Options.NavDebug.c_str()),
				FVector(Options.NavDebugFocus[0], Options.NavDebugFocus[1], Options.NavDebugFocus[2]), float(Options.NavDebugInterval));
		}
		// The count is not looked at: a refused tree is logged and the server still starts.
		LoadDefaultAITrees();
		if (!StartPopulation(EngineLoop, World))
		{
			Network.Shutdown();
			EngineLoop.Exit();
			return 1;
		}
		TArray<AGX_CharacterBase*> Creatures;
		SpawnConfiguredCreatures(World, Options.Creatures, &Creatures);
		// The world owns these actors and may destroy them during the run, so they are held weakly
		// and tested again before use at the end.
		const TWeakObjectPtr<AServerCreatureMoves> CreatureMoves = StartCreatureMoves(World, Creatures);
		const TWeakObjectPtr<AServerSmartObjects> SmartObjects = StartSmartObjects(World, Options.ActivityCreatures);

		const bool bFixed = EngineLoop.UsesFixedFrameRate();
		// In real-time mode this is just the upper limit. For a fixed step it converts seconds to
		// frames: at 30 Hz, 2.01 s make 60.3, rounded up to 61. The 1e-6 taken off first keeps a
		// product like 60.0000001 at 60.
		const double TickRate = 1.0 / EngineLoop.GetFixedDeltaSeconds();
		// With a fixed step the span is a whole number of frames (at least one).
		const uint64 TargetFrames = Options.Seconds.has_value()
			? static_cast<uint64>(FMath::Max(1.0, std::ceil(*Options.Seconds * TickRate - 1e-6)))
			: 0;
		UE_LOG(LogKestruneServer, Log, TEXT("Server running: %s %.2f Hz, %s, %s."),
			bFixed ? TEXT("fixed tick at") : TEXT("real-time tick, at most"), TickRate,
			Options.bFast ? TEXT("unpaced") : TEXT("paced to the wall clock"),
			Options.Seconds.has_value() ? *FString::Printf(TEXT("for %.2f s of game time"), *Options.Seconds)
									: TEXT("until interrupted"));

		// Command-line lines first, then standard input as it comes; all run between ticks.
		FServerConsole Console;
		Console.AddCommands(FString(Options.Exec.c_str()));
		Console.StartReadingInput(STDIN_FILENO);

		FServerDebugDrawSnapshots Snapshots(FString(Options.DebugDrawOut.c_str()), Options.DebugDrawTimes);
		bool bSnapshotsWritten = true;
		while (!IsEngineExitRequested())
		{
			// Console lines run before the snapshot, so what a command draws at once can be in it.
			// The world is asked for anew on each turn instead of kept, as it may have been
			// replaced meanwhile.
			Console.RunPending(Engine->GetGameWorld());
			// TakeDue stands to the left of &&, so snapshots are still taken after one has failed,
			// while the flag stays false from then on.
			bSnapshotsWritten = Snapshots.TakeDue(Engine->GetGameWorld(), EngineLoop.GetGameSeconds()) && bSnapshotsWritten;
			if (Options.Seconds.has_value())
			{
				// Fixed steps are counted in frames, which is exact; adding up seconds could end
				// the run a frame early or late.
				const bool bDone = bFixed ? EngineLoop.GetFrameCount() >= TargetFrames
										  : EngineLoop.GetGameSeconds() >= *Options.Seconds;
				if (bDone)
				{
					break;
				}
			}
			EngineLoop.Tick();
			Network.TrackClientCopies();
		}
		if (IsEngineExitRequested())
		{
			UE_LOG(LogKestruneServer, Log, TEXT("Shutdown requested."));
		}

		// A line already read is not lost: it runs before the shutdown.
		Console.StopReadingInput();
		Console.RunPending(Engine->GetGameWorld());
		const uint64 Frames = EngineLoop.GetFrameCount();
		const double GameSeconds = EngineLoop.GetGameSeconds();
		bSnapshotsWritten = Snapshots.TakeAtExit(Engine->GetGameWorld(), GameSeconds) && bSnapshotsWritten;
		if (const AServerCreatureMoves* Moves = CreatureMoves.Get())
		{
			Moves->LogSummary();
		}
		if (AServerSmartObjects* Stations = SmartObjects.Get())
		{
			// The stations are finished before the client's view of them is compared, and that
			// comparison needs the network, which is still up here.
			Stations->Finish();
			Stations->VerifyClient(Network);
		}
		Network.VerifyIdentitiesAndRevel();
		LogPopulation(Engine->GetGameWorld());
		// A lost save must not look like a clean run.
		const bool bSaved = SaveServerSession(Engine->GetGameWorld());
		Network.ReportClientCopies();
		Network.Shutdown();
		EngineLoop.Exit();
		// A failed save is reported ahead of a failed snapshot. If both happened, this message
		// alone appears; the exit code is 1 either way.
		if (!bSaved)
		{
			UE_LOG(LogKestruneServer, Error, TEXT("Server shut down after %llu frames and %.2f s of game time, but the game was not saved."),
				static_cast<unsigned long long>(Frames), GameSeconds);
			return 1;
		}
		if (!bSnapshotsWritten)
		{
			UE_LOG(LogKestruneServer, Error, TEXT("Server shut down after %llu frames and %.2f s of game time, but a debug-draw snapshot was not written."),
				static_cast<unsigned long long>(Frames), GameSeconds);
			return 1;
		}
		UE_LOG(LogKestruneServer, Log, TEXT("Server shut down cleanly after %llu frames and %.2f s of game time."),
			static_cast<unsigned long long>(Frames), GameSeconds);
		return 0;
	}

	// For use after RunEngine has returned, when the engine loop has exited. The log is flushed
	// after the unloading, so that messages from the modules' shutdown are written too.
	void ShutdownModules()
	{
		FModuleManager::Get().UnloadModulesAtShutdown();
		FLogManager::Flush();
	}
}
