// The player tests' set-up: a listen server running the game's game mode with clients joined over the
// loopback driver, and a "machine" (a game instance with one local player of the game's class) that
// a world can be given to, so that the UI manager of that machine sees its players.
#pragma once

#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"
#include "KestruneGame/Player/KestruneLocalPlayer.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Online/CommonGame/CommonGameInstance.h"
#include "Online/CommonGame/GameUIManagerSubsystem.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace PlayerTest
{
	// A game instance of its own with one local player of the game's local-player class.
	class FLocalMachine
	{
	public:
		FLocalMachine()
		{
			GameInstance = NewObject<UCommonGameInstance>();
			GameInstance->Init();
			LocalPlayer = NewObject<UKestruneLocalPlayer>(GameInstance);
			EXPECT_NE(GameInstance->AddLocalPlayer(LocalPlayer, 0), INDEX_NONE);
		}
		~FLocalMachine()
		{
			for (UWorld* World : Worlds)
			{
				World->SetGameInstance(nullptr);
			}
			GameInstance->Shutdown();
			GameInstance->MarkAsGarbage();
		}
		FLocalMachine(const FLocalMachine&) = delete;
		FLocalMachine& operator=(const FLocalMachine&) = delete;

		// The world plays on this machine from now on (until the machine goes).
		void Plays(UWorld* World)
		{
			World->SetGameInstance(GameInstance);
			GameInstance->SetWorld(World);
			Worlds.push_back(World);
		}
		UGameUIManagerSubsystem* UIManager() const { return GameInstance->GetSubsystem<UGameUIManagerSubsystem>(); }

		UCommonGameInstance* GameInstance = nullptr;
		UKestruneLocalPlayer* LocalPlayer = nullptr;

	private:
		std::vector<UWorld*> Worlds;
	};

	// A server world with the game's game mode and clients that log in through their connection.
	class FPlayerSession
	{
	public:
		// GameModeURL names the game mode (the game's native one by default).
		explicit FPlayerSession(const TCHAR* GameModeURL = TEXT("Map?game=/Script/KestruneGame.KestruneGameMode"))
			: Network(Server.Get(), NM_ListenServer)
		{
			EXPECT_TRUE(Server->SetGameMode(FURL(GameModeURL)));
		}

		// Adds a client world (on Machine, when given) without logging a player in.
		UNetConnection* Connect(FLocalMachine* Machine = nullptr)
		{
			Clients.push_back(std::make_unique<FTestWorld>());
			if (Machine)
			{
				Machine->Plays(Clients.back()->Get());
			}
			return Network.AddClient(Clients.back()->Get());
		}

		// Joins a client world (on Machine, when given) and logs its player in; the server's controller
		// of that player.
		AKestrunePlayerController* Join(const TCHAR* Name, FLocalMachine* Machine = nullptr)
		{
			UNetConnection* Connection = Connect(Machine);
			FString Error;
			AGameModeBase* GameMode = Server->GetAuthGameMode();
			APlayerController* Controller = GameMode->Login(Connection, ROLE_AutonomousProxy, FString(),
				FString::Printf(TEXT("?Name=%s"), Name), FUniqueNetIdRepl(FString(Name)), Error);
			EXPECT_NE(Controller, nullptr) << *Error;
			if (Controller)
			{
				GameMode->PostLogin(Controller);
			}
			return Cast<AKestrunePlayerController>(Controller);
		}
		void Tick(int32 Frames)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Network.Tick(1.f / 30.f);
			}
		}
		template <typename T>
		T* ReplicaOf(const UObject* ServerObject, int32 ClientIndex) const
		{
			const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(ServerObject);
			UNetDriver* ClientDriver = Network.GetClientDriver(Clients[size_t(ClientIndex)]->Get());
			return NetId != 0 && ClientDriver ? Cast<T>(ClientDriver->GetObjectForNetId(NetId)) : nullptr;
		}
		UWorld* Client(int32 ClientIndex) const { return Clients[size_t(ClientIndex)]->Get(); }

		FTestWorld Server;
		std::vector<std::unique_ptr<FTestWorld>> Clients;
		FLoopbackNetwork Network;
	};
}
