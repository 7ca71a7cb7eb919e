// FGameplayTagCountContainer: counts of tags added and removed (by effects, abilities, ...), both
// explicit (per tag as added) and hierarchical (a tag's count includes its children's), with change
// events per tag and one for any tag.
//
// Events: NewOrRemoved fires when a tag's hierarchical count goes from 0 to positive or back;
// AnyCountChange fires on every change of it. Events are broadcast after all counts were updated, for
// the tag and for each of its parents whose count changed. Counts never go below zero.
// Thread rules: game thread (like its owner).
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Delegates/Delegate.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"

enum class EGameplayTagEventType : uint8
{
	NewOrRemoved,
	AnyCountChange,
};

DECLARE_MULTICAST_DELEGATE_TwoParams(FOnGameplayEffectTagCountChanged, const FGameplayTag, int32);

struct FGameplayTagCountContainer
{
	// Adds CountDelta (may be negative) to Tag. True when the set of explicit tags changed.
	bool UpdateTagCount(const FGameplayTag& Tag, int32 CountDelta);
	void UpdateTagCount(const FGameplayTagContainer& Container, int32 CountDelta);
	// Sets Tag's explicit count; true when the set of explicit tags changed.
	bool SetTagCount(const FGameplayTag& Tag, int32 NewCount);

	// Hierarchical count: Tag's own plus its children's.
	[[nodiscard]] int32 GetTagCount(const FGameplayTag& Tag) const;
	[[nodiscard]] int32 GetExplicitTagCount(const FGameplayTag& Tag) const;
	[[nodiscard]] bool HasMatchingGameplayTag(const FGameplayTag& Tag) const { return GetTagCount(Tag) > 0; }
	[[nodiscard]] bool HasAllMatchingGameplayTags(const FGameplayTagContainer& Tags) const;
	[[nodiscard]] bool HasAnyMatchingGameplayTags(const FGameplayTagContainer& Tags) const;
	// The tags with an explicit count, in the order they came.
	[[nodiscard]] const FGameplayTagContainer& GetExplicitGameplayTags() const;

	FOnGameplayEffectTagCountChanged& RegisterGameplayTagEvent(const FGameplayTag& Tag,
		EGameplayTagEventType EventType = EGameplayTagEventType::NewOrRemoved);
	// Fires (tag, new count) when any tag is newly added or fully removed.
	FOnGameplayEffectTagCountChanged& RegisterGenericGameplayEvent() { return OnAnyTagChangeDelegate; }

	// Drops every count (and, unless bResetCallbacks is false, every event binding) without broadcasting.
	void Reset(bool bResetCallbacks = true);

private:
	struct FDelegateInfo
	{
		FOnGameplayEffectTagCountChanged OnNewOrRemove;
		FOnGameplayEffectTagCountChanged OnAnyChange;
	};

	TMap<FGameplayTag, FDelegateInfo> GameplayTagEventMap;
	TMap<FGameplayTag, int32> GameplayTagCountMap;
	TMap<FGameplayTag, int32> ExplicitTagCountMap;
	// Its explicit list is kept up to date; its parents are rebuilt when it is next read.
	mutable FGameplayTagContainer ExplicitTags;
	mutable bool bExplicitParentsStale = false;
	FOnGameplayEffectTagCountChanged OnAnyTagChangeDelegate;
};
