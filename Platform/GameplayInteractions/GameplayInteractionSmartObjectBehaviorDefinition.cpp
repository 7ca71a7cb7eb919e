/*
 * Registers the definition class with its editable StateTree property; it has no logic of its own.
 */
#include "GameplayInteractions/GameplayInteractionSmartObjectBehaviorDefinition.h"

#include "Engine/GameFramework/Actor.h"
#include "StateTree/StateTree.h"

KCLASS_DEFINE(UGameplayInteractionSmartObjectBehaviorDefinition, KCLASS_PACKAGE("GameplayInteractionsModule"), KPROPERTY(StateTree, CPF_Edit))
