// FStateTreeDelayTask: waits Duration seconds (give or take RandomDeviation), then succeeds; with
// bRunForever it never ends on its own.
// Game thread only.
#pragma once

#include "StateTree/StateTreeTaskBase.h"

struct FStateTreeDelayTaskInstanceData
{
	KSTRUCT(FStateTreeDelayTaskInstanceData, KPROPERTY(Duration, CPF_Edit), KPROPERTY(RandomDeviation, CPF_Edit), KPROPERTY(bRunForever, CPF_Edit))

	float Duration = 1.f;
	float RandomDeviation = 0.f;
	bool bRunForever = false;
	float RemainingTime = 0.f;

	bool operator==(const FStateTreeDelayTaskInstanceData& Other) const = default;
};

struct FStateTreeDelayTask : FStateTreeTaskBase
{
	KSTRUCT(FStateTreeDelayTask)

	const UScriptStruct* GetInstanceDataType() const override { return FStateTreeDelayTaskInstanceData::StaticStruct(); }
	EStateTreeRunStatus EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const override;
	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) const override;
};
