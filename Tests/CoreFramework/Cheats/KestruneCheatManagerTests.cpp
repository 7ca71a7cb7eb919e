// The game's cheat manager: its debug trigger reaches the callback system's debug listeners through the
// player's console, and a remote player without cheats has it refused.
#include "KestruneGame/Cheats/KestruneCheatManager.h"

#include "Core/Logging/LogCapture.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystem.h"
#include "GXCallbackSystem/Callback/GX_CallbackSubsystemPayloadType.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "Net/Driver/NetConnection.h"
#include "Net/LoopbackNetwork.h"
#include "Object/UObject/Package.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// Returns the world's callback subsystem and adds one if there is none yet, so that the
	// listener and the cheat under test meet in the same instance.
	UGX_CallbackSubsystem* CallbacksOf(UWorld* World)
	{
		UGX_CallbackSubsystem* Callbacks = UGX_CallbackSubsystem::Get(World);
		return Callbacks ? Callbacks : World->AddSubsystem<UGX_CallbackSubsystem>();
	}

	// The messages of the debug payloads the world's callback subsystem delivers.
	TSharedRef<TArray<FString>> ListenForDebugMessages(UWorld* World)
	{
		// The lambda holds its own shared reference to the list, so the list stays alive as long
		// as either the listener or the calling test needs it.
		TSharedRef<TArray<FString>> Messages = MakeShared<TArray<FString>>();
		CallbacksOf(World)->ListenForCallback(UGX_CallbackSubsystem::GetDebugCallbackTag(),
			FGX_CallbackDelegate::CreateLambda([Messages](FGameplayTag Tag, const FInstancedStruct& Payload) {
				const FGX_CallbackSubsystemPayload_Debug* Debug = Payload.GetPtr<FGX_CallbackSubsystemPayload_Debug>();
				// An unexpected payload leaves a marker instead of being dropped, so it shows up
				// as an extra entry when a test compares or counts the messages.
				Messages->Add(Debug ? Debug->Message : FString(TEXT("<not a debug payload>")));
			}));
		return Messages;
	}

	TEST(KestruneCheatManager, IsKnownByNameAsTheGamesCheatClass)
	{
		// The lookup uses the class name without the leading U of the C++ type.
		EXPECT_EQ(FindClass(TEXT("KestruneCheatManager")), UKestruneCheatManager::StaticClass());
		EXPECT_TRUE(UKestruneCheatManager::StaticClass()->IsChildOf(UCheatManager::StaticClass()));
	}

	TEST(KestruneCheatManager, CheatDebugTriggerReachesDebugListenersThroughThePlayersConsole)
	{
		FTestWorld World;
		// The listener must be registered before the first command, or that message would be
		// missing from the list.
		TSharedRef<TArray<FString>> Messages = ListenForDebugMessages(World);
		AKestrunePlayerController* Controller = World->SpawnActor<AKestrunePlayerController>();
		ASSERT_NE(Controller, nullptr);
		EXPECT_EQ(Controller->CheatClass.Get(), UKestruneCheatManager::StaticClass());
		// The controller only names its cheat class until this call creates the manager. With the
		// same argument, the remote player in the last test gets none.
		Controller->AddCheats(false);
		UKestruneCheatManager* Manager = Cast<UKestruneCheatManager>(Controller->CheatManager);
		ASSERT_NE(Manager, nullptr);

		// Everything after the command name arrives as one string, so the spaces in the message
		// survive.
		EXPECT_TRUE(ExecPlayerConsoleCommand(Controller, TEXT("CheatDebugTrigger Quest step two done"), true));
		// Command names match regardless of case, and the quotes around the argument are removed.
		// The direct call below skips the console parsing altogether.
		EXPECT_TRUE(Controller->ConsoleCommand(TEXT("cheatdebugtrigger \"quoted\""), false));
		Manager->CheatDebugTrigger(TEXT("direct"));
		EXPECT_EQ(*Messages, TArray<FString>({TEXT("Quest step two done"), TEXT("quoted"), TEXT("direct")}));

		// The capture begins only now, so the commands that succeeded above cannot supply the
		// expected warning.
		FScopedLogCapture Capture(false);
		// Without its argument the command fails and prints its usage, and the message count stays
		// at 3 because nothing is sent.
		EXPECT_FALSE(ExecPlayerConsoleCommand(Controller, TEXT("CheatDebugTrigger"), false));
		EXPECT_EQ(Messages->Num(), 3);
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogCheatManager")), ELogVerbosity::Warning, TEXT("Usage: CheatDebugTrigger <string>")));
	}

	TEST(KestruneCheatManager, CheatDebugTriggerWithoutAWorldSaysNothingWasSent)
	{
		// The manager is created in the transient package instead of by a player, so it has no
		// world to send the message through and must report that in the log.
		UKestruneCheatManager* Manager = NewObject<UKestruneCheatManager>(GetTransientPackage());
		ASSERT_NE(Manager, nullptr);
		FScopedLogCapture Capture(false);
		Manager->CheatDebugTrigger(TEXT("lost"));
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogKestruneCheatManager")), ELogVerbosity::Warning, TEXT("\"lost\" was not sent")));
		Manager->MarkAsGarbage();
	}

	TEST(KestruneCheatManager, ARemotePlayerWithoutCheatsHasTheDebugTriggerRefused)
	{
		// Server and client are two worlds in one process. They are declared before the network so
		// that they are destroyed after it.
		FTestWorld Server;
		FTestWorld Client;
		FLoopbackNetwork Network(Server.Get(), NM_ListenServer);
		// The game mode must be in place first, because the login below goes through it.
		ASSERT_TRUE(Server->SetGameMode(FURL(TEXT("Map?game=/Script/KestruneGame.KestruneGameMode"))));
		UNetConnection* Connection = Network.AddClient(Client.Get());
		FString Error;
		AGameModeBase* GameMode = Server->GetAuthGameMode();
		// Login creates the server's controller for the connection, and the role marks it as
		// steered by the remote client. On failure the reason ends up in Error, which the ASSERT
		// prints. PostLogin follows only once the controller exists.
		AKestrunePlayerController* Remote = Cast<AKestrunePlayerController>(
			GameMode->Login(Connection, ROLE_AutonomousProxy, FString(), TEXT("?Name=Remote"), FUniqueNetIdRepl(FString(TEXT("Remote"))), Error));
		ASSERT_NE(Remote, nullptr) << *Error;
		GameMode->PostLogin(Remote);
		Remote->AddCheats(false);
		// The rest of the test makes sense only without a manager, so it stops here if one was
		// created.
		ASSERT_EQ(Remote->CheatManager, nullptr);
		// The listener sits on the server's world, where the command is run for the remote player.
		TSharedRef<TArray<FString>> Messages = ListenForDebugMessages(Server);

		FScopedLogCapture Capture(false);
		// A refusal shows in three ways: the command returns false, no message reaches the
		// listener, and a warning names the cheat.
		EXPECT_FALSE(ExecPlayerConsoleCommand(Remote, TEXT("CheatDebugTrigger from a client"), false));
		EXPECT_TRUE(Messages->IsEmpty());
		EXPECT_TRUE(Capture.Contains(FName(TEXT("LogCheatManager")), ELogVerbosity::Warning, TEXT("Cheat CheatDebugTrigger refused")));
	}
}
