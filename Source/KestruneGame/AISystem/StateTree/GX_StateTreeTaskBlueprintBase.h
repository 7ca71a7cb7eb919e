// UGX_StateTreeTaskBlueprintBase: the base of state-tree tasks written as content classes, with a tick
// interval and a set-up check.
// TickInterval (below zero: every tick, the default) makes the script's tick run less often: each tree
// tick counts the time left down by the frame's time; while time is left the task answers its current
// status without the script tick; otherwise the script tick gets the time since its last one (the
// interval plus the overshoot; the frame's time when the interval is not above zero) and the countdown
// starts over from the interval (the overshoot is not carried over).
// Data validation asks IsStateTreeSetupValid; a task that answers false adds its message as an error.
// Game thread only.
#pragma once

#include "Core/String/String.h"
#include "StateTree/StateTreeTaskBase.h"
#include "StateTree/StateTreeTypes.h"

class UGX_StateTreeTaskBlueprintBase : public UStateTreeTaskBlueprintBase
{
	KCLASS(UGX_StateTreeTaskBlueprintBase, UStateTreeTaskBlueprintBase, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(TickInterval, CPF_Edit))

public:
	UGX_StateTreeTaskBlueprintBase() = default;

	FIntervalCountdown TickInterval;

	EStateTreeRunStatus Tick(FStateTreeExecutionContext& Context, float DeltaTime) override;
	EDataValidationResult IsDataValid(FDataValidationContext& Context) const override;

protected:
	// Script event: true when the task is set up correctly, else false with a message.
	virtual bool IsStateTreeSetupValid(FString& ErrorMsg) const { return true; }
};
