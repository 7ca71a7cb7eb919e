// A listen server running the game's game mode with one in-process client joined over the loopback
// network and logged in, for the tests of this folder.
#pragma once

#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"
#include "Net/Driver/NetConnection.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace HudTest
{
	class FListenServerWithClient
	{
	public:
		FListenServerWithClient() : Network(Server.Get(), NM_ListenServer)
		{
			EXPECT_TRUE(Server->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.KestruneGameMode"))));
			UNetConnection* Connection = Network.AddClient(Client.Get());
			FString Error;
			AGameModeBase* GameMode = Server->GetAuthGameMode();
			RemoteController = GameMode ? GameMode->Login(Connection, ROLE_AutonomousProxy, FString(), TEXT("?Name=Ada"),
											   FUniqueNetIdRepl(FString(TEXT("Ada"))), Error)
										: nullptr;
			EXPECT_NE(RemoteController, nullptr) << *Error;
			if (RemoteController)
			{
				GameMode->PostLogin(RemoteController);
			}
		}

		void Tick(int32 Frames)
		{
			for (int32 Frame = 0; Frame < Frames; ++Frame)
			{
				Network.Tick(1.f / 30.f);
			}
		}

		// The client's copy of a replicated server object, or null.
		template <typename T>
		T* ReplicaOf(const UObject* ServerObject) const
		{
			const uint32 NetId = Network.GetServerDriver()->GetNetIdForObject(ServerObject);
			UNetDriver* ClientDriver = Network.GetClientDriver(Client.Get());
			return NetId != 0 && ClientDriver ? Cast<T>(ClientDriver->GetObjectForNetId(NetId)) : nullptr;
		}

		FTestWorld Server;
		FTestWorld Client;
		FLoopbackNetwork Network;
		// The server's controller of the client's player.
		APlayerController* RemoteController = nullptr;
	};
}
