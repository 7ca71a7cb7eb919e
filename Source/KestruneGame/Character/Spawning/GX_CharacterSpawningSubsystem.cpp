/*
 * Takes a spawn request from a gameplay tag to a finished character in stages: load the data asset
 * the tag names, load the character class that asset names, queue the request, and spawn it from
 * Tick within a time budget. A stage whose asset is already in memory runs on at once; otherwise a
 * load callback resumes it. Waiting requests are entries of PendingSpawnHandles and are found
 * again by handle id, since entries move when the array changes. DropSpawn removes a request that
 * can never spawn and leaves its failure callback to DeliverSpawnFailures. A flush drives the
 * pending requests through the same stages in one blocking call.
 */
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"

#include "Core/HAL/PlatformTime.h"
#include "Core/Logging/Log.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/StreamableManager.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/Identity/GX_OrvelIdentityComponent.h"
#include "KestruneGame/FunctionLibraries/KestrunePrimaryAssetFunctionLibrary.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/SoftObjectPath.h"

KCLASS_DEFINE(UGX_CharacterSpawningSubsystem)

namespace
{
	// The character data asset's tag, split after its second segment ("Character.Animal.Moose").
	constexpr int32 CharacterTagIndents = 2;

	// The class a path names when it is in memory (never loads).
	UClass* ResolveClassPath(const FSoftObjectPath& Path)
	{
		return Path.IsNull() ? nullptr : FSoftClassPath(Path).ResolveClass();
	}

	// Where the spawn transform comes from: the live target's scene component (the actor's root or the
	// component itself), nothing for a live actor without a root (the zero transform), or the target's
	// own location and rotation (type Location, or the target is gone).
	struct FTargetSource
	{
		const USceneComponent* Component = nullptr;
		bool bUseFallback = true;
	};

	// Called when the character is spawned, not when it is requested, so a live target that moved
	// while the assets were loading gives its present place.
	FTargetSource ResolveTarget(const FCharacterSpawnTarget& Target)
	{
		if (Target.TargetType == ECharacterSpawnTargetType::Actor)
		{
			if (const AActor* Actor = Target.TargetActor.Get(); IsValid(Actor))
			{
				return FTargetSource{Actor->GetRootComponent(), false};
			}
		}
		else if (Target.TargetType == ECharacterSpawnTargetType::Component)
		{
			if (const USceneComponent* Component = Target.TargetComponent.Get(); IsValid(Component))
			{
				return FTargetSource{Component, false};
			}
		}
		return FTargetSource{};
	}

	FVector GetSpawnLocation(const FCharacterSpawnTarget& Target)
	{
		const FTargetSource Source = ResolveTarget(Target);
		if (Source.bUseFallback)
		{
			return Target.TargetLocation;
		}
		return Source.Component ? Source.Component->GetComponentLocation() : FVector::ZeroVector;
	}

	FRotator GetSpawnRotation(const FCharacterSpawnRequest& Request)
	{
		if (!Request.UseRotationForSpawning)
		{
			return FRotator::ZeroRotator;
		}
		const FTargetSource Source = ResolveTarget(Request.CharacterSpawnTarget);
		if (Source.bUseFallback)
		{
			return Request.CharacterSpawnTarget.TargetRotation;
		}
		return Source.Component ? Source.Component->GetComponentRotation() : FRotator::ZeroRotator;
	}
}

UGX_CharacterSpawningSubsystem* UGX_CharacterSpawningSubsystem::GetSubsystem(const UObject* WorldContextObject)
{
	const UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	return World ? World->GetSubsystem<UGX_CharacterSpawningSubsystem>() : nullptr;
}

// Without a world or a subsystem the result is the invalid handle. No entry is made then, so
// neither callback of the request will run.
FGX_CharacterSpawnHandle UGX_CharacterSpawningSubsystem::RequestCharacterSpawn(const FCharacterSpawnRequest& SpawnRequest,
	const UObject* WorldContextObject)
{
	UGX_CharacterSpawningSubsystem* Subsystem = GetSubsystem(WorldContextObject);
	return Subsystem ? Subsystem->RequestCharacterSpawn_Internal(SpawnRequest) : InvalidCharacterSpawnHandle;
}

FGX_CharacterSpawnHandle UGX_CharacterSpawningSubsystem::K2_RequestCharacterSpawn(K2_OnCharacterSpawnedSignature SpawnCallback,
	FCharacterSpawnRequest& InSpawnRequest, const UObject* WorldContextObject)
{
	// A bound delegate replaces the native callback in the caller's own request, which stays
	// changed after the call; an unbound one leaves a callback already set there in place.
	if (SpawnCallback.IsBound())
	{
		// The dynamic delegate holds its object weakly and calls its function by name.
		InSpawnRequest.OnSpawnedCallback = FOnCharacterSpawnedSignature::CreateLambda(
			[SpawnCallback](FGameplayTag CharacterTag, ACharacter* SpawnedCharacter, FGX_CharacterSpawnHandle SpawnHandleId) {
				SpawnCallback.ExecuteIfBound(CharacterTag, SpawnedCharacter, SpawnHandleId);
			});
	}
	return RequestCharacterSpawn(InSpawnRequest, WorldContextObject);
}

void UGX_CharacterSpawningSubsystem::FlushCharacterSpawning(const UObject* WorldContextObject)
{
	if (UGX_CharacterSpawningSubsystem* Subsystem = GetSubsystem(WorldContextObject))
	{
		Subsystem->FlushCharacterSpawning_Internal();
	}
}

void UGX_CharacterSpawningSubsystem::Tick(float DeltaTime)
{
	Super::Tick(DeltaTime);
	// Failures go out before the spawning, so a request dropped by this tick's update is reported
	// on the next tick.
	DeliverSpawnFailures();
	UpdateCharacterSpawning(false);
}

// True from the request until it is spawned or dropped. It is already false inside the spawned
// callback, because the entry leaves the list before the spawn.
bool UGX_CharacterSpawningSubsystem::IsSpawnPending(FGX_CharacterSpawnHandle Handle) const
{
	return GetHandleFromId(Handle) != nullptr;
}

bool UGX_CharacterSpawningSubsystem::IsSpawnQueued(FGX_CharacterSpawnHandle Handle) const
{
	// Both tests are needed, since the queue can still hold the id of a request that was dropped
	// or has already been spawned.
	return IsSpawnPending(Handle) && SpawnQueue.Contains(Handle);
}

// Neither callback runs in here: a request with everything in memory is only queued, and a failed
// one only noted. The caller thus has its handle before it hears about it, though the handle may
// already belong to a dropped request.
FGX_CharacterSpawnHandle UGX_CharacterSpawningSubsystem::RequestCharacterSpawn_Internal(const FCharacterSpawnRequest& SpawnRequest)
{
	FPendingCharacterSpawnHandle& Entry = GenerateSpawnHandle();
	Entry.SpawnRequest = SpawnRequest;
	const FGX_CharacterSpawnHandle HandleId = Entry.HandleId;
	// Entry may be gone after this (dropped), so only the id is used from here on.
	LoadCharacterPrimaryDataAsset(Entry);
	return HandleId;
}

FPendingCharacterSpawnHandle& UGX_CharacterSpawningSubsystem::GenerateSpawnHandle()
{
	// The counter is not wound back when a request ends, so an old id left in the queue or in a
	// load callback does not match a newer request.
	++LastSpawnHandleId;
	FPendingCharacterSpawnHandle& Entry = PendingSpawnHandles.AddDefaulted_GetRef();
	Entry.HandleId = FGX_CharacterSpawnHandle(LastSpawnHandleId);
	return Entry;
}

void UGX_CharacterSpawningSubsystem::LoadCharacterPrimaryDataAsset(FPendingCharacterSpawnHandle& Entry)
{
	FPrimaryAssetId AssetId;
	if (!UKestrunePrimaryAssetFunctionLibrary::ConvertGameplayTagToPrimaryAssetId(AssetId, Entry.SpawnRequest.CharacterTag, CharacterTagIndents))
	{
		DropSpawn(Entry, TEXT("its tag names no character data asset"));
		return;
	}
	UAssetManager* AssetManager = UAssetManager::GetIfInitialized();
	if (!AssetManager)
	{
		DropSpawn(Entry, TEXT("there is no asset manager to load its character data asset"));
		return;
	}
	Entry.CharacterDataAssetHandle = AssetManager->GetPrimaryAssetHandle(AssetId);
	// A finished earlier load lets the request go on within this call. No handle, or one still
	// loading, leads to the load below.
	if (Entry.CharacterDataAssetHandle && Entry.CharacterDataAssetHandle->HasLoadCompleted())
	{
		OnCharacterPrimaryDataAssetLoaded(Entry);
		return;
	}
	// The delegate gets the id and not the reference: by the time the load ends the array may have
	// moved its entries, and a request removed meanwhile is simply not found.
	const FGX_CharacterSpawnHandle HandleId = Entry.HandleId;
	TSharedPtr<FStreamableHandle> Handle = AssetManager->LoadPrimaryAsset(AssetId, TArray<FName>(),
		FStreamableDelegate::CreateWeakLambda(this, [this, HandleId]() { OnCharacterPrimaryDataAssetLoaded(HandleId); }));
	FPendingCharacterSpawnHandle* Again = GetHandleFromId(HandleId);
	if (!Again)
	{
		return;
	}
	if (!Handle)
	{
		// The asset manager knows no asset of that id (it has logged the id).
		DropSpawn(*Again, TEXT("no character data asset is registered for its tag"));
		return;
	}
	// Kept on the entry because the next stage reads the loaded asset through it and a flush waits
	// on it.
	Again->CharacterDataAssetHandle = MoveTemp(Handle);
}

void UGX_CharacterSpawningSubsystem::OnCharacterPrimaryDataAssetLoaded(FGX_CharacterSpawnHandle SpawnHandleId)
{
	if (!SpawnHandleId.IsValid())
	{
		return;
	}
	if (FPendingCharacterSpawnHandle* Entry = GetHandleFromId(SpawnHandleId))
	{
		OnCharacterPrimaryDataAssetLoaded(*Entry);
	}
}

void UGX_CharacterSpawningSubsystem::OnCharacterPrimaryDataAssetLoaded(FPendingCharacterSpawnHandle& Entry)
{
	// Without a completed load the request just stays pending; this is not a failure.
	if (!Entry.CharacterDataAssetHandle || !Entry.CharacterDataAssetHandle->HasLoadCompleted())
	{
		return;
	}
	UObject* Loaded = Entry.CharacterDataAssetHandle->GetLoadedAsset();
	Entry.CharacterDataAsset = Cast<UCharacterPrimaryDataAsset>(Loaded);
	// A completed load does not mean there is an asset. Nothing loaded and an asset of the wrong
	// class both end the request here, each with its own reason.
	if (!Entry.CharacterDataAsset)
	{
		DropSpawn(Entry, Loaded ? TEXT("the asset its tag names is not a character data asset") : TEXT("its character data asset did not load"));
		return;
	}
	LoadCharacterAssets(Entry);
}

void UGX_CharacterSpawningSubsystem::CollectAssetsToLoadForCharacter(FPendingCharacterSpawnHandle& Entry)
{
	// Emptied first because a flush collects again for requests that have already been through
	// this stage.
	Entry.AssetsToLoad.Reset();
	if (Entry.CharacterDataAsset && !Entry.CharacterDataAsset->Character.IsNull())
	{
		Entry.AssetsToLoad.Add(Entry.CharacterDataAsset->Character.ToSoftObjectPath());
	}
}

void UGX_CharacterSpawningSubsystem::GenerateCharacterAssetsToLoad(TArray<FSoftObjectPath>& OutPathsToLoad, FPendingCharacterSpawnHandle& Entry)
{
	for (const FSoftObjectPath& Path : Entry.AssetsToLoad)
	{
		if (UClass* Resident = ResolveClassPath(Path))
		{
			// AddUnique, since a flush can come through here a second time for the same entry.
			Entry.LoadedCharacterAssets.AddUnique(Resident);
		}
		else
		{
			OutPathsToLoad.Add(Path);
		}
	}
}

void UGX_CharacterSpawningSubsystem::LoadCharacterAssets(FPendingCharacterSpawnHandle& Entry)
{
	CollectAssetsToLoadForCharacter(Entry);
	if (Entry.AssetsToLoad.IsEmpty())
	{
		DropSpawn(Entry, TEXT("its character data asset names no character class"));
		return;
	}
	TArray<FSoftObjectPath> PathsToLoad;
	GenerateCharacterAssetsToLoad(PathsToLoad, Entry);
	// The class is already in memory, so no load is started and the request is queued within this
	// call.
	if (PathsToLoad.IsEmpty() && !Entry.LoadedCharacterAssets.IsEmpty())
	{
		OnCharacterAssetsLoaded(Entry);
		return;
	}
	// Taken before the load for the same reason as in the data asset stage: Entry may not outlast
	// the call.
	const FGX_CharacterSpawnHandle HandleId = Entry.HandleId;
	const TSharedPtr<FStreamableHandle> Handle = UAssetManager::GetStreamableManager().RequestAsyncLoad(MoveTemp(PathsToLoad),
		FStreamableDelegate::CreateWeakLambda(this, [this, HandleId]() { OnCharacterAssetsLoaded(HandleId); }));
	if (!Handle)
	{
		if (FPendingCharacterSpawnHandle* Again = GetHandleFromId(HandleId))
		{
			DropSpawn(*Again, TEXT("its character class path is not a loadable path"));
		}
	}
}

void UGX_CharacterSpawningSubsystem::OnCharacterAssetsLoaded(FGX_CharacterSpawnHandle SpawnHandleId)
{
	if (!SpawnHandleId.IsValid())
	{
		return;
	}
	if (FPendingCharacterSpawnHandle* Entry = GetHandleFromId(SpawnHandleId))
	{
		OnCharacterAssetsLoaded(*Entry);
	}
}

void UGX_CharacterSpawningSubsystem::OnCharacterAssetsLoaded(FPendingCharacterSpawnHandle& Entry)
{
	// An empty list means the request has not reached the class stage, so there is nothing to
	// complete.
	if (!Entry.HandleId.IsValid() || Entry.AssetsToLoad.IsEmpty())
	{
		return;
	}
	// Rebuilt from what is in memory now, because some of the requested paths may have failed to
	// load.
	Entry.LoadedCharacterAssets.Reset();
	for (const FSoftObjectPath& Path : Entry.AssetsToLoad)
	{
		if (UClass* Loaded = ResolveClassPath(Path))
		{
			Entry.LoadedCharacterAssets.Add(Loaded);
		}
	}
	const UClass* CharacterClass = ResolveClassPath(Entry.CharacterDataAsset->Character.ToSoftObjectPath());
	if (!CharacterClass)
	{
		DropSpawn(Entry, TEXT("its character class did not load"));
		return;
	}
	if (!CharacterClass->IsChildOf(ACharacter::StaticClass()))
	{
		DropSpawn(Entry, TEXT("its character class is not a character"));
		return;
	}
	QueueCharacterSpawn(Entry);
}

void UGX_CharacterSpawningSubsystem::QueueCharacterSpawn(const FPendingCharacterSpawnHandle& Entry)
{
	// No test for an id already queued: a flush can queue one that is here too, and the update
	// skips the second occurrence once the entry is gone.
	SpawnQueue.Add(Entry.HandleId);
}

void UGX_CharacterSpawningSubsystem::UpdateCharacterSpawning(bool bFlush)
{
	if (SpawnQueue.IsEmpty())
	{
		return;
	}
	const double StartMilliseconds = NowMilliseconds();
	while (!SpawnQueue.IsEmpty())
	{
		const FGX_CharacterSpawnHandle HandleId = SpawnQueue[0];
		// Taken off before the spawn, so a callback that flushes or requests more characters works
		// on a queue without this id.
		SpawnQueue.RemoveAt(0);
		if (!HandleId.IsValid() || PendingSpawnHandles.IsEmpty())
		{
			continue;
		}
		const int32 Index = PendingSpawnHandles.IndexOfByPredicate(
			[HandleId](const FPendingCharacterSpawnHandle& Entry) { return Entry.HandleId == HandleId; });
		if (Index == INDEX_NONE)
		{
			// Queued twice, or dropped since: skipped, and not counted against the budget.
			continue;
		}
		// The entry leaves the list before the spawn: the callbacks may request further spawns, which
		// grow the list.
		const FPendingCharacterSpawnHandle Entry = MoveTemp(PendingSpawnHandles[Index]);
		PendingSpawnHandles.RemoveAt(Index);
		SpawnCharacterFromHandle(Entry);
		// The clock is read after a spawn, so at least one waiting request is handled per tick,
		// however slow it is. With a budget of 5 and spawns of 3 milliseconds each, two run: 3 is
		// below the budget, 6 is not. The rest of the queue waits for the next tick, while a flush
		// ignores the clock.
		if (!bFlush && NowMilliseconds() - StartMilliseconds >= SpawnBudgetMilliseconds)
		{
			break;
		}
	}
}

void UGX_CharacterSpawningSubsystem::SpawnCharacterFromHandle(const FPendingCharacterSpawnHandle& Entry)
{
	if (!Entry.CharacterDataAsset)
	{
		// The entry has left the pending list by now, so the drop finds nothing to remove there
		// but still logs the reason and notes the failure.
		DropSpawn(Entry, TEXT("its character data asset did not load"));
		return;
	}
	UClass* CharacterClass = ResolveClassPath(Entry.CharacterDataAsset->Character.ToSoftObjectPath());
	// Checked again although the class stage did so, because a flush queues requests without going
	// through that stage.
	if (!CharacterClass || !CharacterClass->IsChildOf(ACharacter::StaticClass()))
	{
		DropSpawn(Entry, CharacterClass ? TEXT("its character class is not a character") : TEXT("its character class did not load"));
		return;
	}
	const FCharacterSpawnRequest& Request = Entry.SpawnRequest;
	FVector Location = GetSpawnLocation(Request.CharacterSpawnTarget);
	// The capsule's bottom sits on the target point.
	if (const ACharacter* Defaults = CharacterClass->GetDefaultObject<ACharacter>())
	{
		if (const UCapsuleComponent* Capsule = Defaults->GetCapsuleComponent())
		{
			// The unscaled half height is multiplied by the capsule's own Z scale: a half height
			// of 88 at scale 1.5 lifts the spawn point by 132, so a target at Z 100 spawns the
			// character at Z 232.
			Location.Z += Capsule->GetUnscaledCapsuleHalfHeight() * Capsule->GetComponentTransform().GetScale3D().Z;
		}
	}
	const FTransform SpawnTransform(GetSpawnRotation(Request), Location, FVector::OneVector);

	UWorld* World = GetWorld();
	if (!IsValid(World))
	{
		return;
	}
	// No spawn-collision placement exists here: the character always spawns where asked.
	ACharacter* Character = World->SpawnActorDeferred<ACharacter>(CharacterClass, SpawnTransform);
	if (!IsValid(Character))
	{
		return;
	}
	// Done between the deferred spawn and FinishSpawning, so the identity is in place before the
	// character finishes spawning. A class without the identity component spawns without one, and
	// nothing is logged.
	if (Request.CharacterIdentity.IsSet())
	{
		if (UGX_OrvelIdentityComponent* Identity = Character->FindComponentByClass<UGX_OrvelIdentityComponent>())
		{
			Identity->CharacterIdentity = Request.CharacterIdentity.GetValue();
			Identity->UpdateIdentity();
		}
	}
	Character->FinishSpawning(SpawnTransform);

	// The tag handed out is the data asset's own, whereas a failure reports the tag of the
	// request.
	const FGameplayTag CharacterTag = Entry.CharacterDataAsset->CharacterTag;
	// The requester hears first, then the general listeners, both with a character that has
	// finished spawning. Entry is the update loop's local copy, so requests made in these
	// callbacks cannot move it.
	Request.OnSpawnedCallback.ExecuteIfBound(CharacterTag, Character, Entry.HandleId);
	OnAnyCharacterSpawned.Broadcast(CharacterTag, Character, Entry.HandleId);
}

FPendingCharacterSpawnHandle* UGX_CharacterSpawningSubsystem::GetHandleFromId(FGX_CharacterSpawnHandle SpawnHandleId)
{
	// Runs the const lookup and takes the const off its result, which is allowed because the
	// subsystem is not const here.
	return const_cast<FPendingCharacterSpawnHandle*>(std::as_const(*this).GetHandleFromId(SpawnHandleId));
}

const FPendingCharacterSpawnHandle* UGX_CharacterSpawningSubsystem::GetHandleFromId(FGX_CharacterSpawnHandle SpawnHandleId) const
{
	if (!SpawnHandleId.IsValid() || PendingSpawnHandles.IsEmpty())
	{
		return nullptr;
	}
	// The pointer is good only until PendingSpawnHandles next changes; callers look the id up
	// again after any step that may add or drop a request.
	return PendingSpawnHandles.FindByPredicate(
		[SpawnHandleId](const FPendingCharacterSpawnHandle& Entry) { return Entry.HandleId == SpawnHandleId; });
}

void UGX_CharacterSpawningSubsystem::FlushCharacterSpawning_Internal()
{
	// The ids are copied first because the waits and drops below change the list while it is being
	// worked through.
	TArray<FGX_CharacterSpawnHandle> Ids;
	for (const FPendingCharacterSpawnHandle& Entry : PendingSpawnHandles)
	{
		Ids.Add(Entry.HandleId);
	}
	bool bQueuedAny = false;
	for (const FGX_CharacterSpawnHandle HandleId : Ids)
	{
		FPendingCharacterSpawnHandle* Entry = GetHandleFromId(HandleId);
		if (!Entry)
		{
			continue;
		}
		// A copy of the shared pointer, so the handle outlives the wait even if its callback drops
		// the entry that holds it.
		if (const TSharedPtr<FStreamableHandle> Handle = Entry->CharacterDataAssetHandle)
		{
			// Ends when the load completes, whether the asset loaded or not; its callback runs in here.
			Handle->WaitUntilComplete(0.f, true);
			Entry = GetHandleFromId(HandleId);
			// The callback may have set the data asset during the wait; only if it did not is the
			// stage run here. Since either can drop the request, the entry is looked up after
			// each.
			if (Entry && !Entry->CharacterDataAsset)
			{
				OnCharacterPrimaryDataAssetLoaded(*Entry);
				Entry = GetHandleFromId(HandleId);
			}
		}
		if (!Entry || !Entry->CharacterDataAsset)
		{
			continue;
		}
		CollectAssetsToLoadForCharacter(*Entry);
		TArray<FSoftObjectPath> PathsToLoad;
		GenerateCharacterAssetsToLoad(PathsToLoad, *Entry);
		for (const FSoftObjectPath& Path : PathsToLoad)
		{
			// Loads the class in a blocking way. The result is not needed:
			// SpawnCharacterFromHandle resolves the path again and drops the request with a reason
			// if the class is still absent.
			FSoftClassPath(Path).TryLoadClass();
		}
		if (!Entry->AssetsToLoad.IsEmpty())
		{
			SpawnQueue.Add(HandleId);
			bQueuedAny = true;
		}
	}
	if (bQueuedAny)
	{
		// Completes the class loads still queued; their callbacks find their entries and queue them once more,
		// and the second occurrence is skipped.
		FlushAsyncLoading();
	}
	// Runs without a budget until the queue is empty, including requests that callbacks queue
	// meanwhile.
	UpdateCharacterSpawning(true);
	// Comes last here, unlike in Tick, so the failures of this flush are reported before it
	// returns.
	DeliverSpawnFailures();
}

void UGX_CharacterSpawningSubsystem::DropSpawn(const FPendingCharacterSpawnHandle& Entry, const TCHAR* Reason)
{
	const FString TagName = Entry.SpawnRequest.CharacterTag.IsValid() ? Entry.SpawnRequest.CharacterTag.ToString() : FString(TEXT("(none)"));
	UE_LOG(LogKestrune, Warning, TEXT("UGX_CharacterSpawningSubsystem: Character %s can never spawn: %s. Spawn request %d is dropped."),
		*TagName, Reason, Entry.HandleId.GetId());
	// Only noted, not called: a callback run from here could change the pending list while a stage
	// is still working on it.
	FSpawnFailure& Failure = SpawnFailures.AddDefaulted_GetRef();
	Failure.CharacterTag = Entry.SpawnRequest.CharacterTag;
	Failure.HandleId = Entry.HandleId;
	Failure.Callback = Entry.SpawnRequest.OnSpawnFailedCallback;
	// Entry usually refers to an element of the very array being cleaned. Copying the id keeps the
	// predicate from reading an element that has moved, and after the removal the caller must not
	// use its reference either.
	const FGX_CharacterSpawnHandle HandleId = Entry.HandleId;
	PendingSpawnHandles.RemoveAll([HandleId](const FPendingCharacterSpawnHandle& Pending) { return Pending.HandleId == HandleId; });
}

void UGX_CharacterSpawningSubsystem::DeliverSpawnFailures()
{
	// A callback may drop further requests: those wait for the next delivery.
	TArray<FSpawnFailure> Failures = MoveTemp(SpawnFailures);
	// Makes certain the list is empty before the callbacks run, so failures they add are kept
	// apart from the batch being delivered.
	SpawnFailures.Reset();
	for (const FSpawnFailure& Failure : Failures)
	{
		Failure.Callback.ExecuteIfBound(Failure.CharacterTag, Failure.HandleId);
	}
}

double UGX_CharacterSpawningSubsystem::NowMilliseconds() const
{
	// BudgetClock, when set, must count in milliseconds; the platform clock counts in seconds, so
	// 0.016 becomes 16.
	return BudgetClock ? BudgetClock() : FPlatformTime::Seconds() * 1000.0;
}
