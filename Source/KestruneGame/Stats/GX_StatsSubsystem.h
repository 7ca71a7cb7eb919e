// UGX_StatsSubsystem: maps stat tags to the primary asset ids of their stat assets, and loads stat
// assets for their users.
//
// At start it asks the asset manager for the primary assets of type "Stats" and loads them; the map
// fills when that load completes, on a later frame. Until then queries find nothing. Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class FStreamableHandle;
class UGX_StatPrimaryDataAsset;

DECLARE_DYNAMIC_DELEGATE_OneParam(FOnStatLoaded, const TArray<UGX_StatPrimaryDataAsset*>&, LoadedAssets);

class UGX_StatsSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UGX_StatsSubsystem, UGameInstanceSubsystem)

public:
	UGX_StatsSubsystem() = default;

	// The primary asset type of stat assets.
	static const FPrimaryAssetType StatsAssetType;

	void Initialize(FSubsystemCollectionBase& Collection) override;

	// The id of the stat asset of StatTag, or an empty id.
	FPrimaryAssetId GetStatAssetId(FGameplayTag StatTag) const;

	// Loads the stat assets of StatTags (tags without a stat asset are skipped) and hands them to
	// OnStatsLoaded once loaded, in the order of the tags: an asset that failed to load leaves a null
	// entry in its place. When nothing is to be loaded, OnStatsLoaded gets the empty list on the next
	// frame.
	void GetStatsInfo(const TArray<FGameplayTag>& StatTags, const FOnStatLoaded& OnStatsLoaded);

private:
	void LoadStats();
	void OnStatsLoaded(TArray<FPrimaryAssetId> AssetIds);
	void OnStatsInfoLoaded(TArray<FPrimaryAssetId> AssetIds, FOnStatLoaded OnStatsLoaded);

	TMap<FGameplayTag, FPrimaryAssetId> StatToAsset;
	// The loads: a load whose handle nobody holds is dropped before it completes. Completed handles
	// are released later, never from inside their own completion.
	TSharedPtr<FStreamableHandle> StatsLoadHandle;
	TArray<TSharedPtr<FStreamableHandle>> StatsInfoHandles;
};
