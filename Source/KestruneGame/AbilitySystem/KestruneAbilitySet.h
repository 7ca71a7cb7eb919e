// UKestruneAbilitySet: a data asset of gameplay abilities (each with a level and an input tag) to give to
// one ability system component together. Character kinds list their default sets in their ability-system
// data asset; the ability system component grants them once on the authority.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/Assets/PrimaryDataAsset.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/AbilitySystem/KestruneGameplayAbility.h"
#include "Object/UObject/SubclassOf.h"

class UAbilitySystemComponent;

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

class UKestruneAbilitySet : public UPrimaryDataAsset
{
	KCLASS_DECLARE(UKestruneAbilitySet, UPrimaryDataAsset)

public:
	UKestruneAbilitySet() = default;

	TArray<FKestruneAbilitySet_GameplayAbility> GrantedGameplayAbilities;

	// Grants every valid ability entry (its input tag among the spec's dynamic tags), in order; an entry
	// without a valid ability class is logged and skipped.
	void GrantGameplayAbilities(UAbilitySystemComponent* AbilitySystemComponent, UObject* SourceObject = nullptr) const;
};
