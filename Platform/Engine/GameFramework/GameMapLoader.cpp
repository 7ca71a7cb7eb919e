/*
 * Replaces a game instance's world with one built from a URL, and carries out travel that a world
 * has queued in NextURL. LoadMap checks the URL first, tears down the old world, then creates the
 * new one, sets its game mode, builds its content, logs in local players and begins play.
 * TickPendingTravel takes the queued URL and feeds it to LoadMap.
 */
#include "Engine/GameFramework/GameMapLoader.h"

#include "Engine/GameFramework/GameMapContent.h"

#include "Engine/Engine/Engine.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"

FGameMapLoader::FOnPostLoadMapWithWorld& FGameMapLoader::OnPostLoadMapWithWorld()
{
	// A function-local static is constructed on first use, so listeners can subscribe even during
	// static initialization.
	static FOnPostLoadMapWithWorld Event;
	return Event;
}

UWorld* FGameMapLoader::LoadMap(UGameInstance* GameInstance, const FString& URLText, FString& OutError, ENetMode NetMode)
{
	const FURL URL(URLText);
	if (!URL.IsValid())
	{
		OutError = FString::Printf(TEXT("'%s' names no map"), *URLText);
		return nullptr;
	}
	FString MapName = URL.Map;
	// Keeps only the part after the last slash: "/Game/Maps/Arena" has it at index 10, so Mid(11)
	// gives "Arena". A name without a slash is used whole.
	const int32 Slash = MapName.Find(TEXT("/"), ESearchCase::CaseSensitive, ESearchDir::FromEnd);
	if (Slash != INDEX_NONE)
	{
		MapName = MapName.Mid(Slash + 1);
	}
	if (!IsValidObjectName(MapName))
	{
		OutError = FString::Printf(TEXT("'%s' is not a valid map name"), *URL.Map);
		return nullptr;
	}
	// NM_MAX means the caller leaves the choice to the URL, which can yield only listen server or
	// standalone; other modes must be passed in.
	if (NetMode == NM_MAX)
	{
		NetMode = URL.HasOption(TEXT("listen")) ? NM_ListenServer : NM_Standalone;
	}

	// The checks above leave the old world running when they fail. From here on it is given up,
	// and a later failure leaves the game instance with no world.
	UWorld* OldWorld = GameInstance ? GameInstance->GetWorld() : nullptr;
	const bool bInformEngine = GEngine != nullptr;
	if (IsValid(OldWorld))
	{
		OldWorld->DestroyWorld(bInformEngine);
	}
	if (GameInstance)
	{
		GameInstance->SetWorld(nullptr);
	}

	UWorld* World = UWorld::CreateWorld(EWorldType::Game, bInformEngine, FName(*MapName), GameInstance, NetMode);
	if (!World)
	{
		OutError = FString::Printf(TEXT("the world of map '%s' could not be created"), *MapName);
		return nullptr;
	}
	World->SetMapURL(URL.ToString());
	if (GameInstance)
	{
		World->SetGameInstance(GameInstance);
		GameInstance->SetWorld(World);
	}
	// A client may go on without a game mode; for the other modes it is fatal.
	if (!World->SetGameMode(URL) && NetMode != NM_Client)
	{
		OutError = FString::Printf(TEXT("map '%s': no game mode could be set from '%s'"), *MapName, *URLText);
		World->DestroyWorld(bInformEngine);
		if (GameInstance)
		{
			GameInstance->SetWorld(nullptr);
		}
		return nullptr;
	}
	// The map's own content (Content/Maps/<Name>.json), when it has any; clients get theirs replicated.
	FString ContentError;
	if (NetMode != NM_Client && !FGameMapContent::BuildMap(World, MapName, ContentError))
	{
		OutError = FString::Printf(TEXT("map '%s': %s"), *MapName, *ContentError);
		World->DestroyWorld(bInformEngine);
		if (GameInstance)
		{
			GameInstance->SetWorld(nullptr);
		}
		return nullptr;
	}
	World->InitializeActorsForPlay();
	if (GameInstance && NetMode != NM_Client)
	{
		for (ULocalPlayer* Player : GameInstance->GetLocalPlayers())
		{
			FString LoginError;
			if (Player && !Player->SpawnPlayActor(URL.ToString(), LoginError, World))
			{
				// A failed login is logged and the load continues with the remaining players.
				UE_LOG(LogGameMode, Error, TEXT("LoadMap %s: local player %d could not log in: %s"), *MapName, Player->GetControllerId(), *LoginError);
			}
		}
	}
	World->BeginPlay();
	if (GameInstance)
	{
		GameInstance->OnWorldChanged(OldWorld, World);
	}
	OnPostLoadMapWithWorld().Broadcast(World);
	UE_LOG(LogGameMode, Log, TEXT("Loaded map %s (%s)."), *MapName, LexToString(NetMode));
	return World;
}

bool FGameMapLoader::TickPendingTravel(UWorld* World)
{
	if (!IsValid(World) || World->NextURL.IsEmpty())
	{
		return false;
	}
	// Copied and cleared before loading, so a failed travel is not tried again on the next tick.
	const FString URL = World->NextURL;
	World->NextURL.Empty();
	UGameInstance* GameInstance = World->GetGameInstance();
	if (!GameInstance)
	{
		// Without a game instance nobody else owns the old world.
		World->DestroyWorld(GEngine != nullptr);
	}
	FString Error;
	// A dedicated server stays one across travel; otherwise the "listen" option of the new URL
	// decides.
	const ENetMode NetMode = World->GetNetMode() == NM_DedicatedServer ? NM_DedicatedServer : NM_MAX;
	if (!LoadMap(GameInstance, URL, Error, NetMode))
	{
		UE_LOG(LogGameMode, Error, TEXT("Server travel to '%s' failed: %s"), *URL, *Error);
		return false;
	}
	return true;
}
