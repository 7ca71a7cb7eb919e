// UBehaviorTree: a behaviour-tree asset, as JSON under Content/:
//     { "$Class": "/Script/AIModule.BehaviorTree",
//       "BlackboardAsset": "/Game/AISystem/BehaviourTrees/BB_Idle.BB_Idle",
//       "RootNode": { "$Class": "BTComposite_Sequence", "Children": [
//           { "$Class": "BTTask_Wait", "WaitTime": 2.0 } ] } }
// Nodes are named by registered class and carry their property values. An unknown node class refuses
// the file in the content loader. At PostLoad the tree checks itself: a root composite, every
// composite with at least one child, no missing child, every blackboard key a node names present in
// the blackboard and of a kind the node accepts, and the blackboard itself valid. A tree that fails
// is refused: IsReadyToRun() is false, GetLoadError() says why, and the error is logged with the
// tree's path; controllers asked to run it log the refusal and run nothing.
// After the check every node knows its parent, execution index and memory offset; the tree knows
// the memory one running instance needs.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/AI/BehaviorTree/BlackboardData.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SoftObjectPtr.h"

class UBTCompositeNode;
class UBTNode;

class UBehaviorTree : public UObject
{
	KCLASS_DECLARE(UBehaviorTree, UObject)

public:
	UBehaviorTree() = default;

	TSoftObjectPtr<UBlackboardData> BlackboardAsset;
	UBTCompositeNode* RootNode = nullptr;

	void PostLoad() override;
	// Checks and lays out the tree (see the banner); PostLoad calls it, code-built trees call it when
	// complete. Answers IsReadyToRun().
	bool InitializeTree();
	[[nodiscard]] bool IsReadyToRun() const { return bInitialized && LoadError.IsEmpty(); }
	[[nodiscard]] const FString& GetLoadError() const { return LoadError; }

	// The loaded blackboard (null when the tree names none).
	[[nodiscard]] UBlackboardData* GetBlackboardAsset() const { return Blackboard; }
	void SetBlackboardAsset(UBlackboardData* InBlackboard);

	// Called by nodes from InitializeFromAsset; the first error refuses the tree.
	void ReportNodeError(const UBTNode& Node, const FString& Error);

	// Nodes in execution order (depth first, parents before children).
	[[nodiscard]] const TArray<UBTNode*>& GetNodes() const { return Nodes; }
	[[nodiscard]] int32 GetInstanceMemorySize() const { return InstanceMemorySize; }
	// Where the composites' memory lies in an instance (a run from the root resets them).
	[[nodiscard]] const TArray<uint16>& GetCompositeMemoryOffsets() const { return CompositeMemoryOffsets; }

	// A root composite made in code.
	template <class T>
	T* CreateRoot()
	{
		T* Root = NewObject<T>(this);
		Root->OnNodeCreated();
		RootNode = Root;
		return Root;
	}

private:
	bool CollectNodes(UBTNode* Node, UBTCompositeNode* Parent, uint8 Depth);

	UBlackboardData* Blackboard = nullptr;
	TArray<UBTNode*> Nodes;
	TArray<uint16> CompositeMemoryOffsets;
	int32 InstanceMemorySize = 0;
	bool bInitialized = false;
	FString LoadError;
};
