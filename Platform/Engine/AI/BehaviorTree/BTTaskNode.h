// UBTTaskNode: a leaf of a behaviour tree that does the work.
//
// ExecuteTask answers Succeeded or Failed at once, or InProgress for a latent task, which ends later
// through FinishLatentTask. AbortTask answers Aborted, or InProgress for a latent abort, which ends
// through FinishLatentAbort. With bNotifyTick the active task gets TickTask every tick; with
// bNotifyTaskFinished it hears OnTaskFinished with the result when it ends in any way. A task waiting
// for an AI message (WaitForMessage) gets OnMessage, which by default finishes it with the message's
// status (or finishes its latent abort).
// Game thread only.
#pragma once

#include "Engine/AI/AITypes.h"
#include "Engine/AI/BehaviorTree/BTNode.h"

class UBTTaskNode : public UBTNode
{
	KCLASS(UBTTaskNode, UBTNode, KCLASS_FLAGS(CLASS_Abstract), KCLASS_PACKAGE("AIModule"))

public:
	UBTTaskNode() = default;

	virtual EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory);
	virtual EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory);
	virtual void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds) {}
	virtual void OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess);
	virtual void OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult) {}

	// Ends this latent task in OwnerComp with TaskResult (ignored unless it is the active task there).
	void FinishLatentTask(UBehaviorTreeComponent& OwnerComp, EBTNodeResult::Type TaskResult) const;
	// Ends this task's latent abort in OwnerComp.
	void FinishLatentAbort(UBehaviorTreeComponent& OwnerComp) const;
	// Delivers AI messages named MessageType (for a request equivalent to RequestID) to this task while
	// it is active.
	void WaitForMessage(UBehaviorTreeComponent& OwnerComp, FName MessageType, FAIRequestID RequestID = FAIRequestID::AnyRequest) const;
	void StopWaitingForMessages(UBehaviorTreeComponent& OwnerComp) const;

	[[nodiscard]] bool WantsTick() const { return bNotifyTick; }
	[[nodiscard]] bool WantsTaskFinished() const { return bNotifyTaskFinished; }

protected:
	bool bNotifyTick = false;
	bool bNotifyTaskFinished = false;
};
