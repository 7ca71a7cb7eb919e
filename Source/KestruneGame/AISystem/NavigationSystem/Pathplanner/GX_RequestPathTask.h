// UGX_RequestPathTask: an AI task that plans a two-level path from a character's root location to a
// goal location and reports the outcome without moving the character. Planning runs synchronously in
// BeginFindPath (FindPathAsync does not defer anything). The plan stays readable after the task ended.
// Claims the movement AI resource. Game thread only.
#pragma once

#include "Core/Delegates/Delegate.h"
#include "Core/Math/Vector.h"
#include "Engine/AI/PathFollowingTypes.h"
#include "Engine/AI/Tasks/AITask.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"

class AAIController;
class ACharacter;
class UGX_WorldGridController;
class UNavGenerationDataAsset;

DECLARE_DYNAMIC_MULTICAST_DELEGATE_TwoParams(FRequestPathTaskFinished_Signature, EPathFollowingResult, Result, AAIController*, AIController);
DECLARE_DYNAMIC_MULTICAST_DELEGATE(FRequestPathTaskFailed_Signature);

class UGX_RequestPathTask : public UAITask
{
	KCLASS_DECLARE(UGX_RequestPathTask, UAITask)

public:
	UGX_RequestPathTask();

	// A task for Character's AI controller (none without a live character or AI controller); not activated.
	static UGX_RequestPathTask* RequestPath(ACharacter* Character, const FVector& GoalLocation, UNavGenerationDataAsset* NavGenerationDataAsset = nullptr,
		UGX_WorldGridController* GridController = nullptr);

	// Fills the task from the controller's pawn; false without a navigation asset for it.
	bool InitializeFrom(AAIController& InController, const FVector& InGoalLocation);
	// Plans now; false (after OnRequestFailed, the task ended) without a grid controller.
	bool BeginFindPath();
	const FGX_PathPlan& GetPathPlan() const { return PathPlan; }

	FRequestPathTaskFailed_Signature OnRequestFailed;
	FRequestPathTaskFinished_Signature OnRequestFinished;

protected:
	void Activate() override;
	void Setup(ACharacter* InCharacter, AAIController* InController, const FVector& InGoalLocation, UNavGenerationDataAsset* InNavGenerationDataAsset,
		UGX_WorldGridController* InGridController);
	void FindPathAsync();

	AAIController* AIController = nullptr;
	ACharacter* CharacterBase = nullptr;
	UNavGenerationDataAsset* NavGenerationDataAsset = nullptr;
	UGX_WorldGridController* NavController = nullptr;
	FVector GoalLocation = FVector::ZeroVector;
	FGX_PathPlan PathPlan;
};
