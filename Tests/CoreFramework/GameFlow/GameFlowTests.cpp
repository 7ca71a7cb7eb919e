// The game-flow control flow of the game state on a dedicated server, on a listen server with and
// without its local player, and on clients (also one joining late) over the loopback net driver;
// its ready screen, its class defaults from config, and the travel of "Wait For Game Intro".
#include "Core/Config/ConfigCache.h"
#include "Core/String/String.h"
#include "CoreFramework/Session/FrameworkEngine.h"
#include "Engine/Engine/EngineGlobals.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "KestruneGame/Core/GameState/Components/KestruneGameFlowStateComponent.h"
#include "KestruneGame/Core/KestruneGameInstance.h"
#include "KestruneGame/Core/KestruneGameState.h"
#include "Net/Driver/NetDriver.h"
#include "Net/LoopbackNetwork.h"
#include "Online/CommonGame/PrimaryGameLayout.h"
#include "TestSupport/TestWorld.h"

#include "Object/UObject/SoftObjectPath.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using CoreFrameworkTest::FFrameworkEngine;

// The ready screen a player dismisses.
class UTestReadyScreen : public UCommonActivatableWidget
{
	KCLASS(UTestReadyScreen, UCommonActivatableWidget)

public:
	UTestReadyScreen() = default;
};

namespace
{
	const FPrimaryAssetId DesertMap(FPrimaryAssetType(FName(TEXT("Map"))), FName(TEXT("Desert")));
	const TCHAR* const FlowSection = TEXT("/Script/KestruneGame.KestruneGameFlowStateComponent");

	// Class defaults of the flow component in the game config for one test.
	class FScopedFlowConfig
	{
	public:
		explicit FScopedFlowConfig(std::initializer_list<std::pair<const TCHAR*, const TCHAR*>> Values)
		{
			for (const auto& [Key, Value] : Values)
			{
				GConfig->SetString(FlowSection, Key, Value, GGameIni);
				Keys.Add(Key);
			}
		}
		~FScopedFlowConfig()
		{
			for (const TCHAR* Key : Keys)
			{
				GConfig->RemoveKey(FlowSection, Key, GGameIni);
			}
		}

	private:
		TArray<const TCHAR*> Keys;
	};

	UKestruneGameFlowStateComponent* FlowOf(UWorld* World)
	{
		AKestruneGameState* GameState = World ? Cast<AKestruneGameState>(World->GetGameState()) : nullptr;
		return GameState ? GameState->GetGameFlowComponent() : nullptr;
	}

	FString LoadingReason(const UKestruneGameFlowStateComponent* Flow, bool& bOutShows)
	{
		FString Reason = TEXT("untouched");
		bOutShows = Flow->ShouldShowLoadingScreen(Reason);
		return Reason;
	}
}

TEST(KestruneGameFlow, ADedicatedServerRunsAllFourStepsAndReleasesTheLoadingScreen)
{
	FFrameworkEngine Engine(NM_DedicatedServer);
	UWorld* World = Engine.HostNewGame(1);
	ASSERT_NE(World, nullptr);
	UKestruneGameFlowStateComponent* Flow = FlowOf(World);
	ASSERT_NE(Flow, nullptr);
	ASSERT_TRUE(Flow->GetFlow().IsValid());
	EXPECT_EQ(Flow->GetFlow()->GetFlowId(), FString(TEXT("GameFlow")));
	EXPECT_EQ(Flow->GetFlow()->NumSteps(), 4);
	EXPECT_TRUE(Flow->GetFlow()->HasCompleted());
	EXPECT_FALSE(Flow->IsPending());
	EXPECT_FALSE(Flow->IsPollingForLayout());
	bool bShows = true;
	EXPECT_EQ(LoadingReason(Flow, bShows), FString(TEXT("untouched")));
	EXPECT_FALSE(bShows);
}

TEST(KestruneGameFlow, AListenServerWaitsForItsLocalPlayerAndGoesOnAtOnceWithIt)
{
	{
		// A local player without a primary game layout: the flow stays at its first step and holds the
		// loading screen with the step's name.
		FFrameworkEngine Engine(NM_Standalone, false);
		UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
		ASSERT_TRUE(GameInstance->GetWorld()->SetGameMode(FURL(TEXT("Start"))));
		FString Error;
		ASSERT_NE(GameInstance->CreateLocalPlayer(0, Error, true), nullptr) << *Error;
		UWorld* Previous = GameInstance->GetWorld();
		GameInstance->HostGameNoLobby(GameInstance->GetFirstLocalPlayerController(), GameInstance->GetLobbyMap(), 1);
		UWorld* World = Engine.TickUntilWorldChanges(Previous);
		ASSERT_NE(World, nullptr);
		EXPECT_EQ(World->GetNetMode(), NM_ListenServer);
		UKestruneGameFlowStateComponent* Flow = FlowOf(World);
		ASSERT_NE(Flow, nullptr);
		Engine.Tick(10);
		EXPECT_FALSE(Flow->GetFlow()->HasCompleted());
		EXPECT_EQ(Flow->GetFlow()->GetCurrentStepDebugName(), FString(TEXT("Wait For Players")));
		EXPECT_FALSE(Flow->IsPollingForLayout());
		bool bShows = false;
		EXPECT_EQ(LoadingReason(Flow, bShows), FString(TEXT("Wait For Players")));
		EXPECT_TRUE(bShows);
	}
	{
		// A local player with its layout: "Wait For Players" passes at once; the ready screen (none is
		// configured, so its push is cancelled) still clears the pending flag and the flow finishes.
		FFrameworkEngine Engine(NM_Standalone, true);
		UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
		ASSERT_TRUE(GameInstance->GetWorld()->SetGameMode(FURL(TEXT("Start"))));
		FString Error;
		ASSERT_NE(GameInstance->CreateLocalPlayer(0, Error, true), nullptr) << *Error;
		ASSERT_NE(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(GameInstance), nullptr);
		UWorld* Previous = GameInstance->GetWorld();
		GameInstance->HostGameNoLobby(GameInstance->GetFirstLocalPlayerController(), GameInstance->GetLobbyMap(), 1);
		UWorld* World = Engine.TickUntilWorldChanges(Previous);
		ASSERT_NE(World, nullptr);
		EXPECT_EQ(World->GetNetMode(), NM_ListenServer);
		UKestruneGameFlowStateComponent* Flow = FlowOf(World);
		ASSERT_NE(Flow, nullptr);
		EXPECT_FALSE(Flow->IsPollingForLayout());
		Engine.Tick(3);
		EXPECT_FALSE(Flow->IsPending());
		EXPECT_TRUE(Flow->GetFlow()->HasCompleted());
		bool bShows = true;
		LoadingReason(Flow, bShows);
		EXPECT_FALSE(bShows);
	}
}

TEST(KestruneGameFlow, ClientsRunTheirOwnFlowAndPollForTheirLayout)
{
	FTestWorld Server;
	ASSERT_TRUE(Server->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.KestruneGameMode"))));
	FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
	std::vector<std::unique_ptr<FTestWorld>> Clients;
	const auto AddClient = [&]() {
		Clients.push_back(std::make_unique<FTestWorld>());
		Network.AddClient(Clients.back()->Get());
		return Clients.back()->Get();
	};
	const auto Tick = [&](int32 Frames) {
		for (int32 Frame = 0; Frame < Frames; ++Frame)
		{
			Network.Tick(1.f / 30.f);
		}
	};
	UWorld* Client = AddClient();
	Tick(3);
	UKestruneGameFlowStateComponent* ServerFlow = FlowOf(Server.Get());
	ASSERT_NE(ServerFlow, nullptr);
	for (UWorld* ClientWorld : {Client, AddClient()})
	{
		SCOPED_TRACE(ClientWorld == Client ? "first client" : "late joiner");
		Tick(3);
		UKestruneGameFlowStateComponent* ClientFlow = FlowOf(ClientWorld);
		ASSERT_NE(ClientFlow, nullptr);
		ASSERT_NE(ClientFlow, ServerFlow);
		ASSERT_TRUE(ClientFlow->GetFlow().IsValid());
		EXPECT_NE(ClientFlow->GetFlow(), ServerFlow->GetFlow());
		// Without a layout the client keeps polling every 0.1 s and keeps the loading screen up.
		EXPECT_TRUE(ClientFlow->IsPollingForLayout());
		ClientFlow->OnPlayerControllerLayoutCheck();
		EXPECT_TRUE(ClientFlow->IsPollingForLayout());
		EXPECT_EQ(ClientFlow->GetFlow()->GetCurrentStepDebugName(), FString(TEXT("Wait For Players")));
		bool bShows = false;
		EXPECT_EQ(LoadingReason(ClientFlow, bShows), FString(TEXT("Wait For Players")));
		EXPECT_TRUE(bShows);
	}
	// The server's average frame rate reaches the clients through the game state.
	GAverageFPS = 42.f;
	Tick(3);
	AKestruneGameState* ServerState = Cast<AKestruneGameState>(Server->GetGameState());
	ASSERT_NE(ServerState, nullptr);
	EXPECT_FLOAT_EQ(ServerState->GetServerFPS(), 42.f);
	AKestruneGameState* ClientState = Cast<AKestruneGameState>(Client->GetGameState());
	ASSERT_NE(ClientState, nullptr);
	EXPECT_FLOAT_EQ(ClientState->GetServerFPS(), ServerState->GetServerFPS());
}

TEST(KestruneGameFlow, AClientWhoseLayoutArrivesAfterBeginPlayGoesOnAtTheNextPoll)
{
	// The client machine's game instance: a local player with its primary game layout.
	FFrameworkEngine Engine(NM_Standalone, true);
	UKestruneGameInstance* ClientGameInstance = Engine.GetGameInstance();
	FString Error;
	ASSERT_NE(ClientGameInstance->CreateLocalPlayer(0, Error, false), nullptr) << *Error;
	ASSERT_NE(UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(ClientGameInstance), nullptr);

	FTestWorld Server;
	ASSERT_TRUE(Server->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.KestruneGameMode"))));
	FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
	FTestWorld Client;
	Network.AddClient(Client.Get());
	UKestruneGameFlowStateComponent* ClientFlow = nullptr;
	for (int32 Frame = 0; Frame < 10 && !ClientFlow; ++Frame)
	{
		Network.Tick(1.f / 30.f);
		ClientFlow = FlowOf(Client.Get());
	}
	ASSERT_NE(ClientFlow, nullptr);
	ASSERT_TRUE(ClientFlow->IsPollingForLayout());
	// The poll timer started at the component's begin-play, during the frame that made it.
	const double BeganAt = Client->GetTimeSeconds();

	// The layout appears 0.35 s after begin-play: the poll at 0.4 s finds it.
	while (Client->GetTimeSeconds() < BeganAt + 0.35)
	{
		Network.Tick(1.f / 30.f);
	}
	EXPECT_TRUE(ClientFlow->IsPollingForLayout());
	Client->SetGameInstance(ClientGameInstance);
	double ContinuedAt = -1.0;
	for (int32 Frame = 0; Frame < 10 && ContinuedAt < 0.0; ++Frame)
	{
		Network.Tick(1.f / 30.f);
		if (ClientFlow->GetFlow()->GetCurrentStepDebugName() != FString(TEXT("Wait For Players")))
		{
			ContinuedAt = Client->GetTimeSeconds();
		}
	}
	EXPECT_GE(ContinuedAt, BeganAt + 0.4 - 1e-6);
	EXPECT_LT(ContinuedAt, BeganAt + 0.4 + 1.0 / 30.0 + 1e-6);
	EXPECT_FALSE(ClientFlow->IsPollingForLayout());
	for (int32 Frame = 0; Frame < 5; ++Frame)
	{
		Network.Tick(1.f / 30.f);
	}
	// No ready screen is configured: its push is cancelled and the client's flow finishes.
	EXPECT_FALSE(ClientFlow->IsPending());
	EXPECT_TRUE(ClientFlow->GetFlow()->HasCompleted());
	Client->SetGameInstance(nullptr);
}

TEST(KestruneGameFlow, AHostedSessionGoesFromTheLobbyMapToItsOwnMapOnce)
{
	// Both hostings open the lobby map; the server's flow then travels to the map the session was
	// hosted for, and on that map it stays.
	for (const bool bLobby : {true, false})
	{
		SCOPED_TRACE(bLobby ? "with lobby" : "without lobby");
		FFrameworkEngine Engine(NM_DedicatedServer);
		UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
		bLobby ? GameInstance->HostGameWithLobby(nullptr, DesertMap, 3) : GameInstance->HostGameNoLobby(nullptr, DesertMap, 3);
		UWorld* Lobby = Engine.TickUntilWorldChanges(Engine.GetWorld());
		ASSERT_NE(Lobby, nullptr);
		EXPECT_EQ(Lobby->GetName(), FString(TEXT("Sandbox")));
		UKestruneGameFlowStateComponent* LobbyFlow = FlowOf(Lobby);
		ASSERT_NE(LobbyFlow, nullptr);
		EXPECT_EQ(LobbyFlow->MapToTravel, DesertMap);
		EXPECT_TRUE(LobbyFlow->GetFlow()->HasCompleted());

		UWorld* Game = Engine.TickUntilWorldChanges(Lobby);
		ASSERT_NE(Game, nullptr);
		EXPECT_EQ(Game->GetName(), FString(TEXT("Desert")));
		EXPECT_EQ(GameInstance->GetCurrentMap(), DesertMap);
		EXPECT_EQ(GameInstance->GetCurrentSeed(), 3);
		UKestruneGameFlowStateComponent* GameFlow = FlowOf(Game);
		ASSERT_NE(GameFlow, nullptr);
		EXPECT_FALSE(GameFlow->MapToTravel.IsValid());
		EXPECT_TRUE(GameFlow->GetFlow()->HasCompleted());
		EXPECT_EQ(Engine.TickUntilWorldChanges(Game, 10), nullptr);
	}
}

TEST(KestruneGameFlow, TheFlowsClassDefaultsComeFromConfigAndItNeverTravelsToTheMapThatPlays)
{
	FScopedFlowConfig Config({{TEXT("MapToTravel"), TEXT("Map:Desert")}, {TEXT("NextGameMode"), TEXT("InGame")}});
	FFrameworkEngine Engine(NM_DedicatedServer);
	UWorld* Lobby = Engine.HostNewGame(1);
	ASSERT_NE(Lobby, nullptr);
	EXPECT_EQ(Lobby->GetName(), FString(TEXT("Sandbox")));
	UKestruneGameFlowStateComponent* LobbyFlow = FlowOf(Lobby);
	ASSERT_NE(LobbyFlow, nullptr);
	EXPECT_EQ(LobbyFlow->MapToTravel, DesertMap);
	EXPECT_EQ(LobbyFlow->NextGameMode, FString(TEXT("InGame")));

	UWorld* Game = Engine.TickUntilWorldChanges(Lobby);
	ASSERT_NE(Game, nullptr);
	EXPECT_EQ(Game->GetName(), FString(TEXT("Desert")));
	EXPECT_EQ(FURL(*Game->GetMapURL()).GetOption(TEXT("game"), TEXT("")), FString(TEXT("InGame")));
	// The travelled-to map's flow has the same defaults; it does not travel to itself again.
	UKestruneGameFlowStateComponent* GameFlow = FlowOf(Game);
	ASSERT_NE(GameFlow, nullptr);
	EXPECT_EQ(GameFlow->MapToTravel, DesertMap);
	EXPECT_TRUE(GameFlow->GetFlow()->HasCompleted());
	EXPECT_EQ(Engine.TickUntilWorldChanges(Game, 10), nullptr);
}

TEST(KestruneGameFlow, TheFlowWaitsUntilThePlayerDismissesThePushedReadyScreen)
{
	const FString ReadyScreenPath = FSoftClassPath(UTestReadyScreen::StaticClass()).ToString();
	FScopedFlowConfig Config({{TEXT("ReadyScreen"), *ReadyScreenPath}});
	FFrameworkEngine Engine(NM_Standalone, true);
	UKestruneGameInstance* GameInstance = Engine.GetGameInstance();
	ASSERT_TRUE(GameInstance->GetWorld()->SetGameMode(FURL(TEXT("Start"))));
	FString Error;
	ASSERT_NE(GameInstance->CreateLocalPlayer(0, Error, true), nullptr) << *Error;
	UPrimaryGameLayout* Layout = UPrimaryGameLayout::GetPrimaryGameLayoutForPrimaryPlayer(GameInstance);
	ASSERT_NE(Layout, nullptr);
	UWorld* Previous = GameInstance->GetWorld();
	GameInstance->HostGameNoLobby(GameInstance->GetFirstLocalPlayerController(), DesertMap, 1);
	UWorld* Lobby = Engine.TickUntilWorldChanges(Previous);
	ASSERT_NE(Lobby, nullptr);
	UKestruneGameFlowStateComponent* Flow = FlowOf(Lobby);
	ASSERT_NE(Flow, nullptr);
	EXPECT_EQ(Flow->ReadyScreen.ToSoftObjectPath().ToString(), ReadyScreenPath);

	// The screen's class loads on a later frame; once it is pushed the loading screen may go, but the
	// flow stays at "Wait For Ready" for as long as the screen is up.
	const FGameplayTag GameMenu = FGameplayTag::RequestGameplayTag(FName(TEXT("UI.Layer.GameMenu")));
	Engine.Tick(5);
	UTestReadyScreen* Screen = Cast<UTestReadyScreen>(Layout->GetActiveWidget(GameMenu));
	ASSERT_NE(Screen, nullptr);
	EXPECT_TRUE(Screen->IsActivated());
	EXPECT_FALSE(Flow->IsPending());
	bool bShows = true;
	LoadingReason(Flow, bShows);
	EXPECT_FALSE(bShows);
	Engine.Tick(5);
	EXPECT_FALSE(Flow->GetFlow()->HasCompleted());
	EXPECT_EQ(Flow->GetFlow()->GetCurrentStepDebugName(), FString(TEXT("Wait For Ready")));
	EXPECT_EQ(Engine.GetWorld(), Lobby);

	// Dismissing it lets the flow go on: the game intro travels to the session's map.
	Screen->DeactivateWidget();
	EXPECT_TRUE(Flow->GetFlow()->HasCompleted());
	UWorld* Game = Engine.TickUntilWorldChanges(Lobby);
	ASSERT_NE(Game, nullptr);
	EXPECT_EQ(Game->GetName(), FString(TEXT("Desert")));
}
