// UBTTask_BlueprintBase: the base of behaviour-tree tasks written as content classes. The content
// class overrides the events: ReceiveExecuteAI when the task starts, ReceiveAbortAI when it is
// aborted, ReceiveTickAI every tick while it runs (when it sets bWantsTickEvent). It ends the task
// with FinishExecute and a latent abort with FinishAbort; a task that never calls FinishExecute in its
// execute event stays in progress. An abort is latent only when the class says it handles aborts
// (HandlesAbortEvent); otherwise the task aborts at once after the event.
// Differs from script-instanced nodes: nodes are shared by every AI that runs the tree, so the events
// and the finish calls name the tree component they concern.
// Game thread only.
#pragma once

#include "Engine/AI/BehaviorTree/BTTaskNode.h"

class AAIController;
class APawn;

class UBTTask_BlueprintBase : public UBTTaskNode
{
	KCLASS(UBTTask_BlueprintBase, UBTTaskNode, KCLASS_PACKAGE("AIModule"))

public:
	UBTTask_BlueprintBase();

	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds) override;
	uint16 GetInstanceMemorySize() const override;

	void FinishExecute(UBehaviorTreeComponent& OwnerComp, bool bSuccess);
	void FinishAbort(UBehaviorTreeComponent& OwnerComp);

protected:
	virtual void ReceiveExecuteAI(UBehaviorTreeComponent& OwnerComp, AAIController* OwnerController, APawn* ControlledPawn) {}
	virtual void ReceiveAbortAI(UBehaviorTreeComponent& OwnerComp, AAIController* OwnerController, APawn* ControlledPawn) {}
	virtual void ReceiveTickAI(UBehaviorTreeComponent& OwnerComp, AAIController* OwnerController, APawn* ControlledPawn, float DeltaSeconds) {}
	[[nodiscard]] virtual bool HandlesAbortEvent() const { return false; }

	// Set in a content class's constructor to receive ReceiveTickAI.
	bool bWantsTickEvent = false;

private:
	struct FMemory
	{
		bool bInEvent;
		bool bFinishedInEvent;
		bool bAbortFinishedInEvent;
		EBTNodeResult::Type Result;
	};
};
