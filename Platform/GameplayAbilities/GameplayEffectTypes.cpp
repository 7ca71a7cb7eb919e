/*
 * Carries the shared bookkeeping of effects: numbering them, testing and merging tags, remembering
 * who caused them and counting the tags they grant. Contexts hold their actors and component
 * through weak pointers, so an effect that outlives its instigator reads null. Tag counts live in
 * two parallel arrays, with UpdateTagCount as the one place here that changes them.
 */
#include "GameplayAbilities/GameplayEffectTypes.h"

#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilitySystemGlobals.h"
#include "GameplayAbilities/MinimalReplicationTagCountMap.h"

#include <atomic>

DEFINE_LOG_CATEGORY(LogGameplayEffects);
DEFINE_LOG_CATEGORY(LogAbilitySystemComponent);

FActiveGameplayEffectHandle FActiveGameplayEffectHandle::GenerateNewHandle()
{
	static std::atomic<int32> Next{0};
	// fetch_add returns the old value, so the first handle is 1.
	return FActiveGameplayEffectHandle(Next.fetch_add(1) + 1);
}

bool FGameplayTagRequirements::RequirementsMet(const FGameplayTagContainer& Container) const
{
	return Container.HasAll(RequireTags) && !Container.HasAny(IgnoreTags);
}

void FInheritedTagContainer::UpdateInheritedTagProperties(const FInheritedTagContainer* Parent)
{
	CombinedTags.Reset();
	if (Parent)
	{
		// Only the parent's finished result is read, so the parent must be recomputed before its
		// children. Parent {A, B} with Added {C} and Removed {B} gives {A, C}.
		CombinedTags.AppendTags(Parent->CombinedTags);
	}
	CombinedTags.AppendTags(Added);
	CombinedTags.RemoveTags(Removed);
}

void FInheritedTagContainer::AddTag(const FGameplayTag& TagToAdd)
{
	if (!TagToAdd.IsValid())
	{
		return;
	}
	// Left in Removed, the tag would vanish again at the next recompute.
	Removed.RemoveTag(TagToAdd);
	Added.AddTag(TagToAdd);
	CombinedTags.AddTag(TagToAdd);
}

void FInheritedTagContainer::RemoveTag(const FGameplayTag& TagToRemove)
{
	if (!TagToRemove.IsValid())
	{
		return;
	}
	Added.RemoveTag(TagToRemove);
	Removed.AddTag(TagToRemove);
	CombinedTags.RemoveTag(TagToRemove);
}

void FGameplayEffectContext::AddInstigator(AActor* InInstigator, AActor* InEffectCauser)
{
	Instigator = InInstigator;
	EffectCauser = InEffectCauser;
	// A component that is already set and alive is kept, even when a different instigator is
	// passed in.
	if (!InstigatorAbilitySystemComponent.IsValid() && InInstigator)
	{
		InstigatorAbilitySystemComponent = UAbilitySystemGlobals::GetAbilitySystemComponentFromActor(InInstigator);
	}
}

AActor* FGameplayEffectContext::GetInstigator() const
{
	return Instigator.Get();
}

AActor* FGameplayEffectContext::GetEffectCauser() const
{
	return EffectCauser.Get();
}

UAbilitySystemComponent* FGameplayEffectContext::GetInstigatorAbilitySystemComponent() const
{
	return InstigatorAbilitySystemComponent.Get();
}

void FGameplayEffectContext::SetAbilitySystemComponent(UAbilitySystemComponent* InAbilitySystemComponent)
{
	InstigatorAbilitySystemComponent = InAbilitySystemComponent;
}

FGameplayEffectContextHandle FGameplayEffectContextHandle::Duplicate() const
{
	FGameplayEffectContextHandle Copy;
	if (Data)
	{
		// The copy gets its own context, so later changes to it do not reach specs sharing the
		// first one.
		Copy.Data = Data->Duplicate();
	}
	return Copy;
}

void FMinimalReplicationTagCountMap::AddTags(const FGameplayTagContainer& Container, int32 Count)
{
	for (const FGameplayTag& Tag : Container)
	{
		UpdateTagCount(Tag, Count);
	}
}

void FMinimalReplicationTagCountMap::RemoveTags(const FGameplayTagContainer& Container, int32 Count)
{
	for (const FGameplayTag& Tag : Container)
	{
		UpdateTagCount(Tag, -Count);
	}
}

void FMinimalReplicationTagCountMap::UpdateTagCount(const FGameplayTag& Tag, int32 Delta)
{
	if (!Tag.IsValid() || Delta == 0)
	{
		return;
	}
	const int32 Index = Tags.Find(Tag);
	if (Index == INDEX_NONE)
	{
		// Taking away an unknown tag leaves no debt: -1 followed by +1 ends at 1, not 0.
		if (Delta > 0)
		{
			Tags.Add(Tag);
			Counts.Add(Delta);
		}
		return;
	}
	Counts[Index] += Delta;
	// A count of 2 changed by -3 drops the entry instead of storing -1. Both arrays lose the same
	// index, which keeps each tag beside its count.
	if (Counts[Index] <= 0)
	{
		Tags.RemoveAt(Index);
		Counts.RemoveAt(Index);
	}
}

int32 FMinimalReplicationTagCountMap::GetCount(const FGameplayTag& Tag) const
{
	const int32 Index = Tags.Find(Tag);
	return Index == INDEX_NONE ? 0 : Counts[Index];
}
