// UBTCompositeNode: a node that runs its children (tasks or composites) in order and decides, after
// each child, which child comes next or whether it is done (and with which result). Children are
// written inline in the tree asset: "Children": [ { "$Class": "BTTask_Wait", "WaitTime": 1.0 }, ... ].
// Sequence: the next child after a success; done (failed) at the first failure, done (succeeded) after
// the last child. Selector: the next child after a failure; done (succeeded) at the first success,
// done (failed) after the last child.
// Leaves out: decorators, services, parallel nodes and subtrees.
// Game thread only.
#pragma once

#include "Engine/AI/BehaviorTree/BTNode.h"

namespace BTSpecialChild
{
	inline constexpr int32 NotInitialized = -1;
	inline constexpr int32 ReturnToParent = -2;
}

// Memory of every composite: the child that runs (or ran last).
struct FBTCompositeMemory
{
	int32 CurrentChild;
};

class UBTCompositeNode : public UBTNode
{
	KCLASS_DECLARE(UBTCompositeNode, UBTNode)

public:
	UBTCompositeNode() = default;

	TArray<UBTNode*> Children;

	// The child after PrevChild (NotInitialized on entry) given its result, or ReturnToParent.
	[[nodiscard]] virtual int32 GetNextChildHandler(int32 PrevChild, EBTNodeResult::Type LastResult) const = 0;

	uint16 GetInstanceMemorySize() const override { return sizeof(FBTCompositeMemory); }
	void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const override;
	[[nodiscard]] int32 GetChildrenNum() const { return Children.Num(); }
	[[nodiscard]] UBTNode* GetChildNode(int32 Index) const { return Children.IsValidIndex(Index) ? Children[Index] : nullptr; }
	[[nodiscard]] int32 GetChildIndex(const UBTNode& Child) const { return Children.IndexOfByKey(const_cast<UBTNode*>(&Child)); }
	FString GetStaticDescription() const override;

	// Adds a child made in code.
	template <class T>
	T* AddChild()
	{
		T* Child = NewObject<T>(this);
		Child->OnNodeCreated();
		Children.Add(Child);
		return Child;
	}
};

class UBTComposite_Sequence : public UBTCompositeNode
{
	KCLASS(UBTComposite_Sequence, UBTCompositeNode, KCLASS_PACKAGE("AIModule"))

public:
	UBTComposite_Sequence() = default;
	int32 GetNextChildHandler(int32 PrevChild, EBTNodeResult::Type LastResult) const override;
	FString GetNodeIconName() const override { return TEXT("BTEditor.Graph.BTNode.Composite.Sequence.Icon"); }
};

class UBTComposite_Selector : public UBTCompositeNode
{
	KCLASS(UBTComposite_Selector, UBTCompositeNode, KCLASS_PACKAGE("AIModule"))

public:
	UBTComposite_Selector() = default;
	int32 GetNextChildHandler(int32 PrevChild, EBTNodeResult::Type LastResult) const override;
	FString GetNodeIconName() const override { return TEXT("BTEditor.Graph.BTNode.Composite.Selector.Icon"); }
};
