/*
 * Runs one engine move task per execution of the node and turns the end of that task into the
 * node's result. ExecuteTask resets the node memory, then PerformMoveTask builds the request and
 * starts the task. The result comes back directly if the move ends at once, otherwise later
 * through OnGameplayTaskDeactivated; bObserverCanFinishTask decides between the two routes, so a
 * run is not finished twice. A blackboard change goes through PerformMoveTask again on the same
 * memory and reuses the live task. OnTaskFinished closes a run by dropping the task reference and
 * the observer.
 */
#include "KestruneGame/AISystem/BehaviourTree/GX_BTTask_MoveTo.h"

#include "Engine/AI/AISystem.h"
#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/PathFollowingComponent.h"
#include "Engine/AI/Tasks/AITask_MoveTo.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"

#include <new>

KCLASS_DEFINE(UGX_BTTask_MoveTo, KPROPERTY(AcceptableRadius, CPF_Edit), KPROPERTY(FilterClass, CPF_Edit),
	KPROPERTY(ObservedBlackboardValueTolerance, CPF_Edit), KPROPERTY(bObserveBlackboardValue, CPF_Edit), KPROPERTY(bAllowStrafe, CPF_Edit),
	KPROPERTY(bAllowPartialPath, CPF_Edit), KPROPERTY(bTrackMovingGoal, CPF_Edit), KPROPERTY(bRequireNavigableEndLocation, CPF_Edit),
	KPROPERTY(bProjectGoalLocation, CPF_Edit), KPROPERTY(bReachTestIncludesAgentRadius, CPF_Edit),
	KPROPERTY(bReachTestIncludesGoalRadius, CPF_Edit), KPROPERTY(bStopOnOverlap, CPF_Edit), KPROPERTY(bStopOnOverlapNeedsUpdate, CPF_Edit),
	KPROPERTY(bUsePathfinding, CPF_Edit))

UGX_BTTask_MoveTo::UGX_BTTask_MoveTo()
{
	NodeName = TEXT("Move To");
	// OnTaskFinished is called only with this flag set; without it the blackboard observer would
	// stay registered after the run.
	bNotifyTaskFinished = true;
	const UAISystem* Settings = UAISystem::Get();
	AcceptableRadius = Settings->AcceptanceRadius;
	// Slightly under the radius: a radius of 100 gives a tolerance of 95, so a goal that shifts by
	// 96 already restarts the move.
	ObservedBlackboardValueTolerance = AcceptableRadius * 0.95f;
	bAllowStrafe = Settings->bAllowStrafing;
	bAllowPartialPath = Settings->bAcceptPartialPaths;
	bReachTestIncludesAgentRadius = Settings->bFinishMoveOnGoalOverlap;
	bReachTestIncludesGoalRadius = Settings->bFinishMoveOnGoalOverlap;
	bStopOnOverlap = Settings->bFinishMoveOnGoalOverlap;
	// Limits the selectable keys to the two kinds that PerformMoveTask can turn into a goal.
	BlackboardKey.AddObjectFilter(AActor::StaticClass());
	BlackboardKey.AddVectorFilter();
}

void UGX_BTTask_MoveTo::InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const
{
	// Node memory arrives as raw bytes, so the struct is constructed in place; the weak pointer
	// and the delegate handle need a defined empty state before ExecuteTask tests them.
	FGX_BTMoveToTaskMemory* Memory = new (NodeMemory) FGX_BTMoveToTaskMemory();
	Memory->MoveRequestID = FAIRequestID::InvalidRequest;
	Memory->PreviousGoalLocation = FAISystem::InvalidLocation;
	Memory->bObserverCanFinishTask = false;
}

void UGX_BTTask_MoveTo::CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const
{
}

EBTNodeResult::Type UGX_BTTask_MoveTo::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FGX_BTMoveToTaskMemory* Memory = CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(NodeMemory);
	// The memory outlives a single run, so the values of the last one are cleared. The observer
	// handle is left alone because it is tested before a new registration below.
	Memory->PreviousGoalLocation = FAISystem::InvalidLocation;
	Memory->MoveRequestID = FAIRequestID::InvalidRequest;

	AAIController* Controller = OwnerComp.GetAIOwner();
	if (Controller == nullptr)
	{
		UE_VLOG(OwnerComp.GetOwner(), LogBehaviorTree, Error, TEXT("UGX_BTTask_MoveTo::ExecuteTask failed since AIController is missing."));
		return EBTNodeResult::Failed;
	}
	const EBTNodeResult::Type Result = PerformMoveTask(OwnerComp, NodeMemory);
	// Observing starts only once the move is under way; a run that ended at once has nothing left
	// to restart.
	if (Result == EBTNodeResult::InProgress && bObserveBlackboardValue)
	{
		UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
		if (ensureMsgf(Blackboard, "BlackboardComp"))
		{
			// Overwriting a live handle would lose the means to remove the old observer, and a
			// change of the key would then be reported twice.
			if (Memory->BBObserverDelegateHandle.IsValid())
			{
				UE_VLOG(Controller, LogBehaviorTree, Warning,
					TEXT("UGX_BTTask_MoveTo::ExecuteTask '%s' Old BBObserverDelegateHandle is still valid! Removing old Observer."), *GetNodeName());
				Blackboard->UnregisterObserver(BlackboardKey.GetSelectedKeyID(), Memory->BBObserverDelegateHandle);
			}
			Memory->BBObserverDelegateHandle = Blackboard->RegisterObserver(BlackboardKey.GetSelectedKeyID(), this,
				FOnBlackboardChangeNotification::CreateUObject(this, &UGX_BTTask_MoveTo::OnBlackboardValueChange));
		}
	}
	return Result;
}

// Serves both the first start from ExecuteTask and a restart from OnBlackboardValueChange, so it
// has to work with or without a task in memory. InProgress means that the end arrives later; any
// other result is final and the caller has to pass it on.
EBTNodeResult::Type UGX_BTTask_MoveTo::PerformMoveTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FGX_BTMoveToTaskMemory* Memory = CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(NodeMemory);
	const UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
	AAIController* Controller = OwnerComp.GetAIOwner();
	if (Controller == nullptr || Blackboard == nullptr)
	{
		return EBTNodeResult::Failed;
	}

	FAIMoveRequest MoveRequest;
	const UClass* Filter = FilterClass.Get();
	// With no filter class set, Filter is null and the test falls through to the controller's
	// default before IsChildOf is called.
	MoveRequest.SetNavigationFilter(Filter && Filter->IsChildOf(UNavigationQueryFilter::StaticClass()) ? FilterClass
																										  : Controller->GetDefaultNavigationFilterClass());
	MoveRequest.SetAllowPartialPath(bAllowPartialPath);
	MoveRequest.SetAcceptanceRadius(AcceptableRadius);
	MoveRequest.SetCanStrafe(bAllowStrafe);
	MoveRequest.SetReachTestIncludesAgentRadius(bReachTestIncludesAgentRadius);
	MoveRequest.SetReachTestIncludesGoalRadius(bReachTestIncludesGoalRadius);
	MoveRequest.SetRequireNavigableEndLocation(bRequireNavigableEndLocation);
	MoveRequest.SetProjectGoalLocation(bProjectGoalLocation);
	MoveRequest.SetUsePathfinding(bUsePathfinding);

	if (BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Object)
	{
		AActor* TargetActor = Cast<AActor>(Blackboard->GetValueAsObject(BlackboardKey.GetSelectedKeyID()));
		if (TargetActor)
		{
			// A goal actor is followed as it moves, while a goal location is a snapshot taken now
			// that stays put until the next request.
			if (bTrackMovingGoal)
			{
				MoveRequest.SetGoalActor(TargetActor);
			}
			else
			{
				const USceneComponent* Root = TargetActor->GetRootComponent();
				MoveRequest.SetGoalLocation(Root ? Root->GetComponentLocation() : FVector::ZeroVector);
			}
		}
		else
		{
			// The request stays without a goal here, and the validity test below turns that into a
			// failure.
			UE_VLOG(Controller, LogBehaviorTree, Warning, TEXT("UGX_BTTask_MoveTo::ExecuteTask tried to go to actor while BB %s entry was empty"),
				*BlackboardKey.SelectedKeyName.ToString());
		}
	}
	else if (BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Vector)
	{
		const FVector TargetLocation = Blackboard->GetValueAsVector(BlackboardKey.GetSelectedKeyID());
		MoveRequest.SetGoalLocation(TargetLocation);
		// Reference point for the tolerance test in OnBlackboardValueChange. It is set before the
		// validity test because the error log there prints it.
		Memory->PreviousGoalLocation = TargetLocation;
	}

	if (!MoveRequest.IsValid())
	{
		if (BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Vector)
		{
			UE_VLOG(Controller, LogBehaviorTree, Error, TEXT("UGX_BTTask_MoveTo::PerformMoveTask: the goal %s is not a location to move to."),
				*Memory->PreviousGoalLocation.ToString());
		}
		return EBTNodeResult::Failed;
	}

	UAITask_MoveTo* Task = Memory->Task.Get();
	// Has to be read before PrepareMoveTask overwrites Task, since afterwards a new task and a
	// reused one look the same.
	const bool bReuse = Task != nullptr;
	Task = PrepareMoveTask(OwnerComp, Task, MoveRequest);
	if (Task == nullptr)
	{
		return EBTNodeResult::Failed;
	}
	// Starting a move can end it on the spot, for example when the agent already stands at the
	// goal. With the flag down, OnGameplayTaskDeactivated ignores that end and the result is
	// returned from here; otherwise the node would be finished from inside its own start.
	Memory->bObserverCanFinishTask = false;
	if (bReuse)
	{
		// PrepareMoveTask has already stored the new request in the task. An active task must be
		// told to carry it out now, while an inactive one is left to the task system.
		if (Task->IsActive())
		{
			UE_VLOG(Controller, LogBehaviorTree, Verbose, TEXT("'%s' reusing AITask %s"), *GetNodeName(), *Task->GetName());
			Task->ConditionalPerformMove();
		}
		else
		{
			UE_VLOG(Controller, LogBehaviorTree, Verbose,
				TEXT("'%s' reusing AITask %s, but task is not active - handing over move performing to task mechanics"), *GetNodeName(),
				*Task->GetName());
		}
	}
	else
	{
		// Stored before activation, so the memory already names the task when its callbacks
		// arrive.
		Memory->Task = Task;
		UE_VLOG(Controller, LogBehaviorTree, Verbose, TEXT("'%s' task implementing move with task %s"), *GetNodeName(), *Task->GetName());
		Task->ReadyForActivation();
	}
	Memory->bObserverCanFinishTask = true;
	// A task that ended while the flag was down gives its result below, as its deactivation has
	// already been ignored.
	if (!Task->IsFinished())
	{
		// A path that cannot be renewed fails the node.
		WaitForMessage(OwnerComp, UBrainComponent::AIMessage_RepathFailed);
		return EBTNodeResult::InProgress;
	}
	return Task->WasMoveSuccessful() ? EBTNodeResult::Succeeded : EBTNodeResult::Failed;
}

// Creates a task only if none exists, but sets up both kinds, so a reused task receives the new
// goal and options. A new task is not activated here because the caller first stores it in the
// node memory. Returns null when there is neither a task nor a controller to create one for.
UAITask_MoveTo* UGX_BTTask_MoveTo::PrepareMoveTask(UBehaviorTreeComponent& OwnerComp, UAITask_MoveTo* ExistingTask, const FAIMoveRequest& MoveRequest)
{
	AAIController* Controller = OwnerComp.GetAIOwner();
	UAITask_MoveTo* Task = ExistingTask;
	if (Task == nullptr && Controller)
	{
		Task = UAITask::NewAITask<UAITask_MoveTo>(*Controller, this, EAITaskPriority::High, FName(TEXT("Behavior")));
	}
	if (Task)
	{
		Task->SetUp(Controller, MoveRequest);
	}
	return Task;
}

EBlackboardNotificationResult UGX_BTTask_MoveTo::OnBlackboardValueChange(const UBlackboardComponent& Blackboard, FBlackboard::FKey ChangedKeyID)
{
	UBehaviorTreeComponent* BehaviorComp = Cast<UBehaviorTreeComponent>(Blackboard.GetBrainComponent());
	if (BehaviorComp == nullptr)
	{
		return EBlackboardNotificationResult::RemoveObserver;
	}
	uint8* RawMemory = BehaviorComp->GetNodeMemory(this);
	FGX_BTMoveToTaskMemory* Memory = RawMemory ? CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(RawMemory) : nullptr;
	if (Memory == nullptr || BehaviorComp->GetTaskStatus(this) != EBTTaskStatus::Active)
	{
		UE_VLOG(BehaviorComp->GetOwner(), LogBehaviorTree, Error, TEXT("BT MoveTo '%s' task observing BB entry while no longer being active!"),
			*GetNodeName());
		if (Memory)
		{
			// Returning RemoveObserver takes the observer off, so the handle is emptied too;
			// otherwise the next ExecuteTask would take it for a leftover.
			Memory->BBObserverDelegateHandle.Reset();
		}
		return EBlackboardNotificationResult::RemoveObserver;
	}

	const AAIController* Controller = BehaviorComp->GetAIOwner();
	UPathFollowingComponent* PFComp = Controller ? Controller->GetPathFollowingComponent() : nullptr;
	check(PFComp);
	if (BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Vector)
	{
		const FVector NewGoal = Blackboard.GetValueAsVector(BlackboardKey.GetSelectedKeyID());
		// Comparing squares spares the square root. Drift is measured from the goal of the last
		// request, so small steps add up: with a tolerance of 50, a shift of 30 gives 900 against
		// 2500 and is ignored, but a second one in the same direction gives 3600 and restarts the
		// move. Actor keys skip this test.
		if (FVector::DistSquared(NewGoal, Memory->PreviousGoalLocation)
			<= double(ObservedBlackboardValueTolerance) * double(ObservedBlackboardValueTolerance))
		{
			return EBlackboardNotificationResult::ContinueObserving;
		}
	}
	if (Memory->MoveRequestID.IsValid())
	{
		UE_VLOG(Controller, LogBehaviorTree, Log, TEXT("Blackboard value for goal has changed, aborting current move request"));
		StopWaitingForMessages(*BehaviorComp);
		PFComp->AbortMove(*this, FPathFollowingResultFlags::NewRequest, Memory->MoveRequestID, EPathFollowingVelocityMode::Keep);
	}
	const EBTNodeResult::Type Result = PerformMoveTask(*BehaviorComp, RawMemory);
	// No caller takes a node result here, unlike in ExecuteTask, so a final one has to be
	// delivered explicitly.
	if (Result != EBTNodeResult::InProgress)
	{
		FinishLatentTask(*BehaviorComp, Result);
	}
	return EBlackboardNotificationResult::ContinueObserving;
}

void UGX_BTTask_MoveTo::OnGameplayTaskDeactivated(UGameplayTask& Task)
{
	UAITask_MoveTo* MoveTask = Cast<UAITask_MoveTo>(&Task);
	// A paused move can still resume, so its deactivation does not end the node.
	if (MoveTask == nullptr || MoveTask->GetAIController() == nullptr || MoveTask->IsPaused())
	{
		return;
	}
	UBehaviorTreeComponent* BehaviorComp = GetBTComponentForTask(Task);
	uint8* RawMemory = BehaviorComp ? BehaviorComp->GetNodeMemory(this) : nullptr;
	if (RawMemory == nullptr)
	{
		return;
	}
	const FGX_BTMoveToTaskMemory* Memory = CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(RawMemory);
	// The flag filters out ends that PerformMoveTask or AbortTask deal with themselves. The
	// pointer comparison filters out a task left over from an earlier run.
	if (Memory->bObserverCanFinishTask && Memory->Task.Get() == MoveTask)
	{
		FinishLatentTask(*BehaviorComp, MoveTask->WasMoveSuccessful() ? EBTNodeResult::Succeeded : EBTNodeResult::Failed);
	}
}

EBTNodeResult::Type UGX_BTTask_MoveTo::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FGX_BTMoveToTaskMemory* Memory = CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(NodeMemory);
	if (!Memory->MoveRequestID.IsValid())
	{
		// Lowered before the cancel, because cancelling deactivates the task and
		// OnGameplayTaskDeactivated would otherwise finish a node that is being aborted.
		Memory->bObserverCanFinishTask = false;
		if (UAITask_MoveTo* Task = Memory->Task.Get())
		{
			Task->ExternalCancel();
		}
	}
	else if (const AAIController* Controller = OwnerComp.GetAIOwner())
	{
		if (UPathFollowingComponent* PFComp = Controller->GetPathFollowingComponent())
		{
			PFComp->AbortMove(*this, FPathFollowingResultFlags::OwnerFinished, Memory->MoveRequestID);
		}
	}
	return Super::AbortTask(OwnerComp, NodeMemory);
}

void UGX_BTTask_MoveTo::OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult)
{
	FGX_BTMoveToTaskMemory* Memory = CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(NodeMemory);
	// Drops only the weak reference: the next run creates a new task, and a late callback from
	// this one no longer matches.
	Memory->Task.Reset();
	if (bObserveBlackboardValue)
	{
		UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
		if (ensureMsgf(Blackboard, "BlackboardComp") && Memory->BBObserverDelegateHandle.IsValid())
		{
			Blackboard->UnregisterObserver(BlackboardKey.GetSelectedKeyID(), Memory->BBObserverDelegateHandle);
		}
		Memory->BBObserverDelegateHandle.Reset();
	}
	Super::OnTaskFinished(OwnerComp, NodeMemory, TaskResult);
}

void UGX_BTTask_MoveTo::OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess)
{
	// A path that could not be found again counts as failure.
	bSuccess &= Message != UBrainComponent::AIMessage_RepathFailed;
	Super::OnMessage(OwnerComp, NodeMemory, Message, RequestID, bSuccess);
}

void UGX_BTTask_MoveTo::OnNodeCreated()
{
	Super::OnNodeCreated();
	// A node created now already uses the two reach-test flags, so PostLoad must not overwrite
	// them.
	bStopOnOverlapNeedsUpdate = false;
}

void UGX_BTTask_MoveTo::PostLoad()
{
	Super::PostLoad();
	// The member defaults to true, so a node loaded without a stored false is upgraded once. The
	// old flag carries over to the agent radius alone: true becomes agent true and goal false, and
	// false becomes false for both.
	if (bStopOnOverlapNeedsUpdate)
	{
		bStopOnOverlapNeedsUpdate = false;
		bReachTestIncludesAgentRadius = bStopOnOverlap;
		bReachTestIncludesGoalRadius = false;
	}
}

FString UGX_BTTask_MoveTo::GetStaticDescription() const
{
	const EBlackboardValueKind Kind = BlackboardKey.GetSelectedKeyKind();
	// An unset key, or one of a kind PerformMoveTask cannot use, is shown as invalid.
	const bool bKnownKind = BlackboardKey.IsSet() && (Kind == EBlackboardValueKind::Object || Kind == EBlackboardValueKind::Vector);
	return FString::Printf(TEXT("%s: %s"), *UBTTaskNode::GetStaticDescription(),
		bKnownKind ? *BlackboardKey.SelectedKeyName.ToString() : TEXT("invalid"));
}

void UGX_BTTask_MoveTo::DescribeRuntimeValues(const UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTDescriptionVerbosity::Type Verbosity,
	TArray<FString>& Values) const
{
	Super::DescribeRuntimeValues(OwnerComp, NodeMemory, Verbosity, Values);
	const UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
	// Without node memory there is no task to look up, so only the base class's values are listed.
	// The "(task)" mark appears while the weak pointer still reaches a live task.
	if (Blackboard && NodeMemory && BlackboardKey.IsSet())
	{
		const FGX_BTMoveToTaskMemory* Memory = CastInstanceNodeMemory<FGX_BTMoveToTaskMemory>(NodeMemory);
		Values.Add(FString::Printf(TEXT("move target: %s%s"), *Blackboard->DescribeKeyValue(BlackboardKey.GetSelectedKeyID()),
			Memory->Task.IsValid() ? TEXT("(task)") : TEXT("")));
	}
}

FString UGX_BTTask_MoveTo::GetNodeIconName() const
{
	return TEXT("BTEditor.Graph.BTNode.Task.MoveTo.Icon");
}
