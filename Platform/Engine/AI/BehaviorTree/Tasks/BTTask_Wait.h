// UBTTask_Wait: waits WaitTime seconds (give or take RandomDeviation), then succeeds.
// Game thread only.
#pragma once

#include "Engine/AI/BehaviorTree/BTTaskNode.h"

// The two editable durations belong to the node, while the countdown sits in FMemory, so running
// the task leaves the configured values untouched.
class UBTTask_Wait : public UBTTaskNode
{
	KCLASS(UBTTask_Wait, UBTTaskNode, KCLASS_PACKAGE("AIModule"), KPROPERTY(WaitTime, CPF_Edit), KPROPERTY(RandomDeviation, CPF_Edit))

public:
	UBTTask_Wait();

	float WaitTime = 5.f;
	float RandomDeviation = 0.f;

	EBTNodeResult::Type ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory) override;
	void TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds) override;
	// Has to cover the struct that the .cpp casts NodeMemory to; state added to FMemory is counted
	// automatically.
	uint16 GetInstanceMemorySize() const override { return sizeof(FMemory); }
	FString GetStaticDescription() const override;
	void DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
		TArray<FString>& Values) const override;

private:
	struct FMemory
	{
		// Seconds left. ExecuteTask writes it before TickTask reads it, and the last tick may
		// leave it slightly below zero.
		float RemainingWaitTime;
	};
};
