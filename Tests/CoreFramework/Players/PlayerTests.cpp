// The player classes over the loopback net driver: the welcome message of late joiners, the message
// relay with its server-side checks, and cheats that are forced only for this machine's own players.
#include "CoreFramework/Players/PlayerTestSupport.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/World/World.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "KestruneGame/Player/KestruneMessageComponent.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/Save/GX_GameLocalPlayerSaveLoadObject.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"

#include "Engine/Engine/Engine.h"
#include "Engine/Engine/EngineGlobals.h"

#include <gtest/gtest.h>

using PlayerTest::FPlayerSession;

namespace
{
	// These tests drive real player actors over the loopback network: each session test logs
	// players in on the server, ticks so that objects and calls cross the network, and then reads
	// the results from the clients' copies. A copy is looked up only after ticks, by the client
	// index that follows the order of the joins. The message component is created and registered
	// on the server's controllers first, and the ticks carry it to the clients. The save component
	// and cheat tests need no ticks and look at actors in the server-side world directly.
	UKestruneMessageComponent* AddMessageComponent(AActor* Owner)
	{
		UKestruneMessageComponent* Component = NewObject<UKestruneMessageComponent>(Owner);
		Component->RegisterComponent();
		return Component;
	}
}

TEST(KestrunePlayerState, ItsSaveComponentSavesTheLocalPlayerWithTheGameObject)
{
	// A bare world without a network session is enough, since the save component exists as soon as
	// the player state is spawned.
	FTestWorld World;
	AKestrunePlayerState* State = World->SpawnActor<AKestrunePlayerState>();
	ASSERT_NE(State, nullptr);
	ASSERT_NE(State->GetPlayerSaveComponent(), nullptr);
	EXPECT_EQ(State->GetPlayerSaveComponent()->LocalPlayerSaveLoadObjectClass.Get(), UGX_GameLocalPlayerSaveLoadObject::StaticClass());
}

TEST(KestrunePlayerState, PlayersJoiningAfterTwoSecondsAreWelcomedByEveryPlayer)
{
	FPlayerSession Session;
	AKestrunePlayerController* Early = Session.Join(TEXT("Early"));
	ASSERT_NE(Early, nullptr);
	Session.Tick(45);  // 1.5 s
	// This join comes at 45 / 30 = 1.5 s, under the two-second limit, and Late's at 75 / 30 = 2.5
	// s, over it.
	AKestrunePlayerController* AtOneAndAHalf = Session.Join(TEXT("Halfway"));
	Session.Tick(30);  // 2.5 s
	AKestrunePlayerController* Late = Session.Join(TEXT("Late"));
	Session.Tick(3);
	ASSERT_TRUE(AtOneAndAHalf && Late);
	for (int32 Client = 0; Client < 3; ++Client)
	{
		SCOPED_TRACE(Client);
		AKestrunePlayerController* Controllers[] = {Early, AtOneAndAHalf, Late};
		// Joins add client worlds in order, so one index pairs each controller with its own
		// player's client.
		AKestrunePlayerController* Copy = Session.ReplicaOf<AKestrunePlayerController>(Controllers[Client], Client);
		ASSERT_NE(Copy, nullptr);
		// The match is exact: a welcome for Early or Halfway, or a second one for Late, would
		// fail, and Late's own client must have the message too.
		EXPECT_EQ(Copy->GetReceivedWelcomeMessages(), TArray<FString>({TEXT("Late")}));
	}
}

TEST(KestruneMessageComponent, MessagesReachTheControllersThatCarryTheComponentAndAreCheckedOnTheServer)
{
	FPlayerSession Session;
	AKestrunePlayerController* Sender = Session.Join(TEXT("Sender"));
	AKestrunePlayerController* Listener = Session.Join(TEXT("Listener"));
	// This player gets no component, so two on-screen lines below, and not three, show that
	// nothing is printed for it.
	AKestrunePlayerController* Without = Session.Join(TEXT("Without"));
	ASSERT_TRUE(Sender && Listener && Without);
	UKestruneMessageComponent* SenderMessages = AddMessageComponent(Sender);
	UKestruneMessageComponent* ListenerMessages = AddMessageComponent(Listener);
	Session.Tick(3);
	UKestruneMessageComponent* SenderCopy = Session.ReplicaOf<UKestruneMessageComponent>(SenderMessages, 0);
	UKestruneMessageComponent* ListenerCopy = Session.ReplicaOf<UKestruneMessageComponent>(ListenerMessages, 1);
	ASSERT_TRUE(SenderCopy && ListenerCopy);

	// The clients share this process's engine: each received message is a new on-screen line there.
	UEngine* PreviousEngine = GEngine;
	// No ASSERT stands between here and the restore of GEngine; an early return would leave the
	// global pointing at this test's engine.
	UEngine* Screen = PreviousEngine ? PreviousEngine : NewObject<UEngine>();
	GEngine = Screen;
	Screen->ClearOnScreenDebugMessages();
	SenderCopy->Server_SendMessageToAllClients(TEXT("hello"));
	Session.Tick(3);
	EXPECT_EQ(SenderCopy->GetReceivedMessages(), TArray<FString>({TEXT("hello")}));
	EXPECT_EQ(ListenerCopy->GetReceivedMessages(), TArray<FString>({TEXT("hello")}));
	int32 OnScreen = 0;
	for (const FOnScreenDebugMessage& Message : Screen->GetOnScreenDebugMessages().GetMessages())
	{
		// The conditional takes the whole && expression, so a line counts only when text and
		// colour both match.
		OnScreen += Message.Text == FString(TEXT("[KestruneMessageComponent] hello")) && Message.Color == FColor(0, 255, 255, 255) ? 1 : 0;
	}
	EXPECT_EQ(OnScreen, 2) << "one line per receiving client";
	GEngine = PreviousEngine;

	// Empty, oversized and flooding messages go nowhere.
	FScopedLogCapture Capture(false);
	SenderCopy->Server_SendMessageToAllClients(TEXT("   "));
	// One character over the limit is the shortest message that the length check must refuse.
	SenderCopy->Server_SendMessageToAllClients(FString::ChrN(UKestruneMessageComponent::MaxMessageLength + 1, TEXT('x')));
	Session.Tick(3);
	EXPECT_EQ(ListenerCopy->GetReceivedMessages().Num(), 1);
	// With a limit of N, "hello" and these N + 3 make N + 4 messages, of which N are delivered and
	// four dropped.
	for (int32 Index = 0; Index < UKestruneMessageComponent::MaxMessagesPerSecond + 3; ++Index)
	{
		SenderCopy->Server_SendMessageToAllClients(FString::Printf(TEXT("spam %d"), Index));
	}
	Session.Tick(2);
	// "hello" opened the sender's one-second window: it and the first four more pass.
	EXPECT_EQ(ListenerCopy->GetReceivedMessages().Num(), UKestruneMessageComponent::MaxMessagesPerSecond);
	EXPECT_GE(Capture.Count(FName(TEXT("LogKestrune")), ELogVerbosity::Warning, TEXT("messages a second; message dropped.")), 1);
	// A second later the sender may speak again.
	Session.Tick(31);
	SenderCopy->Server_SendMessageToAllClients(TEXT("again"));
	Session.Tick(3);
	EXPECT_EQ(ListenerCopy->GetReceivedMessages().Last(), FString(TEXT("again")));
}

TEST(KestrunePlayerController, CheatsAreForcedOnlyForThisMachinesPlayers)
{
	FPlayerSession Session;
	AKestrunePlayerController* Remote = Session.Join(TEXT("Remote"));
	ASSERT_NE(Remote, nullptr);
	Remote->AddCheats(false);
	EXPECT_EQ(Remote->CheatManager, nullptr);
	AKestrunePlayerController* Local = Session.Server->SpawnActor<AKestrunePlayerController>();
	ASSERT_NE(Local, nullptr);
	ASSERT_TRUE(Local->IsLocalController());
	Local->AddCheats(false);
	EXPECT_NE(Local->CheatManager, nullptr);
}
