// Descriptors of the component data assets of Character/ that have no code of their own.
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/GameFramework/AIController.h"
#include "KestruneGame/AbilitySystem/KestruneAbilitySet.h"
#include "KestruneGame/Character/AbilitySystemComponentDataAsset.h"
#include "KestruneGame/Character/BehaviourComponentDataAsset.h"
#include "KestruneGame/Input/KestruneInputConfig.h"

// These ability settings are read-only to Blueprint, while the two behaviour properties below can
// also be written from it. BaseStateTree has no entry there, so the property system does not list
// it and native code has to set it. A new field in either class needs its own KPROPERTY to be
// editable.
KCLASS_DEFINE(UAbilitySystemComponentDataAsset,
	KPROPERTY(AbilitySets, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputConfigs, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(DefaultBlockTags, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(DefaultFactionTag, CPF_Edit | CPF_DisableEditOnInstance | CPF_BlueprintVisible | CPF_BlueprintReadOnly))

KCLASS_DEFINE(UBehaviourComponentDataAsset, KPROPERTY(AIController, CPF_Edit | CPF_BlueprintVisible),
	KPROPERTY(BehaviourTree, CPF_Edit | CPF_BlueprintVisible))
