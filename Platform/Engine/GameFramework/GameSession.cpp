/*
 * Decides whether a login fits the server's limits and keeps the ids of registered players.
 * InitOptions sets the limits from the map's URL, ApproveLogin compares them with the game mode's
 * live counts, and the id list plays no part in that decision.
 */
#include "Engine/GameFramework/GameSession.h"

#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/World.h"

AGameSession::AGameSession()
	: SessionName(TEXT("GameSession"))
{
}

void AGameSession::InitOptions(const FString& Options)
{
	MaxPlayers = FURL::GetIntOption(Options, TEXT("MaxPlayers"), MaxPlayers);
	MaxSpectators = FURL::GetIntOption(Options, TEXT("MaxSpectators"), MaxSpectators);
	// A negative limit becomes 0, which AtCapacity reads as unlimited for players but as no places
	// at all for spectators.
	if (MaxPlayers < 0)
	{
		MaxPlayers = 0;
	}
	if (MaxSpectators < 0)
	{
		MaxSpectators = 0;
	}
}

bool AGameSession::AtCapacity(bool bSpectator) const
{
	const UWorld* World = GetWorld();
	const AGameModeBase* GameMode = World ? World->GetAuthGameMode() : nullptr;
	if (!GameMode)
	{
		// Without a game mode there is nothing to count, so the login is not refused.
		return false;
	}
	if (bSpectator)
	{
		return GameMode->GetNumSpectators() >= MaxSpectators;
	}
	// With a limit of 16, the sixteenth player meets 15 >= 16 and gets in; the seventeenth is
	// refused.
	return MaxPlayers > 0 && GameMode->GetNumPlayers() >= MaxPlayers;
}

FString AGameSession::ApproveLogin(const FString& Options)
{
	const bool bSpectator = FURL::ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1");
	if (AtCapacity(bSpectator))
	{
		return FString(TEXT("Server full."));
	}
	return FString();
}

void AGameSession::RegisterPlayer(APlayerController* NewPlayer, const FUniqueNetIdRepl& UniqueId, bool bWasFromInvite)
{
	if (UniqueId.IsValid())
	{
		RegisteredPlayers.AddUnique(UniqueId);
	}
}

void AGameSession::UnregisterPlayer(const APlayerController* ExitingPlayer)
{
	if (!ExitingPlayer)
	{
		return;
	}
	if (const APlayerState* State = ExitingPlayer->GetPlayerState())
	{
		RegisteredPlayers.Remove(State->GetUniqueId());
	}
}

bool AGameSession::KickPlayer(APlayerController* KickedPlayer, const FText& KickReason)
{
	if (!IsValid(KickedPlayer) || KickedPlayer->IsLocalController())
	{
		return false;
	}
	UE_LOG(LogGameSession, Log, TEXT("Kicking %s: %s"), *KickedPlayer->GetName(), *KickReason.ToString());
	KickedPlayer->Destroy();
	return true;
}
