// Task nodes for the behaviour-tree tests. Each records its events in the engine test log as
// "<Label>:<event>" and keeps its per-run state in node memory.
#pragma once

#include "Engine/AI/BehaviorTree/BTTaskNode.h"
#include "Engine/AI/BehaviorTree/Tasks/BTTask_BlackboardBase.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/EngineTestHelpers.h"

#include <string>

// Ends with bSucceed after TicksToFinish ticks (0: at once). With bLatentAbort its abort waits until
// the test calls FinishLatentAbort. With WaitMessage set it waits for that AI message instead.
class UTestBTTask : public UBTTaskNode
{
	KCLASS(UTestBTTask, UBTTaskNode, KPROPERTY(Label, CPF_Edit), KPROPERTY(TicksToFinish, CPF_Edit), KPROPERTY(bSucceed, CPF_Edit),
		KPROPERTY(bLatentAbort, CPF_Edit), KPROPERTY(WaitMessage, CPF_Edit))

public:
	UTestBTTask();

	FString Label;
	int32 TicksToFinish = 0;
	bool bSucceed = true;
	bool bLatentAbort = false;
	FName WaitMessage;
	// The request id the task waits for (any when invalid).
	FAIRequestID WaitRequestID = FAIRequestID::AnyRequest;

	struct FMemory
	{
		int32 Ticks;
		int32 Executions;
		int32 InitializedMagic;
	};
	static constexpr int32 Magic = 0x5EED;

	uint16 GetInstanceMemorySize() const override { return sizeof(FMemory); }
	void InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const override;
	void CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const override;
	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	EBTNodeResult::Type AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds) override;
	void OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess) override;
	void OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult) override;
	void DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
		TArray<FString>& Values) const override;

	void Record(const char* Event) const { EngineTest::Record(std::string(*Label) + ":" + Event); }
};

// Accepts object keys of class AActor and vector keys; succeeds when its key is set.
class UTestBTTask_KeySet : public UBTTask_BlackboardBase
{
	KCLASS(UTestBTTask_KeySet, UBTTask_BlackboardBase)

public:
	UTestBTTask_KeySet();
	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
};

// An AI task that ends after Ticks ticks.
class UTestAITask : public UAITask
{
	KCLASS(UTestAITask, UAITask)

public:
	UTestAITask();
	int32 TicksToEnd = 2;
	int32 Ticks = 0;
	void TickTask(float DeltaTime) override;
};

// Starts a UTestAITask that it owns and finishes when the task is deactivated.
class UTestBTTask_RunsAITask : public UBTTaskNode
{
	KCLASS(UTestBTTask_RunsAITask, UBTTaskNode)

public:
	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	void OnGameplayTaskDeactivated(UGameplayTask& Task) override;
};

void RegisterBehaviorTreeTestClasses();
