/*
 * Runs the character populations of one world, with one manager per enabled spawn config.
 * InitializeCharacterPopulation requests the configs, OnCharacterSpawnConfigsLoaded turns them
 * into managers, and StartPopulationUpdates sets the repeating timer that hands the game state's
 * players to each manager. After a load the managers already exist, so only the timer is started.
 * Queries and direct spawns find their manager by character tag, and the blocking volumes
 * registered here are shared by all populations.
 */
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"

#include "Core/Logging/Log.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/StreamableManager.h"
#include "Engine/Engine/Engine.h"
#include "Engine/GameFramework/GameStateBase.h"
#include "Engine/Timer/TimerManager.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnBlockingVolume.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/UObjectGlobals.h"

// The managers are the only property registered for saving. The timer handle is not, so after a
// load the list can be filled while no update is running, the state InitializeCharacterPopulation
// checks for.
KCLASS_DEFINE(UGX_CharacterPopulationSubsystem, KPROPERTY(CharacterPopulations, CPF_SaveGame | CPF_InstancedReference))

UGX_CharacterPopulationSubsystem* UGX_CharacterPopulationSubsystem::Get(const UObject* WorldContextObject)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	return World ? World->GetSubsystem<UGX_CharacterPopulationSubsystem>() : nullptr;
}

bool UGX_CharacterPopulationSubsystem::ShouldCreateSubsystem(UObject* Outer) const
{
	const UWorld* World = Cast<UWorld>(Outer);
	if (!IsValid(World) || World->bIsTearingDown || !World->IsGameWorld())
	{
		return false;
	}
	// Standalone games and both kinds of server pass; a network client gets no subsystem, so Get
	// returns null there and callers must expect it.
	return World->GetNetMode() == NM_DedicatedServer || World->GetNetMode() != NM_Client;
}

void UGX_CharacterPopulationSubsystem::OnWorldBeginPlay(UWorld& InWorld)
{
	Super::OnWorldBeginPlay(InWorld);
	GameState = InWorld.GetGameState();
	CharacterPopulationSettings = UGX_CharacterPopulationSettings::Get();
}

// Looks only at asset ids and loads nothing. A disabled config counts too, so true does not
// promise that a manager will be created.
bool UGX_CharacterPopulationSubsystem::HasAnyCharacterSpawnConfig()
{
	UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	TArray<FPrimaryAssetId> Ids;
	return AssetManager && AssetManager->GetPrimaryAssetIdList(UGX_CharacterSpawnConfig::PrimaryAssetType, Ids) && !Ids.IsEmpty();
}

void UGX_CharacterPopulationSubsystem::InitializeCharacterPopulation()
{
	// The list of managers stays empty until the load completes, so without this flag a second
	// call in the meantime would request the configs again and build managers twice.
	if (bLoadingConfigs)
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning,
			TEXT("InitializeCharacterPopulation called while the Character Spawn Configs are still loading; nothing changes."));
		return;
	}
	if (!CharacterPopulations.IsEmpty())
	{
		if (!IsPopulationUpdateRunning())
		{
			// Managers restored by a load: they need their update, not a second set of managers. The
			// first update waits for the next frame, so that every manager of the load is refreshed first.
			UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("Restored %d Character Population Managers."), CharacterPopulations.Num());
			StartPopulationUpdates(false);
			return;
		}
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("InitializeCharacterPopulation called on already initialized Character Population Subsystem."));
		return;
	}
	UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	const FPrimaryAssetType ConfigType = GetDefault<UGX_CharacterSpawnConfig>()->GetPrimaryAssetId().PrimaryAssetType;
	TArray<FPrimaryAssetId> ConfigIds;
	if (AssetManager)
	{
		AssetManager->GetPrimaryAssetIdList(ConfigType, ConfigIds);
	}
	if (ConfigIds.IsEmpty())
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("No Character Spawn Config assets found for population initialization."));
		return;
	}
	CharacterPopulations.Reserve(ConfigIds.Num());
	bLoadingConfigs = true;
	// AssetManager cannot be null here, since ConfigIds is filled only through it. The ids travel
	// with the delegate because this local array is gone by the time the callback runs.
	ConfigLoadHandle = AssetManager->LoadPrimaryAssets(ConfigIds, TArray<FName>(),
		FStreamableDelegate::CreateUObject(this, &UGX_CharacterPopulationSubsystem::OnCharacterSpawnConfigsLoaded, ConfigIds));
	if (!ConfigLoadHandle.IsValid() || ConfigLoadHandle->HasLoadCompleted())
	{
		// Nothing to wait for (already in memory, or nothing could be requested): the completion would
		// never be called, so it runs on the next frame, as a load's would.
		if (UWorld* World = GetWorld())
		{
			World->GetTimerManager().SetTimerForNextTick(
				FTimerDelegate::CreateUObject(this, &UGX_CharacterPopulationSubsystem::OnCharacterSpawnConfigsLoaded, ConfigIds));
		}
	}
}

void UGX_CharacterPopulationSubsystem::OnCharacterSpawnConfigsLoaded(TArray<FPrimaryAssetId> ConfigIds)
{
	bLoadingConfigs = false;
	ConfigLoadHandle.Reset();
	UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	for (const FPrimaryAssetId& Id : ConfigIds)
	{
		UGX_CharacterSpawnConfig* Config = AssetManager ? AssetManager->GetPrimaryAssetObject<UGX_CharacterSpawnConfig>(Id) : nullptr;
		if (!IsValid(Config))
		{
			UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("Failed to load Character Spawn Config asset: %s"), *Id.ToString());
			continue;
		}
		if (!Config->IsEnabled)
		{
			UE_LOG(LogGXCharacterPopulationSubsystem, Verbose, TEXT("Character Spawn Config %s is disabled. Skipping population manager creation."),
				*Id.ToString());
			continue;
		}
		// The first config in id order wins a tag. With three configs, where the third's tag is
		// already handled by the first's manager, two managers result.
		if (GetCharacterPopulationManagerByTag(Config->CharacterTag) != nullptr)
		{
			continue;
		}
		UGX_CharacterPopulationManager* Manager = NewObject<UGX_CharacterPopulationManager>(this);
		// A manager that refuses its config never enters the list, so it is neither updated nor
		// saved with the others.
		if (!Manager->InitializeFromConfig(Config))
		{
			Manager->MarkAsGarbage();
			continue;
		}
		CharacterPopulations.Add(Manager);
	}
	UE_LOG(LogGXCharacterPopulationSubsystem, Log, TEXT("Initialized %d Character Population Managers."), CharacterPopulations.Num());
	// Reached even when no config produced a manager, so listeners still hear that initialization
	// has finished.
	StartPopulationUpdates(true);
}

// Setting the timer on the same handle replaces an earlier one, so updates never run at double
// rate. With an interval of 5 seconds, a fresh start updates at about 0, 5 and 10 seconds.
// Listeners are told after that first update on a fresh start, but before it on a restored one.
// Without a world nothing starts and nothing is broadcast.
void UGX_CharacterPopulationSubsystem::StartPopulationUpdates(bool bFirstUpdateNow)
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	const float Interval = UGX_CharacterPopulationSettings::Get()->TickInterval;
	World->GetTimerManager().SetTimer(UpdateTimerHandle, FTimerDelegate::CreateUObject(this, &UGX_CharacterPopulationSubsystem::ProcessCharacterPopulation),
		Interval, true);
	if (bFirstUpdateNow)
	{
		ProcessCharacterPopulation();
	}
	else
	{
		World->GetTimerManager().SetTimerForNextTick(FTimerDelegate::CreateUObject(this, &UGX_CharacterPopulationSubsystem::ProcessCharacterPopulation));
	}
	OnCharacterPopulationInitialized.Broadcast();
}

bool UGX_CharacterPopulationSubsystem::IsPopulationUpdateRunning() const
{
	const UWorld* World = GetWorld();
	return World && World->GetTimerManager().IsTimerActive(UpdateTimerHandle);
}

void UGX_CharacterPopulationSubsystem::ProcessCharacterPopulation()
{
	UE_LOG(LogGXCharacterPopulationSubsystem, Verbose, TEXT("Processing Character Populations."));
	// Without a valid game state this round is dropped, but the timer keeps running and the next
	// round tries again. An empty player array still reaches the managers.
	if (!IsValid(GameState))
	{
		return;
	}
	// A copy: an update may spawn or destroy characters, never players, but the array is the game state's.
	const TArray<APlayerState*> PlayerStates = GameState->PlayerArray;
	for (UGX_CharacterPopulationManager* Manager : CharacterPopulations)
	{
		if (IsValid(Manager))
		{
			Manager->UpdatePopulation(PlayerStates);
		}
	}
}

// Drawing happens every frame, independent of the much slower population timer.
void UGX_CharacterPopulationSubsystem::Tick(float DeltaTime)
{
	Super::Tick(DeltaTime);
	for (const UGX_CharacterPopulationManager* Manager : CharacterPopulations)
	{
		if (IsValid(Manager))
		{
			Manager->DrawDebug();
		}
	}
}

ETickableTickType UGX_CharacterPopulationSubsystem::GetTickableTickType() const
{
	// The class default object is a template and has no world to draw in, so it must not tick.
	return IsTemplate() ? ETickableTickType::Never : ETickableTickType::Always;
}

// Returns the first match in list order, or null. The duplicate check during initialization relies
// on this same lookup.
UGX_CharacterPopulationManager* UGX_CharacterPopulationSubsystem::GetCharacterPopulationManagerByTag(const FGameplayTag& Tag) const
{
	for (UGX_CharacterPopulationManager* Manager : CharacterPopulations)
	{
		if (IsValid(Manager) && Manager->HandlesCharacterTag(Tag))
		{
			return Manager;
		}
	}
	return nullptr;
}

// Zero can mean an empty zone or a tag that no manager handles; callers cannot tell the two apart.
int32 UGX_CharacterPopulationSubsystem::GetPopulationCountForTagInZone(const FGameplayTag& Tag, const FVector& Location) const
{
	const UGX_CharacterPopulationManager* Manager = GetCharacterPopulationManagerByTag(Tag);
	return Manager ? int32(Manager->GetPopulationCountAtLocation(Location)) : 0;
}

int32 UGX_CharacterPopulationSubsystem::GetTotalPopulationCountForTag(const FGameplayTag& Tag) const
{
	const UGX_CharacterPopulationManager* Manager = GetCharacterPopulationManagerByTag(Tag);
	return Manager ? int32(Manager->GetTotalPopulationCount()) : 0;
}

bool UGX_CharacterPopulationSubsystem::IsLocationInBlockingVolume(const FVector& Location) const
{
	for (const AGX_CharacterSpawnBlockingVolume* Volume : CharacterSpawnBlockingVolumes)
	{
		// A volume under destruction may still be registered, so it is ignored here and stops
		// blocking at once.
		if (IsValid(Volume) && !Volume->IsActorBeingDestroyed() && Volume->EncompassesPoint(Location))
		{
			return true;
		}
	}
	return false;
}

void UGX_CharacterPopulationSubsystem::AddBlockingVolume(AGX_CharacterSpawnBlockingVolume* Volume)
{
	CharacterSpawnBlockingVolumes.Add(Volume);
}

void UGX_CharacterPopulationSubsystem::RemoveBlockingVolume(AGX_CharacterSpawnBlockingVolume* Volume)
{
	CharacterSpawnBlockingVolumes.Remove(Volume);
}

FGX_CharacterSpawnHandle UGX_CharacterPopulationSubsystem::SpawnCharacterAtLocation(const FGameplayTag& Tag, const FVector& Location)
{
	UGX_CharacterPopulationManager* Manager = GetCharacterPopulationManagerByTag(Tag);
	if (IsValid(Manager))
	{
		// This path checks neither the zone's target, the players' distance nor the blocking
		// volumes. The new record still counts in its zone, so it leaves less room for the random
		// spawns of later updates.
		return Manager->RequestCharacterSpawn(Manager->CreateCharacterRecord(Location));
	}
	UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("SpawnCharacterAtLocation: No Population Manager found for Character Tag %s."),
		*Tag.GetTagName().ToString());
	return InvalidCharacterSpawnHandle;
}
