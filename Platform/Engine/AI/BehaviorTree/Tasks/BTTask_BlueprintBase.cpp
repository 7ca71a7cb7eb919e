/*
 * Runs a task through overridable events and turns their finish calls into task results. The node
 * is shared between AIs, so per-run state lives in the node memory of the given tree component. A
 * finish call made inside an event is only recorded there, and ExecuteTask or AbortTask returns
 * it; a later one goes through FinishLatentTask or FinishLatentAbort.
 */
#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlueprintBase.h"

#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"

UBTTask_BlueprintBase::UBTTask_BlueprintBase()
{
	bNotifyTick = true;
}

uint16 UBTTask_BlueprintBase::GetInstanceMemorySize() const
{
	return sizeof(FMemory);
}

EBTNodeResult::Type UBTTask_BlueprintBase::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	// The memory is cleared at each start, so a result recorded by an earlier run cannot end this
	// one.
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	*Memory = FMemory{};
	AAIController* Controller = OwnerComp.GetAIOwner();
	Memory->bInEvent = true;
	ReceiveExecuteAI(OwnerComp, Controller, Controller ? Controller->GetPawn() : nullptr);
	Memory->bInEvent = false;
	return Memory->bFinishedInEvent ? Memory->Result : EBTNodeResult::InProgress;
}

EBTNodeResult::Type UBTTask_BlueprintBase::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	AAIController* Controller = OwnerComp.GetAIOwner();
	Memory->bInEvent = true;
	Memory->bAbortFinishedInEvent = false;
	ReceiveAbortAI(OwnerComp, Controller, Controller ? Controller->GetPawn() : nullptr);
	Memory->bInEvent = false;
	// InProgress needs both a class that handles aborts and no FinishAbort call during the event.
	return Memory->bAbortFinishedInEvent || !HandlesAbortEvent() ? EBTNodeResult::Aborted : EBTNodeResult::InProgress;
}

void UBTTask_BlueprintBase::TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds)
{
	if (bWantsTickEvent)
	{
		AAIController* Controller = OwnerComp.GetAIOwner();
		ReceiveTickAI(OwnerComp, Controller, Controller ? Controller->GetPawn() : nullptr, DeltaSeconds);
	}
}

void UBTTask_BlueprintBase::FinishExecute(UBehaviorTreeComponent& OwnerComp, bool bSuccess)
{
	const EBTNodeResult::Type Result = bSuccess ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(GetNodeMemory(OwnerComp));
	// bInEvent is also set during the abort event, so the status test limits recording to a task
	// that is still active.
	if (Memory && Memory->bInEvent && OwnerComp.GetTaskStatus(this) == EBTTaskStatus::Active)
	{
		Memory->bFinishedInEvent = true;
		Memory->Result = Result;
		return;
	}
	FinishLatentTask(OwnerComp, Result);
}

void UBTTask_BlueprintBase::FinishAbort(UBehaviorTreeComponent& OwnerComp)
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(GetNodeMemory(OwnerComp));
	if (Memory && Memory->bInEvent)
	{
		Memory->bAbortFinishedInEvent = true;
		return;
	}
	FinishLatentAbort(OwnerComp);
}
