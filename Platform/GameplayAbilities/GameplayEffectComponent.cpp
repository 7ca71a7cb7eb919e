#include "GameplayAbilities/GameplayEffectComponent.h"

#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/ActiveGameplayEffectsContainer.h"
#include "GameplayAbilities/GameplayEffect.h"

UGameplayEffect* UGameplayEffectComponent::GetOwner() const
{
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
	if (!ParentClass || !ParentClass->IsChildOf(UGameplayEffect::StaticClass()))
	{
		return nullptr;
	}
	const UGameplayEffect* Parent = ParentClass->GetDefaultObject<UGameplayEffect>();
	if (!Parent || Parent == Owner)
	{
		return nullptr;
	}
	return Parent->FindComponent(GetClass());
}

// ---- Target tags ------------------------------------------------------------------------------------

void UTargetTagsGameplayEffectComponent::SetAndApplyTargetTagChanges(const FInheritedTagContainer& TagContainerMods)
{
	InheritableGrantedTagsContainer = TagContainerMods;
	if (UGameplayEffect* Owner = GetOwner())
	{
		Owner->OnGameplayEffectChanged();
	}
	else
	{
		ApplyTargetTagChanges();
	}
}

void UTargetTagsGameplayEffectComponent::ApplyTargetTagChanges()
{
	const auto* Parent = static_cast<const UTargetTagsGameplayEffectComponent*>(FindParentComponent());
	InheritableGrantedTagsContainer.UpdateInheritedTagProperties(Parent ? &Parent->InheritableGrantedTagsContainer : nullptr);
	if (UGameplayEffect* Owner = GetOwner())
	{
		InheritableGrantedTagsContainer.ApplyTo(Owner->CachedGrantedTags);
	}
}

void UTargetTagsGameplayEffectComponent::OnGameplayEffectChanged()
{
	Super::OnGameplayEffectChanged();
	ApplyTargetTagChanges();
}

void UTargetTagsGameplayEffectComponent::PostLoad()
{
	Super::PostLoad();
	if (UGameplayEffect* Owner = GetOwner())
	{
		Owner->OnGameplayEffectChanged();
	}
}

// ---- Asset tags -------------------------------------------------------------------------------------

void UAssetTagsGameplayEffectComponent::SetAndApplyAssetTagChanges(const FInheritedTagContainer& TagContainerMods)
{
	InheritableAssetTags = TagContainerMods;
	if (UGameplayEffect* Owner = GetOwner())
	{
		Owner->OnGameplayEffectChanged();
	}
	else
	{
		ApplyAssetTagChanges();
	}
}

void UAssetTagsGameplayEffectComponent::ApplyAssetTagChanges()
{
	const auto* Parent = static_cast<const UAssetTagsGameplayEffectComponent*>(FindParentComponent());
	InheritableAssetTags.UpdateInheritedTagProperties(Parent ? &Parent->InheritableAssetTags : nullptr);
	if (UGameplayEffect* Owner = GetOwner())
	{
		InheritableAssetTags.ApplyTo(Owner->CachedAssetTags);
	}
}

void UAssetTagsGameplayEffectComponent::OnGameplayEffectChanged()
{
	Super::OnGameplayEffectChanged();
	ApplyAssetTagChanges();
}

void UAssetTagsGameplayEffectComponent::PostLoad()
{
	Super::PostLoad();
	if (UGameplayEffect* Owner = GetOwner())
	{
		Owner->OnGameplayEffectChanged();
	}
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
	FGameplayTagContainer Tags;
	Target->GetOwnedGameplayTags(Tags);
	if (!ApplicationTagRequirements.RequirementsMet(Tags))
	{
		return false;
	}
	// An effect whose removal requirements already hold would be removed at once.
	return RemovalTagRequirements.IsEmpty() || !RemovalTagRequirements.RequirementsMet(Tags);
}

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
