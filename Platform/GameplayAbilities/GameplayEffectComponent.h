// Effect components: the parts of a gameplay effect that say more than its modifiers. Each lives inside
// its effect (an instanced subobject, written inline in content) and is asked at fixed points:
//   CanGameplayEffectApply        before an application (false: the effect spec is not applied)
//   OnActiveGameplayEffectAdded   when a lasting effect became active (false: it starts inhibited)
//   OnGameplayEffectExecuted      when an instant or periodic effect changed base values
//   OnGameplayEffectApplied       after every successful application (a new effect or a new stack)
//   OnGameplayEffectChanged       after the effect's definition changed (load, edits at run time)
//
// The components here: granted tags on the target (UTargetTagsGameplayEffectComponent), the effect's own
// tags (UAssetTagsGameplayEffectComponent), the target's tag requirements for application, for staying
// active (while not met the effect is inhibited: no modifiers, no granted tags) and for removal
// (UTargetTagRequirementsGameplayEffectComponent), and display data (UGameplayEffectUIData).
// Tag containers of a content class inherit from its parent class's component of the same class.
// Leaves out: the engine's immunity, chance-to-apply, additional-effects, block-abilities and
// remove-other-effects components.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/String/Text.h"
#include "GameplayAbilities/GameplayEffectTypes.h"
#include "Object/UObject/Object.h"

class UGameplayEffect;
struct FActiveGameplayEffect;
struct FActiveGameplayEffectsContainer;
struct FGameplayEffectSpec;

class UGameplayEffectComponent : public UObject
{
	KCLASS(UGameplayEffectComponent, UObject, KCLASS_FLAGS(CLASS_Abstract))

public:
	UGameplayEffectComponent() = default;

	// The effect this component belongs to (its outer).
	[[nodiscard]] UGameplayEffect* GetOwner() const;

	virtual bool CanGameplayEffectApply(const FActiveGameplayEffectsContainer& ActiveGEContainer, const FGameplayEffectSpec& GESpec) const
	{
		return true;
	}
	virtual bool OnActiveGameplayEffectAdded(FActiveGameplayEffectsContainer& ActiveGEContainer, FActiveGameplayEffect& ActiveGE) const
	{
		return true;
	}
	virtual void OnGameplayEffectExecuted(FActiveGameplayEffectsContainer& ActiveGEContainer, FGameplayEffectSpec& GESpec) const {}
	virtual void OnGameplayEffectApplied(FActiveGameplayEffectsContainer& ActiveGEContainer, FGameplayEffectSpec& GESpec) const {}
	virtual void OnGameplayEffectChanged() {}

protected:
	// The same class's component on the parent class's default effect, for inheritance (or null).
	[[nodiscard]] const UGameplayEffectComponent* FindParentComponent() const;
	// Tells the owning effect that this component changed; false when it has no owner.
	bool NotifyOwnerChanged() const;
	// Recomputes Tags over ParentTags and adds the result to the owner's cache.
	void ApplyInheritedTags(FInheritedTagContainer& Tags, const FInheritedTagContainer* ParentTags,
		FGameplayTagContainer UGameplayEffect::*OwnerCache) const;
};

class UTargetTagsGameplayEffectComponent : public UGameplayEffectComponent
{
	KCLASS(UTargetTagsGameplayEffectComponent, UGameplayEffectComponent, KPROPERTY(InheritableGrantedTagsContainer, CPF_Edit))

public:
	UTargetTagsGameplayEffectComponent() = default;

	[[nodiscard]] const FInheritedTagContainer& GetConfiguredTargetTagChanges() const { return InheritableGrantedTagsContainer; }
	// Replaces the changes and applies them to the owning effect's granted tags.
	void SetAndApplyTargetTagChanges(const FInheritedTagContainer& TagContainerMods);

	void OnGameplayEffectChanged() override;
	void PostLoad() override;

protected:
	void ApplyTargetTagChanges();

	FInheritedTagContainer InheritableGrantedTagsContainer;
};

class UAssetTagsGameplayEffectComponent : public UGameplayEffectComponent
{
	KCLASS(UAssetTagsGameplayEffectComponent, UGameplayEffectComponent, KPROPERTY(InheritableAssetTags, CPF_Edit))

public:
	UAssetTagsGameplayEffectComponent() = default;

	[[nodiscard]] const FInheritedTagContainer& GetConfiguredAssetTagChanges() const { return InheritableAssetTags; }
	void SetAndApplyAssetTagChanges(const FInheritedTagContainer& TagContainerMods);

	void OnGameplayEffectChanged() override;
	void PostLoad() override;

protected:
	void ApplyAssetTagChanges();

	FInheritedTagContainer InheritableAssetTags;
};

class UTargetTagRequirementsGameplayEffectComponent : public UGameplayEffectComponent
{
	KCLASS(UTargetTagRequirementsGameplayEffectComponent, UGameplayEffectComponent, KPROPERTY(ApplicationTagRequirements, CPF_Edit),
		KPROPERTY(OngoingTagRequirements, CPF_Edit), KPROPERTY(RemovalTagRequirements, CPF_Edit))

public:
	UTargetTagRequirementsGameplayEffectComponent() = default;

	// The target must meet these for the effect to apply.
	FGameplayTagRequirements ApplicationTagRequirements;
	// While the target does not meet these, the effect is inhibited.
	FGameplayTagRequirements OngoingTagRequirements;
	// Once the target meets these (when not empty), the effect is removed.
	FGameplayTagRequirements RemovalTagRequirements;

	bool CanGameplayEffectApply(const FActiveGameplayEffectsContainer& ActiveGEContainer, const FGameplayEffectSpec& GESpec) const override;
	bool OnActiveGameplayEffectAdded(FActiveGameplayEffectsContainer& ActiveGEContainer, FActiveGameplayEffect& ActiveGE) const override;
};

// What a user interface shows of an effect; the game's UI data derives from it.
class UGameplayEffectUIData : public UGameplayEffectComponent
{
	KCLASS(UGameplayEffectUIData, UGameplayEffectComponent)

public:
	UGameplayEffectUIData() = default;
};
