// AGameState: the game state of AGameMode, with the replicated match state and the elapsed match time.
#pragma once

#include "Core/String/Name.h"
#include "Engine/GameFramework/GameStateBase.h"

class AGameState : public AGameStateBase
{
	KCLASS(AGameState, AGameStateBase,
		KPROPERTY_REPNOTIFY(MatchState, OnRep_MatchState),
		KPROPERTY(ElapsedTime, CPF_Net))

public:
	AGameState();

	FName MatchState;
	FName PreviousMatchState;
	int32 ElapsedTime = 0;

	FName GetMatchState() const { return MatchState; }
	// Server: the game mode sets it; the change handlers run at once (OnRep_MatchState on clients).
	virtual void SetMatchState(FName NewState);
	virtual void OnRep_MatchState();
	bool IsMatchInProgress() const;
	bool HasMatchStarted() const override;
	bool HasMatchEnded() const override;

	void Tick(float DeltaSeconds) override;

protected:
	virtual void HandleMatchIsWaitingToStart() {}
	virtual void HandleMatchHasStarted() {}
	virtual void HandleMatchHasEnded() {}
	virtual void HandleLeavingMap() {}

private:
	float ElapsedAccumulator = 0.f;
};
