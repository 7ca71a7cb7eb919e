/*
 * Gives a tree node its display name, its place in the tree and the way from a gameplay task back
 * to the AI running it. Nodes are shared between AIs and store no controller, so the task queries
 * cast to UAITask and go through its controller, returning null when a step fails.
 */
#include "Engine/AI/BehaviorTree/BTNode.h"

#include "Engine/AI/BehaviorTree/BTCompositeNode.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "GameplayTasks/GameplayTask.h"

FString UBTNode::GetNodeName() const
{
	if (!NodeName.IsEmpty())
	{
		return NodeName;
	}
	FString ClassName = GetClass()->GetName();
	// "BTTask_Wait" reads "Wait".
	const int32 Underscore = ClassName.Find(TEXT("_"));
	// Cuts at the first underscore only: "BTTask_Move_To" would give "Move_To". A name without one
	// is kept whole.
	return Underscore != INDEX_NONE ? ClassName.RightChop(Underscore + 1) : ClassName;
}

FString UBTNode::GetStaticDescription() const
{
	return GetNodeName();
}

// These values sit on the shared node, so they must hold for each AI running the tree.
void UBTNode::InitializeNode(UBTCompositeNode* InParentNode, uint16 InExecutionIndex, uint16 InMemoryOffset, uint8 InTreeDepth)
{
	ParentNode = InParentNode;
	ExecutionIndex = InExecutionIndex;
	MemoryOffset = InMemoryOffset;
	TreeDepth = InTreeDepth;
	bIsComposite = IsA<UBTCompositeNode>();
}

uint8* UBTNode::GetNodeMemory(const UBehaviorTreeComponent& OwnerComp) const
{
	return OwnerComp.GetNodeMemory(this);
}

UBehaviorTreeComponent* UBTNode::GetBTComponentForTask(UGameplayTask& Task) const
{
	const UAITask* AITask = Cast<UAITask>(&Task);
	AAIController* Controller = AITask ? AITask->GetAIController() : nullptr;
	// The brain may be of another kind, in which case the second cast gives null.
	return Controller ? Cast<UBehaviorTreeComponent>(Controller->GetBrainComponent()) : nullptr;
}

UGameplayTasksComponent* UBTNode::GetGameplayTasksComponent(const UGameplayTask& Task) const
{
	const UAITask* AITask = Cast<UAITask>(&Task);
	AAIController* Controller = AITask ? AITask->GetAIController() : nullptr;
	return Controller ? Controller->GetGameplayTasksComponent(Task) : nullptr;
}

AActor* UBTNode::GetGameplayTaskOwner(const UGameplayTask* Task) const
{
	const UAITask* AITask = Cast<UAITask>(Task);
	// The controller is the owner, while the avatar below is its pawn, which is null when it has
	// none.
	return AITask ? AITask->GetAIController() : nullptr;
}

AActor* UBTNode::GetGameplayTaskAvatar(const UGameplayTask* Task) const
{
	const UAITask* AITask = Cast<UAITask>(Task);
	const AAIController* Controller = AITask ? AITask->GetAIController() : nullptr;
	return Controller ? Controller->GetPawn() : nullptr;
}

uint8 UBTNode::GetGameplayTaskDefaultPriority() const
{
	return EAITaskPriority::AutonomousAI;
}
