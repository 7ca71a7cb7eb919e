// The engine's client-side player start-up over the loopback network: the owning client's player state
// is initialised there once, the client gets the game mode's HUD, and a possession on the server
// restarts the pawn on the machine that owns the controller.
#include "CoreFramework/Players/PlayerTestSupport.h"
#include "Engine/Components/InputComponent.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "KestruneGame/Player/KestrunePlayerState.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	class AClientInitRecordingPlayerState : public AKestrunePlayerState
	{
		KCLASS(AClientInitRecordingPlayerState, AKestrunePlayerState)

	public:
		std::vector<AController*> Initializations;

	protected:
		void K2_ClientInitialize(AController* Controller) override { Initializations.push_back(Controller); }
	};

	class AGameModeTestHUD : public AHUD
	{
		KCLASS(AGameModeTestHUD, AHUD)
	};

	class ARestartRecordingPawn : public APawn
	{
		KCLASS(ARestartRecordingPawn, APawn)

	public:
		// The controller of the pawn at each client restart.
		std::vector<AController*> ClientRestarts;
		void PawnClientRestart() override
		{
			ClientRestarts.push_back(GetController());
			Super::PawnClientRestart();
		}
	};

	class ClientPlayerStartup : public ::testing::Test
	{
	protected:
		PlayerTest::FPlayerSession Session;
		AGameModeBase* GameMode() const { return Session.Server->GetAuthGameMode(); }
	};
}

TEST_F(ClientPlayerStartup, TheOwningClientsPlayerStateIsInitializedThereOnce)
{
	ASSERT_NE(GameMode(), nullptr);
	GameMode()->PlayerStateClass = AClientInitRecordingPlayerState::StaticClass();
	APlayerController* Remote = Session.Join(TEXT("Ada"));
	ASSERT_NE(Remote, nullptr);
	auto* ServerState = Cast<AClientInitRecordingPlayerState>(Remote->GetPlayerState());
	ASSERT_NE(ServerState, nullptr);
	// The server runs it at login, as before.
	EXPECT_EQ(ServerState->Initializations, std::vector<AController*>{Remote});

	Session.Tick(5);
	auto* ClientController = Session.ReplicaOf<APlayerController>(Remote, 0);
	auto* ClientState = Session.ReplicaOf<AClientInitRecordingPlayerState>(ServerState, 0);
	ASSERT_NE(ClientController, nullptr);
	ASSERT_NE(ClientState, nullptr);
	EXPECT_EQ(ClientController->GetPlayerState(), ClientState);
	EXPECT_EQ(ClientState->Initializations, std::vector<AController*>{ClientController});
	EXPECT_EQ(ClientState->GetOwner(), ClientController);
	EXPECT_EQ(ServerState->Initializations.size(), 1u);

	// Further frames and a change of an unrelated replicated value do not initialise again.
	ServerState->SetScore(3.f);
	Session.Tick(5);
	EXPECT_EQ(ClientState->Initializations.size(), 1u);
}

TEST_F(ClientPlayerStartup, ARemotePlayersClientGetsTheGameModesHUD)
{
	ASSERT_NE(GameMode(), nullptr);
	GameMode()->HUDClass = AGameModeTestHUD::StaticClass();
	APlayerController* First = Session.Join(TEXT("Ada"));
	APlayerController* Second = Session.Join(TEXT("Bea"));
	ASSERT_TRUE(First && Second);
	// The server spawns no HUD for players it does not own.
	EXPECT_EQ(First->GetHUD(), nullptr);
	EXPECT_EQ(Second->GetHUD(), nullptr);

	Session.Tick(3);
	for (int32 Index = 0; Index < 2; ++Index)
	{
		auto* ClientController = Session.ReplicaOf<APlayerController>(Index == 0 ? First : Second, Index);
		ASSERT_NE(ClientController, nullptr) << "client " << Index;
		AHUD* HUD = ClientController->GetHUD();
		ASSERT_NE(HUD, nullptr) << "client " << Index;
		EXPECT_TRUE(HUD->IsA<AGameModeTestHUD>());
		EXPECT_EQ(HUD->GetWorld(), Session.Client(Index));
		EXPECT_EQ(HUD->GetOwningPlayerController(), ClientController);
	}
}

TEST_F(ClientPlayerStartup, APossessionOnTheServerRestartsThePawnOnTheOwningClient)
{
	APlayerController* Remote = Session.Join(TEXT("Ada"));
	ASSERT_NE(Remote, nullptr);
	Session.Tick(3);
	auto* ClientController = Session.ReplicaOf<APlayerController>(Remote, 0);
	ASSERT_TRUE(ClientController && ClientController->IsLocalController());

	// A pawn spawned in the frame of the possession reaches the client with the call; one that the
	// client has had for frames is named by the call itself.
	for (const bool bPawnAlreadyOnClient : {false, true})
	{
		SCOPED_TRACE(bPawnAlreadyOnClient ? "pawn already replicated" : "pawn spawned with the possession");
		auto* Pawn = Session.Server->SpawnActor<ARestartRecordingPawn>();
		ASSERT_NE(Pawn, nullptr);
		if (bPawnAlreadyOnClient)
		{
			Session.Tick(2);
			ASSERT_NE(Session.ReplicaOf<ARestartRecordingPawn>(Pawn, 0), nullptr);
		}
		Remote->Possess(Pawn);
		Session.Tick(3);
		auto* ClientPawn = Session.ReplicaOf<ARestartRecordingPawn>(Pawn, 0);
		ASSERT_NE(ClientPawn, nullptr);
		EXPECT_EQ(ClientPawn->ClientRestarts, std::vector<AController*>{ClientController});
		EXPECT_EQ(ClientController->GetPawn(), ClientPawn);
		EXPECT_EQ(ClientController->AcknowledgedPawn, ClientPawn);
		EXPECT_NE(ClientPawn->InputComponent, nullptr) << "the owning client's pawn gets its input";
		// The server restarted it (Restart) but does not run the client restart of a remote player.
		EXPECT_TRUE(Pawn->ClientRestarts.empty());
		EXPECT_EQ(Pawn->InputComponent, nullptr);
		Session.Tick(3);
		EXPECT_EQ(ClientPawn->ClientRestarts.size(), 1u);
	}
}

TEST_F(ClientPlayerStartup, AListenServerHostsOwnControllerRestartsItsPawnLocally)
{
	PlayerTest::FLocalMachine Host;
	Host.Plays(Session.Server.Get());
	APlayerController* HostController = Session.Server->SpawnActor<APlayerController>();
	ASSERT_NE(HostController, nullptr);
	HostController->SetPlayer(Host.LocalPlayer);
	ASSERT_TRUE(HostController->IsLocalController());
	auto* Pawn = Session.Server->SpawnActor<ARestartRecordingPawn>();
	ASSERT_NE(Pawn, nullptr);
	HostController->Possess(Pawn);
	EXPECT_EQ(Pawn->ClientRestarts, std::vector<AController*>{HostController});
	EXPECT_EQ(HostController->AcknowledgedPawn, Pawn);
	EXPECT_NE(Pawn->InputComponent, nullptr);

	// A controller that no player drives restarts nothing.
	APlayerController* Unowned = Session.Server->SpawnActor<APlayerController>();
	auto* Other = Session.Server->SpawnActor<ARestartRecordingPawn>();
	ASSERT_TRUE(Unowned && Other);
	Unowned->Possess(Other);
	EXPECT_TRUE(Other->ClientRestarts.empty());
	EXPECT_EQ(Unowned->AcknowledgedPawn, nullptr);
}
