/*
 * Gives tree tasks their defaults: succeed at once, abort at once. A task that takes longer ends
 * through FinishLatentTask or FinishLatentAbort, which report to the tree component, and OnMessage
 * turns an awaited message into one of these.
 */
#include "Engine/AI/BehaviorTree/BTTaskNode.h"

#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"

EBTNodeResult::Type UBTTaskNode::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	return EBTNodeResult::Succeeded;
}

EBTNodeResult::Type UBTTaskNode::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	return EBTNodeResult::Aborted;
}

void UBTTaskNode::OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess)
{
	// The status is read on arrival, since an abort may have begun during the wait.
	switch (OwnerComp.GetTaskStatus(this))
	{
	case EBTTaskStatus::Active:
		FinishLatentTask(OwnerComp, bSuccess ? EBTNodeResult::Succeeded : EBTNodeResult::Failed);
		break;
	case EBTTaskStatus::Aborting:
		// bSuccess is ignored: either outcome completes the abort.
		FinishLatentAbort(OwnerComp);
		break;
	case EBTTaskStatus::Inactive:
		break;
	}
}

void UBTTaskNode::FinishLatentTask(UBehaviorTreeComponent& OwnerComp, EBTNodeResult::Type TaskResult) const
{
	OwnerComp.OnTaskFinished(this, TaskResult);
}

void UBTTaskNode::FinishLatentAbort(UBehaviorTreeComponent& OwnerComp) const
{
	OwnerComp.OnTaskAbortFinished(this);
}

void UBTTaskNode::WaitForMessage(UBehaviorTreeComponent& OwnerComp, FName MessageType, FAIRequestID RequestID) const
{
	OwnerComp.RegisterMessageObserver(this, MessageType, RequestID);
}

void UBTTaskNode::StopWaitingForMessages(UBehaviorTreeComponent& OwnerComp) const
{
	// Removes observers by node, whatever message or request they were registered for.
	OwnerComp.UnregisterMessageObserversFrom(this);
}
