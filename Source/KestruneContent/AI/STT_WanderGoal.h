// State-tree tasks of a wandering creature (content classes):
// STT_PickWanderGoal publishes the next grid goal (Goal, for bindings) when its state is entered and
// runs while its state's children walk there; without a goal yet it fails. STT_WaitForArrival runs
// until the controller's engine path following is idle again (checked every TickInterval) and then
// succeeds with the move, or fails when the last move did not succeed.
// Game thread only.
#pragma once

#include "Core/Delegates/DelegateHandle.h"
#include "Core/Math/Vector.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeTaskBlueprintBase.h"

class USTT_PickWanderGoal : public UGX_StateTreeTaskBlueprintBase
{
	KCLASS_DECLARE(USTT_PickWanderGoal, UGX_StateTreeTaskBlueprintBase)

public:
	USTT_PickWanderGoal();

	FVector Goal = FVector::ZeroVector;
	bool bOnGrid = true;
	float MinDistance = 400.f;
	float MaxDistance = 1500.f;

	EStateTreeRunStatus ReceiveEnterState(const FStateTreeTransitionResult& Transition) override;
};

class USTT_WaitForArrival : public UGX_StateTreeTaskBlueprintBase
{
	KCLASS_DECLARE(USTT_WaitForArrival, UGX_StateTreeTaskBlueprintBase)

public:
	USTT_WaitForArrival();

	EStateTreeRunStatus ReceiveEnterState(const FStateTreeTransitionResult& Transition) override;
	void ReceiveTick(float DeltaTime) override;

private:
	void OnMoveFinished(FAIRequestID RequestID, const FPathFollowingResult& Result);

	FAIRequestID WatchedRequest;
	EPathFollowingResult LastResult = EPathFollowingResult::Invalid;
	FDelegateHandle Listener;
};
