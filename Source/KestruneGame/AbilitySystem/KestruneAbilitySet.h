// UKestruneAbilitySet: a data asset of gameplay abilities (each with a level and an input tag), gameplay
// effects (each with a level) and attribute sets to give to one ability system component together.
// Character kinds list their default sets in their ability-system data asset; the ability system
// component grants them once on the authority. Invalid entries are logged and skipped.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "GameplayAbilities/AbilitySystemComponent.h"
#include "GameplayAbilities/AttributeSet.h"
#include "GameplayAbilities/GameplayEffect.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "Object/UObject/SubclassOf.h"


struct FKestruneAbilitySet_GameplayAbility
{
	KSTRUCT(FKestruneAbilitySet_GameplayAbility, KPROPERTY(Ability, CPF_Edit), KPROPERTY(AbilityLevel, CPF_Edit), KPROPERTY(InputTag, CPF_Edit))

	TSubclassOf<UKestruneGameplayAbility> Ability;
	int32 AbilityLevel = 1;
	// Tag used to process input for the ability.
	FGameplayTag InputTag;

	bool operator==(const FKestruneAbilitySet_GameplayAbility& Other) const
	{
		return Ability == Other.Ability && AbilityLevel == Other.AbilityLevel && InputTag == Other.InputTag;
	}
};

struct FKestruneAbilitySet_GameplayEffect
{
	KSTRUCT(FKestruneAbilitySet_GameplayEffect, KPROPERTY(GameplayEffect, CPF_Edit), KPROPERTY(EffectLevel, CPF_Edit))

	TSubclassOf<UGameplayEffect> GameplayEffect;
	float EffectLevel = 1.f;

	bool operator==(const FKestruneAbilitySet_GameplayEffect& Other) const
	{
		return GameplayEffect == Other.GameplayEffect && EffectLevel == Other.EffectLevel;
	}
};

struct FKestruneAbilitySet_AttributeSet
{
	KSTRUCT(FKestruneAbilitySet_AttributeSet, KPROPERTY(AttributeSet, CPF_Edit))

	TSubclassOf<UAttributeSet> AttributeSet;

	bool operator==(const FKestruneAbilitySet_AttributeSet& Other) const { return AttributeSet == Other.AttributeSet; }
};

class UKestruneAbilitySet : public UPrimaryDataAsset
{
	KCLASS_DECLARE(UKestruneAbilitySet, UPrimaryDataAsset)

public:
	UKestruneAbilitySet() = default;

	TArray<FKestruneAbilitySet_GameplayAbility> GrantedGameplayAbilities;
	TArray<FKestruneAbilitySet_GameplayEffect> GrantedGameplayEffects;
	TArray<FKestruneAbilitySet_AttributeSet> GrantedAttributes;

	// Grants every valid ability entry (its input tag among the ability spec's dynamic tags), in order.
	void GrantGameplayAbilities(UAbilitySystemComponent* AbilitySystemComponent, UObject* SourceObject = nullptr) const;
	// Applies every valid effect entry to the component itself at its level, with a fresh context.
	void GrantGameplayEffects(UAbilitySystemComponent* AbilitySystemComponent) const;
	// Adds a new attribute set of every valid entry's class (outer: the component's owner) to the component.
	void GrantAttributeSets(UAbilitySystemComponent* AbilitySystemComponent) const;
};
