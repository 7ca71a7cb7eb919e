/*
 * Counts how often each tag is held and notifies listeners when a count changes.
 * ExplicitTagCountMap counts a tag itself, GameplayTagCountMap also counts its registered
 * children, and ExplicitTags lists the tags whose explicit count is above zero. The single-tag
 * UpdateTagCount brings all three up to date before it broadcasts; the other writers go through
 * it, except Reset, which clears without events.
 */
#include "GameplayTags/Tags/GameplayTagCountContainer.h"

#include "Core/Math/MathUtility.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"

bool FGameplayTagCountContainer::UpdateTagCount(const FGameplayTag& Tag, int32 CountDelta)
{
	if (CountDelta == 0 || !Tag.IsValid())
	{
		return false;
	}
	int32& ExplicitCount = ExplicitTagCountMap.FindOrAdd(Tag);
	const int32 OldExplicit = ExplicitCount;
	// Parents must move by what was really applied, not by CountDelta. With "A.B" at 2 and "A.C"
	// at 1, "A" stands at 3; a delta of -5 on "A.B" applies as -2 and leaves "A" at 1.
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
		// Going up from 0 proves the tag is not listed yet, so it is appended without AddTag's
		// duplicate check and parent lookup.
		ExplicitTags.GameplayTags.Add(Tag);
		bExplicitParentsStale = true;
		bExplicitSetChanged = true;
	}
	else if (ExplicitCount == 0)
	{
		ExplicitTags.GameplayTags.RemoveSingle(Tag);
		bExplicitParentsStale = true;
		bExplicitSetChanged = true;
	}

	// The tag and each of its parents change count together; events go out once all are updated. The
	// parents are walked up the registered tag tree (no container is built); a tag that is not
	// registered counts for itself only.
	struct FChange
	{
		FGameplayTag Tag;
		int32 OldCount;
		int32 NewCount;
	};
	constexpr int32 InlineChanges = 8;
	FChange InlineBuffer[InlineChanges];
	TArray<FChange> Overflow;
	int32 NumChanges = 0;
	auto Apply = [&](const FGameplayTag& Affected) {
		int32& Count = GameplayTagCountMap.FindOrAdd(Affected);
		const FChange Change{Affected, Count, FMath::Max(Count + AppliedDelta, 0)};
		Count = Change.NewCount;
		if (NumChanges < InlineChanges)
		{
			InlineBuffer[NumChanges] = Change;
		}
		else
		{
			Overflow.Add(Change);
		}
		++NumChanges;
	};
	if (const TSharedPtr<FGameplayTagNode> Node = UGameplayTagsManager::Get().FindTagNode(Tag))
	{
		for (const FGameplayTagNode* Each = Node.Get(); Each; Each = Each->GetParentTagNode())
		{
			Apply(Each->GetCompleteTag());
		}
	}
	else
	{
		Apply(Tag);
	}
	for (int32 Index = 0; Index < NumChanges; ++Index)
	{
		// Change 8 is the first one in Overflow, at index 0.
		const FChange& Change = Index < InlineChanges ? InlineBuffer[Index] : Overflow[Index - InlineChanges];
		// True for 0 to 1 and 1 to 0, false for 1 to 2.
		const bool bAddedOrRemoved = (Change.OldCount == 0) != (Change.NewCount == 0);
		// Copies: a listener may register or remove events, which can move or change the map's storage.
		if (const FDelegateInfo* Info = GameplayTagEventMap.IsEmpty() ? nullptr : GameplayTagEventMap.Find(Change.Tag))
		{
			const bool bNotifyNewOrRemove = bAddedOrRemoved && Info->OnNewOrRemove.IsBound();
			const bool bNotifyAnyChange = Info->OnAnyChange.IsBound();
			if (bNotifyNewOrRemove || bNotifyAnyChange)
			{
				const FOnGameplayEffectTagCountChanged OnNewOrRemove = bNotifyNewOrRemove ? Info->OnNewOrRemove : FOnGameplayEffectTagCountChanged();
				const FOnGameplayEffectTagCountChanged OnAnyChange = bNotifyAnyChange ? Info->OnAnyChange : FOnGameplayEffectTagCountChanged();
				OnNewOrRemove.Broadcast(Change.Tag, Change.NewCount);
				OnAnyChange.Broadcast(Change.Tag, Change.NewCount);
			}
		}
		if (bAddedOrRemoved && OnAnyTagChangeDelegate.IsBound())
		{
			const FOnGameplayEffectTagCountChanged OnAny = OnAnyTagChangeDelegate;
			OnAny.Broadcast(Change.Tag, Change.NewCount);
		}
	}
	// Concerns only the explicit set: going from 1 to 2 returns false even though OnAnyChange
	// fired.
	return bExplicitSetChanged;
}

void FGameplayTagCountContainer::UpdateTagCount(const FGameplayTagContainer& Container, int32 CountDelta)
{
	for (const FGameplayTag& Tag : Container)
	{
		// Events go out after each tag, so a listener can see the container partly applied. Adding
		// {A.B, A.C} once raises "A" by 2.
		UpdateTagCount(Tag, CountDelta);
	}
}

bool FGameplayTagCountContainer::SetTagCount(const FGameplayTag& Tag, int32 NewCount)
{
	// Works on the explicit count. If only "A.B" is held once, setting "A" to 1 applies +1 and
	// GetTagCount of "A" becomes 2.
	return UpdateTagCount(Tag, FMath::Max(NewCount, 0) - GetExplicitTagCount(Tag));
}

const FGameplayTagContainer& FGameplayTagCountContainer::GetExplicitGameplayTags() const
{
	// Parents are filled on demand, so a reference kept across an update may have outdated parents
	// until this is called again.
	if (bExplicitParentsStale)
	{
		ExplicitTags.FillParentTags();
		bExplicitParentsStale = false;
	}
	return ExplicitTags;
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
		// Counts include children, so holding "A.B" satisfies "A".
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
	// The reference points into the map's storage; bind to it at once, as a later registration may
	// move it.
	return EventType == EGameplayTagEventType::NewOrRemoved ? Info.OnNewOrRemove : Info.OnAnyChange;
}

void FGameplayTagCountContainer::Reset(bool bResetCallbacks)
{
	GameplayTagCountMap.Reset();
	ExplicitTagCountMap.Reset();
	ExplicitTags.Reset();
	// Both arrays are empty now, so there are no parents to rebuild.
	bExplicitParentsStale = false;
	if (bResetCallbacks)
	{
		GameplayTagEventMap.Reset();
		OnAnyTagChangeDelegate.Clear();
	}
}
