/*
 * Decides which child of a composite runs next. The handlers keep no state: the caller passes the
 * last child and its result and gets an index or ReturnToParent.
 */
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"

KCLASS_DEFINE(UBTCompositeNode, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"),
	KPROPERTY(Children, CPF_Edit | CPF_InstancedReference))

void UBTCompositeNode::InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const
{
	// Zeroed memory would read as child 0, so -1 has to be written to mark a fresh start.
	CastInstanceNodeMemory<FBTCompositeMemory>(NodeMemory)->CurrentChild = BTSpecialChild::NotInitialized;
}

FString UBTCompositeNode::GetStaticDescription() const
{
	return FString::Printf(TEXT("%s (%d children)"), *GetNodeName(), Children.Num());
}

int32 UBTComposite_Sequence::GetNextChildHandler(int32 PrevChild, EBTNodeResult::Type LastResult) const
{
	if (PrevChild == BTSpecialChild::NotInitialized)
	{
		return 0;
	}
	// With three children, success of child 1 gives 2; success of child 2, or any other result,
	// returns to the parent.
	if (LastResult == EBTNodeResult::Succeeded && PrevChild + 1 < GetChildrenNum())
	{
		return PrevChild + 1;
	}
	return BTSpecialChild::ReturnToParent;
}

int32 UBTComposite_Selector::GetNextChildHandler(int32 PrevChild, EBTNodeResult::Type LastResult) const
{
	if (PrevChild == BTSpecialChild::NotInitialized)
	{
		return 0;
	}
	if (LastResult == EBTNodeResult::Failed && PrevChild + 1 < GetChildrenNum())
	{
		return PrevChild + 1;
	}
	return BTSpecialChild::ReturnToParent;
}
