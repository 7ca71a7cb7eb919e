// Listeners and a game instance for the online tests.
#pragma once

#include "Engine/Framework/FrameworkTestTypes.h"

#include <memory>

#include "Online/CommonGame/CommonGameInstance.h"
#include "Online/CommonSession/CommonSessionSubsystem.h"
#include "Online/OnlineClasses.h"

#include <vector>

// Keeps the session results in the order they arrive, so a test can check both their number and
// their content. It is a UObject because the session event binds it dynamically.
class USessionTestListener : public UObject
{
	KCLASS(USessionTestListener, UObject)

public:
	std::vector<FOnlineResultInformation> Results;

	void OnCreateSessionComplete(const FOnlineResultInformation& Result) { Results.push_back(Result); }
};

// Records system messages instead of passing them on to the base class, so tests can read what the
// player would have been told.
class UOnlineTestGameInstance : public UCommonGameInstance
{
	KCLASS(UOnlineTestGameInstance, UCommonGameInstance)

public:
	std::vector<std::string> Messages;

	void HandleSystemMessage(FGameplayTag MessageType, FText Title, FText Message) override
	{
		// Title and text are joined into one string: Error and Full would be stored as "Error:
		// Full".
		Messages.push_back(std::string(*Title.ToString()) + ": " + *Message.ToString());
	}
};

namespace OnlineTest
{
	// A game instance with a local player, standing in a first map, and its session subsystem.
	class FOnlineSession
	{
	public:
		FOnlineSession()
		{
			// Classes are registered before the game instance is made, since the map address below
			// refers to a game mode by its class path.
			RegisterOnlineClasses();
			FrameworkTest::RegisterClasses();
			USessionTestListener::StaticClass();
			GameInstance = NewObject<UOnlineTestGameInstance>();
			// The members here are plain pointers and hold nothing, so the root protects the
			// instance until the destructor removes it.
			GameInstance->AddToRoot();
			GameInstance->Init();
			FString Error;
			// The player is added before the map loads, so Host has a local player to ask once the
			// world is running.
			LocalPlayer = GameInstance->CreateLocalPlayer(0, Error, false);
			FGameMapLoader::LoadMap(GameInstance, FString(TEXT("Entry?game=/Script/KestruneGame.FrameworkTestGameMode")), Error);
			Sessions = GameInstance->GetSubsystem<UCommonSessionSubsystem>();
			// With the game instance as its outer, the listener is freed together with it and
			// needs no cleanup of its own.
			Listener = NewObject<USessionTestListener>(GameInstance);
			Sessions->OnCreateSessionCompleteEvent.AddUniqueDynamic(Listener, &USessionTestListener::OnCreateSessionComplete);
		}
		// The order matters. Queued tasks run while the objects they may use still exist, and the
		// world goes before the instance shuts down. The root must be removed before the
		// collection, because a rooted object is not freed even when marked.
		~FOnlineSession()
		{
			FGameThreadTaskQueue::Get().ProcessTasks();
			if (IsValid(GameInstance->GetWorld()))
			{
				GameInstance->GetWorld()->DestroyWorld(false);
			}
			GameInstance->Shutdown();
			GameInstance->RemoveFromRoot();
			GameInstance->MarkAsGarbage();
			CollectGarbage();
		}
		// A copy would shut down and release the same game instance a second time.
		FOnlineSession(const FOnlineSession&) = delete;
		FOnlineSession& operator=(const FOnlineSession&) = delete;

		APlayerController* Host() const { return GameInstance->GetFirstLocalPlayerController(); }
		// The next engine frame: queued game-thread work (session completion, travel) runs.
		void Frame() { FGameThreadTaskQueue::Get().ProcessTasks(); }
		// Builds a filled-in request for an online lobby with 8 players on the Sandbox map. The
		// caller may still change fields before hosting with it.
		UCommonSession_HostSessionRequest* SandboxRequest() const
		{
			UCommonSession_HostSessionRequest* Request = Sessions->CreateOnlineHostSessionRequest();
			Request->OnlineMode = ECommonSessionOnlineMode::Online;
			Request->bUseLobbies = true;
			Request->ModeNameForAdvertisement = TEXT("Sandbox");
			Request->MapID = FPrimaryAssetId(FPrimaryAssetType(TEXT("Map")), FName(TEXT("Sandbox")));
			Request->MaxPlayerCount = 8;
			Request->ExtraArgs.Add(TEXT("game"), TEXT("/Script/KestruneGame.FrameworkTestGameMode"));
			Request->ExtraArgs.Add(TEXT("newgame"), TEXT("true"));
			return Request;
		}

		UOnlineTestGameInstance* GameInstance = nullptr;
		ULocalPlayer* LocalPlayer = nullptr;
		UCommonSessionSubsystem* Sessions = nullptr;
		USessionTestListener* Listener = nullptr;
	};
}
