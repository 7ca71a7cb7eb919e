// A running engine with the game's game instance, for the session, game-mode and game-flow tests:
// the engine loop (unpaced, fixed 30 Hz) in the net mode a test asks for, and the game's class
// aliases ("Lobby", "InGame") that hosted sessions travel with.
#pragma once

#include "Core/String/String.h"
#include "Engine/Engine/EngineLoop.h"

class UKestruneGameInstance;
class UWorld;

namespace CoreFrameworkTest
{
	class FFrameworkEngine
	{
	public:
		explicit FFrameworkEngine(ENetMode NetMode = NM_DedicatedServer, bool bCommonLocalPlayers = false);
		~FFrameworkEngine();
		FFrameworkEngine(const FFrameworkEngine&) = delete;
		FFrameworkEngine& operator=(const FFrameworkEngine&) = delete;

		UKestruneGameInstance* GetGameInstance() const;
		UWorld* GetWorld() const;
		void Tick(int32 Frames = 1);
		// Hosts a game without lobby and ticks until its map plays; the hosted world or null.
		UWorld* HostNewGame(int32 Seed);
		// Ticks until the game instance plays in another world than Previous (at most MaxFrames).
		UWorld* TickUntilWorldChanges(UWorld* Previous, int32 MaxFrames = 30);

	private:
		FEngineLoop Loop;
		FString PreviousLocalPlayerClass;
	};
}
