// APlayerState: the replicated record of one player (name, id, score, spectator flags), owned by
// its controller and listed in the game state's PlayerArray from initialisation to destruction.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Info.h"
#include "Engine/GameFramework/OnlineReplStructs.h"

class AController;
class APawn;
class APlayerController;
class APlayerState;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_ThreeParams(FOnPlayerStatePawnSet, APlayerState*, Player, APawn*, NewPawn, APawn*, OldPawn);

class APlayerState : public AInfo
{
	KCLASS(APlayerState, AInfo,
		KPROPERTY(Score, CPF_Net),
		KPROPERTY(PlayerId, CPF_Net),
		KPROPERTY_REPNOTIFY(PlayerNamePrivate, OnRep_PlayerName),
		KPROPERTY(bIsSpectator, CPF_Net),
		KPROPERTY(bOnlySpectator, CPF_Net),
		KPROPERTY(bIsABot, CPF_Net),
		KPROPERTY(bIsInactive, CPF_Net),
		KPROPERTY(StartTime, CPF_Net))

public:
	APlayerState();

	float Score = 0.f;
	int32 PlayerId = 0;
	FString PlayerNamePrivate;
	bool bIsSpectator = false;
	bool bOnlySpectator = false;
	bool bIsABot = false;
	bool bIsInactive = false;
	// World time (seconds) at which the player joined.
	int32 StartTime = 0;

	FOnPlayerStatePawnSet OnPawnSet;

	FString GetPlayerName() const { return PlayerNamePrivate; }
	virtual void SetPlayerName(const FString& S);
	virtual void OnRep_PlayerName() {}
	int32 GetPlayerId() const { return PlayerId; }
	void SetPlayerId(int32 NewId) { PlayerId = NewId; }
	float GetScore() const { return Score; }
	void SetScore(float NewScore) { Score = NewScore; }
	bool IsSpectator() const { return bIsSpectator; }
	void SetIsSpectator(bool bNewSpectator) { bIsSpectator = bNewSpectator; }
	bool IsOnlyASpectator() const { return bOnlySpectator; }
	bool IsABot() const { return bIsABot; }
	bool IsInactive() const { return bIsInactive; }
	const FUniqueNetIdRepl& GetUniqueId() const { return UniqueId; }
	void SetUniqueId(const FUniqueNetIdRepl& NewId) { UniqueId = NewId; }

	APawn* GetPawn() const { return PawnPrivate; }
	template <class T>
	T* GetPawn() const
	{
		return Cast<T>(PawnPrivate);
	}
	// Engine: the pawn this player now controls (broadcasts OnPawnSet).
	void SetPawnPrivate(APawn* InPawn);
	AController* GetOwningController() const;
	APlayerController* GetPlayerController() const;

	// The owning client has its player state (client and local server side).
	virtual void ClientInitialize(AController* C);
	// The game mode announces a new player (the engine's welcome message).
	virtual void HandleWelcomeMessage() {}
	// Whether joining (or leaving) is announced: never for an inactive player or a standalone game.
	virtual bool ShouldBroadCastWelcomeMessage(bool bExiting = false) const;
	// Copies what a player keeps across a seamless travel.
	virtual void CopyProperties(APlayerState* PlayerState);

	void PostInitializeComponents() override;
	void Destroyed() override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;

private:
	void RegisterWithGameState();
	void UnregisterFromGameState();

	APawn* PawnPrivate = nullptr;
	FUniqueNetIdRepl UniqueId;
	bool bRegisteredWithGameState = false;
};
