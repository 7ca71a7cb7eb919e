// AGameMode: a game mode with match states:
//   EnteringMap -> WaitingToStart -> InProgress -> WaitingPostMatch -> LeavingMap (or Aborted).
// StartPlay enters WaitingToStart. While waiting, every tick (and at each state change) asks
// ReadyToStartMatch: by default a match starts once a player has logged in (and no delayed start
// is asked for); game modes override ReadyToStartMatch_Implementation. Starting the match restarts
// every player that can restart and tells the game state (AGameState replicates the state).
// Game thread only.
#pragma once

#include "Core/String/Name.h"
#include "Engine/GameFramework/GameModeBase.h"

namespace MatchState
{
	extern const FName EnteringMap;
	extern const FName WaitingToStart;
	extern const FName InProgress;
	extern const FName WaitingPostMatch;
	extern const FName LeavingMap;
	extern const FName Aborted;
}

class AGameMode : public AGameModeBase
{
	KCLASS(AGameMode, AGameModeBase)

public:
	AGameMode();

	// Wait for StartMatch to be called by code instead of ReadyToStartMatch.
	bool bDelayedStart = false;
	int32 NumPlayers = 0;
	int32 NumSpectators = 0;
	int32 NumBots = 0;
	int32 NumTravellingPlayers = 0;

	FName GetMatchState() const { return MatchStateName; }
	bool IsMatchInProgress() const;
	bool HasMatchStarted() const override;
	bool HasMatchEnded() const override;

	// The match-start query (the script-overridable hook is the _Implementation).
	bool ReadyToStartMatch() { return ReadyToStartMatch_Implementation(); }
	virtual bool ReadyToStartMatch_Implementation();
	bool ReadyToEndMatch() { return ReadyToEndMatch_Implementation(); }
	virtual bool ReadyToEndMatch_Implementation() { return false; }

	virtual void StartMatch();
	virtual void EndMatch();
	virtual void AbortMatch();

	void StartPlay() override;
	void PostLogin(APlayerController* NewPlayer) override;
	void Logout(AController* Exiting) override;
	bool PlayerCanRestart(APlayerController* Player) override;
	void HandleStartingNewPlayer(APlayerController* NewPlayer) override;
	void Tick(float DeltaSeconds) override;

protected:
	virtual void SetMatchState(FName NewState);
	virtual void OnMatchStateSet();
	virtual void HandleMatchIsWaitingToStart();
	virtual void HandleMatchHasStarted();
	virtual void HandleMatchHasEnded();
	virtual void HandleLeavingMap() {}
	virtual void HandleMatchAborted() {}

	FName MatchStateName;
};
