/*
 * Hosts sessions and moves the server between maps. The three host calls end in GenericHostGame,
 * which remembers the wanted map and seed but opens the lobby map; the travel to the wanted map
 * comes later through ServerTravel. Map ids read from a save are checked against the known maps,
 * and names are checked again before they become part of a travel URL. The instance also passes on
 * world changes and gives content generation more time behind the loading screen.
 */
#include "KestruneGame/Core/KestruneGameInstance.h"

#include "Online/CommonSession/CommonSessionSubsystem.h"
#include "Online/CommonUser/CommonUserSubsystem.h"
#include "Core/Config/ConfigCache.h"
#include "Core/Console/ConsoleManager.h"
#include "Core/Logging/Log.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "GameplayTags/Tags/NativeGameplayTags.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

UE_DEFINE_GAMEPLAY_TAG_STATIC(TAG_SystemMessage_Error, "SystemMessage.Error")

namespace PCGGraphExecutor
{
	// Milliseconds of procedural-content graph execution per frame. The generation layer of this
	// program reads it; the game instance raises it while the loading screen is up.
	TAutoConsoleVariable<float> CVarTimePerFrame(TEXT("pcg.FrameTime"), 5.0f,
		TEXT("Allocated time in ms per frame for procedural graph execution."));
}

void UKestruneGameInstance::Init()
{
	Super::Init();
	FString LobbyMapText;
	// The text has the form Type:Name, so "Map:Lobby" gives the type Map and the name Lobby. A
	// missing key passes silently; only text that does not parse is logged.
	if (GConfig && GConfig->GetString(TEXT("/Script/KestruneGame.KestruneGameInstance"), TEXT("LobbyMap"), LobbyMapText, GGameIni))
	{
		LobbyMap = FPrimaryAssetId::FromString(LobbyMapText);
		if (!LobbyMap.IsValid())
		{
			UE_LOG(LogKestrune, Error, TEXT("LobbyMap=%s is not a primary asset id (Type:Name)."), *LobbyMapText);
		}
	}
}

UCommonSession_HostSessionRequest* UKestruneGameInstance::HostGameWithLobby(APlayerController* HostingPlayer, const FPrimaryAssetId& Map, int32 Seed)
{
	TMap<FString, FString> Options;
	Options.Add(TEXT("game"), TEXT("Lobby"));
	Options.Add(TEXT("newgame"), TEXT("true"));
	return GenericHostGame(HostingPlayer, Options, Map, Seed);
}

// Differs from HostGameWithLobby only in its URL options; the session still opens on the lobby
// map, because GenericHostGame sets that for both.
UCommonSession_HostSessionRequest* UKestruneGameInstance::HostGameNoLobby(APlayerController* HostingPlayer, const FPrimaryAssetId& Map, int32 Seed)
{
	TMap<FString, FString> Options;
	Options.Add(TEXT("game"), TEXT("InGame"));
	return GenericHostGame(HostingPlayer, Options, Map, Seed);
}

UCommonSession_HostSessionRequest* UKestruneGameInstance::HostGameFromSave(APlayerController* HostingPlayer, const FString& SaveSlotName)
{
	UGX_SaveSubsystem* SaveSubsystem = GetSubsystem<UGX_SaveSubsystem>();
	if (!SaveSubsystem)
	{
		UE_LOG(LogKestrune, Error, TEXT("HostGameFromSave: there is no save subsystem."));
		return nullptr;
	}
	// The object starts with only the slot name; the map and seed used below come from the record
	// it loads.
	UGX_GameSaveLoadObject* SaveObject = NewObject<UGX_GameSaveLoadObject>(SaveSubsystem);
	SaveObject->Initialize(SaveSlotName, nullptr, FString());
	// The slot name is checked as a plain file name by the save object; an invalid name or an
	// unreadable record hosts nothing rather than a game with an empty map and seed 0.
	if (!SaveObject->DeserializeSaveLoadObject())
	{
		UE_LOG(LogKestrune, Error, TEXT("HostGameFromSave: the save '%s' could not be loaded: %s"), *SaveSlotName, *SaveObject->GetLastError());
		SaveObject->MarkAsGarbage();
		return nullptr;
	}
	// The map id comes from the file: only a map this game knows is hosted, never the lobby map under
	// the saved map's name, and never a name that carries travel options ("Sandbox?listen").
	const FPrimaryAssetId SavedMap = SaveObject->GetMapAssetId();
	if (!IsKnownMap(SavedMap))
	{
		UE_LOG(LogKestrune, Error, TEXT("HostGameFromSave: the save '%s' names the map '%s', which is not a map of this game."), *SaveSlotName,
			*SaveObject->GetMapAssetIdText());
		SaveObject->MarkAsGarbage();
		return nullptr;
	}
	// Handed over only after every check has passed, so a failed load leaves the save subsystem's
	// present object in place.
	SaveSubsystem->SetOutermostSaveGameObject(SaveObject);
	return HostGameWithLobby(HostingPlayer, SavedMap, SaveObject->GetWorldSeed());
}

bool UKestruneGameInstance::IsKnownMap(const FPrimaryAssetId& Map) const
{
	// The type must be Map, so a valid id of some other asset type is refused even if the asset
	// manager could resolve it.
	if (!Map.IsValid() || Map.PrimaryAssetType != FPrimaryAssetType(FName(TEXT("Map"))))
	{
		return false;
	}
	// The lobby map comes from the config and is accepted without asking the asset manager.
	if (Map == LobbyMap)
	{
		return true;
	}
	const UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	return AssetManager && AssetManager->GetPrimaryAssetPath(Map).IsValid();
}

UCommonSession_HostSessionRequest* UKestruneGameInstance::GenericHostGame(APlayerController* HostingPlayer,
	const TMap<FString, FString>& UrlOptions, const FPrimaryAssetId& Map, int32 Seed)
{
	UCommonSessionSubsystem* Sessions = GetSubsystem<UCommonSessionSubsystem>();
	if (!Sessions)
	{
		UE_LOG(LogKestrune, Error, TEXT("GenericHostGame: there is no session subsystem."));
		return nullptr;
	}
	Sessions->CleanUpSessions();
	// Bound before HostSession so that an early result is not missed, and added uniquely so that a
	// second host call before the first result does not report an error twice.
	Sessions->OnCreateSessionCompleteEvent.AddUniqueDynamic(this, &UKestruneGameInstance::OnCreateSessionComplete);
	UCommonSession_HostSessionRequest* Request = Sessions->CreateOnlineHostSessionRequest();
	// Two different maps are set here: CurrentMap is where the match should end up, while the
	// request opens LobbyMap. The game flow component compares CurrentMap with the map that plays
	// and travels when they differ.
	CurrentMap = Map;
	CurrentSeed = Seed;
	Request->MapID = LobbyMap;
	Request->ModeNameForAdvertisement = TEXT("Sandbox");
	Request->OnlineMode = ECommonSessionOnlineMode::Online;
	Request->bUseLobbies = true;
	Request->MaxPlayerCount = 8;
	Request->ExtraArgs = UrlOptions;
	Sessions->HostSession(HostingPlayer, Request);
	return Request;
}

void UKestruneGameInstance::OnCreateSessionComplete(const FOnlineResultInformation& Result)
{
	if (UCommonSessionSubsystem* Sessions = GetSubsystem<UCommonSessionSubsystem>())
	{
		// The binding serves one request, so it is removed before the result is looked at, on
		// success and on failure alike.
		Sessions->OnCreateSessionCompleteEvent.RemoveDynamic(this, &UKestruneGameInstance::OnCreateSessionComplete);
	}
	if (!Result.bWasSuccessful)
	{
		if (UCommonUserSubsystem* Users = GetSubsystem<UCommonUserSubsystem>())
		{
			Users->SendSystemMessage(TAG_SystemMessage_Error.GetTag(),
				FText::FromString(TEXT("Error")), Result.ErrorText);
		}
	}
}

bool UKestruneGameInstance::CanTravelWith(const FPrimaryAssetId& Map, const FString& GameMode, FString* OutError)
{
	// Writes the reason only if the caller asked for one, and returns false so that each check can
	// refuse in a single statement.
	const auto Refuse = [OutError](const FString& Reason) {
		if (OutError)
		{
			*OutError = Reason;
		}
		return false;
	};
	const FString MapName = Map.PrimaryAssetName.ToString();
	// In a travel URL '?' starts an option and '#' a portal, so "Sandbox?listen" would smuggle in
	// an option along with the map.
	if (MapName.Contains(TEXT("?")) || MapName.Contains(TEXT("#")))
	{
		return Refuse(FString::Printf(TEXT("the map name '%s' holds a URL separator ('?' or '#')"), *MapName));
	}
	// A map path starts with '/'; anything else with ':' or '/' would be read as a host.
	if (!MapName.StartsWith(TEXT("/")) && (MapName.Contains(TEXT(":")) || MapName.Contains(TEXT("/"))))
	{
		return Refuse(FString::Printf(TEXT("the map name '%s' would be read as a host"), *MapName));
	}
	// The mode is placed after "?game=", where ':' and '/' cannot turn it into a host, so only the
	// two separators are checked.
	if (GameMode.Contains(TEXT("?")) || GameMode.Contains(TEXT("#")))
	{
		return Refuse(FString::Printf(TEXT("the game mode '%s' holds a URL separator ('?' or '#')"), *GameMode));
	}
	return true;
}

// "Sandbox" with the mode "InGame" gives "Sandbox?game=InGame"; an empty mode gives just
// "Sandbox". Refused input gives an empty string without a reason.
FString UKestruneGameInstance::MakeTravelURL(const FPrimaryAssetId& Map, const FString& GameMode)
{
	if (!CanTravelWith(Map, GameMode))
	{
		return FString();
	}
	FString URL = Map.PrimaryAssetName.ToString();
	if (!GameMode.IsEmpty())
	{
		URL += TEXT("?game=");
		URL += GameMode;
	}
	return URL;
}

void UKestruneGameInstance::ServerTravel(const FPrimaryAssetId& Map, const FString& GameMode)
{
	FString Error;
	// Checked here as well as in MakeTravelURL, because only this call yields the reason for the
	// log, and because a refusal must leave CurrentMap unchanged.
	if (!CanTravelWith(Map, GameMode, &Error))
	{
		UE_LOG(LogKestrune, Error, TEXT("ServerTravel refused: %s."), *Error);
		return;
	}
	// Set before the travel, so that the game flow of the new map finds the current map already
	// playing and does not travel again.
	CurrentMap = Map;
	if (UWorld* World = GetWorld())
	{
		World->ServerTravel(MakeTravelURL(Map, GameMode), false, false);
	}
}

void UKestruneGameInstance::OnWorldChanged(UWorld* OldWorld, UWorld* NewWorld)
{
	Super::OnWorldChanged(OldWorld, NewWorld);
	// Raised after the base class has handled the change, so listeners run against its updated
	// state.
	WorldChangedEvent.Broadcast(OldWorld, NewWorld);
}

void UKestruneGameInstance::OnLoadingScreenVisibilityChanged(bool bIsVisible)
{
	// Raises the frame budget from 5 to 50 ms while the loading screen hides the slow frames, then
	// restores 5, the variable's default. Set takes text, and "%g" writes the values as "50" and
	// "5".
	PCGGraphExecutor::CVarTimePerFrame.AsVariable()->Set(*FString::Printf(TEXT("%g"), bIsVisible ? 50.0 : 5.0), ECVF_SetByCode);
}
