// UGX_CharacterPopulationSubsystem: the entry point of the character population of a world (only where
// the game is not a network client).
//
// InitializeCharacterPopulation loads every "CharacterSpawnConfig" asset asynchronously, makes one
// population manager per enabled config (one per character tag, the first to arrive), logs
// "Initialized {0} Character Population Managers.", runs one update at once and then one every
// TickInterval seconds, and broadcasts OnCharacterPopulationInitialized. A call while the configs are
// loading, or once the update runs, warns and changes nothing. Managers restored by a load (the
// subsystem's save handler calls InitializeCharacterPopulation) get the repeating update started
// instead of a second set of managers; their first update runs on the next frame, once every manager
// of the load has been refreshed.
//
// It also keeps the spawn blocking volumes (no new character inside one) and draws the managers' debug
// views every frame.
// Game thread only. The asset callback and the timer hold the subsystem weakly.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/Timer/TimerHandle.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"

class AGameStateBase;
class FStreamableHandle;
class AGX_CharacterSpawnBlockingVolume;
class UGX_CharacterPopulationManager;
class UGX_CharacterPopulationSettings;

DECLARE_MULTICAST_DELEGATE(FOnCharacterPopulationInitialized);

class UGX_CharacterPopulationSubsystem : public UTickableWorldSubsystem
{
	KCLASS_DECLARE(UGX_CharacterPopulationSubsystem, UTickableWorldSubsystem)

public:
	UGX_CharacterPopulationSubsystem() = default;

	AGameStateBase* GameState = nullptr;
	// Registered blocking volumes; a volume may be listed twice.
	TArray<AGX_CharacterSpawnBlockingVolume*> CharacterSpawnBlockingVolumes;
	const UGX_CharacterPopulationSettings* CharacterPopulationSettings = nullptr;
	// Saved: one manager per enabled spawn config, in the order the configs arrived.
	TArray<UGX_CharacterPopulationManager*> CharacterPopulations;

	static UGX_CharacterPopulationSubsystem* Get(const UObject* WorldContextObject);

	void InitializeCharacterPopulation();
	bool IsCharacterPopulationInitialized() const { return !CharacterPopulations.IsEmpty(); }
	// Whether a config load started by InitializeCharacterPopulation has not arrived yet.
	bool IsCharacterPopulationInitializationPending() const { return bLoadingConfigs; }
	// Whether the asset manager knows any spawn config (a world without any has no population to start).
	static bool HasAnyCharacterSpawnConfig();

	const TArray<UGX_CharacterPopulationManager*>& GetCharacterPopulations() const { return CharacterPopulations; }
	UGX_CharacterPopulationManager* GetCharacterPopulationManagerByTag(const FGameplayTag& Tag) const;
	int32 GetPopulationCountForTagInZone(const FGameplayTag& Tag, const FVector& Location) const;
	int32 GetTotalPopulationCountForTag(const FGameplayTag& Tag) const;

	bool IsLocationInBlockingVolume(const FVector& Location) const;
	void AddBlockingVolume(AGX_CharacterSpawnBlockingVolume* Volume);
	void RemoveBlockingVolume(AGX_CharacterSpawnBlockingVolume* Volume);

	// Makes a record of Tag's population at Location (as it is: no ground, zone or distance test) and
	// asks for its character; the invalid handle with a warning when no manager has the tag.
	FGX_CharacterSpawnHandle SpawnCharacterAtLocation(const FGameplayTag& Tag, const FVector& Location);

	FOnCharacterPopulationInitialized& GetOnCharacterPopulationInitialized() { return OnCharacterPopulationInitialized; }

	void OnCharacterSpawnConfigsLoaded(TArray<FPrimaryAssetId> ConfigIds);
	// One population update of every manager for the game state's players.
	void ProcessCharacterPopulation();
	// Whether the repeating update runs.
	bool IsPopulationUpdateRunning() const;

	bool ShouldCreateSubsystem(UObject* Outer) const override;
	void OnWorldBeginPlay(UWorld& InWorld) override;
	void Tick(float DeltaTime) override;
	ETickableTickType GetTickableTickType() const override;

private:
	// The repeating update, then (bFirstUpdateNow) one update at once, then the broadcast.
	void StartPopulationUpdates(bool bFirstUpdateNow);

	FOnCharacterPopulationInitialized OnCharacterPopulationInitialized;
	FTimerHandle UpdateTimerHandle;
	// The config load in flight (held until it completes: a combined handle nobody holds is dropped).
	TSharedPtr<FStreamableHandle> ConfigLoadHandle;
	bool bLoadingConfigs = false;
};
