// Map start and login through the game mode, match start rules, the game state's player array,
// possession, server travel and URLs.
#include "Engine/Framework/FrameworkTestTypes.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/GameFrameworkComponent.h"
#include "Engine/GameFramework/GameFrameworkComponentManager.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/ModularGameState.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/EngineUtils.h"

#include <vector>

using FrameworkTest::FSession;

// Compares the whole log with a fixed list, so an extra, lost or reordered call fails the test. It
// then checks the links between the objects made by the login from both ends.
TEST(GameFrameworkTest, MapStartAndLoginRunInTheEnginesOrder)
{
	FSession Session(TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestGameMode"));
	ASSERT_NE(Session.World, nullptr) << *Session.LoadError;
	// The local player existed before the load, so its login falls between InitGame and StartPlay,
	// and its pawn is possessed before play starts. The game instance hears of the world last,
	// when the map is already running.
	const std::vector<std::string> Expected = {"InitGame:TestMap", "PreLogin", "Login", "PostLogin", "GenericPlayerInitialization",
		"HandleStartingNewPlayer", "PossessedBy", "StartPlay", "WorldChanged:null->TestMap"};
	EXPECT_EQ(EngineTest::Log(), Expected);

	UWorld* World = Session.World;
	AFrameworkTestGameMode* GameMode = World->GetAuthGameMode<AFrameworkTestGameMode>();
	ASSERT_NE(GameMode, nullptr);
	ASSERT_NE(World->GetGameState(), nullptr);
	EXPECT_EQ(GameMode->GameState, World->GetGameState());
	EXPECT_TRUE(World->GetGameState()->HasBegunPlay());
	EXPECT_NE(GameMode->GameSession, nullptr);

	APlayerController* PC = World->GetFirstPlayerController();
	ASSERT_NE(PC, nullptr);
	// Controller and local player must point at each other; a link set on one side only would pass
	// one of these two checks and fail the other.
	EXPECT_EQ(PC->GetLocalPlayer(), Session.LocalPlayer);
	EXPECT_EQ(Session.LocalPlayer->PlayerController, PC);
	EXPECT_TRUE(PC->IsLocalController());
	EXPECT_EQ(Session.GameInstance->GetFirstLocalPlayerController(), PC);
	ASSERT_NE(PC->GetPlayerState(), nullptr);
	EXPECT_EQ(PC->GetPlayerState()->GetPlayerName(), TEXT("Player0"));
	EXPECT_NE(PC->GetHUD(), nullptr);
	EXPECT_EQ(PC->GetHUD()->GetOwningPlayerController(), PC);
	ASSERT_NE(PC->GetPawn<AFrameworkTestPawn>(), nullptr);
	EXPECT_EQ(PC->GetPawn()->GetController(), PC);
	EXPECT_EQ(PC->GetPawn()->GetPlayerState(), PC->GetPlayerState());
	EXPECT_EQ(PC->GetPlayerState()->GetPawn(), PC->GetPawn());
}

TEST(GameFrameworkTest, MapStartFailsClearly)
{
	// Has to be created before the sessions, because the message checked below is logged while a
	// session is being constructed.
	FScopedLogCapture Capture(false);
	// Nothing stands before the question mark, so the URL has an option but no map name.
	FSession NoMap(TEXT("?game=Whatever"));
	EXPECT_EQ(NoMap.World, nullptr);
	EXPECT_FALSE(NoMap.LoadError.IsEmpty());

	// Here the map name is fine and only the mode cannot be found. The load must fail as a whole
	// and not fall back to another mode.
	FSession BadMode(TEXT("TestMap?game=NoSuchGameMode"));
	EXPECT_EQ(BadMode.World, nullptr);
	EXPECT_TRUE(Capture.Contains(TEXT("names no game mode class")));
	// The failed load leaves no half-built world on the game instance, which the session's
	// destructor relies on when it checks for a world.
	EXPECT_EQ(BadMode.GameInstance->GetWorld(), nullptr);
}

TEST(GameFrameworkTest, LoginsAreRefusedWhenFullOrTwiceWithTheSameId)
{
	FScopedLogCapture Capture(false);
	// The local player takes the first of the two places and Remote_1 the second, so Remote_2 is
	// the one refused.
	FSession Session(TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestGameMode?MaxPlayers=2"));
	ASSERT_NE(Session.World, nullptr);
	EXPECT_EQ(Session.World->GetAuthGameMode()->GameSession->MaxPlayers, 2);

	FString Error;
	APlayerController* Remote = Session.JoinRemote(TEXT("?Name=Remote"), TEXT("Remote_1"), Error);
	ASSERT_NE(Remote, nullptr) << *Error;
	EXPECT_FALSE(Remote->IsLocalController());
	EXPECT_EQ(Remote->GetPlayerState()->GetPlayerName(), TEXT("Remote"));
	EXPECT_EQ(Remote->GetRemoteRole(), ROLE_AutonomousProxy);
	EXPECT_EQ(Remote->GetHUD(), nullptr) << "only local controllers have a HUD";

	// Counted after the successful join, so that a controller spawned for the refused login and
	// left behind would show up as one more.
	const int32 ControllersBefore = Session.World->GetNumPlayerControllers();
	EXPECT_EQ(Session.JoinRemote(TEXT(""), TEXT("Remote_2"), Error), nullptr);
	EXPECT_EQ(Error, TEXT("Server full."));
	EXPECT_EQ(Session.World->GetNumPlayerControllers(), ControllersBefore) << "a refused login leaves no controller";

	// The limit is raised so that a full server can no longer be the reason, and only the repeated
	// id is left to refuse the login.
	Session.World->GetAuthGameMode()->GameSession->MaxPlayers = 8;
	EXPECT_EQ(Session.JoinRemote(TEXT(""), TEXT("Remote_1"), Error), nullptr);
	EXPECT_EQ(Error, TEXT("A player with this id is already logged in."));
}

TEST(GameFrameworkTest, PlayerArrayFollowsJoinsAndLeaves)
{
	FSession Session(TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestGameMode"));
	ASSERT_NE(Session.World, nullptr);
	AGameStateBase* GameState = Session.World->GetGameState();
	// The local player is already in the array, at index 0; the remote players follow at 1 and 2
	// in the order they join.
	ASSERT_EQ(GameState->PlayerArray.Num(), 1);

	FString Error;
	APlayerController* First = Session.JoinRemote(TEXT("?Name=First"), TEXT("A"), Error);
	APlayerController* Second = Session.JoinRemote(TEXT("?Name=Second"), TEXT("B"), Error);
	ASSERT_TRUE(First && Second);
	ASSERT_EQ(GameState->PlayerArray.Num(), 3);
	EXPECT_EQ(GameState->PlayerArray[1]->GetPlayerName(), TEXT("First"));
	EXPECT_EQ(GameState->PlayerArray[2]->GetPlayerName(), TEXT("Second"));
	EXPECT_NE(GameState->PlayerArray[1]->GetPlayerId(), GameState->PlayerArray[2]->GetPlayerId());
	EXPECT_EQ(GameState->GetPlayerStateFromUniqueNetId(FUniqueNetIdRepl(FString(TEXT("B")))), Second->GetPlayerState());

	EngineTest::ClearLog();
	// The pawn is fetched before the controller goes, as the link from controller to pawn cannot
	// be relied on afterwards.
	APawn* LeavingPawn = First->GetPawn();
	ASSERT_NE(LeavingPawn, nullptr);
	// Destroying the controller is enough to leave: the test never calls Logout itself, yet
	// expects it in the log exactly once.
	First->Destroy();
	EXPECT_EQ(EngineTest::CountOf("Logout"), 1);
	ASSERT_EQ(GameState->PlayerArray.Num(), 2);
	// Second moves from index 2 to 1, so the entry is removed without a gap and the join order is
	// kept. An index into the array is therefore no lasting handle to a player.
	EXPECT_EQ(GameState->PlayerArray[1]->GetPlayerName(), TEXT("Second"));
	EXPECT_TRUE(LeavingPawn->IsActorBeingDestroyed()) << "the pawn leaves with its player";
	EXPECT_EQ(Session.World->GetAuthGameMode()->GetNumPlayers(), 2);
	// The same id may come back once it has left.
	EXPECT_NE(Session.JoinRemote(TEXT(""), TEXT("A"), Error), nullptr) << *Error;
}

// The mode's answer is switched by hand, so the waiting and the running state can each be examined
// at a known frame.
TEST(GameFrameworkTest, MatchStartsOnlyWhenReadyToStartMatchSaysSo)
{
	FSession Session(TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestMatchMode"));
	ASSERT_NE(Session.World, nullptr);
	AFrameworkTestMatchMode* GameMode = Session.World->GetAuthGameMode<AFrameworkTestMatchMode>();
	AGameState* GameState = Session.World->GetGameState<AGameState>();
	ASSERT_TRUE(GameMode && GameState);
	APlayerController* PC = Session.World->GetFirstPlayerController();
	ASSERT_NE(PC, nullptr);

	Session.Tick(3);
	EXPECT_EQ(GameMode->GetMatchState(), MatchState::WaitingToStart);
	// The state is read from the mode and from the game state each time, because the two hold it
	// separately and must agree.
	EXPECT_EQ(GameState->GetMatchState(), MatchState::WaitingToStart);
	EXPECT_FALSE(GameMode->HasMatchStarted());
	EXPECT_EQ(PC->GetPawn(), nullptr) << "players wait for the match without a pawn";
	// A lower bound and not an exact count, since the rule may also be asked outside the three
	// ticks.
	EXPECT_GE(GameMode->ReadyQueries, 3) << "the rule is asked every frame while waiting";

	GameMode->bReady = true;
	// One frame is enough: the rule is asked again, now says yes, and the waiting player gets a
	// pawn in that same tick.
	Session.Tick();
	EXPECT_EQ(GameMode->GetMatchState(), MatchState::InProgress);
	EXPECT_EQ(GameState->GetMatchState(), MatchState::InProgress);
	EXPECT_TRUE(GameMode->HasMatchStarted());
	EXPECT_TRUE(GameState->HasMatchStarted());
	EXPECT_NE(PC->GetPawn(), nullptr) << "the match start restarts waiting players";

	// A player who joins a running match starts at once.
	FString Error;
	APlayerController* Late = Session.JoinRemote(TEXT(""), TEXT("Late"), Error);
	ASSERT_NE(Late, nullptr);
	// No tick lies between the join and this check, so the pawn must be given during the login
	// itself.
	EXPECT_NE(Late->GetPawn(), nullptr);
}

// Runs the same steps over a table of cases, in which only the mode, the local player and the
// later join differ.
TEST(GameFrameworkTest, DefaultMatchRuleWaitsForAPlayerAndDelayedStart)
{
	struct FCase
	{
		const char* Label;
		const TCHAR* URL;
		bool bLocalPlayer;
		bool bJoinLater;
		FName Expected;
	};
	// The second and third rows differ only in the later join, so that join alone turns waiting
	// into in progress. The last row has both a local and a remote player and still waits, which
	// shows that the delay outweighs the player count.
	const FCase Cases[] = {
		{"a local player starts the match", TEXT("TestMap?game=/Script/KestruneGame.GameMode"), true, false, MatchState::InProgress},
		{"no player: the match waits", TEXT("TestMap?game=/Script/KestruneGame.GameMode"), false, false, MatchState::WaitingToStart},
		{"the first remote player starts it", TEXT("TestMap?game=/Script/KestruneGame.GameMode"), false, true, MatchState::InProgress},
		{"delayed start holds it", TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestDelayedMode"), true, true, MatchState::WaitingToStart},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// Built anew in each round and torn down at its end, so no match state or player carries
		// over to the next case.
		FSession Session(Case.URL, Case.bLocalPlayer);
		ASSERT_NE(Session.World, nullptr);
		AGameMode* GameMode = Session.World->GetAuthGameMode<AGameMode>();
		ASSERT_NE(GameMode, nullptr);
		if (Case.bJoinLater)
		{
			FString Error;
			ASSERT_NE(Session.JoinRemote(TEXT(""), TEXT("R"), Error), nullptr);
		}
		Session.Tick(2);
		EXPECT_EQ(GameMode->GetMatchState(), Case.Expected);
		// Only the last row gets here. An explicit StartMatch must still work on a delayed match,
		// and takes effect within the call, without a tick.
		if (GameMode->bDelayedStart)
		{
			GameMode->StartMatch();
			EXPECT_EQ(GameMode->GetMatchState(), MatchState::InProgress);
		}
	}
}

TEST(GameFrameworkTest, PlayerStartsPlacePawnsAndPortalsPickTheirStart)
{
	FrameworkTest::RegisterClasses();
	// This world has not begun play, which leaves time to set the mode and place the starts before
	// the two calls that start it below.
	EngineTest::FTestWorld World(false);
	ASSERT_TRUE(World->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.FrameworkTestGameMode"))));
	const FTransform StartA(FRotator(0.0, 90.0, 0.0), FVector(100.0, 0.0, 50.0));
	const FTransform StartB(FRotator(0.0, 0.0, 0.0), FVector(-300.0, 20.0, 50.0));
	APlayerStart* A = World->SpawnActor<APlayerStart>(nullptr, StartA);
	APlayerStart* B = World->SpawnActor<APlayerStart>(nullptr, StartB);
	ASSERT_TRUE(A && B);
	// The tag is what a portal name is matched against; A keeps its default tag and so cannot
	// answer to "West".
	B->PlayerStartTag = FName(TEXT("West"));
	World->InitializeActorsForPlay();
	World->BeginPlay();

	FString Error;
	UPlayer* First = NewObject<UPlayer>();
	APlayerController* PC1 = World->SpawnPlayActor(First, ROLE_AutonomousProxy, FURL(TEXT("Map")), FUniqueNetIdRepl(FString(TEXT("1"))), Error);
	ASSERT_NE(PC1, nullptr) << *Error;
	ASSERT_NE(PC1->GetPawn(), nullptr);
	// The first player is expected at A, the start spawned first. The yaw of 90 degrees must reach
	// the control rotation as well, or the player would look away from the start's direction.
	EXPECT_TRUE(PC1->GetPawn()->GetActorLocation().Equals(StartA.GetLocation(), 1e-3));
	EXPECT_NEAR(PC1->GetControlRotation().Yaw, 90.0, 1e-3);

	// The first start is taken: the next player gets the free one.
	UPlayer* Second = NewObject<UPlayer>();
	APlayerController* PC2 = World->SpawnPlayActor(Second, ROLE_AutonomousProxy, FURL(TEXT("Map")), FUniqueNetIdRepl(FString(TEXT("2"))), Error);
	ASSERT_TRUE(PC2 && PC2->GetPawn());
	EXPECT_TRUE(PC2->GetPawn()->GetActorLocation().Equals(StartB.GetLocation(), 1e-3));

	// B is found by its tag although the second player's pawn is standing there, so a named portal
	// counts for more than a free place.
	EXPECT_EQ(World->GetAuthGameMode()->FindPlayerStart(PC1, TEXT("West")), B);
}

TEST(GameFrameworkTest, PossessionLinksPawnControllerAndPlayerState)
{
	FSession Session(TEXT("TestMap?game=/Script/KestruneGame.FrameworkTestGameMode"));
	APlayerController* PC = Session.World->GetFirstPlayerController();
	APawn* First = PC->GetPawn();
	ASSERT_NE(First, nullptr);
	// Bound after the session has logged its player in, so the first possession is not recorded
	// and exactly two changes are expected below.
	UFrameworkTestListener* Listener = NewObject<UFrameworkTestListener>();
	PC->OnPossessedPawnChanged.AddDynamic(Listener, &UFrameworkTestListener::OnPawnChanged);

	APawn* Second = Session.World->SpawnActor<AFrameworkTestPawn>();
	ASSERT_NE(Second, nullptr);
	// Possessing a new pawn releases the old one without a separate UnPossess. Listeners hear one
	// change, from First to Second, and no step through null.
	PC->Possess(Second);
	EXPECT_EQ(PC->GetPawn(), Second);
	EXPECT_EQ(Second->GetController(), PC);
	EXPECT_EQ(First->GetController(), nullptr);
	EXPECT_EQ(First->GetPlayerState(), nullptr);
	EXPECT_EQ(Second->GetPlayerState(), PC->GetPlayerState());
	EXPECT_EQ(PC->GetPlayerState()->GetPawn(), Second);
	EXPECT_EQ(PC->GetViewTarget(), Second);

	PC->UnPossess();
	EXPECT_EQ(PC->GetPawn(), nullptr);
	EXPECT_EQ(PC->GetPlayerState()->GetPawn(), nullptr);
	ASSERT_EQ(Listener->PawnChanges.Num(), 2);
	EXPECT_EQ(Listener->PawnChanges[0], std::make_pair(First, Second));
	// The cast gives the pair the element type APawn*; a bare nullptr would be deduced as
	// std::nullptr_t and make a pair of another type.
	EXPECT_EQ(Listener->PawnChanges[1], std::make_pair(Second, static_cast<APawn*>(nullptr)));
}

TEST(GameFrameworkTest, ServerTravelOpensTheNewMapOnALaterFrame)
{
	FSession Session(TEXT("Lobby?game=/Script/KestruneGame.FrameworkTestGameMode?listen"));
	ASSERT_NE(Session.World, nullptr);
	EXPECT_EQ(Session.World->GetNetMode(), NM_ListenServer);
	UWorld* Lobby = Session.World;

	// A refused map name must not leave a travel pending, or the valid request on the next line
	// would be turned down too.
	EXPECT_FALSE(Lobby->ServerTravel(TEXT("Bad%Map")));
	ASSERT_TRUE(Lobby->ServerTravel(TEXT("Sandbox?game=/Script/KestruneGame.FrameworkTestMatchMode")));
	EXPECT_FALSE(Lobby->ServerTravel(TEXT("Other"))) << "one travel at a time";
	// The caller may be running inside the old world, so the request is only queued and the switch
	// waits for the task queue.
	EXPECT_EQ(Session.GetWorld(), Lobby) << "the world is never replaced inside the call";

	EngineTest::ClearLog();
	// Runs the queue directly and not through the session's Tick, so what follows is the work of
	// the travel alone, with no world tick mixed in.
	FGameThreadTaskQueue::Get().ProcessTasks();
	// Read through GetWorld because the session's World field still points to the lobby.
	UWorld* Sandbox = Session.GetWorld();
	ASSERT_NE(Sandbox, Lobby);
	EXPECT_EQ(Sandbox->GetName(), TEXT("Sandbox"));
	EXPECT_TRUE(Lobby->IsCleanedUp());
	// The travel URL has no listen option, so the net mode must have been carried over from the
	// lobby.
	EXPECT_EQ(Sandbox->GetNetMode(), NM_ListenServer) << "the server keeps hosting";
	EXPECT_NE(Sandbox->GetAuthGameMode<AFrameworkTestMatchMode>(), nullptr);
	EXPECT_EQ(EngineTest::CountOf("WorldChanged:Lobby->Sandbox"), 1);
	APlayerController* PC = Sandbox->GetFirstPlayerController();
	ASSERT_NE(PC, nullptr) << "local players follow the travel";
	EXPECT_EQ(PC->GetLocalPlayer(), Session.LocalPlayer);
}

TEST(GameFrameworkTest, WorldSettingsGiveTheDefaultGameModeAndGravity)
{
	FrameworkTest::RegisterClasses();
	EngineTest::FTestWorld World(false);
	AWorldSettings* Settings = World->GetWorldSettings();
	ASSERT_NE(Settings, nullptr);
	EXPECT_EQ(World->GetWorldSettings(), Settings) << "one per world";
	// The default applies while no gravity has been set on the settings; after the flag and the
	// value are set, the same getter returns -500.
	EXPECT_FLOAT_EQ(Settings->GetGravityZ(), -980.f);
	Settings->bGlobalGravitySet = true;
	Settings->GlobalGravityZ = -500.f;
	EXPECT_FLOAT_EQ(Settings->GetGravityZ(), -500.f);
	Settings->DefaultGameMode = AFrameworkTestMatchMode::StaticClass();
	// The URL has no game option, so the mode can only come from the settings, which must
	// therefore be filled in before this call.
	ASSERT_TRUE(World->SetGameMode(FURL(TEXT("Map"))));
	EXPECT_NE(World->GetAuthGameMode<AFrameworkTestMatchMode>(), nullptr);
}

TEST(GameFrameworkTest, AGameModeSetOnAPlayingWorldStartsPlayAtOnce)
{
	FrameworkTest::RegisterClasses();
	EngineTest::ClearLog();
	EngineTest::FTestWorld World;
	ASSERT_TRUE(World->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.FrameworkTestGameMode"))));
	// The test makes no BeginPlay call of its own, so the single StartPlay must come from setting
	// the mode on a world that is already playing.
	EXPECT_EQ(EngineTest::CountOf("StartPlay"), 1);
	ASSERT_NE(World->GetGameState(), nullptr);
	EXPECT_TRUE(World->GetGameState()->HasBegunPlay());
}

TEST(GameFrameworkTest, ClientWorldsHaveNoGameMode)
{
	FrameworkTest::RegisterClasses();
	EngineTest::FTestWorld World(false, EWorldType::Game, NM_Client);
	// The URL does name a valid mode, so the net mode is the only reason for the missing game mode
	// checked next.
	World->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.FrameworkTestGameMode")));
	EXPECT_EQ(World->GetAuthGameMode(), nullptr);
	FString Error;
	// Without a game mode there is nobody to accept a login: the call must return null and give a
	// reason, even when the player is null.
	EXPECT_EQ(World->SpawnPlayActor(nullptr, ROLE_AutonomousProxy, FURL(TEXT("Map")), FUniqueNetIdRepl(), Error), nullptr);
	EXPECT_FALSE(Error.IsEmpty());
}

TEST(GameFrameworkTest, ComponentRequestsAddAndRemoveComponentsOnReceivers)
{
	FSession Session(TEXT("TestMap?game=/Script/KestruneGame.ModularGameMode"));
	ASSERT_NE(Session.World, nullptr);
	UGameFrameworkComponentManager* Manager = Session.GameInstance->GetSubsystem<UGameFrameworkComponentManager>();
	ASSERT_NE(Manager, nullptr);
	AModularGameState* GameState = Session.World->GetGameState<AModularGameState>();
	ASSERT_NE(GameState, nullptr);
	EXPECT_TRUE(Manager->IsReceiver(GameState));

	// Declared before the handles, and so destroyed after them: the handler writes into this list
	// by reference and must be gone first.
	std::vector<std::string> Events;
	TSharedPtr<FComponentRequestHandle> Listening = Manager->AddExtensionHandler(TSoftClassPtr<AActor>(AModularGameState::StaticClass()),
		FExtensionHandlerDelegate::CreateLambda([&Events](AActor*, FName Event) { Events.push_back(*Event.ToString()); }));
	// The request lives as long as its handle. The game state is already a receiver, so the
	// component appears at once, and it has begun play because its owner is playing.
	TSharedPtr<FComponentRequestHandle> Request =
		Manager->AddComponentRequest(TSoftClassPtr<AActor>(AModularGameState::StaticClass()), UGameStateComponent::StaticClass());
	ASSERT_TRUE(Request.IsValid());
	UGameStateComponent* Added = GameState->FindComponentByClass<UGameStateComponent>();
	ASSERT_NE(Added, nullptr);
	EXPECT_EQ(Added->GetGameState<AModularGameState>(), GameState);
	EXPECT_TRUE(Added->HasBegunPlay());
	// A second request of the same pair shares the component.
	TSharedPtr<FComponentRequestHandle> Again =
		Manager->AddComponentRequest(TSoftClassPtr<AActor>(AModularGameState::StaticClass()), UGameStateComponent::StaticClass());
	TArray<UGameStateComponent*> Components;
	GameState->GetComponents(Components);
	EXPECT_EQ(Components.Num(), 1);

	Request.Reset();
	EXPECT_NE(GameState->FindComponentByClass<UGameStateComponent>(), nullptr) << "the other handle still holds it";
	Again.Reset();
	// Only the release of the last handle removes the component; the first Reset above merely
	// lowered the number of holders from two to one.
	EXPECT_TRUE(Added->IsBeingDestroyed());
	// Two requests were made and released, yet there is one added and one removed event, so
	// sharing an existing component raises none.
	const std::vector<std::string> Expected = {"ReceiverAdded", "ExtensionAdded", "ExtensionRemoved"};
	EXPECT_EQ(Events, Expected);
}

TEST(URLTest, ParsesMapsOptionsAndPortals)
{
	struct FCase
	{
		const TCHAR* Text;
		const TCHAR* Map;
		const TCHAR* Game;
		bool bListen;
		const TCHAR* Portal;
		const TCHAR* Host;
	};
	// The third row finds "GAME" under the key "game", so option names ignore case, and takes the
	// text after the hash as the portal. Its leading slash belongs to the map path, while in the
	// last row the text before the slash is a host and port.
	const FCase Cases[] = {
		{TEXT("Sandbox"), TEXT("Sandbox"), TEXT(""), false, TEXT(""), TEXT("")},
		{TEXT("Sandbox?game=Lobby?listen"), TEXT("Sandbox"), TEXT("Lobby"), true, TEXT(""), TEXT("")},
		{TEXT("/Game/Maps/Sandbox?GAME=InGame#West"), TEXT("/Game/Maps/Sandbox"), TEXT("InGame"), false, TEXT("West"), TEXT("")},
		{TEXT("127.0.0.1:7778/Sandbox?listen"), TEXT("Sandbox"), TEXT(""), true, TEXT(""), TEXT("127.0.0.1")},
	};
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Text);
		const FURL URL(Case.Text);
		EXPECT_EQ(URL.Map, Case.Map);
		EXPECT_EQ(URL.GetOption(TEXT("game"), TEXT("")), Case.Game);
		EXPECT_EQ(URL.HasOption(TEXT("listen")), Case.bListen);
		EXPECT_EQ(URL.Portal, Case.Portal);
		EXPECT_EQ(URL.Host, Case.Host);
		// Compares the written form with itself after another parse, and not with the input, since
		// the written form may differ from what was typed.
		EXPECT_EQ(FURL(URL.ToString()).ToString(), URL.ToString());
	}
	EXPECT_EQ(FURL(TEXT("127.0.0.1:7778/Sandbox")).Port, 7778);
	EXPECT_EQ(FURL::ParseOption(TEXT("?Name=Ann?MaxPlayers=8"), TEXT("maxplayers")), TEXT("8"));
	// The option is present, but "x" is no number, so the default of 3 is returned.
	EXPECT_EQ(FURL::GetIntOption(TEXT("?MaxPlayers=x"), TEXT("MaxPlayers"), 3), 3);
	FURL URL(TEXT("Map?A=1"));
	// Adding an option replaces the one with the same key, ignoring case: "A=1" gives way to
	// "a=2", and the URL does not end up with both.
	URL.AddOption(TEXT("a=2"));
	EXPECT_EQ(URL.ToString(), TEXT("Map?a=2"));
}
