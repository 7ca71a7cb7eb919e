// Small helpers for the engine tests: a world that is torn down and collected with the scope,
// fixed-step ticking, and an event log that test classes write to.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/EngineTypes.h"
#include "Engine/World/World.h"
#include "Object/UObject/Object.h"

#include <string>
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
}
