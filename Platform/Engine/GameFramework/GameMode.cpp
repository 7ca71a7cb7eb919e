/*
 * Runs a match as a state machine over MatchStateName, on top of the login and restart code of
 * AGameModeBase. StartPlay, PostLogin and Tick each ask ReadyToStartMatch while the match waits,
 * so whichever first sees it ready starts the match. The changes made here go through
 * SetMatchState, which stores the state, runs the matching handler and then informs the game
 * state. Players who log in early are held without a pawn until HandleMatchHasStarted restarts
 * them.
 */
#include "Engine/GameFramework/GameMode.h"

#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameState.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"

namespace MatchState
{
	const FName EnteringMap(TEXT("EnteringMap"));
	const FName WaitingToStart(TEXT("WaitingToStart"));
	const FName InProgress(TEXT("InProgress"));
	const FName WaitingPostMatch(TEXT("WaitingPostMatch"));
	const FName LeavingMap(TEXT("LeavingMap"));
	const FName Aborted(TEXT("Aborted"));
}

AGameMode::AGameMode()
	: MatchStateName(MatchState::EnteringMap)
{
	// SetMatchState reaches the game state through a cast to AGameState; with the base class's
	// default that cast gives null and the state is not passed on.
	GameStateClass = AGameState::StaticClass();
	// Tick polls for the start and end of the match, so a condition that turns true between logins
	// is noticed only if this actor ticks.
	PrimaryActorTick.bCanEverTick = true;
}

bool AGameMode::IsMatchInProgress() const
{
	return MatchStateName == MatchState::InProgress;
}

bool AGameMode::HasMatchStarted() const
{
	// Aborted counts as started, so StartMatch does nothing after an abort.
	return MatchStateName != MatchState::EnteringMap && MatchStateName != MatchState::WaitingToStart;
}

bool AGameMode::HasMatchEnded() const
{
	return MatchStateName == MatchState::WaitingPostMatch || MatchStateName == MatchState::LeavingMap;
}

bool AGameMode::ReadyToStartMatch_Implementation()
{
	if (bDelayedStart)
	{
		return false;
	}
	// Spectators do not count: with one spectator and nobody else the sum is 0 and the match keeps
	// waiting.
	return MatchStateName == MatchState::WaitingToStart && NumPlayers + NumBots > 0;
}

void AGameMode::StartPlay()
{
	if (MatchStateName == MatchState::EnteringMap)
	{
		SetMatchState(MatchState::WaitingToStart);
	}
	// Tested again after the change above, so a map whose players logged in before play began goes
	// from EnteringMap to InProgress in one call.
	if (MatchStateName == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
}

void AGameMode::StartMatch()
{
	if (HasMatchStarted())
	{
		return;
	}
	SetMatchState(MatchState::InProgress);
}

void AGameMode::EndMatch()
{
	if (IsMatchInProgress())
	{
		SetMatchState(MatchState::WaitingPostMatch);
	}
}

void AGameMode::AbortMatch()
{
	SetMatchState(MatchState::Aborted);
}

void AGameMode::SetMatchState(FName NewState)
{
	if (MatchStateName == NewState)
	{
		return;
	}
	UE_LOG(LogGameMode, Display, TEXT("Match State Changed from %s to %s"), *MatchStateName.ToString(), *NewState.ToString());
	// Must be stored before the handlers run: HandleMatchHasStarted asks PlayerCanRestart, which
	// refuses everyone until MatchStateName is InProgress.
	MatchStateName = NewState;
	OnMatchStateSet();
	if (AGameState* FullGameState = GetGameState<AGameState>())
	{
		FullGameState->SetMatchState(NewState);
	}
}

void AGameMode::OnMatchStateSet()
{
	if (MatchStateName == MatchState::WaitingToStart)
	{
		HandleMatchIsWaitingToStart();
	}
	else if (MatchStateName == MatchState::InProgress)
	{
		HandleMatchHasStarted();
	}
	else if (MatchStateName == MatchState::WaitingPostMatch)
	{
		HandleMatchHasEnded();
	}
	else if (MatchStateName == MatchState::LeavingMap)
	{
		HandleLeavingMap();
	}
	else if (MatchStateName == MatchState::Aborted)
	{
		HandleMatchAborted();
	}
}

void AGameMode::HandleMatchIsWaitingToStart()
{
}

void AGameMode::HandleMatchHasStarted()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	// Everyone who waited for the match gets a pawn now.
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		APlayerController* PC = It->Get();
		if (PC && !PC->GetPawn() && PlayerCanRestart(PC))
		{
			RestartPlayer(PC);
		}
	}
}

void AGameMode::HandleMatchHasEnded()
{
}

void AGameMode::PostLogin(APlayerController* NewPlayer)
{
	// Counted before the ready check below, so the first player's own login can start the match. A
	// controller without a player state counts as a player, here and in Logout.
	const APlayerState* State = NewPlayer ? NewPlayer->GetPlayerState() : nullptr;
	if (State && State->IsOnlyASpectator())
	{
		++NumSpectators;
	}
	else if (State && State->IsABot())
	{
		++NumBots;
	}
	else if (NewPlayer)
	{
		++NumPlayers;
	}
	// While the match waits this spawns no pawn for a player; StartMatch below then does it
	// through HandleMatchHasStarted.
	Super::PostLogin(NewPlayer);
	if (MatchStateName == MatchState::WaitingToStart && ReadyToStartMatch())
	{
		StartMatch();
	}
}

void AGameMode::Logout(AController* Exiting)
{
	if (const APlayerController* PC = Cast<APlayerController>(Exiting))
	{
		const APlayerState* State = PC->GetPlayerState();
		if (State && State->IsOnlyASpectator())
		{
			NumSpectators = NumSpectators > 0 ? NumSpectators - 1 : 0;
		}
		else if (State && State->IsABot())
		{
			NumBots = NumBots > 0 ? NumBots - 1 : 0;
		}
		else
		{
			NumPlayers = NumPlayers > 0 ? NumPlayers - 1 : 0;
		}
	}
	Super::Logout(Exiting);
}

bool AGameMode::PlayerCanRestart(APlayerController* Player)
{
	if (!IsMatchInProgress())
	{
		return false;
	}
	return Super::PlayerCanRestart(Player);
}

void AGameMode::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
	// Players joining before the match get their pawn when it starts.
	if (IsMatchInProgress() || MustSpectate(NewPlayer))
	{
		Super::HandleStartingNewPlayer(NewPlayer);
	}
}

void AGameMode::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (MatchStateName == MatchState::WaitingToStart)
	{
		if (ReadyToStartMatch())
		{
			StartMatch();
		}
	}
	else if (MatchStateName == MatchState::InProgress)
	{
		// Reached only if the tick began in InProgress, so a match started by this tick is first
		// asked about its end on the next one.
		if (ReadyToEndMatch())
		{
			EndMatch();
		}
	}
}
