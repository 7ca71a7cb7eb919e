// UBTTask_BlackboardBase: a task that works on one blackboard key. Subclasses limit the key in their
// constructor (BlackboardKey.AddObjectFilter(AActor::StaticClass()), AddVectorFilter(), ...); at load
// the key is resolved against the tree's blackboard, and a missing key, a key of another kind or an
// object key of an unrelated class refuses the tree.
// Game thread only.
#pragma once

#include "Engine/AI/BehaviorTree/BTTaskNode.h"

class UBTTask_BlackboardBase : public UBTTaskNode
{
	KCLASS(UBTTask_BlackboardBase, UBTTaskNode, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"),
		KPROPERTY(BlackboardKey, CPF_Edit))

public:
	UBTTask_BlackboardBase() = default;

	FBlackboardKeySelector BlackboardKey;

	void InitializeFromAsset(UBehaviorTree& Asset) override;
	[[nodiscard]] FName GetSelectedBlackboardKey() const { return BlackboardKey.SelectedKeyName; }
	FString GetStaticDescription() const override;
};
