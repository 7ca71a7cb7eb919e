// Built with the AI module (it owns brains, blackboards and tasks), not with the engine library.
#include "Engine/GameFramework/AIController.h"

#include "Engine/AI/AITypes.h"
#include "Engine/AI/BehaviorTree/BehaviorTree.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BehaviorTree/BlackboardComponent.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/Tasks/AITask.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "GameplayTasks/GameplayTasksComponent.h"

KCLASS_DEFINE(AAIController, KCLASS_PACKAGE("AIModule"), KPROPERTY(DefaultNavigationFilterClass, CPF_Edit))

AAIController::AAIController() : AAIController(UPathFollowingComponent::StaticClass())
{
}

AAIController::AAIController(UClass* PathFollowingComponentClass)
{
	if (PathFollowingComponentClass == nullptr || !PathFollowingComponentClass->IsChildOf(UPathFollowingComponent::StaticClass()))
	{
		PathFollowingComponentClass = UPathFollowingComponent::StaticClass();
	}
	EObjectFlags SubFlags = RF_DefaultSubObject;
	// On the class default object the component is itself a template for the components of later
	// instances, so it carries the archetype flag as well.
	if (HasAnyFlags(RF_ClassDefaultObject))
	{
		SubFlags |= RF_ArchetypeObject;
	}
	PathFollowingComponent =
		NewObject<UPathFollowingComponent>(this, PathFollowingComponentClass, FName(TEXT("PathFollowingComponent")), SubFlags);
}

// Rebuilt from the capsule on every call with a character pawn, so a new pawn or a rescaled
// capsule shows up at once. The reference then points at one mutable member that the next call
// overwrites, so copy it to keep a value.
const FNavAgentProperties& AAIController::GetNavAgentPropertiesRef() const
{
	const ACharacter* Character = Cast<ACharacter>(GetPawn());
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (Capsule == nullptr)
	{
		return FNavAgentProperties::DefaultProperties;
	}
	// The capsule gives half its height while the agent takes all of it: radius 34 and half height
	// 88 make an agent of radius 34 and height 176.
	NavAgentProperties = FNavAgentProperties(Capsule->GetScaledCapsuleRadius(), 2.f * Capsule->GetScaledCapsuleHalfHeight());
	return NavAgentProperties;
}

FVector AAIController::GetNavAgentLocation() const
{
	const APawn* ControlledPawn = GetPawn();
	return ControlledPawn ? ControlledPawn->GetActorLocation() : GetActorLocation();
}

void AAIController::OnPossess(APawn* InPawn)
{
	Super::OnPossess(InPawn);
	// A brain set earlier through SetBrainComponent or RunBehaviorTree is kept; only an empty slot
	// is filled by the search. It has to come before the start below, which needs the pointer.
	if (BrainComponent == nullptr)
	{
		BrainComponent = FindComponentByClass<UBrainComponent>();
	}
	if (bStartAILogicOnPossess && BrainComponent)
	{
		BrainComponent->StartLogic();
	}
}

void AAIController::OnUnPossess()
{
	Super::OnUnPossess();
	// The brain may have been marked as garbage by now, for instance when the controller is being
	// destroyed, so IsValid is asked rather than a plain null test.
	if (bStopAILogicOnUnposses && IsValid(BrainComponent))
	{
		BrainComponent->StopLogic(TEXT("Unpossessed"));
	}
}

// Checks the tree first, then settles the blackboard, then the tree component, and only then
// starts the tree, so a refused tree or blackboard leaves the current brain component in place.
bool AAIController::RunBehaviorTree(UBehaviorTree* BTAsset)
{
	if (BTAsset == nullptr)
	{
		UE_LOG(LogBehaviorTree, Warning, TEXT("RunBehaviorTree: %s was asked to run no tree."), *GetName());
		return false;
	}
	if (!BTAsset->IsReadyToRun())
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("RunBehaviorTree: %s was refused at load (%s); %s runs nothing."), *BTAsset->GetPathName(),
			*BTAsset->GetLoadError(), *GetName());
		return false;
	}
	UBlackboardComponent* BlackboardComp = Blackboard;
	if (UBlackboardData* BlackboardAsset = BTAsset->GetBlackboardAsset())
	{
		if (BlackboardComp == nullptr || !BlackboardComp->IsCompatibleWith(BlackboardAsset))
		{
			if (!UseBlackboard(BlackboardAsset, BlackboardComp))
			{
				return false;
			}
		}
	}
	// The cast yields null both for no brain and for a brain of another kind; in either case the
	// new component takes over the BrainComponent slot. Later calls find it here and reuse it.
	UBehaviorTreeComponent* TreeComp = Cast<UBehaviorTreeComponent>(BrainComponent);
	if (TreeComp == nullptr)
	{
		TreeComp = NewObject<UBehaviorTreeComponent>(this, UBehaviorTreeComponent::StaticClass(), FName(TEXT("BTComponent")));
		TreeComp->RegisterComponent();
		BrainComponent = TreeComp;
	}
	return TreeComp->StartTree(*BTAsset, EBTExecutionMode::Looped);
}

// Tries the cached pointer, then a component already on the controller, then makes a new one.
// OutComponent is set on every path, also when the result is false, so check the return value
// rather than the pointer.
bool AAIController::UseBlackboard(UBlackboardData* BlackboardAsset, UBlackboardComponent*& OutComponent)
{
	if (BlackboardAsset == nullptr)
	{
		OutComponent = Blackboard;
		return false;
	}
	if (Blackboard == nullptr)
	{
		Blackboard = FindComponentByClass<UBlackboardComponent>();
	}
	if (Blackboard == nullptr)
	{
		Blackboard = NewObject<UBlackboardComponent>(this, UBlackboardComponent::StaticClass(), FName(TEXT("BlackboardComponent")));
		Blackboard->RegisterComponent();
	}
	OutComponent = Blackboard;
	if (Blackboard->IsCompatibleWith(BlackboardAsset))
	{
		return true;
	}
	if (!Blackboard->InitializeBlackboard(*BlackboardAsset))
	{
		UE_LOG(LogBehaviorTree, Error, TEXT("UseBlackboard: %s could not set up the blackboard %s."), *GetName(), *BlackboardAsset->GetPathName());
		return false;
	}
	if (BrainComponent)
	{
		Blackboard->CacheBrainComponent(*BrainComponent);
	}
	return true;
}

// Const for callers because the component is only a lazily filled cache, hence the mutable pointer
// and the const_cast below. A cached component that was marked as garbage is looked up anew.
UGameplayTasksComponent* AAIController::GetGameplayTasksComponent() const
{
	if (CachedGameplayTasksComponent == nullptr || !IsValid(CachedGameplayTasksComponent))
	{
		CachedGameplayTasksComponent = FindComponentByClass<UGameplayTasksComponent>();
		// A controller being destroyed gets no new component, so callers can receive null during
		// its tear-down.
		if (CachedGameplayTasksComponent == nullptr && !IsActorBeingDestroyed())
		{
			AAIController* MutableThis = const_cast<AAIController*>(this);
			CachedGameplayTasksComponent =
				NewObject<UGameplayTasksComponent>(MutableThis, UGameplayTasksComponent::StaticClass(), FName(TEXT("GameplayTasksComponent")));
			CachedGameplayTasksComponent->RegisterComponent();
		}
	}
	return CachedGameplayTasksComponent;
}

UGameplayTasksComponent* AAIController::GetGameplayTasksComponent(const UGameplayTask& Task) const
{
	return GetGameplayTasksComponent();
}

AActor* AAIController::GetGameplayTaskOwner(const UGameplayTask* Task) const
{
	return const_cast<AAIController*>(this);
}

AActor* AAIController::GetGameplayTaskAvatar(const UGameplayTask* Task) const
{
	return GetPawn();
}

uint8 AAIController::GetGameplayTaskDefaultPriority() const
{
	return EAITaskPriority::AutonomousAI;
}

// Fills OutQuery only on success; on false it is left as the caller passed it. The path starts at
// GetNavAgentLocation and ends at the request's raw destination, which MoveTo then replaces with
// its own goal.
bool AAIController::BuildPathfindingQuery(const FAIMoveRequest& MoveRequest, FPathFindingQuery& OutQuery) const
{
	const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld());
	const ANavigationData* NavData = NavSys ? NavSys->GetNavDataForProps(GetNavAgentPropertiesRef()) : nullptr;
	if (NavData == nullptr)
	{
		return false;
	}
	TSubclassOf<UNavigationQueryFilter> FilterClass = MoveRequest.GetNavigationFilter();
	if (FilterClass.Get() == nullptr)
	{
		FilterClass = DefaultNavigationFilterClass;
	}
	const FSharedConstNavQueryFilter Filter = UNavigationQueryFilter::GetQueryFilter(*NavData, this, FilterClass);
	OutQuery = FPathFindingQuery(this, *NavData, GetNavAgentLocation(), MoveRequest.GetDestination(), Filter, nullptr,
		MoveRequest.IsNavigableEndLocationRequired());
	OutQuery.SetAllowPartialPaths(MoveRequest.IsUsingPartialPaths());
	OutQuery.SetNavAgentProperties(GetNavAgentPropertiesRef());
	return true;
}

// OutPath is written only on success. Both the status and the path object are tested, so true
// comes with a valid path.
bool AAIController::FindPathForMoveRequest(const FAIMoveRequest& MoveRequest, const FPathFindingQuery& Query, FNavPathSharedPtr& OutPath) const
{
	const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld());
	if (NavSys == nullptr)
	{
		return false;
	}
	const FPathFindingResult Result = NavSys->FindPathSync(Query);
	if (!Result.IsSuccessful() || !Result.Path.IsValid())
	{
		UE_VLOG(this, LogPathFollowing, Log, TEXT("FindPathForMoveRequest: no path to %s."), *MoveRequest.GetDestination().ToString());
		return false;
	}
	OutPath = Result.Path;
	return true;
}

// The path search comes last, after validating the request, projecting the goal and testing for
// arrival, so a move that ends early costs no search. Each early failure returns Result as it was
// constructed, so callers read the outcome from its code and MoveId.
FPathFollowingRequestResult AAIController::MoveTo(const FAIMoveRequest& MoveRequest, FNavPathSharedPtr* OutPath)
{
	FPathFollowingRequestResult Result;
	if (!MoveRequest.IsValid())
	{
		UE_LOG(LogPathFollowing, Warning, TEXT("%s: MoveTo refused %s: the goal actor is gone or the goal location is not a finite location."),
			*GetName(), *MoveRequest.ToString());
		UE_VLOG(this, LogPathFollowing, Error, TEXT("MoveTo refused %s: the goal actor is gone or the goal location is not a finite location."),
			*MoveRequest.ToString());
		return Result;
	}
	UPathFollowingComponent* PFComp = PathFollowingComponent;
	if (PFComp == nullptr || GetPawn() == nullptr)
	{
		UE_VLOG(this, LogPathFollowing, Error, TEXT("MoveTo failed: %s."), PFComp ? TEXT("no pawn") : TEXT("no path-following component"));
		return Result;
	}

	FVector Goal = MoveRequest.GetDestination();
	const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld());
	// Only a fixed goal location is projected; an actor goal keeps the destination the request
	// reports. When projection fails and the end need not be navigable, Goal stays at the raw
	// destination and the move goes on.
	if (MoveRequest.IsUsingPathfinding() && MoveRequest.IsProjectingGoal() && !MoveRequest.IsMoveToActorRequest())
	{
		const ANavigationData* NavData = NavSys ? NavSys->GetNavDataForProps(GetNavAgentPropertiesRef()) : nullptr;
		FNavLocation Projected;
		if (NavData && NavSys->ProjectPointToNavigation(Goal, Projected, INVALID_NAVEXTENT, NavData))
		{
			Goal = Projected.Location;
		}
		else if (MoveRequest.IsNavigableEndLocationRequired())
		{
			UE_VLOG(this, LogPathFollowing, Error, TEXT("MoveTo failed to project the destination %s onto the navigation data."), *Goal.ToString());
			return Result;
		}
	}

	const FVector Feet = GetPawn()->GetMovementComponent() ? GetPawn()->GetMovementComponent()->GetActorFeetLocation() : GetNavAgentLocation();
	// An actor request passes no fixed point; a location request passes the local Goal, since the
	// request itself still holds the unprojected one.
	if (PFComp->HasReachedRequestGoal(Feet, MoveRequest, MoveRequest.IsMoveToActorRequest() ? nullptr : &Goal))
	{
		UE_VLOG(this, LogPathFollowing, Log, TEXT("MoveTo: already at the goal %s."), *Goal.ToString());
		Result.MoveId = PFComp->RequestMoveWithImmediateFinish(
			FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::AlreadyAtGoal));
		Result.Code = EPathFollowingRequestResult::AlreadyAtGoal;
		return Result;
	}

	FNavPathSharedPtr Path;
	if (MoveRequest.IsUsingPathfinding())
	{
		FPathFindingQuery Query;
		if (!BuildPathfindingQuery(MoveRequest, Query))
		{
			UE_VLOG(this, LogPathFollowing, Error, TEXT("MoveTo failed: no navigation data for the pawn."));
			return Result;
		}
		// BuildPathfindingQuery put the raw destination in the query; without this line the search
		// would aim at the point before projection.
		Query.EndLocation = Goal;
		if (!FindPathForMoveRequest(MoveRequest, Query, Path))
		{
			return Result;
		}
	}
	else
	{
		// Straight to the goal, without the navigation data.
		TArray<FVector> Points;
		Points.Add(Feet);
		Points.Add(Goal);
		Path = MakeShared<FNavigationPath>(Points);
	}

	// An invalid id means the component did not take the move; Result then stays as constructed
	// and OutPath is not touched.
	const FAIRequestID MoveId = PFComp->RequestMove(MoveRequest, Path);
	if (MoveId.IsValid())
	{
		Result.MoveId = MoveId;
		Result.Code = EPathFollowingRequestResult::RequestSuccessful;
		if (OutPath)
		{
			*OutPath = Path;
		}
	}
	return Result;
}

void AAIController::StopMovement()
{
	if (PathFollowingComponent)
	{
		PathFollowingComponent->AbortMove(*this, FPathFollowingResultFlags::MovementStop | FPathFollowingResultFlags::ForcedScript);
	}
}

EPathFollowingStatus AAIController::GetMoveStatus() const
{
	return PathFollowingComponent ? PathFollowingComponent->GetStatus() : EPathFollowingStatus::Idle;
}
