// AGameModeBase: the server's rules of a map: which classes players get, who may log in, where
// they start. Exists only where the world has authority (never replicated).
//
// Map start (UWorld::SetGameMode): the game mode is spawned, InitGame(map, options) runs and
// spawns the game session; PreInitializeComponents spawns the game state (InitGameState). When the
// world begins play, StartPlay runs.
// Login of a player, in this order:
//   PreLogin(options, address, id, error)   may refuse (the session's player limit, a bad id);
//   Login(player, remote role, portal, options, id, error)
//       SpawnPlayerController, then InitNewPlayer (player state name from "Name", start spot);
//   PostLogin(controller)
//       GenericPlayerInitialization (HUD class and streamed-level status to the client), the player state's
//       ClientInitialize, then HandleStartingNewPlayer, which restarts the player (spawns and
//       possesses its default pawn at a player start) when PlayerCanRestart.
// Logout(controller) runs when a player's controller goes.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/GameFramework/Info.h"
#include "Engine/GameFramework/OnlineReplStructs.h"
#include "Object/UObject/SubclassOf.h"

class AActor;
class AController;
class AGameSession;
class AGameStateBase;
class AHUD;
class APawn;
class APlayerController;
class APlayerStart;
class APlayerState;
class ASpectatorPawn;
class UPlayer;

class AGameModeBase : public AInfo
{
	KCLASS_DECLARE(AGameModeBase, AInfo)

public:
	AGameModeBase();

	TSubclassOf<AGameSession> GameSessionClass;
	TSubclassOf<AGameStateBase> GameStateClass;
	TSubclassOf<APlayerController> PlayerControllerClass;
	TSubclassOf<APlayerState> PlayerStateClass;
	TSubclassOf<AHUD> HUDClass;
	TSubclassOf<APawn> DefaultPawnClass;
	TSubclassOf<ASpectatorPawn> SpectatorClass;
	bool bStartPlayersAsSpectators = false;
	bool bUseSeamlessTravel = false;
	bool bPauseable = true;

	AGameSession* GameSession = nullptr;
	AGameStateBase* GameState = nullptr;
	// The options of the URL the map was opened with ("?A=1?B").
	FString OptionsString;

	template <class T>
	T* GetGameState() const
	{
		return Cast<T>(GameState);
	}

	// Map start.
	virtual void InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage);
	virtual void InitGameState();
	virtual TSubclassOf<AGameSession> GetGameSessionClass() const { return GameSessionClass; }
	virtual void StartPlay();
	virtual bool HasMatchStarted() const;
	virtual bool HasMatchEnded() const { return false; }

	// Login.
	virtual void PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage);
	virtual APlayerController* Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
		const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage);
	virtual void PostLogin(APlayerController* NewPlayer);
	virtual void Logout(AController* Exiting);
	virtual APlayerController* SpawnPlayerController(ENetRole InRemoteRole, const FString& Options);
	virtual FString InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId, const FString& Options,
		const FString& Portal = FString());
	virtual void GenericPlayerInitialization(AController* C);
	// Sends the load and visibility wishes of every streamed level of the world to PC's client; nothing
	// for a local player, who plays in this world.
	virtual void ReplicateStreamingStatus(APlayerController* PC);
	virtual void HandleStartingNewPlayer(APlayerController* NewPlayer);
	virtual void ChangeName(AController* Controller, const FString& NewName, bool bNameChange);

	// Starting players.
	virtual bool PlayerCanRestart(APlayerController* Player);
	virtual void RestartPlayer(AController* NewPlayer);
	virtual void RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot);
	virtual void RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
	virtual APawn* SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot);
	virtual APawn* SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform);
	virtual UClass* GetDefaultPawnClassForController(AController* InController);
	virtual void FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation);
	// The start spot for Player: a player start named IncomingName (the portal) when given, else ChoosePlayerStart.
	virtual AActor* FindPlayerStart(AController* Player, const FString& IncomingName = FString());
	// The first player start in the world whose spot no pawn blocks, else the first, else null.
	virtual AActor* ChoosePlayerStart(AController* Player);
	virtual bool ShouldSpawnAtStartSpot(AController* Player) { return false; }
	virtual bool MustSpectate(APlayerController* NewPlayerController) const;

	virtual bool AllowCheats(APlayerController* P);
	// The server moves to another map (UWorld::ServerTravel): false when refused.
	virtual bool CanServerTravel(const FString& URL, bool bAbsolute);
	virtual void ProcessServerTravel(const FString& URL, bool bAbsolute = false);

	int32 GetNumPlayers() const;
	int32 GetNumSpectators() const;

	void PreInitializeComponents() override;

protected:
	virtual void InitSeamlessTravelPlayer(AController* NewController) {}
	void PossessAndFinishRestart(AController* NewPlayer, APawn* PawnToPossess, const FRotator& StartRotation);
	int32 NextPlayerId = 256;
};
