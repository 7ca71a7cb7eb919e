/*
 * Keeps one value of the mutators alive across map loads and republishes it through a new actor in
 * each map the server opens. SetMutators stores the value and forwards it to the live actor, whose
 * change event writes it back here, so both copies agree whichever side was set. The actor is held
 * weakly because it belongs to its world and can go away with it.
 */
#include "KestruneGame/Core/GX_MutatorSubsystem.h"

#include "Core/Logging/Log.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/GameMapLoader.h"
#include "Engine/World/World.h"
#include "KestruneGame/Core/GX_MutatorSyncActor.h"
#include "KestruneGame/System/KestruneLogChannels.h"


void UGX_MutatorSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	FGameMapLoader::OnPostLoadMapWithWorld().AddUObject(this, &UGX_MutatorSubsystem::HandlePostLoadMap);
}

void UGX_MutatorSubsystem::Deinitialize()
{
	FGameMapLoader::OnPostLoadMapWithWorld().RemoveAll(this);
	if (AGX_MutatorSyncActor* Actor = SyncActor.Get())
	{
		Actor->Destroy();
	}
	SyncActor.Reset();
	Super::Deinitialize();
}

void UGX_MutatorSubsystem::SetMutators(const FGX_Mutators& InMutators)
{
	Mutators = InMutators;
	if (AGX_MutatorSyncActor* Actor = SyncActor.Get())
	{
		// The actor's event calls OnMutatorsUpdated, which stores the same value again.
		Actor->SetMutators(InMutators);
	}
}

void UGX_MutatorSubsystem::HandlePostLoadMap(UWorld* World)
{
	// The load event is static, so every game instance in the process hears every load; only a
	// world of this instance counts.
	if (!World || World->GetGameInstance() != GetGameInstance())
	{
		UE_LOG(LogMutatorSubsystem, Verbose, TEXT("Skipping post load due to callback from other PIE-world"));
		return;
	}
	// Clients receive the server's actor by replication and must not spawn one of their own.
	if (World->IsNetMode(NM_Client))
	{
		UE_LOG(LogMutatorSubsystem, Verbose, TEXT("Skipping post load due to being a client"));
		return;
	}
	if (AGX_MutatorSyncActor* Previous = SyncActor.Get())
	{
		Previous->Destroy();
	}
	SyncActor.Reset();

	FActorSpawnParameters Params;
	Params.Name = FName(TEXT("MutatorSyncActor"));
	AGX_MutatorSyncActor* Actor = World->SpawnActor<AGX_MutatorSyncActor>(Params);
	if (!Actor)
	{
		// The spawn is logged by the world; without an actor the clients simply keep their defaults.
		UE_LOG(LogMutatorSubsystem, Error, TEXT("Could not spawn the mutator sync actor in %s."), *World->GetName());
		return;
	}
	// Never saved with the level.
	Actor->SetFlags(RF_Transient);
	SyncActor = Actor;
	// Filled before the event is bound, so this first broadcast does not come back into
	// OnMutatorsUpdated.
	Actor->SetMutators(Mutators);
	Actor->OnMutatorsChanged.AddUObject(this, &UGX_MutatorSubsystem::OnMutatorsUpdated);
}

void UGX_MutatorSubsystem::OnMutatorsUpdated(const FGX_Mutators& /*Previous*/, const FGX_Mutators& New)
{
	Mutators = New;
}

AGX_MutatorSyncActor* UGX_MutatorSubsystem::GetSyncActor() const
{
	return SyncActor.Get();
}
