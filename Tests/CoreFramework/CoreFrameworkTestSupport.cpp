/*
 * Builds a scratch project in the temp folder, runs the test program against it, and gives tests a
 * steppable engine plus helpers for project files and collision profiles. A global test
 * environment frames the run: its set-up points the engine at the folder and loads the game
 * module, its tear-down unloads the modules and then deletes the folder. ProjectDir() creates the
 * folder on first use and returns the same path afterwards, so the environment and the file helper
 * work in one place.
 */
#include "CoreFramework/CoreFrameworkTestSupport.h"

#include "Core/Misc/FileHelper.h"
#include "Core/Misc/Paths.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/GameInstance.h"
#include "KestruneGame/KestruneGameModule.h"
#include "Object/UObject/Object.h"
#include "Physics/Queries/CollisionProfile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

KESTRUNE_LINK_MODULE(KestruneGame)

namespace CoreFrameworkTest
{
	namespace
	{
		FString MakeScratchProject()
		{
			// The process id in the name keeps test programs that run at the same time out of each
			// other's folders. Leftovers under the same id are cleared next.
			const std::filesystem::path Dir =
				std::filesystem::temp_directory_path() / ("KestruneCoreFrameworkTests-" + std::to_string(::getpid()));
			std::filesystem::remove_all(Dir);
			std::filesystem::create_directories(Dir / "Config");
			std::filesystem::create_directories(Dir / "Content");
			// The project's own asset manager settings (stat assets live under /Game/Stats) and its input
			// settings (characters bind their input through the enhanced input component).
			for (const char* File : {"DefaultGame.ini", "DefaultInput.ini"})
			{
				std::filesystem::copy_file(std::filesystem::path(KESTRUNE_PROJECT_DIR) / "Config" / File, Dir / "Config" / File);
			}
			return FString((Dir.string() + "/").c_str());
		}

		class FModuleEnvironment : public ::testing::Environment
		{
		public:
			void SetUp() override
			{
				// Set before the module is loaded, so that project files it reads while starting
				// come from the scratch folder.
				FPaths::SetProjectDir(ProjectDir());
				ASSERT_NE(FModuleManager::Get().LoadModule(FKestruneGameModule::GetModuleName()), nullptr);
			}
			void TearDown() override
			{
				FModuleManager::Get().UnloadModulesAtShutdown();
				std::error_code Ignored;
				// The overload with an error code does not throw, so a file that cannot be deleted
				// does not fail the run.
				std::filesystem::remove_all(std::filesystem::path(std::string(*ProjectDir())), Ignored);
			}
		};

		// GoogleTest takes ownership of the environment, so it is not deleted here. Registration
		// happens during static initialisation, ahead of the run that calls SetUp.
		[[maybe_unused]] ::testing::Environment* const GModuleEnvironment = ::testing::AddGlobalTestEnvironment(new FModuleEnvironment());
	}

	const FString& ProjectDir()
	{
		static const FString Dir = MakeScratchProject();
		return Dir;
	}

	bool LoadProjectCollisionProfiles()
	{
		// The result is kept whether it is true or false, so a failed load is not tried again by
		// later calls.
		static const bool bLoaded = []
		{
			FString Text;
			const FString Path = FString(KESTRUNE_PROJECT_DIR) + TEXT("/Config/DefaultEngine.ini");
			if (!FFileHelper::LoadFileToString(Text, *Path))
			{
				return false;
			}
			TArray<FString> Lines;
			Text.ParseIntoArray(Lines, TEXT("\n"), true);
			TArray<FString> ChannelLines;
			TArray<FString> ProfileLines;
			for (FString Line : Lines)
			{
				// Trimming also removes the carriage return left by splitting at "\n", and any
				// indentation that would defeat the prefix checks.
				Line = Line.TrimStartAndEnd();
				if (Line.StartsWith(TEXT("+Profiles=")))
				{
					// "+Profiles=" is 10 characters long and "+DefaultChannelResponses=" is 25, so
					// the chop leaves just the value. A changed prefix needs its number changed
					// too.
					ProfileLines.Add(Line.RightChop(10));
				}
				else if (Line.StartsWith(TEXT("+DefaultChannelResponses=")))
				{
					ChannelLines.Add(Line.RightChop(25));
				}
			}
			return UCollisionProfile::Get()->LoadFromLines(ChannelLines, ProfileLines) == 0;
		}();
		return bLoaded;
	}

	void WriteProjectFile(const FString& RelativePath, const FString& Text)
	{
		const std::filesystem::path File = std::filesystem::path(std::string(*ProjectDir())) / std::string(*RelativePath);
		std::filesystem::create_directories(File.parent_path());
		std::ofstream Stream(File, std::ios::binary | std::ios::trunc);
		Stream << *Text;
	}

	FRunningEngine::FRunningEngine()
	{
		// The exit request is global, so one left by an earlier engine in this program is cleared
		// before the new loop starts.
		ResetEngineExitRequest();
		FEngineLoopInitParams Params;
		Params.bPaceToWallClock = false;
		Params.bUseFixedFrameRate = true;
		Params.FixedFrameRate = 30.f;
		// A constructor cannot use ASSERT, so a failed start is recorded and the test goes on. The
		// getters below answer null when the loop has no engine.
		const bool bStarted = Loop.Init(Params);
		EXPECT_TRUE(bStarted);
	}

	FRunningEngine::~FRunningEngine()
	{
		// The loop ends first, so that the objects the engine has let go of can be collected
		// before the next test.
		Loop.Exit();
		CollectGarbage();
	}

	UGameInstance* FRunningEngine::GetGameInstance() const
	{
		return Loop.GetEngine() ? Loop.GetEngine()->GetGameInstance() : nullptr;
	}

	UWorld* FRunningEngine::GetWorld() const
	{
		return Loop.GetEngine() ? Loop.GetEngine()->GetGameWorld() : nullptr;
	}

	void FRunningEngine::Tick(int32 Frames)
	{
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			Loop.Tick();
		}
	}
}
