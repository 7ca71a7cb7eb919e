// UGX_CharacterPopulationManager: one population of non-player characters around the players, run from
// one spawn config (outer: the population subsystem).
//
// It owns the population's records: a record outlives its character, so a character culled when the
// players leave comes back with its saved state when they return. The ground is cut into square zones
// of the config's CellSize; each zone counts the records that live in it, and new records are made in
// a player's zone only while its count is below the config's target.
//
// Every population update does, per player: spawn the records near the player that have no character,
// try MaxQueryTriesPerTick random points of the player's zone for new records, and finally cull the
// characters that no player is near (their state is saved first). Characters of this population's tag
// that some other code spawned are adopted: they get a record and join the active characters, so they
// are culled and saved like the rest and never spawned a second time.
//
// Zone counts: a record is counted once, in the zone of its last known location. A record that moves
// to another zone moves its count; a spawn asked again for a record in the same zone changes nothing;
// after a load the counts start empty and the refresh counts each record once. New records never take
// a zone past its target (records that walk in may).
//
// Records are found by a two-level hash grid (level-0 cells of CellSize) over their last known bounds,
// kept current by each character's transform updates.
// Game thread only. Callbacks from the spawning subsystem and from characters hold the manager weakly.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"
#include "Core/Math/Box.h"
#include "Engine/AI/HierarchicalHashGrid2D.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterRecord.h"
#include "Object/UObject/Object.h"

class ACharacter;
class APawn;
class APlayerState;
class USceneComponent;
class UGX_CharacterSpawnConfig;
class UGX_CharacterPopulationSubsystem;

// What became of one try for a new record.
enum class EGX_PopulationSpawnTry : uint8
{
	Created,
	// The zone of the point has reached its target.
	ZoneFull,
	// A player is closer than the spawn radius's lower bound.
	TooCloseToPlayer,
	// No player is within the cull distance: the character would be culled at once.
	NoPlayerNear,
	// A record lies within MinDistanceBetweenSpawnedCharacters.
	RecordTooClose,
	// The ground query found no ground (or the point is in no allowed biome).
	NoGround,
	// The point lies in a spawn blocking volume.
	Blocked,
};

class UGX_CharacterPopulationManager : public UObject
{
	KCLASS_DECLARE(UGX_CharacterPopulationManager, UObject)

public:
	UGX_CharacterPopulationManager() = default;

	using FRecordGrid = THierarchicalHashGrid2D<2, 4, FGX_CharacterRecordKey>;

	// Saved: the config, the records and the last key issued.
	UGX_CharacterSpawnConfig* CharacterSpawnConfig = nullptr;
	TMap<FGX_CharacterRecordKey, FGX_CharacterRecord> CharacterRecords;
	uint32 NextRecordId = 0;

	// Sets the config once and builds the record grid. False (with a warning or error) for a missing
	// config, a second config, or a config whose CellSize or spawn radius bounds cannot run.
	bool InitializeFromConfig(UGX_CharacterSpawnConfig* InCharacterSpawnConfig);
	// After a load: rebuilds what is not saved (record grid, zone counts, the binding to the spawning
	// subsystem) and files every record at its last known bounds. No record is active afterwards.
	void RefreshAfterLoad();

	// One population update for these players (the game state's player array).
	void UpdatePopulation(const TArray<APlayerState*>& PlayerStates);

	// Makes a record at Location (not yet in the grid) and counts it in its zone.
	FGX_CharacterRecord& CreateCharacterRecord(const FVector& Location);
	// Marks the record active and asks the spawning subsystem for its character. The invalid handle
	// (and a warning) when it is already active.
	FGX_CharacterSpawnHandle RequestCharacterSpawn(FGX_CharacterRecord& Record);
	// The record's own spawn callback.
	void OnCharacterSpawned(FGameplayTag CharacterTag, ACharacter* SpawnedCharacter, FGX_CharacterSpawnHandle SpawnHandleId,
		FGX_CharacterRecordKey RecordKey);
	// Every spawn of the spawning subsystem: this manager's own are ticked off, foreign ones of its tag adopted.
	void HandleCharacterSpawned(FGameplayTag CharacterTag, ACharacter* SpawnedCharacter, FGX_CharacterSpawnHandle SpawnHandleId);
	// A request of this manager that can never spawn: the record stays inactive and saved, and is not
	// asked for again in this run.
	void HandleCharacterSpawnFailed(FGameplayTag CharacterTag, FGX_CharacterSpawnHandle SpawnHandleId, FGX_CharacterRecordKey RecordKey);
	// A character's root moved.
	void UpdateCharacterLocation(USceneComponent* Component, FGX_CharacterRecordKey RecordKey);
	// Re-files the record at its character's location (or its last known bounds) and keeps the zone counts.
	void UpdatePosition(FGX_CharacterRecord& Record, bool bForced);

	// Appends the records whose last known bounds' centre lies strictly inside Bounds in X and Y.
	void GetCharactersWithinBounds(const FBox& Bounds, TArray<const FGX_CharacterRecord*>& OutRecords) const;
	void GetCharactersWithinBounds(const FVector& Location, float Radius, TArray<const FGX_CharacterRecord*>& OutRecords) const;

	void SpawnInactiveCharacters(const APawn* Pawn, float Radius);
	void SpawnNewCharacters(const APawn* Pawn, const TArray<APlayerState*>& PlayerStates, float MinSpawnRadius);
	// One try of SpawnNewCharacters at the point Q (a point of the pawn's zone) for Target records per zone.
	EGX_PopulationSpawnTry TrySpawnNewCharacter(const FVector& Q, const TArray<APlayerState*>& PlayerStates, uint32 Target, float MinSpawnRadius);

	// Saves the character of ActiveCharacters[Index], destroys it and makes the record inactive.
	void CullActor(int32 Index);

	const FGX_CharacterRecord* FindRecord(const FGX_CharacterRecordKey& Key) const { return CharacterRecords.Find(Key); }
	FGX_CharacterRecord* FindRecord(const FGX_CharacterRecordKey& Key) { return CharacterRecords.Find(Key); }

	// One frame of debug lines (each group behind its console variable).
	void DrawDebug() const;

	// Queries (script-callable, no side effects).
	const TArray<FGX_CharacterRecordKey>& GetActiveCharacters() const { return ActiveCharacters; }
	const TMap<FGX_CharacterRecordKey, FGX_CharacterRecord>& GetAllCharacterRecords() const { return CharacterRecords; }
	float GetCellSize() const;
	UGX_CharacterSpawnConfig* GetCharacterSpawnConfig() const { return CharacterSpawnConfig; }
	uint32 GetPopulationCountAtLocation(const FVector& Location) const;
	const TMap<FGX_HashableCellLocation, uint32>& GetPopulationCountPerCell() const { return PopulationCountPerCell; }
	uint32 GetTotalPopulationCount() const;
	bool HandlesCharacterTag(const FGameplayTag& Tag) const;
	bool IsCharacterActive(const FGX_CharacterRecordKey& RecordKey) const { return ActiveCharacters.Contains(RecordKey); }
	const FRecordGrid& GetRecordGrid() const { return RecordGrid; }
	// The zone of a location under this population's CellSize.
	FGX_HashableCellLocation GetCellOf(const FVector& Location) const;

private:
	UGX_CharacterPopulationSubsystem* GetPopulationSubsystem() const;
	void BindToSpawningSubsystem();
	// The ground height at Q (the voxel layer, or a line trace with "Population.EnableTraceSpawning").
	bool QueryGroundHeight(const FVector& Q, double& OutHeight) const;
	void AddToZone(const FGX_HashableCellLocation& Cell);
	void RemoveFromZone(const FGX_HashableCellLocation& Cell);

	// Keys of the records whose character has been requested or is alive, in request order.
	TArray<FGX_CharacterRecordKey> ActiveCharacters;
	TSet<FGX_CharacterSpawnHandle> RequestedSpawnHandles;
	// Records whose spawn can never succeed in this run.
	TSet<FGX_CharacterRecordKey> UnspawnableRecords;
	TMap<FGX_HashableCellLocation, uint32> PopulationCountPerCell;
	// The records counted in PopulationCountPerCell (each once, in the zone of its last known bounds).
	TSet<FGX_CharacterRecordKey> CountedRecords;
	FRecordGrid RecordGrid;
	bool bBoundToSpawning = false;
};
