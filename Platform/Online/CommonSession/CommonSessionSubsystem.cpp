/*
 * Hosts a session in two steps. HostSession checks the request and the player, copies the request
 * into an FCommonSessionInfo and queues FinishHosting, which later travels to the map and records
 * the active session. bHostingPending and HostingAttempt link the steps, so that a queued step
 * does nothing once its hosting was cleaned up. Refusals are broadcast from inside the HostSession
 * call, the outcome of the travel from the queued step, both on the same event.
 */
#include "Online/CommonSession/CommonSessionSubsystem.h"

#include "Core/Async/GameThreadQueue.h"
#include "Core/Logging/Log.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameMapLoader.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

DEFINE_LOG_CATEGORY_STATIC(LogCommonSession, Log, All);

namespace
{
	// Characters that would change what the travel URL says.
	bool HasURLSyntax(const FString& Text, bool bAllowEquals)
	{
		// An equals sign is let through only in option values: "a=b" as a key with the value "c"
		// would give "?a=b=c", where the end of the key can no longer be told.
		return Text.Contains(TEXT("?")) || Text.Contains(TEXT("#")) || (!bAllowEquals && Text.Contains(TEXT("=")));
	}
}

FString UCommonSession_HostSessionRequest::GetMapName() const
{
	if (const UAssetManager* Manager = UAssetManager::GetIfInitialized())
	{
		const FSoftObjectPath Path = Manager->GetPrimaryAssetPath(MapID);
		if (!Path.IsNull())
		{
			return Path.GetLongPackageName();
		}
	}
	// Reached without an asset manager as well as when the manager has no path for the map.
	return MapID.PrimaryAssetName.ToString();
}

// Nothing is escaped here, so ValidateAndLogErrors has to pass first. A LAN request for "Arena"
// with game=Lobby, an empty "bots" option and 8 players gives
// "Arena?listen?game=Lobby?bots?MaxPlayers=8".
FString UCommonSession_HostSessionRequest::ConstructTravelURL() const
{
	FString URL = GetMapName();
	if (OnlineMode != ECommonSessionOnlineMode::Offline)
	{
		URL += TEXT("?listen");
	}
	for (const auto& Arg : ExtraArgs)
	{
		URL += Arg.Value.IsEmpty() ? FString::Printf(TEXT("?%s"), *Arg.Key) : FString::Printf(TEXT("?%s=%s"), *Arg.Key, *Arg.Value);
	}
	URL += FString::Printf(TEXT("?MaxPlayers=%d"), MaxPlayerCount);
	return URL;
}

// The first failing check supplies the message, and OutError is left untouched on success.
bool UCommonSession_HostSessionRequest::ValidateAndLogErrors(FText& OutError) const
{
	FString Error;
	if (!MapID.IsValid())
	{
		Error = TEXT("The session names no map.");
	}
	else if (!IsValidObjectName(MapID.PrimaryAssetName.ToString()))
	{
		Error = FString::Printf(TEXT("'%s' is not a valid map name."), *MapID.PrimaryAssetName.ToString());
	}
	else if (MaxPlayerCount < 1)
	{
		Error = FString::Printf(TEXT("A session needs room for at least one player (asked for %d)."), MaxPlayerCount);
	}
	else if (HasURLSyntax(ModeNameForAdvertisement, false))
	{
		Error = FString::Printf(TEXT("The mode name '%s' holds URL characters."), *ModeNameForAdvertisement);
	}
	else
	{
		for (const auto& Arg : ExtraArgs)
		{
			if (Arg.Key.IsEmpty() || HasURLSyntax(Arg.Key, false) || HasURLSyntax(Arg.Value, true))
			{
				Error = FString::Printf(TEXT("The option '%s=%s' holds URL characters."), *Arg.Key, *Arg.Value);
				break;
			}
		}
	}
	if (Error.IsEmpty())
	{
		if (const UAssetManager* Manager = UAssetManager::GetIfInitialized())
		{
			FPrimaryAssetTypeInfo Info;
			// Only a map whose type the manager knows but whose path it lacks is refused; an
			// unknown type passes, as does running without a manager.
			if (Manager->GetPrimaryAssetTypeInfo(MapID.PrimaryAssetType, Info) && Manager->GetPrimaryAssetPath(MapID).IsNull())
			{
				Error = FString::Printf(TEXT("The map %s is not a known map."), *MapID.ToString());
			}
		}
	}
	if (!Error.IsEmpty())
	{
		UE_LOG(LogCommonSession, Error, TEXT("Invalid host request: %s"), *Error);
		OutError = FText::FromString(Error);
		return false;
	}
	return true;
}

// The caller still has to fill in MapID; the player limit stays at 16 unless it is changed.
UCommonSession_HostSessionRequest* UCommonSessionSubsystem::CreateOnlineHostSessionRequest()
{
	UCommonSession_HostSessionRequest* Request = NewObject<UCommonSession_HostSessionRequest>(this);
	Request->OnlineMode = ECommonSessionOnlineMode::Online;
	Request->bUseLobbies = true;
	return Request;
}

bool UCommonSessionSubsystem::CheckHostingPlayer(APlayerController* HostingPlayer, FText& OutError) const
{
	const UGameInstance* GameInstance = GetGameInstance();
	if (!HostingPlayer)
	{
		if (GameInstance && GameInstance->IsDedicatedServerInstance())
		{
			return true;
		}
		OutError = FText::FromString(TEXT("Only a dedicated server hosts without a hosting player."));
		return false;
	}
	// Only a player of this machine may host: a remote player's controller never opens a session.
	const ULocalPlayer* LocalPlayer = HostingPlayer->GetLocalPlayer();
	// The null test of LocalPlayer must come before its game instance is read at the end of the
	// chain.
	if (!IsValid(HostingPlayer) || !LocalPlayer || !HostingPlayer->IsLocalController() || LocalPlayer->GetGameInstance() != GameInstance)
	{
		OutError = FText::FromString(TEXT("The hosting player is not a local player of this game."));
		return false;
	}
	return true;
}

void UCommonSessionSubsystem::HostSession(APlayerController* HostingPlayer, UCommonSession_HostSessionRequest* Request)
{
	if (!Request)
	{
		Fail(TEXT("InvalidRequest"), FText::FromString(TEXT("There is no host request.")));
		return;
	}
	// The hosting under way carries on, since neither its flag nor its attempt number is touched
	// here.
	if (bHostingPending)
	{
		Fail(TEXT("HostingPending"), FText::FromString(TEXT("A session is already being hosted.")));
		return;
	}
	FText Error;
	if (!Request->ValidateAndLogErrors(Error))
	{
		Fail(TEXT("InvalidRequest"), Error);
		return;
	}
	if (!CheckHostingPlayer(HostingPlayer, Error))
	{
		UE_LOG(LogCommonSession, Error, TEXT("HostSession refused: %s"), *Error.ToString());
		Fail(TEXT("InvalidHostingPlayer"), Error);
		return;
	}
	// The queued step works on this copy, so later changes to the request do not reach it.
	FCommonSessionInfo Info;
	Info.SessionName = FName(TEXT("GameSession"));
	Info.ModeName = Request->ModeNameForAdvertisement;
	Info.OnlineMode = Request->OnlineMode;
	Info.bUseLobbies = Request->bUseLobbies;
	Info.MaxPlayers = Request->MaxPlayerCount;
	Info.MapID = Request->MapID;
	Info.TravelURL = Request->ConstructTravelURL();

	bHostingPending = true;
	const uint32 Attempt = ++HostingAttempt;
	UE_LOG(LogCommonSession, Log, TEXT("Hosting session '%s' (%d players max) on %s."), *Info.ModeName, Info.MaxPlayers, *Info.TravelURL);
	// The subsystem or the player may be gone before the task runs, so it holds both weakly.
	TWeakObjectPtr<UCommonSessionSubsystem> WeakThis(this);
	TWeakObjectPtr<APlayerController> WeakHost(HostingPlayer);
	// Session creation completes on a later frame, as an online service's would.
	FGameThreadTaskQueue::Get().Enqueue([WeakThis, Attempt, Info, WeakHost]()
	{
		if (UCommonSessionSubsystem* Self = WeakThis.Get())
		{
			Self->FinishHosting(Attempt, Info, WeakHost);
		}
	});
}

void UCommonSessionSubsystem::FinishHosting(uint32 Attempt, FCommonSessionInfo Info, TWeakObjectPtr<APlayerController> HostingPlayer)
{
	// The flag alone is not enough. If attempt 1 is cleaned up (counter 2) and a new hosting
	// starts (counter 3), the flag is set again when the first task runs, but 1 differs from 3 and
	// it stops.
	if (Attempt != HostingAttempt || !bHostingPending)
	{
		// Cleaned up meanwhile.
		return;
	}
	// Cleared before the result is broadcast, so that a listener may call HostSession again from
	// the event.
	bHostingPending = false;
	UGameInstance* GameInstance = GetGameInstance();
	// A host that left in the meantime does not cancel the hosting; the game instance's world is
	// used instead.
	UWorld* World = HostingPlayer.IsValid() ? HostingPlayer->GetWorld() : (GameInstance ? GameInstance->GetWorld() : nullptr);
	bool bTravelled = false;
	if (World && World->GetAuthGameMode())
	{
		bTravelled = World->ServerTravel(Info.TravelURL);
	}
	else
	{
		FString Error;
		const ENetMode NetMode = GameInstance && GameInstance->IsDedicatedServerInstance() ? NM_DedicatedServer : NM_MAX;
		bTravelled = FGameMapLoader::LoadMap(GameInstance, Info.TravelURL, Error, NetMode) != nullptr;
		if (!bTravelled)
		{
			UE_LOG(LogCommonSession, Error, TEXT("Hosting: %s"), *Error);
		}
	}
	if (!bTravelled)
	{
		Fail(TEXT("TravelFailed"), FText::FromString(FString::Printf(TEXT("Could not travel to %s."), *Info.TravelURL)));
		return;
	}
	// Recorded only after the travel succeeded and before the broadcast, so listeners already see
	// the new session, while a failed hosting leaves the previous one in place.
	Info.bIsActive = true;
	ActiveSession = Info;
	FOnlineResultInformation Result;
	Result.bWasSuccessful = true;
	OnCreateSessionCompleteEvent.Broadcast(Result);
}

void UCommonSessionSubsystem::Fail(const FString& ErrorId, const FText& ErrorText)
{
	FOnlineResultInformation Result;
	Result.bWasSuccessful = false;
	Result.ErrorId = ErrorId;
	Result.ErrorText = ErrorText;
	OnCreateSessionCompleteEvent.Broadcast(Result);
}

// Raising the counter makes a task still in the queue stale. No completion event is sent for a
// hosting dropped this way.
void UCommonSessionSubsystem::CleanUpSessions()
{
	if (bHostingPending)
	{
		UE_LOG(LogCommonSession, Log, TEXT("A session being hosted was cleaned up."));
	}
	bHostingPending = false;
	++HostingAttempt;
	ActiveSession = FCommonSessionInfo();
}

void UCommonSessionSubsystem::Deinitialize()
{
	CleanUpSessions();
	Super::Deinitialize();
}
