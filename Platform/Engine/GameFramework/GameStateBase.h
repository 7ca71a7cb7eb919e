// AGameStateBase: the replicated state of the game that every machine sees: the game mode class,
// the list of player states (PlayerArray, in join order), whether play has begun and the server's
// world time. The game mode spawns it on the server; clients receive it by replication.
// A player state adds itself to PlayerArray when it is initialised and removes itself when it is
// destroyed (on every machine).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/GameFramework/Info.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Object/UObject/SubclassOf.h"

class AGameModeBase;
class APlayerState;
class ASpectatorPawn;

class AGameStateBase : public AInfo
{
	KCLASS_DECLARE(AGameStateBase, AInfo)

public:
	AGameStateBase();

	TSubclassOf<AGameModeBase> GameModeClass;
	TSubclassOf<ASpectatorPawn> SpectatorClass;
	// Server only.
	AGameModeBase* AuthorityGameMode = nullptr;
	TArray<APlayerState*> PlayerArray;
	bool bReplicatedHasBegunPlay = false;
	double ReplicatedWorldTimeSecondsDouble = 0.0;

	virtual void AddPlayerState(APlayerState* PlayerState);
	virtual void RemovePlayerState(APlayerState* PlayerState);
	APlayerState* GetPlayerStateFromUniqueNetId(const FUniqueNetIdRepl& InPlayerId) const;

	// The game mode starts play (server); clients follow through replication.
	virtual void HandleBeginPlay();
	bool HasBegunPlay() const { return bReplicatedHasBegunPlay; }
	virtual bool HasMatchStarted() const;
	virtual bool HasMatchEnded() const { return false; }
	AGameModeBase* GetDefaultGameMode() const;
	double GetServerWorldTimeSeconds() const;
	// Seamless travel reached the transition map (true) or the destination (false).
	virtual void SeamlessTravelTransitionCheckpoint(bool bToTransitionMap) {}

	virtual void OnRep_GameModeClass() {}
	virtual void OnRep_SpectatorClass() {}
	virtual void OnRep_ReplicatedHasBegunPlay();

	void PostInitializeComponents() override;
	void Tick(float DeltaSeconds) override;
	void EndPlay(const EEndPlayReason::Type EndPlayReason) override;
};
