// UGameplayInteractionSmartObjectBehaviorDefinition: a smart-object behaviour played out by a state tree
// of the gameplay-interaction schema (run with the tree's default parameters).
// Game thread only.
#pragma once

#include "Object/UObject/ObjectPtr.h"
#include "SmartObjects/SmartObjectDefinition.h"

class UStateTree;

class UGameplayInteractionSmartObjectBehaviorDefinition : public USmartObjectBehaviorDefinition
{
	KCLASS_DECLARE(UGameplayInteractionSmartObjectBehaviorDefinition, USmartObjectBehaviorDefinition)

public:
	UGameplayInteractionSmartObjectBehaviorDefinition() = default;

	TObjectPtr<UStateTree> StateTree;
};
