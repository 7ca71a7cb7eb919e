// Hosting a session: the request's parameters reach the travel and the game session (listen
// server, mode name, player limit), completion comes on a later frame, and bad requests or hosts
// are refused with an error.
#include "Online/CommonUser/CommonUserSubsystem.h"
#include "Online/Sessions/OnlineTestTypes.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/GameSession.h"

using OnlineTest::FOnlineSession;

// Steps frames by hand around HostSession and checks what has changed after each one. An accepted
// request stays pending through the call, reports to the listener on the first Frame and changes
// the world on the second, so the tests count frames before they look at either. A refused request
// reports inside the call and leaves the entry world in place. The entry world's pointer is taken
// before hosting, and comparing it later shows whether a travel took place. The last test hosts
// nothing and follows a system message instead.
TEST(SessionHostingTest, HostingOpensAListenServerWithTheRequestsPlayerLimit)
{
	FOnlineSession Session;
	APlayerController* Host = Session.Host();
	ASSERT_NE(Host, nullptr);
	UWorld* Entry = Session.GameInstance->GetWorld();
	UCommonSession_HostSessionRequest* Request = Session.SandboxRequest();
	// The whole string is compared, so the order of the options counts as well as their values.
	// The 8 must turn up again in the session info and in the new world's game session.
	EXPECT_EQ(Request->ConstructTravelURL(),
		TEXT("Sandbox?listen?game=/Script/KestruneGame.FrameworkTestGameMode?newgame=true?MaxPlayers=8"));

	Session.Sessions->HostSession(Host, Request);
	EXPECT_TRUE(Session.Sessions->IsHostingPending());
	EXPECT_TRUE(Session.Listener->Results.empty()) << "completion never comes inside the call";
	EXPECT_EQ(Session.GameInstance->GetWorld(), Entry);

	Session.Frame();
	// Fatal on failure, because the next line indexes Results[0].
	ASSERT_EQ(Session.Listener->Results.size(), 1u);
	EXPECT_TRUE(Session.Listener->Results[0].bWasSuccessful);
	const FCommonSessionInfo& Info = Session.Sessions->GetActiveSession();
	EXPECT_TRUE(Info.bIsActive);
	EXPECT_EQ(Info.ModeName, TEXT("Sandbox"));
	EXPECT_EQ(Info.MaxPlayers, 8);
	EXPECT_TRUE(Info.bUseLobbies);
	EXPECT_EQ(Info.OnlineMode, ECommonSessionOnlineMode::Online);

	// The server travel happens on the frame after.
	Session.Frame();
	// The world has to be fetched again after the travel. Entry is only compared by address, so
	// the check does not depend on the old world still being alive.
	UWorld* Sandbox = Session.GameInstance->GetWorld();
	ASSERT_NE(Sandbox, Entry);
	EXPECT_EQ(Sandbox->GetName(), TEXT("Sandbox"));
	EXPECT_EQ(Sandbox->GetNetMode(), NM_ListenServer);
	AGameModeBase* GameMode = Sandbox->GetAuthGameMode();
	ASSERT_NE(GameMode, nullptr);
	EXPECT_EQ(GameMode->GameSession->MaxPlayers, 8);
	EXPECT_TRUE(FURL::HasOption(GameMode->OptionsString, TEXT("newgame")));
	ASSERT_NE(Sandbox->GetFirstPlayerController(), nullptr) << "the host plays in the new map";

	// Seven more players fit; the ninth is turned away.
	for (int32 Index = 0; Index < 7; ++Index)
	{
		// The host already holds one of the 8 places, so P0 to P6 fill the rest: 1 + 7 = 8.
		FString Error;
		UPlayer* Connection = NewObject<UPlayer>();
		ASSERT_NE(Sandbox->SpawnPlayActor(Connection, ROLE_AutonomousProxy, FURL(TEXT("Sandbox")),
			FUniqueNetIdRepl(FString::Printf(TEXT("P%d"), Index)), Error), nullptr) << *Error;
	}
	FString Error;
	EXPECT_EQ(Sandbox->SpawnPlayActor(NewObject<UPlayer>(), ROLE_AutonomousProxy, FURL(TEXT("Sandbox")), FUniqueNetIdRepl(FString(TEXT("P9"))),
		Error), nullptr);
	EXPECT_EQ(Error, TEXT("Server full."));
}

// An offline request leaves the listen option out of the URL, still completes, and ends in a
// standalone world.
TEST(SessionHostingTest, OfflineSessionsDoNotListen)
{
	FOnlineSession Session;
	UCommonSession_HostSessionRequest* Request = Session.SandboxRequest();
	Request->OnlineMode = ECommonSessionOnlineMode::Offline;
	Request->bUseLobbies = false;
	EXPECT_FALSE(Request->ConstructTravelURL().Contains(TEXT("listen")));
	Session.Sessions->HostSession(Session.Host(), Request);
	Session.Frame();
	Session.Frame();
	ASSERT_EQ(Session.Listener->Results.size(), 1u);
	EXPECT_TRUE(Session.Listener->Results[0].bWasSuccessful);
	EXPECT_EQ(Session.GameInstance->GetWorld()->GetNetMode(), NM_Standalone);
	EXPECT_FALSE(Session.Sessions->GetActiveSession().bUseLobbies);
}

// Each case spoils one thing in the sandbox request that the first test hosts successfully, so the
// refusal comes from that change.
TEST(SessionHostingTest, BadRequestsAreRefusedWithAnError)
{
	struct FCase
	{
		const char* Label;
		void (*Spoil)(UCommonSession_HostSessionRequest*);
	};
	// The last three cases guard the travel URL, where ? starts an option and = splits key from
	// value. Written out as ?game=Lobby?MaxPlayers=99, the smuggled value would read as two
	// options, the second competing with the request's own limit.
	const FCase Cases[] = {
		{"no map", [](UCommonSession_HostSessionRequest* R) { R->MapID = FPrimaryAssetId(); }},
		{"no room for players", [](UCommonSession_HostSessionRequest* R) { R->MaxPlayerCount = 0; }},
		{"an option that smuggles in another", [](UCommonSession_HostSessionRequest* R) { R->ExtraArgs.Add(TEXT("game"), TEXT("Lobby?MaxPlayers=99")); }},
		{"a key with URL syntax", [](UCommonSession_HostSessionRequest* R) { R->ExtraArgs.Add(TEXT("a=b"), TEXT("c")); }},
		{"a mode name with URL syntax", [](UCommonSession_HostSessionRequest* R) { R->ModeNameForAdvertisement = TEXT("Sandbox?listen"); }},
	};
	FScopedLogCapture Capture(false);
	for (const FCase& Case : Cases)
	{
		SCOPED_TRACE(Case.Label);
		// A fresh session per case starts with no results, so a count of 1 belongs to this case
		// alone.
		FOnlineSession Session;
		UWorld* Entry = Session.GameInstance->GetWorld();
		UCommonSession_HostSessionRequest* Request = Session.SandboxRequest();
		Case.Spoil(Request);
		Session.Sessions->HostSession(Session.Host(), Request);
		ASSERT_EQ(Session.Listener->Results.size(), 1u);
		EXPECT_FALSE(Session.Listener->Results[0].bWasSuccessful);
		EXPECT_FALSE(Session.Listener->Results[0].ErrorText.IsEmpty());
		// Two frames, since a travel would show only after the second.
		Session.Frame();
		Session.Frame();
		EXPECT_EQ(Session.GameInstance->GetWorld(), Entry) << "nothing travels";
		EXPECT_FALSE(Session.Sessions->GetActiveSession().bIsActive);
	}
}

// The remote controller is a real one, spawned in the entry world, so its refusal is about the
// kind of player and not about a missing controller. The null host is checked separately.
TEST(SessionHostingTest, OnlyALocalPlayerHosts)
{
	FScopedLogCapture Capture(false);
	FOnlineSession Session;
	FString Error;
	UWorld* Entry = Session.GameInstance->GetWorld();
	APlayerController* Remote = Entry->SpawnPlayActor(NewObject<UPlayer>(), ROLE_AutonomousProxy, FURL(TEXT("Entry")),
		FUniqueNetIdRepl(FString(TEXT("Remote"))), Error);
	ASSERT_NE(Remote, nullptr);
	Session.Sessions->HostSession(Remote, Session.SandboxRequest());
	ASSERT_EQ(Session.Listener->Results.size(), 1u);
	EXPECT_FALSE(Session.Listener->Results[0].bWasSuccessful);
	Session.Sessions->HostSession(nullptr, Session.SandboxRequest());
	ASSERT_EQ(Session.Listener->Results.size(), 2u);
	EXPECT_FALSE(Session.Listener->Results[1].bWasSuccessful) << "only a dedicated server hosts without a player";
	Session.Frame();
	EXPECT_EQ(Session.GameInstance->GetWorld(), Entry);
}

// The refusal of the second request arrives at once, while the first is still waiting for a frame.
TEST(SessionHostingTest, OneHostingAtATimeAndCleanUpCancelsIt)
{
	FOnlineSession Session;
	UWorld* Entry = Session.GameInstance->GetWorld();
	Session.Sessions->HostSession(Session.Host(), Session.SandboxRequest());
	Session.Sessions->HostSession(Session.Host(), Session.SandboxRequest());
	ASSERT_EQ(Session.Listener->Results.size(), 1u);
	EXPECT_FALSE(Session.Listener->Results[0].bWasSuccessful) << "the second request is refused while the first runs";

	Session.Sessions->CleanUpSessions();
	Session.Frame();
	Session.Frame();
	EXPECT_EQ(Session.Listener->Results.size(), 1u) << "a cleaned-up hosting reports nothing more";
	EXPECT_EQ(Session.GameInstance->GetWorld(), Entry);

	// This succeeds only if the clean-up also cleared the pending state. Results[0] is still the
	// earlier refusal, so the success lands at index 1.
	Session.Sessions->HostSession(Session.Host(), Session.SandboxRequest());
	Session.Frame();
	ASSERT_EQ(Session.Listener->Results.size(), 2u);
	EXPECT_TRUE(Session.Listener->Results[1].bWasSuccessful);
}

// The message arrives within the call, without a frame, and an empty tag is accepted. The two
// texts are joined with a colon and a space.
TEST(SessionHostingTest, SystemMessagesReachTheGameInstance)
{
	FOnlineSession Session;
	UCommonUserSubsystem* Users = Session.GameInstance->GetSubsystem<UCommonUserSubsystem>();
	ASSERT_NE(Users, nullptr);
	Users->SendSystemMessage(FGameplayTag(), FText::FromString(TEXT("Error")), FText::FromString(TEXT("Could not host")));
	ASSERT_EQ(Session.GameInstance->Messages.size(), 1u);
	EXPECT_EQ(Session.GameInstance->Messages[0], "Error: Could not host");
}
