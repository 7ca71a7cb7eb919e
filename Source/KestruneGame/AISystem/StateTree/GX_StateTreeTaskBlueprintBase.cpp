/*
 * Spaces out the script tick by counting frame time down in TickInterval, and turns a failed
 * set-up check into a validation error.
 */
#include "KestruneGame/AISystem/StateTree/GX_StateTreeTaskBlueprintBase.h"

#include "Core/String/Text.h"
#include "Object/UObject/DataValidation.h"

EStateTreeRunStatus UGX_StateTreeTaskBlueprintBase::Tick(FStateTreeExecutionContext& Context, float DeltaTime)
{
	// Interval 0.5 with 0.125 left and a frame of 0.25: the time left becomes -0.125, the script
	// gets 0.625 and the countdown restarts at 0.5.
	TickInterval.TimeLeft -= DeltaTime;
	if (TickInterval.TimeLeft > 0.f)
	{
		return GetCurrentRunStatus();
	}
	// The time since the last script tick: the interval plus the overshoot.
	const float ScriptDelta = TickInterval.Interval > 0.f ? TickInterval.Interval - TickInterval.TimeLeft : DeltaTime;
	TickInterval.TimeLeft = TickInterval.Interval;
	return Super::Tick(Context, ScriptDelta);
}

EDataValidationResult UGX_StateTreeTaskBlueprintBase::IsDataValid(FDataValidationContext& Context) const
{
	FString ErrorMsg;
	if (!IsStateTreeSetupValid(ErrorMsg))
	{
		Context.AddError(FText::FromString(ErrorMsg));
	}
	return Super::IsDataValid(Context);
}
