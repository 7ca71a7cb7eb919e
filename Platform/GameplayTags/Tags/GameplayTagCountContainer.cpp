#include "GameplayTags/Tags/GameplayTagCountContainer.h"

#include "Core/Math/MathUtility.h"

bool FGameplayTagCountContainer::UpdateTagCount(const FGameplayTag& Tag, int32 CountDelta)
{
	if (CountDelta == 0 || !Tag.IsValid())
	{
		return false;
	}
	int32& ExplicitCount = ExplicitTagCountMap.FindOrAdd(Tag);
	const int32 OldExplicit = ExplicitCount;
	ExplicitCount = FMath::Max(OldExplicit + CountDelta, 0);
	const int32 AppliedDelta = ExplicitCount - OldExplicit;
	if (AppliedDelta == 0)
	{
		// Removing a tag that is not there.
		return false;
	}
	bool bExplicitSetChanged = false;
	if (OldExplicit == 0)
	{
		ExplicitTags.AddTag(Tag);
		bExplicitSetChanged = true;
	}
	else if (ExplicitCount == 0)
	{
		ExplicitTags.RemoveTag(Tag);
		bExplicitSetChanged = true;
	}

	// The tag and each of its parents change count together; events go out once all are updated.
	struct FChange
	{
		FGameplayTag Tag;
		int32 OldCount;
		int32 NewCount;
	};
	TArray<FChange> Changes;
	for (const FGameplayTag& Affected : Tag.GetGameplayTagParents())
	{
		int32& Count = GameplayTagCountMap.FindOrAdd(Affected);
		const int32 OldCount = Count;
		Count = FMath::Max(OldCount + AppliedDelta, 0);
		Changes.Add(FChange{Affected, OldCount, Count});
	}
	for (const FChange& Change : Changes)
	{
		const bool bAddedOrRemoved = (Change.OldCount == 0) != (Change.NewCount == 0);
		// Copies: a listener may register more events, which can move the map's storage.
		if (const FDelegateInfo* Info = GameplayTagEventMap.Find(Change.Tag))
		{
			const FOnGameplayEffectTagCountChanged OnNewOrRemove = Info->OnNewOrRemove;
			const FOnGameplayEffectTagCountChanged OnAnyChange = Info->OnAnyChange;
			if (bAddedOrRemoved)
			{
				OnNewOrRemove.Broadcast(Change.Tag, Change.NewCount);
			}
			OnAnyChange.Broadcast(Change.Tag, Change.NewCount);
		}
		if (bAddedOrRemoved)
		{
			const FOnGameplayEffectTagCountChanged OnAny = OnAnyTagChangeDelegate;
			OnAny.Broadcast(Change.Tag, Change.NewCount);
		}
	}
	return bExplicitSetChanged;
}

void FGameplayTagCountContainer::UpdateTagCount(const FGameplayTagContainer& Container, int32 CountDelta)
{
	for (const FGameplayTag& Tag : Container)
	{
		UpdateTagCount(Tag, CountDelta);
	}
}

bool FGameplayTagCountContainer::SetTagCount(const FGameplayTag& Tag, int32 NewCount)
{
	return UpdateTagCount(Tag, FMath::Max(NewCount, 0) - GetExplicitTagCount(Tag));
}

int32 FGameplayTagCountContainer::GetTagCount(const FGameplayTag& Tag) const
{
	return GameplayTagCountMap.FindRef(Tag);
}

int32 FGameplayTagCountContainer::GetExplicitTagCount(const FGameplayTag& Tag) const
{
	return ExplicitTagCountMap.FindRef(Tag);
}

bool FGameplayTagCountContainer::HasAllMatchingGameplayTags(const FGameplayTagContainer& Tags) const
{
	for (const FGameplayTag& Tag : Tags)
	{
		if (GetTagCount(Tag) <= 0)
		{
			return false;
		}
	}
	return true;
}

bool FGameplayTagCountContainer::HasAnyMatchingGameplayTags(const FGameplayTagContainer& Tags) const
{
	for (const FGameplayTag& Tag : Tags)
	{
		if (GetTagCount(Tag) > 0)
		{
			return true;
		}
	}
	return false;
}

FOnGameplayEffectTagCountChanged& FGameplayTagCountContainer::RegisterGameplayTagEvent(const FGameplayTag& Tag, EGameplayTagEventType EventType)
{
	FDelegateInfo& Info = GameplayTagEventMap.FindOrAdd(Tag);
	return EventType == EGameplayTagEventType::NewOrRemoved ? Info.OnNewOrRemove : Info.OnAnyChange;
}

void FGameplayTagCountContainer::Reset(bool bResetCallbacks)
{
	GameplayTagCountMap.Reset();
	ExplicitTagCountMap.Reset();
	ExplicitTags.Reset();
	if (bResetCallbacks)
	{
		GameplayTagEventMap.Reset();
		OnAnyTagChangeDelegate.Clear();
	}
}
