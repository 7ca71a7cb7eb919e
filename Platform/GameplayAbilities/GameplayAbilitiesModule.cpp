/*
 * Calls StaticClass on the layer's effect, component, attribute set and calculation classes and
 * discards the results, because the call itself is what makes each class known to reflection.
 */
#include "GameplayAbilities/GameplayAbilitiesModule.h"

#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayAbilities/GameplayEffectCalculation.h"
#include "GameplayAbilities/GameplayEffectComponent.h"

void GameplayAbilities::RegisterClasses()
{
	// Base classes come before the classes built on them, as with UGameplayEffectComponent and the
	// tag components.
	UAbilitySystemComponent::StaticClass();
	UAttributeSet::StaticClass();
	UGameplayEffect::StaticClass();
	UGameplayEffectComponent::StaticClass();
	UTargetTagsGameplayEffectComponent::StaticClass();
	UAssetTagsGameplayEffectComponent::StaticClass();
	UTargetTagRequirementsGameplayEffectComponent::StaticClass();
	UGameplayEffectUIData::StaticClass();
	UGameplayModMagnitudeCalculation::StaticClass();
	UGameplayEffectExecutionCalculation::StaticClass();
}
