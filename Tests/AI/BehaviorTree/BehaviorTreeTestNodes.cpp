/*
 * Implements task nodes whose outcome and duration a test can set, and logs what the behaviour
 * tree component calls on them. UTestBTTask counts ticks in node memory and ends at once, on a
 * later tick or on an AI message. UTestBTTask_KeySet answers from the blackboard, and
 * UTestBTTask_RunsAITask hands its work to a UTestAITask and finishes when that task is
 * deactivated. RegisterBehaviorTreeTestClasses has to run before a test creates any of these
 * objects.
 */
#include "AI/BehaviorTree/BehaviorTreeTestNodes.h"

#include "Engine/AI/AIModuleClasses.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/GameFramework/AIController.h"

UTestBTTask::UTestBTTask()
{
	// Both notifications are opt-in: without these flags TickTask would not count and
	// OnTaskFinished would not log.
	bNotifyTick = true;
	bNotifyTaskFinished = true;
}

void UTestBTTask::InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	// Memory comes zeroed.
	if (Memory->Ticks != 0 || Memory->Executions != 0 || Memory->InitializedMagic != 0)
	{
		Record("dirty-memory");
	}
	Memory->InitializedMagic = Magic;
}

void UTestBTTask::CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const
{
	// Cleanup is logged only for memory that carries the mark from InitializeMemory, so a block
	// that was never initialised leaves no entry.
	if (CastInstanceNodeMemory<FMemory>(NodeMemory)->InitializedMagic == Magic)
	{
		Record("cleanup");
	}
}

EBTNodeResult::Type UTestBTTask::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	// Memory survives a loop, so the tick count restarts with each execution while Executions
	// keeps adding up.
	Memory->Ticks = 0;
	++Memory->Executions;
	Record("execute");
	if (!WaitMessage.IsNone())
	{
		WaitForMessage(OwnerComp, WaitMessage, WaitRequestID);
		return EBTNodeResult::InProgress;
	}
	if (TicksToFinish == 0)
	{
		return bSucceed ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
	}
	return EBTNodeResult::InProgress;
}

EBTNodeResult::Type UTestBTTask::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	Record("abort");
	// InProgress leaves the task aborting until the test calls FinishLatentAbort.
	return bLatentAbort ? EBTNodeResult::InProgress : EBTNodeResult::Aborted;
}

void UTestBTTask::TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds)
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	++Memory->Ticks;
	// A count of 2 ends the task on its second tick. A task waiting for a message counts ticks too
	// but is not ended by them.
	if (WaitMessage.IsNone() && TicksToFinish > 0 && Memory->Ticks >= TicksToFinish)
	{
		FinishLatentTask(OwnerComp, bSucceed ? EBTNodeResult::Succeeded : EBTNodeResult::Failed);
	}
}

void UTestBTTask::OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess)
{
	// Recorded before the base class handles the message, since that may finish the task and log
	// its end.
	Record(bSuccess ? "message-success" : "message-failure");
	Super::OnMessage(OwnerComp, NodeMemory, Message, RequestID, bSuccess);
}

void UTestBTTask::OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult)
{
	Record(TaskResult == EBTNodeResult::Succeeded ? "finished-succeeded"
		: TaskResult == EBTNodeResult::Failed	   ? "finished-failed"
												   : "finished-aborted");
}

void UTestBTTask::DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
	TArray<FString>& Values) const
{
	Values.Add(FString::Printf(TEXT("ticks: %d"), CastInstanceNodeMemory<FMemory>(NodeMemory)->Ticks));
}

UTestBTTask_KeySet::UTestBTTask_KeySet()
{
	BlackboardKey.AddObjectFilter(AActor::StaticClass());
	BlackboardKey.AddVectorFilter();
}

EBTNodeResult::Type UTestBTTask_KeySet::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	const UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
	if (Blackboard == nullptr)
	{
		return EBTNodeResult::Failed;
	}
	const FBlackboard::FKey Key = BlackboardKey.GetSelectedKeyID();
	// A vector has no null to compare with, so it needs its own test for being set.
	const bool bSet = BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Vector ? Blackboard->IsVectorValueSet(Key)
																						  : Blackboard->GetValueAsObject(Key) != nullptr;
	return bSet ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
}

UTestAITask::UTestAITask()
{
	bTickingTask = true;
}

void UTestAITask::TickTask(float DeltaTime)
{
	// The increment comes first, so with TicksToEnd at 2 the task ends on its second tick.
	if (++Ticks >= TicksToEnd)
	{
		EndTask();
	}
}

EBTNodeResult::Type UTestBTTask_RunsAITask::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	AAIController* Controller = OwnerComp.GetAIOwner();
	// Passing this as the owner is what brings the deactivation callback to this node.
	UTestAITask* Task = Controller ? UAITask::NewAITask<UTestAITask>(*Controller, this, EAITaskPriority::High, FName(TEXT("Behavior"))) : nullptr;
	if (Task == nullptr)
	{
		return EBTNodeResult::Failed;
	}
	Task->ReadyForActivation();
	return EBTNodeResult::InProgress;
}

void UTestBTTask_RunsAITask::OnGameplayTaskDeactivated(UGameplayTask& Task)
{
	EngineTest::Record("runs-ai-task:deactivated");
	// The node object is shared between trees, so the component to finish is looked up from the
	// task.
	if (UBehaviorTreeComponent* OwnerComp = GetBTComponentForTask(Task))
	{
		FinishLatentTask(*OwnerComp, EBTNodeResult::Succeeded);
	}
}

void RegisterBehaviorTreeTestClasses()
{
	RegisterAIModuleClasses();
	// Asking for the class objects registers them, after the engine classes they derive from.
	UTestBTTask::StaticClass();
	UTestBTTask_KeySet::StaticClass();
	UTestAITask::StaticClass();
	UTestBTTask_RunsAITask::StaticClass();
}
