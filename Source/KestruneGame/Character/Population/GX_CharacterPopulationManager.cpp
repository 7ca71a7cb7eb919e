/*
 * Keeps one kind of character populated around the players, as records that outlive the spawned
 * actors. UpdatePopulation drives it: stored records near a player are requested again, new spots
 * are tried, and active records near no player are culled. A request marks the record active, and
 * the spawning subsystem answers through callbacks that carry the record's key. RecordGrid,
 * PopulationCountPerCell and CountedRecords are derived from the records and must change in step
 * with them. InitializeFromConfig or RefreshAfterLoad has to succeed before updates, since they
 * size the grid and bind the spawn event.
 */
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"

#include "Core/Logging/Log.h"
#include "Core/Math/MathUtility.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/System/KestruneConsoleVariables.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Physics/HitResult.h"
#include "Voxel/Query/VoxelQueryBlueprintLibrary.h"
#include "ZAZoraDoru/Save/GX_SaveLoadObject.h"
#include "ZAZoraDoru/Save/GX_SaveSubsystem.h"

// Only these three are saved; the grid, the zone counts and the active list are rebuilt by
// RefreshAfterLoad and later updates.
KCLASS_DEFINE(UGX_CharacterPopulationManager, KPROPERTY(CharacterSpawnConfig, CPF_SaveGame),
	KPROPERTY(CharacterRecords, CPF_SaveGame), KPROPERTY(NextRecordId, CPF_SaveGame))

namespace
{
	constexpr float DebugThickness = 40.f;

	bool IsLivePawn(const APawn* Pawn) { return IsValid(Pawn) && !Pawn->IsActorBeingDestroyed(); }

	// Falls back to the world origin when there is no actor or no root component.
	FVector RootLocationOf(const AActor* Actor)
	{
		const USceneComponent* Root = Actor ? Actor->GetRootComponent() : nullptr;
		return Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	}

	UGX_SaveLoadObject* OutermostSaveOf(const UObject* Context)
	{
		const UGX_SaveSubsystem* Saves = UGX_SaveSubsystem::Get(Context);
		return Saves ? Saves->GetOutermostSaveGameObject() : nullptr;
	}

	// The search ends at the first local player, so the result is null when that player has no
	// pawn, even if another local player has one.
	const APawn* FirstLocalPlayerPawn(const UWorld* World)
	{
		if (World == nullptr)
		{
			return nullptr;
		}
		for (auto It = World->GetPlayerControllerIterator(); It; ++It)
		{
			const APlayerController* Controller = It->Get();
			if (IsValid(Controller) && Controller->IsLocalController() && Controller->GetLocalPlayer() != nullptr)
			{
				return Controller->GetPawn();
			}
		}
		return nullptr;
	}
}

// Every check comes before the first change, so a refused config leaves the manager as it was. A
// manager that already has a valid config refuses another.
bool UGX_CharacterPopulationManager::InitializeFromConfig(UGX_CharacterSpawnConfig* InCharacterSpawnConfig)
{
	if (!IsValid(InCharacterSpawnConfig))
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("UGX_CharacterPopulationManager::InitializeFromConfig: InCharacterSpawnConfig is not valid."));
		return false;
	}
	if (IsValid(CharacterSpawnConfig))
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("UGX_CharacterPopulationManager::InitializeFromConfig: CharacterSpawnConfig is already set."));
		return false;
	}
	FString Reason;
	if (!InCharacterSpawnConfig->HasUsableSettings(&Reason))
	{
		// The grid needs a cell size above 0 and every update needs both radius bounds.
		UE_LOG(LogGXCharacterPopulationSubsystem, Error, TEXT("UGX_CharacterPopulationManager::InitializeFromConfig: %s"), *Reason);
		return false;
	}
	CharacterSpawnConfig = InCharacterSpawnConfig;
	RecordGrid.Initialize(CharacterSpawnConfig->CellSize);
	BindToSpawningSubsystem();
	return true;
}

// Expects the saved properties to be in place already and rebuilds everything that follows from
// them.
void UGX_CharacterPopulationManager::RefreshAfterLoad()
{
	FString Reason;
	if (!IsValid(CharacterSpawnConfig) || !CharacterSpawnConfig->HasUsableSettings(&Reason))
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Error, TEXT("UGX_CharacterPopulationManager::RefreshAfterLoad: %s"),
			Reason.IsEmpty() ? TEXT("the loaded manager has no spawn config.") : *Reason);
		return;
	}
	// The derived state is emptied first. A key left in CountedRecords would make UpdatePosition
	// treat its record as counted and leave it out of the fresh zone counts.
	ActiveCharacters.Empty();
	RequestedSpawnHandles.Empty();
	PopulationCountPerCell.Empty();
	CountedRecords.Empty();
	RecordGrid.Initialize(CharacterSpawnConfig->CellSize);
	BindToSpawningSubsystem();
	for (auto& Pair : CharacterRecords)
	{
		// Forced, because a record whose zone has not changed would otherwise return before it is
		// counted.
		UpdatePosition(Pair.Value, true);
	}
}

void UGX_CharacterPopulationManager::BindToSpawningSubsystem()
{
	// Both setup paths come here, so the flag prevents a second binding. With two, the first call
	// would use up the spawn handle and the second would adopt the same character under a new
	// record. If the subsystem is absent the flag stays false, and a later call can still bind.
	if (bBoundToSpawning)
	{
		return;
	}
	if (UGX_CharacterSpawningSubsystem* Spawning = UGX_CharacterSpawningSubsystem::GetSubsystem(this))
	{
		Spawning->OnAnyCharacterSpawned.AddUObject(this, &UGX_CharacterPopulationManager::HandleCharacterSpawned);
		bBoundToSpawning = true;
	}
}

UGX_CharacterPopulationSubsystem* UGX_CharacterPopulationManager::GetPopulationSubsystem() const
{
	// Relies on the manager having been created with the subsystem as its outer; with another
	// outer this is null and TrySpawnNewCharacter skips the blocking volumes.
	return Cast<UGX_CharacterPopulationSubsystem>(GetOuter());
}

float UGX_CharacterPopulationManager::GetCellSize() const
{
	return IsValid(CharacterSpawnConfig) ? CharacterSpawnConfig->CellSize : 0.f;
}

FGX_HashableCellLocation UGX_CharacterPopulationManager::GetCellOf(const FVector& Location) const
{
	return FGX_HashableCellLocation::FromLocation(Location, GetCellSize());
}

uint32 UGX_CharacterPopulationManager::GetPopulationCountAtLocation(const FVector& Location) const
{
	if (!IsValid(CharacterSpawnConfig))
	{
		return 0;
	}
	const uint32* Count = PopulationCountPerCell.Find(GetCellOf(Location));
	return Count ? *Count : 0;
}

uint32 UGX_CharacterPopulationManager::GetTotalPopulationCount() const
{
	uint32 Total = 0;
	for (const auto& Pair : PopulationCountPerCell)
	{
		Total += Pair.Value;
	}
	return Total;
}

bool UGX_CharacterPopulationManager::HandlesCharacterTag(const FGameplayTag& Tag) const
{
	return IsValid(CharacterSpawnConfig) && CharacterSpawnConfig->CharacterTag == Tag;
}

// Runs one pass over the players. Culling waits until all of them have been visited, because a
// record far from one player may be near another. When no player has a live pawn, no key is kept
// and every active character is culled.
void UGX_CharacterPopulationManager::UpdatePopulation(const TArray<APlayerState*>& PlayerStates)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("UGX_CharacterPopulationManager::UpdatePopulation");
	if (!IsValid(CharacterSpawnConfig))
	{
		return;
	}
	const float MinRadius = CharacterSpawnConfig->GetMinSpawnRadiusFromPlayerPawn();
	const float MaxRadius = CharacterSpawnConfig->GetMaxSpawnRadiusFromPlayerPawn();
	const double CullDistance = CharacterSpawnConfig->CullDistance;
	// The keys of the records near any player; keys, not records, because the next player's new
	// records may move the record map's storage.
	TSet<FGX_CharacterRecordKey> KeptKeys;
	TArray<const FGX_CharacterRecord*> Near;
	for (const APlayerState* PlayerState : PlayerStates)
	{
		const APawn* Pawn = IsValid(PlayerState) ? PlayerState->GetPawn() : nullptr;
		if (!IsLivePawn(Pawn))
		{
			continue;
		}
		const FVector P = RootLocationOf(Pawn);
		SpawnInactiveCharacters(Pawn, MaxRadius);
		SpawnNewCharacters(Pawn, PlayerStates, MinRadius);
		Near.Reset();
		// Gathered after the spawning calls, so that records just created near this pawn are
		// included. The area is a square with CullDistance as half its side: at a distance of 100,
		// a character offset by (90, 90) is kept although it is about 127 away.
		GetCharactersWithinBounds(FBox::BuildAABB(P, FVector(CullDistance)), Near);
		for (const FGX_CharacterRecord* Record : Near)
		{
			KeptKeys.Add(Record->RecordKey);
		}
	}
	// Runs backwards because CullActor removes the entry, which shifts only the later entries that
	// were already visited.
	for (int32 Index = ActiveCharacters.Num() - 1; Index >= 0; --Index)
	{
		if (!KeptKeys.Contains(ActiveCharacters[Index]))
		{
			CullActor(Index);
		}
	}
}

// Appends to OutRecords without emptying it. The pointers lead into CharacterRecords, so they must
// not be used after a record has been added.
void UGX_CharacterPopulationManager::GetCharactersWithinBounds(const FBox& Bounds, TArray<const FGX_CharacterRecord*>& OutRecords) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("UGX_CharacterPopulationManager::GetCharactersWithinBounds");
	TArray<FGX_CharacterRecordKey> Keys;
	RecordGrid.Query(Bounds, Keys);
	for (const FGX_CharacterRecordKey& Key : Keys)
	{
		const FGX_CharacterRecord* Record = CharacterRecords.Find(Key);
		if (Record == nullptr)
		{
			continue;
		}
		// The grid only supplies candidates; the exact test is on the centre of the last known
		// bounds. Height is ignored, and a centre exactly on the border is outside.
		const FVector Center = Record->LastKnownBounds.GetCenter();
		if (Center.X > Bounds.Min.X && Center.X < Bounds.Max.X && Center.Y > Bounds.Min.Y && Center.Y < Bounds.Max.Y)
		{
			OutRecords.Add(Record);
		}
	}
}

void UGX_CharacterPopulationManager::GetCharactersWithinBounds(const FVector& Location, float Radius, TArray<const FGX_CharacterRecord*>& OutRecords) const
{
	// Radius is half the side of a square, not a circle.
	GetCharactersWithinBounds(FBox::BuildAABB(Location, FVector(Radius)), OutRecords);
}

void UGX_CharacterPopulationManager::SpawnInactiveCharacters(const APawn* Pawn, float Radius)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("UGX_CharacterPopulationManager::SpawnInactiveCharacters");
	TArray<const FGX_CharacterRecord*> Near;
	GetCharactersWithinBounds(RootLocationOf(Pawn), Radius, Near);
	TArray<FGX_CharacterRecordKey> ToSpawn;
	for (const FGX_CharacterRecord* Record : Near)
	{
		// Skips records that are already active or requested, and those whose spawn failed earlier
		// in this run.
		if (!ActiveCharacters.Contains(Record->RecordKey) && !UnspawnableRecords.Contains(Record->RecordKey))
		{
			ToSpawn.Add(Record->RecordKey);
		}
	}
	// Keys first: a request re-files records in the grid.
	for (const FGX_CharacterRecordKey& Key : ToSpawn)
	{
		// Looked up and tested again, because an earlier request in this loop may have changed the
		// records or the active list.
		if (FGX_CharacterRecord* Record = CharacterRecords.Find(Key); Record && !ActiveCharacters.Contains(Key))
		{
			RequestCharacterSpawn(*Record);
		}
	}
}

void UGX_CharacterPopulationManager::SpawnNewCharacters(const APawn* Pawn, const TArray<APlayerState*>& PlayerStates, float MinSpawnRadius)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("UGX_CharacterPopulationManager::SpawnNewCharacters");
	// The target is scaled by the number of player states passed in, including those without a
	// live pawn.
	const uint32 Target = CharacterSpawnConfig->GetScaledPopulation(PlayerStates.Num());
	const double CellSize = CharacterSpawnConfig->CellSize;
	const FGX_HashableCellLocation C = GetCellOf(RootLocationOf(Pawn));
	// The sampled box is the pawn's own zone, centred on height 0. With a cell size of 1000 and
	// cell (2, -1), X runs from 2000 to 3000, Y from -1000 to 0 and Z from -500 to 500.
	const FVector ZoneMin(C.X * CellSize, C.Y * CellSize, -CellSize / 2.0);
	const FVector ZoneMax((C.X + 1) * CellSize, (C.Y + 1) * CellSize, CellSize / 2.0);
	const uint32 Tries = UGX_CharacterPopulationSettings::Get()->MaxQueryTriesPerTick;
	for (uint32 Try = 0; Try < Tries; ++Try)
	{
		const FVector Q(FMath::FRandRange(ZoneMin.X, ZoneMax.X), FMath::FRandRange(ZoneMin.Y, ZoneMax.Y), FMath::FRandRange(ZoneMin.Z, ZoneMax.Z));
		// The result is not needed: each try uses up one random point, whether or not it leads to
		// a character.
		TrySpawnNewCharacter(Q, PlayerStates, Target, MinSpawnRadius);
	}
}

// Tests one point and creates a record only if every test passes. The ground query and the
// blocking volumes come last, so they run only for points that passed the count and distance
// tests.
EGX_PopulationSpawnTry UGX_CharacterPopulationManager::TrySpawnNewCharacter(const FVector& Q, const TArray<APlayerState*>& PlayerStates,
	uint32 Target, float MinSpawnRadius)
{
	if (GetPopulationCountAtLocation(Q) >= Target)
	{
		return EGX_PopulationSpawnTry::ZoneFull;
	}
	bool bPlayerNear = false;
	for (const APlayerState* PlayerState : PlayerStates)
	{
		const APawn* Pawn = IsValid(PlayerState) ? PlayerState->GetPawn() : nullptr;
		if (!IsLivePawn(Pawn))
		{
			continue;
		}
		const double Distance = FVector::Dist2D(RootLocationOf(Pawn), Q);
		// One player that is too close rules the point out, whatever the distance to the others.
		if (static_cast<float>(Distance) < MinSpawnRadius)
		{
			return EGX_PopulationSpawnTry::TooCloseToPlayer;
		}
		// One player within CullDistance is enough. Farther from everyone, a new character could
		// be culled again by the next update.
		bPlayerNear = bPlayerNear || Distance <= CharacterSpawnConfig->CullDistance;
	}
	if (!bPlayerNear)
	{
		return EGX_PopulationSpawnTry::NoPlayerNear;
	}
	TArray<const FGX_CharacterRecord*> Crowd;
	// Inactive records count too, so a culled character keeps its place free for its return.
	GetCharactersWithinBounds(Q, CharacterSpawnConfig->MinDistanceBetweenSpawnedCharacters, Crowd);
	if (!Crowd.IsEmpty())
	{
		return EGX_PopulationSpawnTry::RecordTooClose;
	}
	double Height = 0.0;
	if (!QueryGroundHeight(Q, Height))
	{
		return EGX_PopulationSpawnTry::NoGround;
	}
	// The random height of Q only served the ground query; the character is placed at the height
	// found.
	const FVector SpawnLocation(Q.X, Q.Y, Height);
	const UGX_CharacterPopulationSubsystem* Population = GetPopulationSubsystem();
	if (Population && Population->IsLocationInBlockingVolume(SpawnLocation))
	{
		return EGX_PopulationSpawnTry::Blocked;
	}
	FGX_CharacterRecord& Record = CreateCharacterRecord(SpawnLocation);
	RequestCharacterSpawn(Record);
	return EGX_PopulationSpawnTry::Created;
}

bool UGX_CharacterPopulationManager::QueryGroundHeight(const FVector& Q, double& OutHeight) const
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return false;
	}
	if (KestruneConsoleVariables::CVarPopulationEnableTraceSpawning.GetValueOnGameThread())
	{
		FHitResult Hit;
		// For a point at height 0 the trace runs from 50000 down to -100000. This mode does not
		// look at the allowed biomes.
		const FVector Start = Q + FVector::UpVector * 50000.0;
		const FVector End = Q - FVector::UpVector * 100000.0;
		if (World->LineTraceSingleByChannel(Hit, Start, End, ECC_Visibility) && Hit.bBlockingHit)
		{
			OutHeight = Hit.Location.Z;
			return true;
		}
		return false;
	}
	const FVoxelQueryResult Result = UVoxelQueryBlueprintLibrary::QueryVoxelLayer(World, UGX_CharacterPopulationSettings::Get()->GetVoxelLayer(), Q,
		CharacterSpawnConfig->BiomesAllowedForSpawning, 100.f);
	if (!Result.bSucceeded || Result.Values.IsEmpty())
	{
		return false;
	}
	OutHeight = Result.Values[0];
	// Without a biome list any answer from the layer will do. With one, at least one metadata
	// value must exceed 0.0001: values of 0 and 0.3 pass, while 0 and 0 fail. OutHeight is already
	// written in that case, so callers must go by the return value.
	if (CharacterSpawnConfig->BiomesAllowedForSpawning.IsEmpty())
	{
		return true;
	}
	for (const float Value : Result.MetadataValues)
	{
		if (Value > 0.0001f)
		{
			return true;
		}
	}
	return false;
}

// Stores and counts a new record but does not file it in RecordGrid; the caller must follow with
// UpdatePosition, directly or through RequestCharacterSpawn. The returned reference holds only
// until another record is added.
FGX_CharacterRecord& UGX_CharacterPopulationManager::CreateCharacterRecord(const FVector& Location)
{
	const FGX_HashableCellLocation HomeCell = GetCellOf(Location);
	// Raised before use, so the field holds the last id given out. It is saved, which keeps new
	// ids from repeating those of loaded records.
	++NextRecordId;
	FGX_CharacterRecord Record;
	Record.RecordKey = FGX_CharacterRecordKey(NextRecordId);
	Record.CharacterName = FString::Printf(TEXT("%s_%u"), IsValid(CharacterSpawnConfig) ? *CharacterSpawnConfig->CharacterTag.ToString() : TEXT(""),
		NextRecordId);
	Record.LastKnownBounds = FGX_CharacterRecord::MakeBounds(Location);
	Record.HomeCell = HomeCell;
	FGX_CharacterRecord& Stored = CharacterRecords.Add(Record.RecordKey, MoveTemp(Record));
	AddToZone(HomeCell);
	// Marked as counted right away, so that the forced UpdatePosition that follows does not count
	// the record a second time.
	CountedRecords.Add(Stored.RecordKey);
	return Stored;
}

FGX_CharacterSpawnHandle UGX_CharacterPopulationManager::RequestCharacterSpawn(FGX_CharacterRecord& Record)
{
	if (ActiveCharacters.Contains(Record.RecordKey))
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("UGX_CharacterPopulationManager::RequestCharacterSpawn: Character is already active."));
		return InvalidCharacterSpawnHandle;
	}
	// The callbacks get a copy of the key rather than a pointer, since the map may move its
	// records before they run.
	const FGX_CharacterRecordKey Key = Record.RecordKey;
	// Marked active before the request goes out, so the next update does not ask for the same
	// record while its character is pending.
	ActiveCharacters.Add(Key);
	UpdatePosition(Record, true);

	FCharacterSpawnRequest Request;
	if (IsValid(CharacterSpawnConfig))
	{
		CharacterSpawnConfig->BuildSpawnRequest(Record.LastKnownBounds.GetCenter(), Request);
	}
	Request.OnSpawnedCallback.BindUObject(this, &UGX_CharacterPopulationManager::OnCharacterSpawned, Key);
	Request.OnSpawnFailedCallback.BindUObject(this, &UGX_CharacterPopulationManager::HandleCharacterSpawnFailed, Key);
	const FGX_CharacterSpawnHandle Handle = UGX_CharacterSpawningSubsystem::RequestCharacterSpawn(Request, this);
	// The handle marks this spawn as the manager's own; without it HandleCharacterSpawned would
	// adopt the character under a second record.
	RequestedSpawnHandles.Add(Handle);
	return Handle;
}

void UGX_CharacterPopulationManager::OnCharacterSpawned(FGameplayTag CharacterTag, ACharacter* SpawnedCharacter,
	FGX_CharacterSpawnHandle SpawnHandleId, FGX_CharacterRecordKey RecordKey)
{
	FGX_CharacterRecord* Record = CharacterRecords.Find(RecordKey);
	if (Record == nullptr)
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Error,
			TEXT("UGX_CharacterPopulationManager::OnCharacterSpawned: No character record found for the given population key."));
		return;
	}
	// Mirrors CullActor, which serializes and then destroys: here the character is attached first
	// and its saved state read back afterwards.
	Record->AssignCharacter(SpawnedCharacter);
	Record->Deserialize(this, OutermostSaveOf(this));
	if (USceneComponent* Root = IsValid(SpawnedCharacter) ? SpawnedCharacter->GetRootComponent() : nullptr)
	{
		// Every move of the root reaches UpdatePosition this way. The lambda is bound weakly, so
		// it is not called once the manager is gone, and it finds the record by key each time.
		Root->TransformUpdated.AddWeakLambda(this, [this, RecordKey](USceneComponent* Component, EUpdateTransformFlags, ETeleportType) {
			UpdateCharacterLocation(Component, RecordKey);
		});
	}
}

// Hears of characters spawned by any caller, so it first drops other kinds. A handle found in
// RequestedSpawnHandles belongs to one of the manager's own requests, which OnCharacterSpawned
// handles.
void UGX_CharacterPopulationManager::HandleCharacterSpawned(FGameplayTag CharacterTag, ACharacter* SpawnedCharacter, FGX_CharacterSpawnHandle SpawnHandleId)
{
	if (!HandlesCharacterTag(CharacterTag))
	{
		return;
	}
	if (RequestedSpawnHandles.Remove(SpawnHandleId) > 0)
	{
		return;
	}
	// A character of this population that another caller spawned: it becomes one of ours, active, so
	// that it is culled and saved like the rest and never spawned a second time.
	FGX_CharacterRecord& Record = CreateCharacterRecord(RootLocationOf(SpawnedCharacter));
	const FGX_CharacterRecordKey Key = Record.RecordKey;
	ActiveCharacters.Add(Key);
	OnCharacterSpawned(CharacterTag, SpawnedCharacter, SpawnHandleId, Key);
	// Found again by key instead of reusing the reference taken before the call. The update then
	// files the adopted record in the grid.
	if (FGX_CharacterRecord* Adopted = CharacterRecords.Find(Key))
	{
		UpdatePosition(*Adopted, true);
	}
}

// Takes back the marks that RequestCharacterSpawn set. The zone count is not lowered, so the
// record still counts towards the target of its zone.
void UGX_CharacterPopulationManager::HandleCharacterSpawnFailed(FGameplayTag CharacterTag, FGX_CharacterSpawnHandle SpawnHandleId,
	FGX_CharacterRecordKey RecordKey)
{
	RequestedSpawnHandles.Remove(SpawnHandleId);
	// The record stays (and is saved with the manager) but is not asked for again in this run.
	ActiveCharacters.Remove(RecordKey);
	UnspawnableRecords.Add(RecordKey);
	UE_LOG(LogGXCharacterPopulationSubsystem, Warning,
		TEXT("UGX_CharacterPopulationManager::HandleCharacterSpawnFailed: %s can never spawn; record %u stays inactive in this run."),
		*CharacterTag.ToString(), RecordKey.Id);
}

void UGX_CharacterPopulationManager::UpdateCharacterLocation(USceneComponent* Component, FGX_CharacterRecordKey RecordKey)
{
	FGX_CharacterRecord* Record = CharacterRecords.Find(RecordKey);
	if (Record == nullptr)
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning,
			TEXT("UGX_CharacterPopulationManager::UpdateCharacterLocation: No registered character found for the given key."));
		return;
	}
	UpdatePosition(*Record, false);
}

// Refiles the record in the grid on every call, but changes zone counts only when the zone changes
// or the record is not yet counted. With a cell size of 1000, moving from X 100 to 900 updates
// only the grid and the bounds, while moving from 990 to 1010 also takes one from the old zone and
// adds one to the new.
void UGX_CharacterPopulationManager::UpdatePosition(FGX_CharacterRecord& Record, bool bForced)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("UGX_CharacterPopulationManager::UpdatePosition");
	const FBox OldBounds = Record.LastKnownBounds;
	const FBox NewBounds = Record.GetBounds();
	// Removal needs the bounds the record was filed under, so it must happen before
	// LastKnownBounds is overwritten; otherwise an old entry could stay in the grid.
	RecordGrid.Remove(Record.RecordKey, OldBounds);
	RecordGrid.Add(Record.RecordKey, NewBounds);
	const FGX_HashableCellLocation OldZone = GetCellOf(OldBounds.GetCenter());
	const FGX_HashableCellLocation NewZone = GetCellOf(NewBounds.GetCenter());
	Record.LastKnownBounds = NewBounds;
	if (OldZone == NewZone && !bForced)
	{
		return;
	}
	if (!CountedRecords.Contains(Record.RecordKey))
	{
		// Not counted yet (the refresh after a load): counted once, where it is now.
		CountedRecords.Add(Record.RecordKey);
		AddToZone(NewZone);
		return;
	}
	// A forced call for a counted record in an unchanged zone alters no count, so forcing
	// repeatedly does no harm.
	if (!(OldZone == NewZone))
	{
		RemoveFromZone(OldZone);
		AddToZone(NewZone);
	}
}

void UGX_CharacterPopulationManager::AddToZone(const FGX_HashableCellLocation& Cell)
{
	++PopulationCountPerCell.FindOrAdd(Cell, 0);
}

void UGX_CharacterPopulationManager::RemoveFromZone(const FGX_HashableCellLocation& Cell)
{
	// The count is unsigned: lowering it below 0 would wrap to 4294967295, and the zone would look
	// full. The entry stays in the map at 0.
	if (uint32* Count = PopulationCountPerCell.Find(Cell); Count && *Count > 0)
	{
		--*Count;
	}
}

// Removes the actor but keeps the record, its place in the grid and its zone count, so
// SpawnInactiveCharacters can bring the character back when a player returns.
void UGX_CharacterPopulationManager::CullActor(int32 Index)
{
	if (!ActiveCharacters.IsValidIndex(Index))
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("UGX_CharacterPopulationManager::CullActor: Invalid character index."));
		return;
	}
	const FGX_CharacterRecordKey Key = ActiveCharacters[Index];
	// Taken off the list before the lookup, so a key without a record is dropped too and does not
	// come up again at the next update.
	ActiveCharacters.RemoveAt(Index);
	FGX_CharacterRecord* Record = CharacterRecords.Find(Key);
	if (Record == nullptr)
	{
		UE_LOG(LogGXCharacterPopulationSubsystem, Warning, TEXT("UGX_CharacterPopulationManager::CullActor: No character record found for the given key."));
		return;
	}
	// State has to be written while the character still exists.
	Record->Serialize(this, OutermostSaveOf(this));
	Record->DestroyCharacter();
}

// The shapes are drawn without persistence and with a lifetime of -1, so they last one frame and
// the call must be repeated each frame.
void UGX_CharacterPopulationManager::DrawDebug() const
{
	if (!IsValid(CharacterSpawnConfig))
	{
		return;
	}
	const bool bCharacters = KestruneConsoleVariables::CVarPopulationDebugCharacters.GetValueOnGameThread();
	const bool bSpawnRadius = KestruneConsoleVariables::CVarPopulationDebugSpawnRadius.GetValueOnGameThread();
	const bool bCulling = KestruneConsoleVariables::CVarPopulationDebugCulling.GetValueOnGameThread();
	const bool bZones = KestruneConsoleVariables::CVarPopulationDebugZones.GetValueOnGameThread();
	if (!bCharacters && !bSpawnRadius && !bCulling && !bZones)
	{
		return;
	}
	const UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return;
	}
	const FColor Color = CharacterSpawnConfig->DebugColor;
	const double CellSize = CharacterSpawnConfig->CellSize;
	if (bCharacters)
	{
		// Draws every record, active or not, so culled characters show up at their last known
		// place.
		for (const auto& Pair : CharacterRecords)
		{
			const FGX_CharacterRecord& Record = Pair.Value;
			const FVector Center = Record.LastKnownBounds.GetCenter();
			DrawDebugBox(World, Center, Record.LastKnownBounds.GetExtent(), Color, false, -1.f, 0, DebugThickness);
			DrawDebugLine(World, Center, Center + FVector(0.0, 0.0, 30000.0), Color, false, -1.f, 0, DebugThickness);
			// Adding 0.5 gives the middle of the home cell: index 2 with a cell size of 1000 gives
			// 2500. The line shows how far the character has strayed.
			const FVector HomeCenter((Record.HomeCell.X + 0.5) * CellSize, (Record.HomeCell.Y + 0.5) * CellSize, 15000.0);
			DrawDebugLine(World, HomeCenter, Center, Color, false, -1.f, 0, DebugThickness);
		}
	}
	if (const APawn* Pawn = FirstLocalPlayerPawn(World); IsLivePawn(Pawn))
	{
		const FVector P = RootLocationOf(Pawn);
		if (bSpawnRadius)
		{
			DrawDebugSphere(World, P, CharacterSpawnConfig->GetMinSpawnRadiusFromPlayerPawn(), 32, Color, false, -1.f, 0, DebugThickness);
			DrawDebugSphere(World, P, CharacterSpawnConfig->GetMaxSpawnRadiusFromPlayerPawn(), 32, Color, false, -1.f, 0, DebugThickness);
		}
		if (bCulling)
		{
			// Has the same half-side as the box in which UpdatePopulation keeps characters.
			DrawDebugBox(World, P, FVector(CharacterSpawnConfig->CullDistance), Color, false, -1.f, 0, DebugThickness);
		}
	}
	if (bZones)
	{
		// Zones whose count has dropped to 0 are drawn as well, since their entries remain.
		for (const auto& Pair : PopulationCountPerCell)
		{
			const FVector Center((Pair.Key.X + 0.5) * CellSize, (Pair.Key.Y + 0.5) * CellSize, 0.0);
			DrawDebugBox(World, Center, FVector(CellSize / 2.0, CellSize / 2.0, 30000.0), Color, false, -1.f, 0, DebugThickness);
		}
	}
}
