/*
 * Sets up the session and game state of a map, takes players in and gives them pawns. Login
 * refuses or creates a controller, and PostLogin then leads through HandleStartingNewPlayer to
 * RestartPlayer, which finds a start, spawns the pawn and possesses it. Most steps are virtual and
 * call each other through the object, so an override such as AGameMode's PlayerCanRestart changes
 * the whole path. Refusals travel as text, where an empty string means success. Server travel is
 * only prepared here and carried out by a queued task.
 */
#include "Engine/GameFramework/GameModeBase.h"

#include "Core/Async/GameThreadQueue.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/GameFrameworkLog.h"
#include "Engine/GameFramework/GameMapLoader.h"
#include "Engine/GameFramework/GameSession.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerStart.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/LevelStreaming.h"
#include "Engine/World/World.h"

// The pawn class is reflected so that content game modes can name their players' pawns.
KCLASS_DEFINE(AGameModeBase, KPROPERTY(DefaultPawnClass, CPF_Edit), KPROPERTY(PlayerControllerClass, CPF_Edit))

AGameModeBase::AGameModeBase()
{
	// These are only defaults: the classes are read when something is spawned, so a derived
	// constructor can still replace them, as AGameMode does with GameStateClass.
	GameSessionClass = AGameSession::StaticClass();
	GameStateClass = AGameStateBase::StaticClass();
	PlayerControllerClass = APlayerController::StaticClass();
	PlayerStateClass = APlayerState::StaticClass();
	HUDClass = AHUD::StaticClass();
	SpectatorClass = ASpectatorPawn::StaticClass();
	// No default pawn class: a pawn class must be chosen by the game (DefaultPawn has no meaning headless).
}

void AGameModeBase::InitGame(const FString& MapName, const FString& Options, FString& ErrorMessage)
{
	UWorld* World = GetWorld();
	OptionsString = Options;
	// An unset class falls back to AGameSession. The getter is virtual, so a game mode can also
	// pick the session class at run time.
	UClass* SessionClass = GetGameSessionClass() ? GetGameSessionClass().Get() : AGameSession::StaticClass();
	FActorSpawnParameters Params;
	Params.Owner = this;
	const FTransform Identity;
	GameSession = World ? Cast<AGameSession>(World->SpawnActor(SessionClass, &Identity, Params)) : nullptr;
	if (GameSession)
	{
		GameSession->InitOptions(Options);
	}
	else
	{
		// ErrorMessage is written only on failure; on success the caller's string stays as it was.
		ErrorMessage = TEXT("the game session could not be spawned");
	}
}

void AGameModeBase::PreInitializeComponents()
{
	Super::PreInitializeComponents();
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FActorSpawnParameters Params;
	Params.Owner = this;
	const FTransform Identity;
	UClass* StateClass = GameStateClass ? GameStateClass.Get() : AGameStateBase::StaticClass();
	GameState = Cast<AGameStateBase>(World->SpawnActor(StateClass, &Identity, Params));
	// The state is made known to the world and linked back to this game mode before InitGameState,
	// so overrides of InitGameState can rely on both.
	World->SetGameState(GameState);
	if (GameState)
	{
		GameState->AuthorityGameMode = this;
	}
	InitGameState();
}

void AGameModeBase::InitGameState()
{
	if (GameState)
	{
		GameState->GameModeClass = GetClass();
		GameState->SpectatorClass = SpectatorClass;
	}
}

void AGameModeBase::StartPlay()
{
	if (GameState)
	{
		GameState->HandleBeginPlay();
	}
}

bool AGameModeBase::HasMatchStarted() const
{
	return GameState && GameState->HasMatchStarted();
}

void AGameModeBase::PreLogin(const FString& Options, const FString& Address, const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	if (GameSession)
	{
		// Replaces whatever the caller had in ErrorMessage. The id check below runs only if this
		// is empty, so the session's reason is not overwritten; a login without a valid id skips
		// the duplicate check.
		ErrorMessage = GameSession->ApproveLogin(Options);
	}
	if (ErrorMessage.IsEmpty() && GameState && UniqueId.IsValid() && GameState->GetPlayerStateFromUniqueNetId(UniqueId))
	{
		// One identity plays once per server.
		ErrorMessage = TEXT("A player with this id is already logged in.");
	}
}

APlayerController* AGameModeBase::Login(UPlayer* NewPlayer, ENetRole InRemoteRole, const FString& Portal, const FString& Options,
	const FUniqueNetIdRepl& UniqueId, FString& ErrorMessage)
{
	if (GameSession)
	{
		// Asked again although PreLogin asks too: places may have filled up in between, and a
		// caller may come here directly. The new controller does not exist yet, so it is not
		// counted against the limit.
		const FString Refusal = GameSession->ApproveLogin(Options);
		if (!Refusal.IsEmpty())
		{
			ErrorMessage = Refusal;
			return nullptr;
		}
	}
	APlayerController* NewPlayerController = SpawnPlayerController(InRemoteRole, Options);
	if (!NewPlayerController)
	{
		ErrorMessage = FString::Printf(TEXT("Failed to spawn player controller"));
		return nullptr;
	}
	ErrorMessage = InitNewPlayer(NewPlayerController, UniqueId, Options, Portal);
	if (!ErrorMessage.IsEmpty())
	{
		// A refused player must not leave its controller behind in the world, where the player
		// iterators could still find it.
		NewPlayerController->Destroy();
		return nullptr;
	}
	// The player is attached only after every check has passed; NewPlayer may be null, in which
	// case the controller is returned without one.
	if (NewPlayer)
	{
		NewPlayerController->SetPlayer(NewPlayer);
	}
	return NewPlayerController;
}

APlayerController* AGameModeBase::SpawnPlayerController(ENetRole InRemoteRole, const FString& Options)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	UClass* Class = PlayerControllerClass ? PlayerControllerClass.Get() : APlayerController::StaticClass();
	FActorSpawnParameters Params;
	// Construction is held back until FinishSpawning so that the remote role is already set when
	// the controller completes its spawn.
	Params.bDeferConstruction = true;
	const FTransform Identity;
	APlayerController* PC = Cast<APlayerController>(World->SpawnActor(Class, &Identity, Params));
	if (PC)
	{
		if (InRemoteRole == ROLE_SimulatedProxy)
		{
			// A local player: nobody else drives this controller.
			PC->SetRemoteRoleForBackwardsCompat(ROLE_SimulatedProxy);
		}
		else
		{
			PC->SetRemoteRoleForBackwardsCompat(InRemoteRole);
		}
		PC->FinishSpawning(Identity);
	}
	return PC;
}

// Returns an empty string on success; any other text makes Login destroy the controller and refuse
// the player. An override that adds checks should keep to this.
FString AGameModeBase::InitNewPlayer(APlayerController* NewPlayerController, const FUniqueNetIdRepl& UniqueId, const FString& Options,
	const FString& Portal)
{
	if (!NewPlayerController)
	{
		return FString(TEXT("no player controller"));
	}
	if (GameSession)
	{
		GameSession->RegisterPlayer(NewPlayerController, UniqueId, FURL::HasOption(Options, TEXT("bIsFromInvite")));
	}
	// Only the facing of the start is used here. The pawn's place is chosen later, when
	// RestartPlayer looks for a start itself.
	AActor* StartSpot = FindPlayerStart(NewPlayerController, Portal);
	if (StartSpot)
	{
		NewPlayerController->SetControlRotation(StartSpot->GetActorRotation());
	}
	if (APlayerState* State = NewPlayerController->GetPlayerState())
	{
		State->SetUniqueId(UniqueId);
		// Ids count up from 256 and are not reused by this game mode: the first player gets 256,
		// the second 257. The id has to be set before the name, since the default name is built
		// from it.
		State->SetPlayerId(NextPlayerId++);
		// Names are cut to 20 characters. Without a "Name" option the player with id 256 is called
		// "Player256".
		const FString InName = FURL::ParseOption(Options, TEXT("Name")).Left(20);
		ChangeName(NewPlayerController, InName.IsEmpty() ? FString::Printf(TEXT("Player%d"), State->GetPlayerId()) : InName, false);
		// Only the exact value "1" counts. AGameSession::ApproveLogin makes the same test, so the
		// two must change together or a spectator would be checked against the wrong limit.
		State->bOnlySpectator = FURL::ParseOption(Options, TEXT("SpectatorOnly")) == TEXT("1");
	}
	return FString();
}

void AGameModeBase::ChangeName(AController* Controller, const FString& NewName, bool bNameChange)
{
	// An empty name is ignored and the old one stays.
	if (Controller && Controller->GetPlayerState() && !NewName.IsEmpty())
	{
		Controller->GetPlayerState()->SetPlayerName(NewName);
	}
}

void AGameModeBase::PostLogin(APlayerController* NewPlayer)
{
	if (!IsValid(NewPlayer))
	{
		return;
	}
	if (GameSession)
	{
		GameSession->PostLogin(NewPlayer);
	}
	GenericPlayerInitialization(NewPlayer);
	if (APlayerState* State = NewPlayer->GetPlayerState())
	{
		State->ClientInitialize(NewPlayer);
		State->HandleWelcomeMessage();
	}
	// Comes last so that the HUD class, the streaming status and the player state's set-up are
	// dealt with before a pawn is spawned.
	HandleStartingNewPlayer(NewPlayer);
}

void AGameModeBase::GenericPlayerInitialization(AController* C)
{
	if (APlayerController* PC = Cast<APlayerController>(C))
	{
		PC->ClientSetHUD(HUDClass);
		ReplicateStreamingStatus(PC);
	}
}

void AGameModeBase::ReplicateStreamingStatus(APlayerController* PC)
{
	UWorld* World = GetWorld();
	// A local controller shares this world and its levels, so it needs no message.
	if (!World || !IsValid(PC) || PC->IsActorBeingDestroyed() || PC->IsLocalController())
	{
		return;
	}
	for (const ULevelStreaming* StreamingLevel : World->GetStreamingLevels())
	{
		if (IsValid(StreamingLevel))
		{
			PC->ClientUpdateLevelStreamingStatus(
				StreamingLevel->GetWorldAssetPackageFName(), StreamingLevel->ShouldBeLoaded(), StreamingLevel->ShouldBeVisible());
		}
	}
}

void AGameModeBase::HandleStartingNewPlayer(APlayerController* NewPlayer)
{
	if (!NewPlayer || NewPlayer->IsActorBeingDestroyed())
	{
		return;
	}
	// Decided before the restart, because PlayerCanRestart refuses anyone who must spectate and
	// such a player would end up with no pawn of either kind.
	if (MustSpectate(NewPlayer))
	{
		if (APlayerState* State = NewPlayer->GetPlayerState())
		{
			State->SetIsSpectator(true);
		}
		NewPlayer->SpawnSpectatorPawn();
		return;
	}
	// A refusal leaves the player without a pawn and nothing here tries again; AGameMode relies on
	// this and restarts the waiting players when the match starts.
	if (PlayerCanRestart(NewPlayer))
	{
		RestartPlayer(NewPlayer);
	}
}

bool AGameModeBase::MustSpectate(APlayerController* NewPlayerController) const
{
	const APlayerState* State = NewPlayerController ? NewPlayerController->GetPlayerState() : nullptr;
	// Without a player state the answer is false, even when bStartPlayersAsSpectators is set.
	return State && (State->IsOnlyASpectator() || bStartPlayersAsSpectators);
}

void AGameModeBase::Logout(AController* Exiting)
{
	if (APlayerController* PC = Cast<APlayerController>(Exiting))
	{
		if (GameSession)
		{
			GameSession->UnregisterPlayer(PC);
		}
	}
}

bool AGameModeBase::PlayerCanRestart(APlayerController* Player)
{
	return Player && !Player->IsActorBeingDestroyed() && !MustSpectate(Player);
}

void AGameModeBase::RestartPlayer(AController* NewPlayer)
{
	if (!NewPlayer || NewPlayer->IsActorBeingDestroyed())
	{
		return;
	}
	AActor* StartSpot = FindPlayerStart(NewPlayer);
	if (!StartSpot)
	{
		// Without a start the pawn starts at the origin, facing the controller's way.
		const FTransform Origin(FRotator(0.0, NewPlayer->GetControlRotation().Yaw, 0.0), FVector::ZeroVector);
		UE_LOG(LogGameMode, Warning, TEXT("RestartPlayer: no player start found; starting %s at the origin."), *NewPlayer->GetName());
		RestartPlayerAtTransform(NewPlayer, Origin);
		return;
	}
	RestartPlayerAtPlayerStart(NewPlayer, StartSpot);
}

void AGameModeBase::RestartPlayerAtPlayerStart(AController* NewPlayer, AActor* StartSpot)
{
	if (!NewPlayer || !StartSpot)
	{
		return;
	}
	// A player who still has a pawn keeps it where it stands; the restart then only turns the
	// control rotation to the start's yaw. To respawn someone at a start, the old pawn has to be
	// gone first.
	APawn* PawnToPossess = NewPlayer->GetPawn();
	if (!PawnToPossess && GetDefaultPawnClassForController(NewPlayer))
	{
		PawnToPossess = SpawnDefaultPawnFor(NewPlayer, StartSpot);
	}
	PossessAndFinishRestart(NewPlayer, PawnToPossess, StartSpot->GetActorRotation());
}

void AGameModeBase::RestartPlayerAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
	if (!NewPlayer)
	{
		return;
	}
	APawn* PawnToPossess = NewPlayer->GetPawn();
	if (!PawnToPossess && GetDefaultPawnClassForController(NewPlayer))
	{
		PawnToPossess = SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform);
	}
	PossessAndFinishRestart(NewPlayer, PawnToPossess, SpawnTransform.Rotator());
}

void AGameModeBase::PossessAndFinishRestart(AController* NewPlayer, APawn* PawnToPossess, const FRotator& StartRotation)
{
	// No pawn class is set or the spawn failed: the player stays without a pawn and its control
	// rotation is left alone.
	if (!PawnToPossess)
	{
		return;
	}
	// A pawn the controller already holds is not possessed a second time.
	if (PawnToPossess != NewPlayer->GetPawn())
	{
		NewPlayer->Possess(PawnToPossess);
	}
	FinishRestartPlayer(NewPlayer, StartRotation);
}

void AGameModeBase::FinishRestartPlayer(AController* NewPlayer, const FRotator& StartRotation)
{
	if (NewPlayer && NewPlayer->GetPawn())
	{
		// Only the yaw is kept, so a tilted start does not tilt the view: pitch -30 and yaw 90
		// become pitch 0 and yaw 90.
		NewPlayer->SetControlRotation(FRotator(0.0, StartRotation.Yaw, 0.0));
	}
}

APawn* AGameModeBase::SpawnDefaultPawnFor(AController* NewPlayer, AActor* StartSpot)
{
	// The pawn too takes only the yaw, so it stands upright on a start that is pitched or rolled.
	const FTransform SpawnTransform(FRotator(0.0, StartSpot->GetActorRotation().Yaw, 0.0), StartSpot->GetActorLocation());
	return SpawnDefaultPawnAtTransform(NewPlayer, SpawnTransform);
}

APawn* AGameModeBase::SpawnDefaultPawnAtTransform(AController* NewPlayer, const FTransform& SpawnTransform)
{
	UWorld* World = GetWorld();
	// Asked a second time after the restart methods' own check, so an override of
	// GetDefaultPawnClassForController should give the same answer on repeated calls for one
	// controller.
	UClass* PawnClass = GetDefaultPawnClassForController(NewPlayer);
	if (!World || !PawnClass)
	{
		return nullptr;
	}
	FActorSpawnParameters Params;
	APawn* Result = Cast<APawn>(World->SpawnActor(PawnClass, &SpawnTransform, Params));
	if (!Result)
	{
		UE_LOG(LogGameMode, Warning, TEXT("SpawnDefaultPawnAtTransform: could not spawn a %s."), *PawnClass->GetName());
	}
	return Result;
}

UClass* AGameModeBase::GetDefaultPawnClassForController(AController* InController)
{
	return DefaultPawnClass.Get();
}

AActor* AGameModeBase::FindPlayerStart(AController* Player, const FString& IncomingName)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	// A name that matches no start is not an error: the search falls through to ChoosePlayerStart.
	if (!IncomingName.IsEmpty())
	{
		const FName IncomingTag(*IncomingName);
		for (TActorIterator<APlayerStart> It(World); It; ++It)
		{
			if (It->PlayerStartTag == IncomingTag)
			{
				return *It;
			}
		}
	}
	return ChoosePlayerStart(Player);
}

AActor* AGameModeBase::ChoosePlayerStart(AController* Player)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return nullptr;
	}
	APlayerStart* First = nullptr;
	for (TActorIterator<APlayerStart> It(World); It; ++It)
	{
		APlayerStart* Start = *It;
		if (!First)
		{
			// Remembered as the fallback for when every start is taken.
			First = Start;
		}
		bool bOccupied = false;
		for (TActorIterator<APawn> PawnIt(World); PawnIt; ++PawnIt)
		{
			// A start is taken when a pawn with a controller is less than 80 units away; pawns
			// without one do not block it. Squares are compared to avoid a root: offsets of 60 and
			// 50 give 3600 + 2500 = 6100, below 6400, so the start is taken, while 60 and 60 give
			// 7200 and it is free.
			if (PawnIt->GetController() && FVector::DistSquared(PawnIt->GetActorLocation(), Start->GetActorLocation()) < 80.0 * 80.0)
			{
				bOccupied = true;
				break;
			}
		}
		if (!bOccupied)
		{
			return Start;
		}
	}
	// With every start taken, players share the first one. Null comes back only if the world has
	// no player start, and RestartPlayer then uses the origin.
	return First;
}

bool AGameModeBase::AllowCheats(APlayerController* P)
{
	// A listen server's host is refused as well, since only standalone play passes.
	return GetNetMode() == NM_Standalone;
}

bool AGameModeBase::CanServerTravel(const FString& URL, bool bAbsolute)
{
	if (URL.Contains(TEXT("%")))
	{
		UE_LOG(LogGameMode, Error, TEXT("CanServerTravel: '%s' contains '%%' (not allowed in a travel URL)."), *URL);
		return false;
	}
	const FURL TravelURL(URL);
	// The URL must name a map and no host, because server travel opens the map on this server.
	// Both failures give the same log text.
	if (!TravelURL.IsValid() || !TravelURL.Host.IsEmpty())
	{
		UE_LOG(LogGameMode, Error, TEXT("CanServerTravel: '%s' names no map."), *URL);
		return false;
	}
	return true;
}

void AGameModeBase::ProcessServerTravel(const FString& URL, bool bAbsolute)
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	FURL TravelURL(URL);
	// A server keeps hosting across travel.
	if (World->GetNetMode() == NM_ListenServer || World->GetNetMode() == NM_DedicatedServer)
	{
		TravelURL.AddOption(TEXT("listen"));
	}
	// Stored on the world because the queued task passes only the world; TickPendingTravel takes
	// the destination from NextURL.
	World->NextURL = TravelURL.ToString();
	// The world may be destroyed before the task runs. The weak pointer then gives null and the
	// travel is dropped, where a raw pointer would dangle.
	TWeakObjectPtr<UWorld> WeakWorld(World);
	// The world cannot be replaced while it ticks: travel at the start of the next engine frame.
	FGameThreadTaskQueue::Get().Enqueue([WeakWorld]()
	{
		if (UWorld* TravellingWorld = WeakWorld.Get())
		{
			FGameMapLoader::TickPendingTravel(TravellingWorld);
		}
	});
}

// Counts the world's controllers afresh on each call, so no counter can drift. Controllers being
// destroyed are left out, which frees their place for AtCapacity at once, and a controller without
// a player state counts neither as player nor as spectator.
int32 AGameModeBase::GetNumPlayers() const
{
	int32 Count = 0;
	const UWorld* World = GetWorld();
	if (!World)
	{
		return 0;
	}
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* PC = It->Get();
		const APlayerState* State = PC ? PC->GetPlayerState() : nullptr;
		if (State && !State->IsOnlyASpectator() && !PC->IsActorBeingDestroyed())
		{
			++Count;
		}
	}
	return Count;
}

int32 AGameModeBase::GetNumSpectators() const
{
	int32 Count = 0;
	const UWorld* World = GetWorld();
	if (!World)
	{
		return 0;
	}
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		const APlayerController* PC = It->Get();
		const APlayerState* State = PC ? PC->GetPlayerState() : nullptr;
		if (State && State->IsOnlyASpectator() && !PC->IsActorBeingDestroyed())
		{
			++Count;
		}
	}
	return Count;
}
