// UGX_StatsSubsystem: maps stat tags to the primary asset ids of their stat assets, and loads stat
// assets for their users.
//
// At start it lists the primary assets of type "Stats" and loads them; the map fills when that load
// completes, on a later game-thread tick. Until then queries find nothing. Game thread only.
//
// The primary assets are listed from the data assets under Content/ (every JSON asset whose class is a
// primary data asset, by its primary asset id), as the asset manager's scan would list them.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Delegates/Delegate.h"
#include "Core/String/String.h"
#include "Engine/Assets/PrimaryAssetId.h"
#include "Engine/Subsystems/GameInstanceSubsystem.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

class UGX_StatPrimaryDataAsset;

DECLARE_DYNAMIC_DELEGATE_OneParam(FOnStatLoaded, const TArray<UGX_StatPrimaryDataAsset*>&, LoadedAssets);

class UGX_StatsSubsystem : public UGameInstanceSubsystem
{
	KCLASS(UGX_StatsSubsystem, UGameInstanceSubsystem)

public:
	UGX_StatsSubsystem() = default;

	void Initialize(FSubsystemCollectionBase& Collection) override;

	// The id of the stat asset of StatTag, or an empty id.
	FPrimaryAssetId GetStatAssetId(FGameplayTag StatTag) const;

	// Loads the stat assets of StatTags (tags without a stat asset are skipped) and hands them to
	// OnStatsLoaded on a later tick, in the order of the tags: an asset that failed to load leaves a
	// null entry in its place.
	void GetStatsInfo(const TArray<FGameplayTag>& StatTags, const FOnStatLoaded& OnStatsLoaded);

	// The primary asset ids of Type found under Content/, in path order, with their object paths.
	static TArray<TPair<FPrimaryAssetId, FString>> ListPrimaryAssets(FPrimaryAssetType Type);

private:
	void LoadStats();
	void OnStatsListLoaded(const TArray<FPrimaryAssetId>& AssetIds);

	// The loaded asset of an id known from the listing, or null.
	UObject* LoadPrimaryAsset(const FPrimaryAssetId& AssetId) const;

	TMap<FGameplayTag, FPrimaryAssetId> StatToAsset;
	// Object paths of the listed stat assets.
	TMap<FPrimaryAssetId, FString> AssetPaths;
};
