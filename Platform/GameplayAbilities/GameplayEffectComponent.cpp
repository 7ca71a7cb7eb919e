/*
 * Merges each component's tags with those of the parent effect, stores the result in caches on the
 * owning effect, and checks a target's tags when an effect is applied or added. Setters and
 * PostLoad go through the owner's change handling, and a component's OnGameplayEffectChanged does
 * the merge. A setter merges directly only when there is no owner.
 */
#include "GameplayAbilities/GameplayEffectComponent.h"

#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/ActiveGameplayEffectsContainer.h"
#include "GameplayAbilities/GameplayEffect.h"

UGameplayEffect* UGameplayEffectComponent::GetOwner() const
{
	// Searches up the chain of outers, so the result is null for a component created outside an
	// effect.
	return GetTypedOuter<UGameplayEffect>();
}

const UGameplayEffectComponent* UGameplayEffectComponent::FindParentComponent() const
{
	const UGameplayEffect* Owner = GetOwner();
	if (!Owner)
	{
		return nullptr;
	}
	// A class default object inherits from its super class's default object; an effect object (a loaded
	// definition or one made at run time) from its own class's default object.
	const UClass* ParentClass = Owner->HasAnyFlags(RF_ClassDefaultObject) ? Owner->GetClass()->GetSuperClass() : Owner->GetClass();
	// Ends the chain at the top: the super class of UGameplayEffect is not itself an effect class,
	// so that default object has no parent.
	if (!ParentClass || !ParentClass->IsChildOf(UGameplayEffect::StaticClass()))
	{
		return nullptr;
	}
	const UGameplayEffect* Parent = ParentClass->GetDefaultObject<UGameplayEffect>();
	// Keeps a component from inheriting from itself.
	if (!Parent || Parent == Owner)
	{
		return nullptr;
	}
	// Asks for this component's own class, which is what the static casts in the callers rely on.
	return Parent->FindComponent(GetClass());
}

// The result says whether an owner exists, not whether its tags changed; the setters use it to
// decide if they must merge themselves.
bool UGameplayEffectComponent::NotifyOwnerChanged() const
{
	UGameplayEffect* Owner = GetOwner();
	if (Owner)
	{
		Owner->OnGameplayEffectChanged();
	}
	return Owner != nullptr;
}

// OwnerCache is a pointer to member, so one routine fills either the granted or the asset tag
// cache. The merge with the parent has to come first, because ApplyTo passes on the merged result.
// Without an owner the merge still happens and no cache is written.
void UGameplayEffectComponent::ApplyInheritedTags(FInheritedTagContainer& Tags, const FInheritedTagContainer* ParentTags,
	FGameplayTagContainer UGameplayEffect::*OwnerCache) const
{
	Tags.UpdateInheritedTagProperties(ParentTags);
	if (UGameplayEffect* Owner = GetOwner())
	{
		Tags.ApplyTo(Owner->*OwnerCache);
	}
}

// ---- Target tags ------------------------------------------------------------------------------------

void UTargetTagsGameplayEffectComponent::SetAndApplyTargetTagChanges(const FInheritedTagContainer& TagContainerMods)
{
	// Stored before the owner is notified, so a merge triggered by the notification works from the
	// new tags.
	InheritableGrantedTagsContainer = TagContainerMods;
	if (!NotifyOwnerChanged())
	{
		ApplyTargetTagChanges();
	}
}

void UTargetTagsGameplayEffectComponent::ApplyTargetTagChanges()
{
	// A null parent means nothing is inherited and the component's own tags stand alone.
	const auto* Parent = static_cast<const UTargetTagsGameplayEffectComponent*>(FindParentComponent());
	ApplyInheritedTags(InheritableGrantedTagsContainer, Parent ? &Parent->InheritableGrantedTagsContainer : nullptr, &UGameplayEffect::CachedGrantedTags);
}

void UTargetTagsGameplayEffectComponent::OnGameplayEffectChanged()
{
	Super::OnGameplayEffectChanged();
	ApplyTargetTagChanges();
}

void UTargetTagsGameplayEffectComponent::PostLoad()
{
	Super::PostLoad();
	// Loaded tags take the same route as edited ones, but without an owner nothing is merged here.
	NotifyOwnerChanged();
}

// ---- Asset tags -------------------------------------------------------------------------------------

void UAssetTagsGameplayEffectComponent::SetAndApplyAssetTagChanges(const FInheritedTagContainer& TagContainerMods)
{
	InheritableAssetTags = TagContainerMods;
	if (!NotifyOwnerChanged())
	{
		ApplyAssetTagChanges();
	}
}

void UAssetTagsGameplayEffectComponent::ApplyAssetTagChanges()
{
	const auto* Parent = static_cast<const UAssetTagsGameplayEffectComponent*>(FindParentComponent());
	ApplyInheritedTags(InheritableAssetTags, Parent ? &Parent->InheritableAssetTags : nullptr, &UGameplayEffect::CachedAssetTags);
}

void UAssetTagsGameplayEffectComponent::OnGameplayEffectChanged()
{
	Super::OnGameplayEffectChanged();
	ApplyAssetTagChanges();
}

void UAssetTagsGameplayEffectComponent::PostLoad()
{
	Super::PostLoad();
	NotifyOwnerChanged();
}

// ---- Target tag requirements ------------------------------------------------------------------------

bool UTargetTagRequirementsGameplayEffectComponent::CanGameplayEffectApply(const FActiveGameplayEffectsContainer& ActiveGEContainer,
	const FGameplayEffectSpec& GESpec) const
{
	const UAbilitySystemComponent* Target = ActiveGEContainer.GetOwner();
	if (!Target)
	{
		return false;
	}
	// One snapshot of the target's tags serves both tests. The application requirements must hold
	// and the removal requirements must not; having no removal requirements never blocks the
	// effect.
	FGameplayTagContainer Tags;
	Target->GetOwnedGameplayTags(Tags);
	if (!ApplicationTagRequirements.RequirementsMet(Tags))
	{
		return false;
	}
	// An effect whose removal requirements already hold would be removed at once.
	return RemovalTagRequirements.IsEmpty() || !RemovalTagRequirements.RequirementsMet(Tags);
}

// Answers whether the ongoing requirements hold at the moment of adding, leaving the active effect
// untouched. Without a target component the answer is true, whereas CanGameplayEffectApply refuses
// in that case.
bool UTargetTagRequirementsGameplayEffectComponent::OnActiveGameplayEffectAdded(FActiveGameplayEffectsContainer& ActiveGEContainer,
	FActiveGameplayEffect& ActiveGE) const
{
	const UAbilitySystemComponent* Target = ActiveGEContainer.GetOwner();
	if (!Target)
	{
		return true;
	}
	FGameplayTagContainer Tags;
	Target->GetOwnedGameplayTags(Tags);
	return OngoingTagRequirements.RequirementsMet(Tags);
}
