/*
 * Gives the fuzz targets a private copy of the project and one engine per process. The steps nest:
 * hosting a game starts the engine, which loads the game module, which first switches to the
 * copied project, so a target may begin with any of them. Each one-time step is guarded by a
 * static or by the loop pointer, and the engine, its world and the files written stay from one
 * input to the next. The last functions convert the raw input and write it into the copy.
 */
#include "Fuzz/FuzzSupport.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Logging/Log.h"
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineLoop.h"
#include "Engine/World/World.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/KestruneGameModule.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace KestruneFuzz
{
	namespace
	{
		// Never destroyed: the process ends with the engine running, as a crash would leave it, and no
		// static destructor races the engine's own shutdown.
		FEngineLoop*& GetLoop()
		{
			static FEngineLoop* Loop = nullptr;
			return Loop;
		}

		struct FProjectFolder
		{
			std::string Root;
			FProjectFolder()
			{
				// The process id keeps fuzzers that run side by side apart. A folder left by an
				// earlier process with the same id is removed first.
				const std::filesystem::path Dir = std::filesystem::temp_directory_path() / ("kestrune-fuzz-" + std::to_string(::getpid()));
				std::filesystem::remove_all(Dir);
				std::filesystem::create_directories(Dir);
				const std::filesystem::path Source(KESTRUNE_PROJECT_DIR);
				for (const char* Folder : {"Config", "Content"})
				{
					std::filesystem::copy(Source / Folder, Dir / Folder, std::filesystem::copy_options::recursive);
				}
				Root = Dir.string() + "/";
			}
			~FProjectFolder()
			{
				// The overload with an error code does not throw for file system errors, which
				// would end the process from inside a destructor.
				std::error_code Ignored;
				std::filesystem::remove_all(Root, Ignored);
			}
		};
	}

	const std::string& UseFuzzProject()
	{
		// Must come before the next static, whose initializer reads Folder.Root.
		static const FProjectFolder Folder;
		static const bool bMadeCurrent = []()
		{
			const char* Log = std::getenv("KESTRUNE_FUZZ_LOG");
			FLogManager::SetStdoutEnabled(Log != nullptr && std::string(Log) == "1");
			FPaths::SetProjectDir(FString(Folder.Root.c_str()));
			GConfig->Reset();
			return true;
		}();
		(void)bMadeCurrent;
		return Folder.Root;
	}

	void LoadGameModule()
	{
		UseFuzzProject();
		static const bool bLoaded = FModuleManager::Get().LoadModule(FKestruneGameModule::GetModuleName()) != nullptr;
		FUZZ_CHECK(bLoaded, "the game module is not linked in");
	}

	// NetMode counts only in the call that creates the loop; later calls return the current world
	// of the running engine.
	UWorld* StartEngine(ENetMode NetMode)
	{
		LoadGameModule();
		FEngineLoop*& Loop = GetLoop();
		if (!Loop)
		{
			const TCHAR* const GameMapsSection = TEXT("/Script/EngineSettings.GameMapsSettings");
			TArray<FString> Aliases;
			Aliases.Add(TEXT("(Name=\"Lobby\",GameMode=\"KestruneGameMode\")"));
			Aliases.Add(TEXT("(Name=\"InGame\",GameMode=\"KestruneGameMode\")"));
			// Set before Init, so that the engine starts with these game modes.
			GConfig->SetArray(GameMapsSection, TEXT("GameModeClassAliases"), Aliases, GEngineIni);
			GConfig->SetString(GameMapsSection, TEXT("GlobalDefaultGameMode"), TEXT("KestruneGameMode"), GEngineIni);
			Loop = new FEngineLoop();
			FEngineLoopInitParams Params;
			Params.NetMode = NetMode;
			// A fixed step of 1/30 s without waiting for real time keeps runs fast and their time
			// steps equal.
			Params.bPaceToWallClock = false;
			Params.bUseFixedFrameRate = true;
			Params.FixedFrameRate = 30.f;
			Params.GameInstanceClass = UKestruneGameInstance::StaticClass();
			FUZZ_CHECK(Loop->Init(Params), "the engine did not start");
		}
		return Loop->GetEngine()->GetGameWorld();
	}

	// Travel takes effect during later ticks, so the world pointer is polled for a change, for up
	// to 30 frames.
	UWorld* HostGame(int32 Seed)
	{
		StartEngine();
		UKestruneGameInstance* GameInstance = Cast<UKestruneGameInstance>(GetLoop()->GetEngine()->GetGameInstance());
		FUZZ_CHECK(GameInstance != nullptr);
		UWorld* Previous = GameInstance->GetWorld();
		GameInstance->HostGameNoLobby(nullptr, GameInstance->GetLobbyMap(), Seed);
		for (int32 Frame = 0; Frame < 30 && GameInstance->GetWorld() == Previous; ++Frame)
		{
			GetLoop()->Tick();
		}
		FUZZ_CHECK(GameInstance->GetWorld() != Previous, "the hosted map did not load");
		return GameInstance->GetWorld();
	}

	void TickEngine(int32 Frames)
	{
		// Without a started engine the loop pointer is null and nothing is ticked.
		for (int32 Frame = 0; Frame < Frames && GetLoop(); ++Frame)
		{
			GetLoop()->Tick();
		}
	}

	std::string ToString(const uint8_t* Data, size_t Size)
	{
		// The explicit length keeps NUL bytes, at which the command line target splits its input.
		return std::string(reinterpret_cast<const char*>(Data), Size);
	}

	TArray<uint8> ToArray(const uint8_t* Data, size_t Size)
	{
		TArray<uint8> Bytes;
		Bytes.SetNumUninitialized(int32(Size));
		for (size_t Index = 0; Index < Size; ++Index)
		{
			Bytes[int32(Index)] = Data[Index];
		}
		return Bytes;
	}

	// Relative must not be absolute, since joining would then discard the project folder. Binary
	// mode and truncation make the file hold exactly these bytes, with nothing left of the
	// previous input.
	void WriteProjectFile(const std::string& Relative, const std::string& Bytes)
	{
		const std::filesystem::path Path = std::filesystem::path(UseFuzzProject()) / Relative;
		std::filesystem::create_directories(Path.parent_path());
		std::ofstream(Path, std::ios::binary | std::ios::trunc) << Bytes;
	}
}
