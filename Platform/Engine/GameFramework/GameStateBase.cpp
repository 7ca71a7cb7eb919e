/*
 * Keeps the state of the game that the server and clients share, and ties it to the world.
 * Initialisation registers the object with the world and gathers the player states already there,
 * Tick copies the server's clock into a replicated field, and EndPlay takes the registration back.
 */
#include "Engine/GameFramework/GameStateBase.h"

#include "Engine/GameFramework/GameModeBase.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/GameFramework/SpectatorPawn.h"
#include "Engine/World/EngineUtils.h"
#include "Engine/World/World.h"

// PlayerArray is not listed for replication; each machine fills its own from the player states it
// holds.
KCLASS_DEFINE(AGameStateBase,
	KPROPERTY_REPNOTIFY(GameModeClass, OnRep_GameModeClass),
	KPROPERTY_REPNOTIFY(SpectatorClass, OnRep_SpectatorClass),
	KPROPERTY_REPNOTIFY(bReplicatedHasBegunPlay, OnRep_ReplicatedHasBegunPlay),
	KPROPERTY(ReplicatedWorldTimeSecondsDouble, CPF_Net))

AGameStateBase::AGameStateBase()
{
	bReplicates = true;
	bAlwaysRelevant = true;
	PrimaryActorTick.bCanEverTick = true;
}

void AGameStateBase::PostInitializeComponents()
{
	Super::PostInitializeComponents();
	UWorld* World = GetWorld();
	if (!World)
	{
		return;
	}
	World->SetGameState(this);
	// Player states that arrived before the game state (a client joining) are listed now.
	for (TActorIterator<APlayerState> It(World); It; ++It)
	{
		if (!It->IsActorBeingDestroyed())
		{
			AddPlayerState(*It);
		}
	}
}

void AGameStateBase::AddPlayerState(APlayerState* PlayerState)
{
	if (PlayerState && !PlayerState->IsInactive())
	{
		// AddUnique matters because the scan in PostInitializeComponents can meet a player state
		// that has already added itself.
		PlayerArray.AddUnique(PlayerState);
	}
}

void AGameStateBase::RemovePlayerState(APlayerState* PlayerState)
{
	PlayerArray.Remove(PlayerState);
}

APlayerState* AGameStateBase::GetPlayerStateFromUniqueNetId(const FUniqueNetIdRepl& InPlayerId) const
{
	for (APlayerState* State : PlayerArray)
	{
		if (State && State->GetUniqueId() == InPlayerId)
		{
			return State;
		}
	}
	return nullptr;
}

void AGameStateBase::HandleBeginPlay()
{
	bReplicatedHasBegunPlay = true;
	// Called by hand so that the server runs the same notify as the clients.
	OnRep_ReplicatedHasBegunPlay();
}

void AGameStateBase::OnRep_ReplicatedHasBegunPlay()
{
}

bool AGameStateBase::HasMatchStarted() const
{
	return HasBegunPlay();
}

AGameModeBase* AGameStateBase::GetDefaultGameMode() const
{
	// This is the class default object, not the running game mode, so it needs only the class.
	return GameModeClass ? GameModeClass.GetDefaultObject() : nullptr;
}

double AGameStateBase::GetServerWorldTimeSeconds() const
{
	const UWorld* World = GetWorld();
	if (HasAuthority() && World)
	{
		return World->GetTimeSeconds();
	}
	// Clients get the last replicated value, which stands still between updates and is 0 before
	// the first.
	return ReplicatedWorldTimeSecondsDouble;
}

void AGameStateBase::Tick(float DeltaSeconds)
{
	Super::Tick(DeltaSeconds);
	if (HasAuthority())
	{
		if (const UWorld* World = GetWorld())
		{
			ReplicatedWorldTimeSecondsDouble = World->GetTimeSeconds();
		}
	}
}

void AGameStateBase::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	if (UWorld* World = GetWorld())
	{
		// Clears the slot only while this object holds it, so a game state registered later stays
		// in place.
		if (World->GetGameState() == this)
		{
			World->SetGameState(nullptr);
		}
	}
	Super::EndPlay(EndPlayReason);
}
