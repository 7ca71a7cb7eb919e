// Small helpers for the engine tests: a world that is torn down and collected with the scope,
// fixed-step ticking, and an event log that test classes write to.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineTypes.h"
#include "Engine/World/World.h"
#include "Object/UObject/Object.h"

#include "Core/Config/ConfigCache.h"
#include "Core/Misc/Paths.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace EngineTest
{
	// Events recorded by the test classes, in order.
	inline std::vector<std::string>& Log()
	{
		static std::vector<std::string> Events;
		return Events;
	}
	inline void Record(const std::string& Event) { Log().push_back(Event); }
	inline void ClearLog() { Log().clear(); }
	inline int CountOf(const std::string& Event)
	{
		int Count = 0;
		for (const std::string& Entry : Log())
		{
			Count += Entry == Event ? 1 : 0;
		}
		return Count;
	}
	// Index of the first occurrence, or -1.
	inline int IndexOf(const std::string& Event)
	{
		for (size_t Index = 0; Index < Log().size(); ++Index)
		{
			if (Log()[Index] == Event)
			{
				return static_cast<int>(Index);
			}
		}
		return -1;
	}

	constexpr float FrameSeconds = 1.f / 30.f;

	// A world for one test: created initialised (and playing when asked), destroyed and garbage
	// collected at the end of the scope.
	class FTestWorld
	{
	public:
		explicit FTestWorld(bool bBeginPlay = true, EWorldType::Type WorldType = EWorldType::Game, ENetMode NetMode = NM_Standalone)
		{
			World = UWorld::CreateWorld(WorldType, false, NAME_None, nullptr, NetMode);
			if (bBeginPlay)
			{
				World->InitializeActorsForPlay();
				World->BeginPlay();
			}
		}
		~FTestWorld()
		{
			if (IsValid(World))
			{
				World->DestroyWorld(false);
			}
			CollectGarbage();
		}
		FTestWorld(const FTestWorld&) = delete;
		FTestWorld& operator=(const FTestWorld&) = delete;

		UWorld* operator->() const { return World; }
		UWorld* Get() const { return World; }

		void Tick(int32 Frames = 1, float DeltaSeconds = FrameSeconds)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				// A new engine frame (timers rely on the frame counter).
				++GFrameCounter;
				World->Tick(LEVELTICK_All, DeltaSeconds);
			}
		}

	private:
		UWorld* World = nullptr;
	};

	// A project folder of its own for one test (Config/, Content/, Saved/), made current for the
	// scope and removed afterwards. The config cache is reset on both ends.
	class FTempProject
	{
	public:
		FTempProject()
		{
			static std::atomic<int> Counter{0};
			Root = std::filesystem::temp_directory_path()
				/ ("kestrune-engine-test-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
			std::filesystem::remove_all(Root);
			std::filesystem::create_directories(Root / "Config");
			std::filesystem::create_directories(Root / "Content");
			FPaths::SetProjectDir(FString(Root.string().c_str()));
			GConfig->Reset();
		}
		~FTempProject()
		{
			GConfig->Reset();
			FPaths::SetProjectDir(FString());
			std::error_code Ignored;
			std::filesystem::remove_all(Root, Ignored);
		}
		FTempProject(const FTempProject&) = delete;
		FTempProject& operator=(const FTempProject&) = delete;

		// Writes a file below the project folder (folders made as needed).
		void Write(const std::string& Relative, const std::string& Text) const
		{
			const std::filesystem::path Path = Root / Relative;
			std::filesystem::create_directories(Path.parent_path());
			std::ofstream(Path, std::ios::binary) << Text;
		}
		std::string Read(const std::string& Relative) const
		{
			std::ifstream Stream(Root / Relative, std::ios::binary);
			return std::string(std::istreambuf_iterator<char>(Stream), std::istreambuf_iterator<char>());
		}
		const std::filesystem::path& GetRoot() const { return Root; }

	private:
		std::filesystem::path Root;
	};
}
