/*
 * Runs a real engine loop inside a test process. The constructor writes the game mode and local
 * player settings into the engine config and only then initialises the loop, so an engine never
 * starts with half of them. Hosting and travel finish some frames after the call that asks for
 * them, so the helpers remember the old world and tick until the game instance reports another.
 * The destructor ends the loop before it touches the config again.
 */
#include "CoreFramework/Session/FrameworkEngine.h"

#include "Core/Config/ConfigCache.h"
#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "Object/UObject/UObjectGlobals.h"

#include <gtest/gtest.h>

namespace CoreFrameworkTest
{
	namespace
	{
		const TCHAR* const GameMapsSection = TEXT("/Script/EngineSettings.GameMapsSettings");
		const TCHAR* const EngineSection = TEXT("/Script/Engine.Engine");
	}

	FFrameworkEngine::FFrameworkEngine(ENetMode NetMode, bool bCommonLocalPlayers)
	{
		TArray<FString> Aliases;
		Aliases.Add(TEXT("(Name=\"Lobby\",GameMode=\"KestruneGameMode\")"));
		Aliases.Add(TEXT("(Name=\"InGame\",GameMode=\"KestruneGameMode\")"));
		GConfig->SetArray(GameMapsSection, TEXT("GameModeClassAliases"), Aliases, GEngineIni);
		GConfig->SetString(GameMapsSection, TEXT("GlobalDefaultGameMode"), TEXT("KestruneGameMode"), GEngineIni);
		// Read before the override below, so that the destructor can write the same class name
		// back; the config is global and outlives this object.
		GConfig->GetString(EngineSection, TEXT("LocalPlayerClassName"), PreviousLocalPlayerClass, GEngineIni);
		if (bCommonLocalPlayers)
		{
			// Local players with a primary game layout (the UI policy makes one for each).
			GConfig->SetString(EngineSection, TEXT("LocalPlayerClassName"), TEXT("CommonLocalPlayer"), GEngineIni);
		}
		ResetEngineExitRequest();
		FEngineLoopInitParams Params;
		Params.NetMode = NetMode;
		// Frames do not wait for real time and advance the game by 1/30 s, so tests can count game
		// time in frames: 30 ticks are one second.
		Params.bPaceToWallClock = false;
		Params.bUseFixedFrameRate = true;
		Params.FixedFrameRate = 30.f;
		Params.GameInstanceClass = UKestruneGameInstance::StaticClass();
		// A constructor cannot use the ASSERT macros, which return a value-less result; a failed
		// start is recorded and construction goes on, which is why the getters check for a missing
		// engine.
		EXPECT_TRUE(Loop.Init(Params));
	}

	FFrameworkEngine::~FFrameworkEngine()
	{
		Loop.Exit();
		// Collects what the ended engine left behind before another test builds its own engine in
		// the same process.
		CollectGarbage();
		GConfig->SetString(EngineSection, TEXT("LocalPlayerClassName"), *PreviousLocalPlayerClass, GEngineIni);
		GConfig->SetString(GameMapsSection, TEXT("GlobalDefaultGameMode"), TEXT(""), GEngineIni);
	}

	UKestruneGameInstance* FFrameworkEngine::GetGameInstance() const
	{
		return Loop.GetEngine() ? Cast<UKestruneGameInstance>(Loop.GetEngine()->GetGameInstance()) : nullptr;
	}

	UWorld* FFrameworkEngine::GetWorld() const
	{
		return Loop.GetEngine() ? Loop.GetEngine()->GetGameWorld() : nullptr;
	}

	void FFrameworkEngine::Tick(int32 Frames)
	{
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			Loop.Tick();
		}
	}

	UWorld* FFrameworkEngine::TickUntilWorldChanges(UWorld* Previous, int32 MaxFrames)
	{
		UKestruneGameInstance* GameInstance = GetGameInstance();
		// The world is read again before each tick, so the loop stops at the first frame that
		// shows a change; the default of 30 frames is one second of game time.
		for (int32 Frame = 0; Frame < MaxFrames && GameInstance && GameInstance->GetWorld() == Previous; ++Frame)
		{
			Loop.Tick();
		}
		UWorld* World = GameInstance ? GameInstance->GetWorld() : nullptr;
		// Null means either that the world is still Previous after the last tick or that the game
		// instance has no world.
		return World != Previous ? World : nullptr;
	}

	UWorld* FFrameworkEngine::HostNewGame(int32 Seed)
	{
		UKestruneGameInstance* GameInstance = GetGameInstance();
		if (!GameInstance)
		{
			return nullptr;
		}
		// Taken before hosting, as the wait needs the world that is about to be replaced.
		UWorld* Previous = GameInstance->GetWorld();
		GameInstance->HostGameNoLobby(nullptr, GameInstance->GetLobbyMap(), Seed);
		return TickUntilWorldChanges(Previous);
	}
}
