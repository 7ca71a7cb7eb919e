/*
 * Starts a move along points prepared beforehand instead of searching for a path. EnterState takes
 * the points from the pawn's UGX_StateTreeComponent, wraps them in a path and hands that to the
 * controller's path following component. The buffer must therefore have been filled first, as
 * FStateTree_GX_SkarnFindPath does.
 */
#include "KestruneGame/AISystem/StateTree/StateTree_GX_SkarnMoveTo.h"

#include "Engine/AI/AISystem.h"
#include "Engine/AI/AITypes.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Pawn.h"
#include "KestruneGame/AISystem/StateTree/GX_StateTreeComponent.h"
#include "StateTree/StateTreeExecutionContext.h"

FStateTreeGXSkarnMoveToInstanceData::FStateTreeGXSkarnMoveToInstanceData()
{
	const UAISystem* Settings = UAISystem::Get();
	AcceptableRadius = Settings->AcceptanceRadius;
	bAllowPartialPath = Settings->bAcceptPartialPaths;
}

EStateTreeRunStatus FStateTree_GX_SkarnMoveTo::EnterState(FStateTreeExecutionContext& Context, const FStateTreeTransitionResult& Transition) const
{
	FStateTreeGXSkarnMoveToInstanceData& Data = Context.GetInstanceData<FStateTreeGXSkarnMoveToInstanceData>(*this);
	AAIController* Controller = Data.AIController;
	UPathFollowingComponent* PathFollowing = Controller ? Controller->GetPathFollowingComponent() : nullptr;
	Data.PathFollowingComponent = PathFollowing;
	if (Controller == nullptr || !IsValid(PathFollowing) || PathFollowing->IsBeingDestroyed())
	{
		return EStateTreeRunStatus::Failed;
	}

	FAIMoveRequest MoveRequest(Data.Destination);
	// Pathfinding, goal projection and the navigable end test are off because the route is already
	// given.
	MoveRequest.SetAcceptanceRadius(Data.AcceptableRadius)
		.SetAllowPartialPath(Data.bAllowPartialPath)
		.SetUsePathfinding(false)
		.SetRequireNavigableEndLocation(false)
		.SetProjectGoalLocation(false)
		.SetReachTestIncludesAgentRadius(false)
		.SetNavigationFilter(Controller->GetDefaultNavigationFilterClass());

	FNavPathSharedPtr Path;
	const APawn* Pawn = Controller->GetPawn();
	if (UGX_StateTreeComponent* StateTreeComponent = Pawn ? Pawn->FindComponentByClass<UGX_StateTreeComponent>() : nullptr;
		IsValid(StateTreeComponent))
	{
		TArray<FVector> Points;
		StateTreeComponent->ConsumePathPoints(Points);
		// With no points Path stays null, so a missing pawn, a missing component and an empty
		// buffer all end in the same failure below.
		if (!Points.IsEmpty())
		{
			Path = MakeShared<FMetaNavMeshPath>(Points, *Controller);
			// No path query fills this path, so it is marked ready by hand before path following
			// receives it.
			Path->MarkReady();
		}
	}
	if (!Path.IsValid())
	{
		return EStateTreeRunStatus::Failed;
	}
	PathFollowing->RequestMove(MoveRequest, Path);
	// Succeeded means the move was handed over, not that the pawn has arrived.
	return EStateTreeRunStatus::Succeeded;
}
