/*
 * Runs a countdown whose only state is one float in the node memory passed to each call.
 * ExecuteTask draws the duration and stores it, TickTask subtracts frame time until it runs out
 * and then finishes the latent task, and DescribeRuntimeValues only reads it.
 */
#include "Engine/AI/BehaviorTree/Tasks/BTTask_Wait.h"

#include "Core/Math/MathUtility.h"

UBTTask_Wait::UBTTask_Wait()
{
	// TickTask is what ends a wait left InProgress, so without tick notification the task would
	// stay active.
	bNotifyTick = true;
}

EBTNodeResult::Type UBTTask_Wait::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	const float Deviation = RandomDeviation > 0.f ? FMath::FRandRange(-RandomDeviation, RandomDeviation) : 0.f;
	// With WaitTime 1 and RandomDeviation 3 the sum ranges from -2 to 4. Negative sums become 0,
	// which succeeds at once without a tick.
	Memory->RemainingWaitTime = FMath::Max(0.f, WaitTime + Deviation);
	return Memory->RemainingWaitTime > 0.f ? EBTNodeResult::InProgress : EBTNodeResult::Succeeded;
}

void UBTTask_Wait::TickTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, float DeltaSeconds)
{
	FMemory* Memory = CastInstanceNodeMemory<FMemory>(NodeMemory);
	Memory->RemainingWaitTime -= DeltaSeconds;
	if (Memory->RemainingWaitTime <= 0.f)
	{
		FinishLatentTask(OwnerComp, EBTNodeResult::Succeeded);
	}
}

FString UBTTask_Wait::GetStaticDescription() const
{
	return RandomDeviation > 0.f ? FString::Printf(TEXT("%s: %.1fs (+-%.1f)"), *GetNodeName(), WaitTime, RandomDeviation)
								 : FString::Printf(TEXT("%s: %.1fs"), *GetNodeName(), WaitTime);
}

void UBTTask_Wait::DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
	TArray<FString>& Values) const
{
	if (NodeMemory)
	{
		Values.Add(FString::Printf(TEXT("remaining: %.1fs"), CastInstanceNodeMemory<FMemory>(NodeMemory)->RemainingWaitTime));
	}
}
