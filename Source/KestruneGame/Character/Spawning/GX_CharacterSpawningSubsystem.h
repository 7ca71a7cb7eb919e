// UGX_CharacterSpawningSubsystem: the one place where characters are spawned from a description
// (FCharacterSpawnRequest) rather than placed in a level.
//
// A request gets its handle at once (ids count up from 0 per world). The subsystem then converts the
// character tag into the primary asset id of the kind's character data asset (the tag split after two
// segments), loads that data asset and then its character class asynchronously through the asset
// manager, and queues the request once both are in memory; a request whose data asset and class are
// already resident is queued inside the request call. Each tick spawns queued requests in order: the
// first always, further ones while the tick's spawning has taken less than 2.0 ms. A spawn is deferred
// so that the requested identity is set on the character's identity component before construction
// finishes; the capsule's bottom is placed on the target point. After a spawn the request's own
// callback runs, then OnAnyCharacterSpawned.
//
// A request that can never spawn (its tag names no character data asset, the data asset or its class
// does not load, or either is of the wrong class) is dropped with a warning naming its tag; its
// OnSpawnedCallback never runs and its OnSpawnFailedCallback runs once, on the next tick or in a flush
// (never inside the request call, so the caller has its handle by then).
//
// FlushCharacterSpawning finishes every request now: loads complete or fail (a missing asset fails its
// own request and never holds up the others), then the whole queue spawns regardless of the budget.
//
// Game thread only. Load callbacks hold the subsystem weakly and find their request by id, so a callback
// for a request that is gone does nothing.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Templates/Function.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningTypes.h"

class UObject;

class UGX_CharacterSpawningSubsystem : public UTickableWorldSubsystem
{
	KCLASS_DECLARE(UGX_CharacterSpawningSubsystem, UTickableWorldSubsystem)

public:
	UGX_CharacterSpawningSubsystem() = default;

	// The literal spawn budget of one tick.
	static constexpr double SpawnBudgetMilliseconds = 2.0;

	// The subsystem of the context's world; null for a null context or one without a world.
	static UGX_CharacterSpawningSubsystem* GetSubsystem(const UObject* WorldContextObject);

	// Hands the request to the context world's subsystem; the invalid handle when there is none.
	static FGX_CharacterSpawnHandle RequestCharacterSpawn(const FCharacterSpawnRequest& SpawnRequest, const UObject* WorldContextObject);
	// Script form: when SpawnCallback is bound, InSpawnRequest's OnSpawnedCallback is bound to call it
	// (its object held weakly; the request keeps that binding); then as RequestCharacterSpawn.
	static FGX_CharacterSpawnHandle K2_RequestCharacterSpawn(K2_OnCharacterSpawnedSignature SpawnCallback,
		FCharacterSpawnRequest& InSpawnRequest, const UObject* WorldContextObject);
	// Finishes every request of the context world's subsystem now; nothing without a subsystem.
	static void FlushCharacterSpawning(const UObject* WorldContextObject);

	// Broadcast after every spawn, after the request's own callback.
	FOnAnyCharacterSpawnedSignature OnAnyCharacterSpawned;

	void Tick(float DeltaTime) override;

	// The clock the budget is measured with, in milliseconds; the monotonic clock when unset.
	void SetBudgetClock(TFunction<double()> InMillisecondsNow) { BudgetClock = MoveTemp(InMillisecondsNow); }

	// Requests not yet spawned or dropped.
	int32 GetNumPendingSpawns() const { return PendingSpawnHandles.Num(); }
	bool IsSpawnPending(FGX_CharacterSpawnHandle Handle) const;
	// Whether the request's assets are in memory and it waits for a tick to spawn.
	bool IsSpawnQueued(FGX_CharacterSpawnHandle Handle) const;

	// Load callbacks, bound by id.
	void OnCharacterPrimaryDataAssetLoaded(FGX_CharacterSpawnHandle SpawnHandleId);
	void OnCharacterAssetsLoaded(FGX_CharacterSpawnHandle SpawnHandleId);

private:
	FGX_CharacterSpawnHandle RequestCharacterSpawn_Internal(const FCharacterSpawnRequest& SpawnRequest);
	void FlushCharacterSpawning_Internal();

	FPendingCharacterSpawnHandle& GenerateSpawnHandle();
	void LoadCharacterPrimaryDataAsset(FPendingCharacterSpawnHandle& Entry);
	void OnCharacterPrimaryDataAssetLoaded(FPendingCharacterSpawnHandle& Entry);
	void LoadCharacterAssets(FPendingCharacterSpawnHandle& Entry);
	static void CollectAssetsToLoadForCharacter(FPendingCharacterSpawnHandle& Entry);
	static void GenerateCharacterAssetsToLoad(TArray<FSoftObjectPath>& OutPathsToLoad, FPendingCharacterSpawnHandle& Entry);
	void OnCharacterAssetsLoaded(FPendingCharacterSpawnHandle& Entry);
	void QueueCharacterSpawn(const FPendingCharacterSpawnHandle& Entry);
	void UpdateCharacterSpawning(bool bFlush);
	void SpawnCharacterFromHandle(const FPendingCharacterSpawnHandle& Entry);
	FPendingCharacterSpawnHandle* GetHandleFromId(FGX_CharacterSpawnHandle SpawnHandleId);
	const FPendingCharacterSpawnHandle* GetHandleFromId(FGX_CharacterSpawnHandle SpawnHandleId) const;

	// Drops a request that can never spawn: warns, removes its entry (when it still has one) and keeps
	// its failure notice for DeliverSpawnFailures. Entry is invalid after the call.
	void DropSpawn(const FPendingCharacterSpawnHandle& Entry, const TCHAR* Reason);
	void DeliverSpawnFailures();

	double NowMilliseconds() const;

	struct FSpawnFailure
	{
		FGameplayTag CharacterTag;
		FGX_CharacterSpawnHandle HandleId;
		FOnCharacterSpawnFailedSignature Callback;
	};

	// Every request not yet spawned, in request order.
	TArray<FPendingCharacterSpawnHandle> PendingSpawnHandles;
	// Ids whose assets are in memory, first in, first out.
	TArray<FGX_CharacterSpawnHandle> SpawnQueue;
	TArray<FSpawnFailure> SpawnFailures;
	int32 LastSpawnHandleId = -1;
	TFunction<double()> BudgetClock;
};
