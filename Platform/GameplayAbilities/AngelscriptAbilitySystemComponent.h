// The script plugin's ability classes, over the ability system: the bases the game's component,
// abilities and tasks derive from so that script subclasses can use them. They add the events scripts
// bind to (the component's ability-given event) and leave every engine behaviour as it is.
// Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AbilityTask.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayAbility.h"

DECLARE_DYNAMIC_MULTICAST_DELEGATE_OneParam(FAngelscriptAbilityGivenEvent, const FGameplayAbilitySpec&, AbilitySpec);

class UAngelscriptAbilitySystemComponent : public UAbilitySystemComponent
{
	KCLASS(UAngelscriptAbilitySystemComponent, UAbilitySystemComponent)

public:
	UAngelscriptAbilitySystemComponent() = default;

	// Raised on every machine that learns of a grant, after the grant's instance exists.
	FAngelscriptAbilityGivenEvent OnAbilityGiven;

	void OnGiveAbility(FGameplayAbilitySpec& AbilitySpec) override;
};

class UAngelscriptGASAbility : public UGameplayAbility
{
	KCLASS(UAngelscriptGASAbility, UGameplayAbility)

public:
	UAngelscriptGASAbility() = default;
};

class UAngelscriptAbilityTask : public UAbilityTask
{
	KCLASS(UAngelscriptAbilityTask, UAbilityTask, KCLASS_FLAGS(CLASS_Abstract))

public:
	UAngelscriptAbilityTask() = default;
};

class UAngelscriptAttributeSet : public UAttributeSet
{
	KCLASS(UAngelscriptAttributeSet, UAttributeSet)

public:
	UAngelscriptAttributeSet() = default;
};
