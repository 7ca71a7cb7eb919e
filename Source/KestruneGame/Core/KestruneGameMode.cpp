/*
 * Chooses the framework classes of a match, holds its start back until the map has a player start,
 * and saves through the save subsystem. Both save paths meet in that subsystem's outermost save
 * object. StartAutoSave makes sure the object is a game save and starts its timed saving, while
 * ExecuteSave writes one player's data into whatever object is there and creates none. Until an
 * outermost object exists, ExecuteSave therefore returns without saving.
 */
#include "KestruneGame/Core/KestruneGameMode.h"

#include "Core/Logging/Log.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "GXPlayerStart/GX_PlayerStartSubsystem.h"
#include "KestruneGame/Core/GX_GameSession.h"
#include "KestruneGame/Core/KestruneGameState.h"
#include "KestruneGame/Player/KestrunePlayerController.h"
#include "KestruneGame/Player/KestrunePlayerState.h"
#include "KestruneGame/Save/GX_GameSaveLoadObject.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "ZAZoraDoru/Components/GX_PlayerSaveComponent.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

#include <ctime>

KCLASS_DEFINE(AKestruneGameMode, KCLASS_CONFIG(Game),
	KPROPERTY(AutoSaveSaveLoadObject, CPF_Transient))

AKestruneGameMode::AKestruneGameMode()
{
	GameSessionClass = AGX_GameSession::StaticClass();
	GameStateClass = AKestruneGameState::StaticClass();
	PlayerControllerClass = AKestrunePlayerController::StaticClass();
	PlayerStateClass = AKestrunePlayerState::StaticClass();
}

bool AKestruneGameMode::ReadyToStartMatch_Implementation()
{
	// A world without the subsystem counts as not ready, so the match waits instead of starting
	// with nowhere to place players.
	const UGX_PlayerStartSubsystem* PlayerStarts = UGX_PlayerStartSubsystem::Get(this);
	return PlayerStarts && PlayerStarts->HasAnyPlayerStarts();
}

void AKestruneGameMode::GenericPlayerInitialization(AController* C)
{
	Super::GenericPlayerInitialization(C);
	// The cast gives null for controllers of another class; those get the base initialization
	// alone.
	if (AKestrunePlayerController* Controller = Cast<AKestrunePlayerController>(C); IsValid(Controller))
	{
		Controller->GenericPlayerInitialization();
	}
}

void AKestruneGameMode::ReplicateLevelStreaming()
{
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	for (FConstPlayerControllerIterator It = World->GetPlayerControllerIterator(); It; ++It)
	{
		if (APlayerController* Controller = It->Get())
		{
			ReplicateStreamingStatus(Controller);
		}
	}
}

FString AKestruneGameMode::MakeAutoSaveName()
{
	const std::time_t Now = std::time(nullptr);
	std::tm Local = {};
	// localtime_r fills the caller's own struct, where localtime would return a shared static one.
	// The name resolves to one second: a save made at 14:07:09 ends in "-140709", and a second
	// call within that second gives the same name.
	localtime_r(&Now, &Local);
	char Buffer[32] = {};
	std::strftime(Buffer, sizeof(Buffer), "%Y%m%d-%H%M%S", &Local);
	return FString::Printf(TEXT("AutoSave_%s"), Buffer);
}

void AKestruneGameMode::StartAutoSave()
{
	// A second call leaves the running autosave alone. A call that failed for want of a subsystem
	// left the field null, so a later call can still succeed.
	if (IsValid(AutoSaveSaveLoadObject))
	{
		return;
	}
	UGX_SaveSubsystem* SaveSubsystem = UGX_SaveSubsystem::Get(this);
	if (!SaveSubsystem)
	{
		UE_LOG(LogKestrune, Error, TEXT("StartAutoSave: there is no save subsystem; the game is not autosaved."));
		return;
	}
	UGX_SaveLoadObject* Outermost = SaveSubsystem->GetOutermostSaveGameObject();
	UGX_GameSaveLoadObject* SaveObject = Cast<UGX_GameSaveLoadObject>(Outermost);
	// The cast is null both when there is no outermost object and when it is of another class; the
	// check below warns only in the second case.
	if (!IsValid(SaveObject))
	{
		if (IsValid(Outermost))
		{
			// Not a game save: it cannot keep the world seed and the map, so a game save takes its place.
			UE_LOG(LogKestrune, Warning, TEXT("StartAutoSave: the outermost save object %s is a %s, not a game save; a new game save replaces it."),
				*Outermost->GetSaveName(), *Outermost->GetClass()->GetName());
		}
		SaveObject = NewObject<UGX_GameSaveLoadObject>(SaveSubsystem);
		// The object gets its name before the subsystem receives it, so it is not installed
		// unnamed.
		SaveObject->Initialize(MakeAutoSaveName(), nullptr, FString());
		SaveSubsystem->SetOutermostSaveGameObject(SaveObject);
	}
	AutoSaveSaveLoadObject = SaveObject;
	SaveObject->StartAutoSave(AutoSaveIntervalSeconds);
	UE_LOG(LogKestrune, Log, TEXT("Autosave of %s every %.0f s."), *SaveObject->GetSaveName(), AutoSaveIntervalSeconds);
}

void AKestruneGameMode::ExecuteSave(const AController* Controller) const
{
	// A null controller ends in the same warning as a player state of another class.
	AKestrunePlayerState* PlayerState = Controller ? Cast<AKestrunePlayerState>(Controller->GetPlayerState()) : nullptr;
	if (!IsValid(PlayerState))
	{
		UE_LOG(LogKestrune, Warning, TEXT("PlayerState is not valid."));
		return;
	}
	UGX_SaveSubsystem* SaveSubsystem = UGX_SaveSubsystem::Get(this);
	if (!IsValid(SaveSubsystem))
	{
		return;
	}
	UGX_SaveLoadObject* Outermost = SaveSubsystem->GetOutermostSaveGameObject();
	if (!IsValid(Outermost))
	{
		return;
	}
	if (UGX_PlayerSaveComponent* SaveComponent = PlayerState->GetPlayerSaveComponent(); IsValid(SaveComponent))
	{
		SaveComponent->SaveServerPlayerData(Outermost);
	}
}
