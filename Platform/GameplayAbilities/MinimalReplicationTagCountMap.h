// FMinimalReplicationTagCountMap: tag counts as a replicated value (the tags that active effects grant, sent
// to the clients that do not get the effects themselves). Entries keep the order tags were first added.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

struct FMinimalReplicationTagCountMap
{
	KSTRUCT(FMinimalReplicationTagCountMap, KPROPERTY(Tags), KPROPERTY(Counts))

	void AddTags(const FGameplayTagContainer& Container, int32 Count = 1);
	void RemoveTags(const FGameplayTagContainer& Container, int32 Count = 1);
	// Count may be negative; entries that reach zero are dropped.
	void UpdateTagCount(const FGameplayTag& Tag, int32 Delta);
	[[nodiscard]] int32 GetCount(const FGameplayTag& Tag) const;
	void Reset()
	{
		Tags.Reset();
		Counts.Reset();
	}

	bool operator==(const FMinimalReplicationTagCountMap& Other) const = default;

	TArray<FGameplayTag> Tags;
	TArray<int32> Counts;
};
