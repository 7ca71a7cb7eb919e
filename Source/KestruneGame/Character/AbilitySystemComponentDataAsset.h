// UAbilitySystemComponentDataAsset: the ability settings of a character kind, read by its ability system
// component: the ability sets granted by default, the input configurations, the tags blocked by default
// and the kind's faction tag. Editable on the asset only.
#pragma once

#include "Core/Containers/Array.h"
#include "GameplayTags/Tags/GameplayTagContainer.h"
#include "KestruneGame/Character/CharacterComponentDataAsset.h"

class UKestruneAbilitySet;
class UKestruneInputConfig;

class UAbilitySystemComponentDataAsset : public UCharacterComponentDataAsset
{
	KCLASS_DECLARE(UAbilitySystemComponentDataAsset, UCharacterComponentDataAsset)

public:
	UAbilitySystemComponentDataAsset() = default;

	TArray<UKestruneAbilitySet*> AbilitySets;
	TArray<UKestruneInputConfig*> InputConfigs;
	FGameplayTagContainer DefaultBlockTags;
	FGameplayTag DefaultFactionTag;
};
