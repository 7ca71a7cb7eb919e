// UBehaviourComponentDataAsset: the AI settings of a character kind: the AI controller spawned for a
// character that the engine gave none, the behaviour tree for controllers that run one, and the base
// state tree of the state-tree component.
#pragma once

#include "KestruneGame/Character/CharacterComponentDataAsset.h"
#include "Object/UObject/SubclassOf.h"
#include "StateTree/StateTreeTypes.h"

class AAIController;
class UBehaviorTree;

class UBehaviourComponentDataAsset : public UCharacterComponentDataAsset
{
	KCLASS_DECLARE(UBehaviourComponentDataAsset, UCharacterComponentDataAsset)

public:
	UBehaviourComponentDataAsset() = default;

	TSubclassOf<AAIController> AIController;
	UBehaviorTree* BehaviourTree = nullptr;
	// The tree and its parameters (set natively; content names the tree through the state-tree component).
	FStateTreeReference BaseStateTree;
};
