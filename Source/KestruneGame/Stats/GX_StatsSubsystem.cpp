/*
 * Turns stat tags into stat assets in two stages. Initialize starts a load of the "Stats" assets,
 * and its completion fills StatToAsset from the StatTag of each loaded asset. GetStatsInfo later
 * translates tags through that map, loads the matching assets and hands them to the caller's
 * delegate. Both completions fetch their objects through LoadedStatAssets, and the stored handles
 * hold the loads meanwhile.
 */
#include "KestruneGame/Stats/GX_StatsSubsystem.h"

#include "Core/Async/Async.h"
#include "Engine/Assets/AssetManager.h"
#include "Engine/Assets/StreamableManager.h"
#include "KestruneGame/Stats/GX_StatPrimaryDataAsset.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/WeakObjectPtr.h"

const FPrimaryAssetType UGX_StatsSubsystem::StatsAssetType(TEXT("Stats"));

namespace
{
	// Gives one entry per id, in the order of the ids, with null where the object is not available
	// or there is no manager, so callers must test each entry.
	TArray<UGX_StatPrimaryDataAsset*> LoadedStatAssets(const TArray<FPrimaryAssetId>& AssetIds)
	{
		TArray<UGX_StatPrimaryDataAsset*> Assets;
		Assets.Reserve(AssetIds.Num());
		const UAssetManager* Manager = UAssetManager::GetIfInitialized();
		for (const FPrimaryAssetId& AssetId : AssetIds)
		{
			Assets.Add(Manager ? Manager->GetPrimaryAssetObject<UGX_StatPrimaryDataAsset>(AssetId) : nullptr);
		}
		return Assets;
	}
}

void UGX_StatsSubsystem::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	LoadStats();
}

void UGX_StatsSubsystem::LoadStats()
{
	UAssetManager* Manager = UAssetManager::GetIfInitialized();
	if (Manager == nullptr)
	{
		UE_LOG(LogKestrune, Warning, TEXT("UGX_StatsSubsystem::LoadStats: there is no asset manager; no stats are known."));
		return;
	}
	TArray<FPrimaryAssetId> AssetIds;
	Manager->GetPrimaryAssetIdList(StatsAssetType, AssetIds);
	StatsLoadHandle = Manager->LoadPrimaryAssets(AssetIds, TArray<FName>(),
		FStreamableDelegate::CreateUObject(this, &UGX_StatsSubsystem::OnStatsLoaded, AssetIds));
}

void UGX_StatsSubsystem::OnStatsLoaded(TArray<FPrimaryAssetId> AssetIds)
{
	StatToAsset.Reserve(AssetIds.Num());
	for (const UGX_StatPrimaryDataAsset* Stat : LoadedStatAssets(AssetIds))
	{
		if (Stat != nullptr)
		{
			// When two assets carry the same tag, the later one in the id list replaces the
			// earlier.
			StatToAsset.FindOrAdd(Stat->StatTag) = Stat->GetPrimaryAssetId();
		}
	}
}

FPrimaryAssetId UGX_StatsSubsystem::GetStatAssetId(FGameplayTag StatTag) const
{
	const FPrimaryAssetId* AssetId = StatToAsset.Find(StatTag);
	return AssetId ? *AssetId : FPrimaryAssetId();
}

void UGX_StatsSubsystem::GetStatsInfo(const TArray<FGameplayTag>& StatTags, const FOnStatLoaded& OnStatsLoaded)
{
	TArray<FPrimaryAssetId> AssetIds;
	for (const FGameplayTag& StatTag : StatTags)
	{
		// A skipped tag shifts what follows: three tags with the second unknown give two ids, so
		// the caller gets two entries and must match by StatTag, not by index.
		if (const FPrimaryAssetId* AssetId = StatToAsset.Find(StatTag))
		{
			AssetIds.Add(*AssetId);
		}
	}
	// Handle needs no null test, as only non-null handles are added below.
	StatsInfoHandles.RemoveAll([](const TSharedPtr<FStreamableHandle>& Handle) { return Handle->HasLoadCompleted(); });

	UAssetManager* Manager = UAssetManager::GetIfInitialized();
	TSharedPtr<FStreamableHandle> Handle;
	if (Manager != nullptr && !AssetIds.IsEmpty())
	{
		Handle = Manager->LoadPrimaryAssets(AssetIds, TArray<FName>(),
			FStreamableDelegate::CreateUObject(this, &UGX_StatsSubsystem::OnStatsInfoLoaded, AssetIds, OnStatsLoaded), 0);
	}
	if (Handle)
	{
		StatsInfoHandles.Add(Handle);
		return;
	}
	// Nothing to load: the caller still hears back, on the next frame as after a load.
	TWeakObjectPtr<UGX_StatsSubsystem> WeakThis(this);
	// If the subsystem is gone before the task runs, the caller's delegate is not called.
	AsyncTask(ENamedThreads::GameThread, [WeakThis, AssetIds, OnStatsLoaded]() {
		if (UGX_StatsSubsystem* Subsystem = WeakThis.Get())
		{
			Subsystem->OnStatsInfoLoaded(AssetIds, OnStatsLoaded);
		}
	});
}

void UGX_StatsSubsystem::OnStatsInfoLoaded(TArray<FPrimaryAssetId> AssetIds, FOnStatLoaded OnStatsLoaded)
{
	OnStatsLoaded.ExecuteIfBound(LoadedStatAssets(AssetIds));
}
