/*
 * Moves the match through its states and counts the whole seconds played. SetMatchState on the
 * server and replication on clients both end in OnRep_MatchState, which runs the new state's
 * handler. The queries and Tick read that same MatchState.
 */
#include "Engine/GameFramework/GameState.h"

#include "Engine/GameFramework/GameMode.h"

AGameState::AGameState()
	: MatchState(MatchState::EnteringMap)
	, PreviousMatchState(MatchState::EnteringMap)
{
}

void AGameState::SetMatchState(FName NewState)
{
	if (HasAuthority())
	{
		MatchState = NewState;
		OnRep_MatchState();
	}
}

void AGameState::OnRep_MatchState()
{
	if (MatchState == MatchState::WaitingToStart)
	{
		HandleMatchIsWaitingToStart();
	}
	if (MatchState == MatchState::InProgress)
	{
		HandleMatchHasStarted();
	}
	else if (MatchState == MatchState::WaitingPostMatch)
	{
		HandleMatchHasEnded();
	}
	else if (MatchState == MatchState::LeavingMap)
	{
		HandleLeavingMap();
	}
	// Written last, so a handler can still read the state being left.
	PreviousMatchState = MatchState;
}

bool AGameState::IsMatchInProgress() const
{
	return MatchState == MatchState::InProgress;
}

bool AGameState::HasMatchStarted() const
{
	return MatchState != MatchState::EnteringMap && MatchState != MatchState::WaitingToStart;
}

bool AGameState::HasMatchEnded() const
{
	return MatchState == MatchState::WaitingPostMatch || MatchState == MatchState::LeavingMap;
}

void AGameState::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (IsMatchInProgress())
	{
		ElapsedAccumulator += DeltaSeconds;
		// The remainder carries over: 0.75 plus a 0.5 frame counts one second and keeps 0.25.
		while (ElapsedAccumulator >= 1.f)
		{
			ElapsedAccumulator -= 1.f;
			++ElapsedTime;
		}
	}
}
