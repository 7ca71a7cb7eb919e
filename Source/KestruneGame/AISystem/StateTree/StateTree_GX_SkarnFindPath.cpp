/*
 * Plans a path over several ticks. EnterState creates or reuses a request task, sets it up and
 * starts it; Tick polls it and, when it has finished, passes the tile locations to the component
 * on the pawn. Success is reported from Tick alone, so even a plan that is ready at once is
 * delivered there. FStateTree_GX_SkarnMoveTo later takes the points from that component.
 */
#include "KestruneGame/AISystem/StateTree/StateTree_GX_SkarnFindPath.h"

#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "GameplayTasks/GameplayTaskOwnerInterface.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_RequestPathTask.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "KestruneGame/AISystem/StateTree/StateTreeGXTaskOwner.h"
#include "StateTree/StateTreeExecutionContext.h"

EStateTreeRunStatus FStateTree_GX_SkarnFindPath::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FStateTreeGXRequestPathInstanceData& Data = Context.GetInstanceData<FStateTreeGXRequestPathInstanceData>(*this);
	AAIController* Controller = Data.AIController;
	if (Controller == nullptr)
	{
		UE_VLOG(Context.GetOwner(), LogStateTree, Error, TEXT("FStateTree_GX_SkarnFindPath failed since AIController is missing."));
		return EStateTreeRunStatus::Failed;
	}
	UObject* OwnerObject = nullptr;
	IGameplayTaskOwnerInterface& Owner = StateTreeGXTasks::FindTaskOwner(*Controller, OwnerObject);
	Data.TaskOwner = OwnerObject;

	UGX_RequestPathTask* Task = Data.RequestPathTask.Get();
	// An ended request task cannot run again.
	if (Task == nullptr || Task->IsGarbage() || Task->IsFinished())
	{
		Task = UAITask::NewAITask<UGX_RequestPathTask>(*Controller, &Owner, Owner.GetGameplayTaskDefaultPriority());
	}
	// Setup has to succeed before the task is started. A refused task is ended and dropped here,
	// so it joins the failed creation in the null check below.
	if (Task && !Task->InitializeFrom(*Controller, Data.Destination))
	{
		Task->EndTask();
		Task = nullptr;
	}
	if (Task == nullptr)
	{
		Data.RequestPathTask.Reset();
		return EStateTreeRunStatus::Failed;
	}
	Data.RequestPathTask.Reset(Task);
	// A new task begins planning through its activation. One still active from an earlier entry is
	// past that step, so planning is started again directly, now for the new Destination.
	if (!Task->IsActive())
	{
		Task->ReadyForActivation();
	}
	else
	{
		Task->BeginFindPath();
	}
	return EStateTreeRunStatus::Running;
}

EStateTreeRunStatus FStateTree_GX_SkarnFindPath::Tick(FStateTreeExecutionContext& Context, float DeltaTime) const
{
	FStateTreeGXRequestPathInstanceData& Data = Context.GetInstanceData<FStateTreeGXRequestPathInstanceData>(*this);
	const UGX_RequestPathTask* Task = Data.RequestPathTask.Get();
	if (Task == nullptr)
	{
		return EStateTreeRunStatus::Failed;
	}
	if (!Task->IsFinished())
	{
		return EStateTreeRunStatus::Running;
	}
	const FGX_PathPlan& Plan = Task->GetPathPlan();
	if (!Plan.HasValidPath())
	{
		return EStateTreeRunStatus::Failed;
	}
	// Looked up only now, because the controller may have lost or changed its pawn while the plan
	// was being made.
	const APawn* Pawn = Data.AIController ? Data.AIController->GetPawn() : nullptr;
	UGX_StateTreeComponent* StateTreeComponent = Pawn ? Pawn->FindComponentByClass<UGX_StateTreeComponent>() : nullptr;
	if (!IsValid(StateTreeComponent))
	{
		return EStateTreeRunStatus::Failed;
	}
	StateTreeComponent->SetPathPoints(Plan.GetTilePathLocations());
	return EStateTreeRunStatus::Succeeded;
}
