/*
 * Keeps a player's record in step with the game state's list and can copy it into another record.
 * Registration happens once the components are initialised, and both EndPlay and Destroyed take
 * the record off the list again. bRegisteredWithGameState ties these together, so an add is
 * matched by at most one remove.
 */
#include "Engine/GameFramework/PlayerState.h"

#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/World/World.h"

#include <atomic>

APlayerState::APlayerState()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	NetUpdateFrequency = 1.f;
}

void APlayerState::SetPlayerName(const FString& S)
{
	PlayerNamePrivate = S;
	OnRep_PlayerName();
}

void APlayerState::SetPawnPrivate(APawn* InPawn)
{
	if (InPawn == PawnPrivate)
	{
		return;
	}
	APawn* const OldPawn = PawnPrivate;
	// Changed before the broadcast, so a listener that calls GetPawn already sees the new pawn.
	PawnPrivate = InPawn;
	OnPawnSet.Broadcast(this, InPawn, OldPawn);
}

AController* APlayerState::GetOwningController() const
{
	return Cast<AController>(GetOwner());
}

APlayerController* APlayerState::GetPlayerController() const
{
	return Cast<APlayerController>(GetOwner());
}

void APlayerState::ClientInitialize(AController* C)
{
	SetOwner(C);
}

bool APlayerState::ShouldBroadCastWelcomeMessage(bool bExiting) const
{
	return !bIsInactive && GetNetMode() != NM_Standalone;
}

// Copies from this record into the argument, not the other way round. The spectator, bot and
// inactive flags and the pawn stay as the target has them.
void APlayerState::CopyProperties(APlayerState* PlayerState)
{
	if (!PlayerState)
	{
		return;
	}
	PlayerState->SetScore(Score);
	PlayerState->SetPlayerName(PlayerNamePrivate);
	PlayerState->SetPlayerId(PlayerId);
	PlayerState->SetUniqueId(UniqueId);
	// Replaces any time the target stamped on itself in PostInitializeComponents.
	PlayerState->StartTime = StartTime;
}

void APlayerState::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	UWorld* World = GetWorld();
	if (World && HasAuthority())
	{
		StartTime = static_cast<int32>(World->GetTimeSeconds());
	}
	RegisterWithGameState();
}

void APlayerState::RegisterWithGameState()
{
	UWorld* World = GetWorld();
	AGameStateBase* GameState = World ? World->GetGameState() : nullptr;
	if (GameState && !bRegisteredWithGameState)
	{
		GameState->AddPlayerState(this);
		bRegisteredWithGameState = true;
	}
}

void APlayerState::UnregisterFromGameState()
{
	if (!bRegisteredWithGameState)
	{
		return;
	}
	// Cleared before the lookup, so a second call returns early even when the world or game state
	// was already gone.
	bRegisteredWithGameState = false;
	UWorld* World = GetWorld();
	if (AGameStateBase* GameState = World ? World->GetGameState() : nullptr)
	{
		GameState->RemovePlayerState(this);
	}
}

void APlayerState::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	UnregisterFromGameState();
	Super::EndPlay(EndPlayReason);
}

void APlayerState::Destroyed()
{
	UnregisterFromGameState();
	Super::Destroyed();
}
