// UBTNode: a node of a behaviour tree. Nodes are parts of the tree asset and shared by every AI that
// runs the tree; what changes per run lives in node memory: GetInstanceMemorySize bytes per tree
// instance, zeroed and then set up by InitializeMemory when the tree starts, handed to CleanupMemory
// when it stops.
//
// At load the tree calls, for every node, PostLoad and then InitializeFromAsset (which resolves
// blackboard keys, reporting problems through UBehaviorTree::ReportNodeError); nodes made in code get
// OnNodeCreated first.
// A node is the gameplay-task owner of the AI tasks it starts: the tasks run on its controller's tasks
// component, and the node hears of their deactivation (OnGameplayTaskDeactivated).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/String/String.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeTypes.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "Object/UObject/Object.h"

class AAIController;
class UBehaviorTree;
class UBehaviorTreeComponent;
class UBTCompositeNode;
class UGameplayTask;

class UBTNode : public UObject, public IGameplayTaskOwnerInterface
{
	KCLASS(UBTNode, UObject, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"), KPROPERTY(NodeName, CPF_Edit))

public:
	UBTNode() = default;

	// Display name of the node (the class's when empty).
	FString NodeName;

	// Per-instance memory of the node, in bytes (0: none).
	[[nodiscard]] virtual uint16 GetInstanceMemorySize() const { return 0; }
	// NodeMemory is zeroed before this is called.
	virtual void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const {}
	virtual void CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const {}

	// At load, once the tree knows its blackboard.
	virtual void InitializeFromAsset(UBehaviorTree& Asset) {}
	// A node made in code (not loaded).
	virtual void OnNodeCreated() {}

	[[nodiscard]] virtual FString GetStaticDescription() const;
	virtual void DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
		TArray<FString>& Values) const
	{
	}
	[[nodiscard]] virtual FString GetNodeIconName() const { return FString(); }
	[[nodiscard]] FString GetNodeName() const;

	// Set by the tree at load.
	void InitializeNode(UBTCompositeNode* InParentNode, uint16 InExecutionIndex, uint16 InMemoryOffset, uint8 InTreeDepth);
	[[nodiscard]] UBTCompositeNode* GetParentNode() const { return ParentNode; }
	[[nodiscard]] UBehaviorTree* GetTreeAsset() const { return TreeAsset; }
	[[nodiscard]] uint16 GetExecutionIndex() const { return ExecutionIndex; }
	[[nodiscard]] uint16 GetMemoryOffset() const { return MemoryOffset; }
	[[nodiscard]] uint8 GetTreeDepth() const { return TreeDepth; }
	// Known once the tree is laid out; saves a class test on the run's hot path.
	[[nodiscard]] bool IsCompositeNode() const { return bIsComposite; }
	void SetTreeAsset(UBehaviorTree* InTree) { TreeAsset = InTree; }

	// This node's memory in OwnerComp's running instance (null when the tree does not run there).
	[[nodiscard]] uint8* GetNodeMemory(const UBehaviorTreeComponent& OwnerComp) const;
	template <class T>
	T* CastInstanceNodeMemory(uint8* NodeMemory) const
	{
		return reinterpret_cast<T*>(NodeMemory);
	}

	// The tree component whose AI runs Task (its controller's brain, when that is a behaviour tree).
	[[nodiscard]] UBehaviorTreeComponent* GetBTComponentForTask(UGameplayTask& Task) const;

	// IGameplayTaskOwnerInterface: tasks of a node run for the node's AI controller.
	UGameplayTasksComponent* GetGameplayTasksComponent(const UGameplayTask& Task) const override;
	AActor* GetGameplayTaskOwner(const UGameplayTask* Task) const override;
	AActor* GetGameplayTaskAvatar(const UGameplayTask* Task) const override;
	uint8 GetGameplayTaskDefaultPriority() const override;

private:
	UBehaviorTree* TreeAsset = nullptr;
	UBTCompositeNode* ParentNode = nullptr;
	uint16 ExecutionIndex = 0;
	uint16 MemoryOffset = 0;
	uint8 TreeDepth = 0;
	bool bIsComposite = false;
};
