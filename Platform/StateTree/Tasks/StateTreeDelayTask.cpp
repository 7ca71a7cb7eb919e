/*
 * Counts a delay down in the task's instance data, since both methods are const: EnterState draws
 * the time and Tick spends it.
 */
#include "StateTree/Tasks/StateTreeDelayTask.h"

#include "Core/Math/MathUtility.h"
#include "StateTree/StateTreeExecutionContext.h"

EStateTreeRunStatus FStateTreeDelayTask::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FStateTreeDelayTaskInstanceData& Data = Context.GetInstanceData<FStateTreeDelayTaskInstanceData>(*this);
	const float Deviation = Data.RandomDeviation > 0.f ? FMath::FRandRange(-Data.RandomDeviation, Data.RandomDeviation) : 0.f;
	// Clamped because the deviation can exceed Duration: 1 with a draw of -3 gives 0, and the
	// first Tick then succeeds unless bRunForever is set.
	Data.RemainingTime = FMath::Max(0.f, Data.Duration + Deviation);
	return EStateTreeRunStatus::Running;
}

EStateTreeRunStatus FStateTreeDelayTask::Tick(FStateTreeExecutionContext& Context, float DeltaTime) const
{
	FStateTreeDelayTaskInstanceData& Data = Context.GetInstanceData<FStateTreeDelayTaskInstanceData>(*this);
	if (Data.bRunForever)
	{
		return EStateTreeRunStatus::Running;
	}
	Data.RemainingTime -= DeltaTime;
	return Data.RemainingTime <= 0.f ? EStateTreeRunStatus::Succeeded : EStateTreeRunStatus::Running;
}
