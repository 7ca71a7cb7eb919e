/*
 * Turns a loaded node hierarchy into a flat, indexed layout that an instance can run, or records
 * why it cannot. PostLoad lets the nodes load first and then calls InitializeTree, which fetches
 * the blackboard, walks the hierarchy with CollectNodes and finally lets the nodes resolve
 * themselves against the tree. LoadError is the shared verdict: once it holds text the tree is
 * refused, whichever step wrote it.
 */
#include "Engine/AI/BehaviorTree/BehaviorTree.h"

#include "Engine/AI/AITypes.h"
#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BTTaskNode.h"

KCLASS_DEFINE(UBehaviorTree, KCLASS_PACKAGE("AIModule"), KPROPERTY(BlackboardAsset, CPF_Edit),
	KPROPERTY(RootNode, CPF_Edit | CPF_InstancedReference))

namespace
{
	constexpr int32 MemoryAlignment = 8;
	// Rounds up to a multiple of 8: 5 becomes (5 + 7) & ~7 = 8, while 8 stays 8. The mask works
	// only while MemoryAlignment is a power of two.
	int32 Align(int32 Value) { return (Value + MemoryAlignment - 1) & ~(MemoryAlignment - 1); }

	void PostLoadNodes(UBTNode* Node)
	{
		if (Node == nullptr)
		{
			return;
		}
		Node->PostLoad();
		if (const UBTCompositeNode* Composite = Cast<UBTCompositeNode>(Node))
		{
			for (UBTNode* Child : Composite->Children)
			{
				PostLoadNodes(Child);
			}
		}
	}
}

void UBehaviorTree::PostLoad()
{
	Super::PostLoad();
	PostLoadNodes(RootNode);
	if (!InitializeTree())
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("Behavior tree %s refused: %s"), *GetPathName(), *LoadError);
	}
}

void UBehaviorTree::SetBlackboardAsset(UBlackboardData* InBlackboard)
{
	// Both are set because InitializeTree loads Blackboard again from BlackboardAsset when that is
	// not null.
	Blackboard = InBlackboard;
	BlackboardAsset = InBlackboard;
}

void UBehaviorTree::ReportNodeError(const UBTNode& Node, const FString& Error)
{
	if (LoadError.IsEmpty())
	{
		LoadError = FString::Printf(TEXT("node '%s': %s"), *Node.GetNodeName(), *Error);
	}
}

bool UBehaviorTree::CollectNodes(UBTNode* Node, UBTCompositeNode* Parent, uint8 Depth)
{
	if (Node == nullptr)
	{
		LoadError = FString::Printf(TEXT("composite '%s' has a missing child"), Parent ? *Parent->GetNodeName() : TEXT("root"));
		return false;
	}
	if (Nodes.Num() >= 0xFFFF)
	{
		LoadError = TEXT("too many nodes");
		return false;
	}
	// A node starts where the previous one ended: sizes 4 and 12 give offsets 0 and 8 and a total
	// of 24. Offsets are stored as uint16, hence the limit below.
	const int32 Offset = InstanceMemorySize;
	InstanceMemorySize = Align(InstanceMemorySize + Node->GetInstanceMemorySize());
	if (InstanceMemorySize > 0xFFFF)
	{
		LoadError = TEXT("node memory above 64 KiB");
		return false;
	}
	Node->SetTreeAsset(this);
	Node->InitializeNode(Parent, static_cast<uint16>(Nodes.Num()), static_cast<uint16>(Offset), Depth);
	Nodes.Add(Node);
	if (UBTCompositeNode* Composite = Cast<UBTCompositeNode>(Node))
	{
		CompositeMemoryOffsets.Add(static_cast<uint16>(Offset));
		if (Composite->Children.IsEmpty())
		{
			LoadError = FString::Printf(TEXT("composite '%s' has no children"), *Composite->GetNodeName());
			return false;
		}
		for (UBTNode* Child : Composite->Children)
		{
			if (!CollectNodes(Child, Composite, static_cast<uint8>(Depth + 1)))
			{
				return false;
			}
		}
	}
	else if (!Node->IsA<UBTTaskNode>())
	{
		LoadError = FString::Printf(TEXT("node '%s' is neither a composite nor a task"), *Node->GetNodeName());
		return false;
	}
	return true;
}

bool UBehaviorTree::InitializeTree()
{
	// Set before the checks, so from here IsReadyToRun() depends on LoadError alone. The resets
	// let a tree be laid out again.
	bInitialized = true;
	LoadError.Reset();
	Nodes.Reset();
	CompositeMemoryOffsets.Reset();
	InstanceMemorySize = 0;

	if (!BlackboardAsset.IsNull())
	{
		Blackboard = BlackboardAsset.LoadSynchronous();
		if (Blackboard == nullptr)
		{
			LoadError = FString::Printf(TEXT("blackboard %s could not be loaded"), *BlackboardAsset.ToString());
			return false;
		}
		if (!Blackboard->IsValid())
		{
			LoadError = FString::Printf(TEXT("blackboard %s was refused: %s"), *Blackboard->GetPathName(), *Blackboard->GetLoadError());
			return false;
		}
	}
	if (RootNode == nullptr)
	{
		LoadError = TEXT("no root composite");
		return false;
	}
	if (!CollectNodes(RootNode, nullptr, 0))
	{
		return false;
	}
	// A second pass, so that parents, indices and offsets are in place for the whole tree. Nodes
	// report failures through ReportNodeError, which keeps the first.
	for (UBTNode* Node : Nodes)
	{
		Node->InitializeFromAsset(*this);
	}
	return LoadError.IsEmpty();
}
