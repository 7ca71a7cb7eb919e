/*
 * Hands a move to the character's navigation component and waits for its move task to end.
 * ExecuteTask looks up the character and the component and keeps both weakly in node memory, then
 * PerformMoveTask turns the blackboard key into a single request. The returned request id stays in
 * memory as the link AbortTask needs to stop that move. A successful start yields only InProgress;
 * the final result comes from OnGameplayTaskDeactivated, and OnTaskFinished removes the blackboard
 * observer.
 */
#include "KestruneGame/AISystem/BehaviourTree/KestruneBTTask_MoveToSkarnNav.h"

#include "Engine/AI/BehaviorTree/BehaviorTreeComponent.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/GameFramework/Character.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneAITask_MoveTo.h"

#include <new>

KCLASS_DEFINE(UKestruneBTTask_MoveToSkarnNav, KCLASS_CONFIG(KestruneAISystem), KCLASS_META("DisplayName", "Skarn Move To"),
	KPROPERTY(AcceptableRadius, CPF_Edit), KPROPERTY(TrackMovingGoal, CPF_Edit), KPROPERTY(AllowPartialPath, CPF_Edit),
	KPROPERTY(RequireNavigatableEndLocation, CPF_Edit))

UKestruneBTTask_MoveToSkarnNav::UKestruneBTTask_MoveToSkarnNav()
{
	NodeName = TEXT("--> Skarn Move To <--");
	// Needed for OnTaskFinished to be called, which is where the observer is unregistered.
	bNotifyTaskFinished = true;
	BlackboardKey.AddObjectFilter(AActor::StaticClass());
	BlackboardKey.AddVectorFilter();
}

void UKestruneBTTask_MoveToSkarnNav::InitializeMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryInit::Type InitType) const
{
	// Constructs the struct in the raw node memory, so the weak pointers and the handle start out
	// empty.
	FBTSkarnMoveToTaskMemory* Memory = new (NodeMemory) FBTSkarnMoveToTaskMemory();
	Memory->MoveRequestID = FAIRequestID::InvalidRequest;
	Memory->PreviousGoalLocation = FAISystem::InvalidLocation;
}

void UKestruneBTTask_MoveToSkarnNav::CleanupMemory(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTMemoryClear::Type CleanupType) const
{
}

EBTNodeResult::Type UKestruneBTTask_MoveToSkarnNav::ExecuteTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FBTSkarnMoveToTaskMemory& Memory = *CastInstanceNodeMemory<FBTSkarnMoveToTaskMemory>(NodeMemory);
	Memory.PreviousGoalLocation = FAISystem::InvalidLocation;
	Memory.MoveRequestID = FAIRequestID::InvalidRequest;

	AAIController* Controller = OwnerComp.GetAIOwner();
	if (Controller == nullptr)
	{
		UE_VLOG(OwnerComp.GetOwner(), LogBehaviorTree, Error, TEXT("UKestrune_BTTask_SkarnMoveTo::ExecuteTask failed since AIController is missing."));
		return EBTNodeResult::Failed;
	}
	// A missing pawn, or one that is not a character, leaves both pointers null; PerformMoveTask
	// then logs this and fails the node.
	ACharacter* Character = Cast<ACharacter>(Controller->GetPawn());
	Memory.Character = Character;
	Memory.NavigationComponent = Character ? Character->FindComponentByClass<UKestruneNavigationComponent>() : nullptr;
	if (UKestruneNavigationComponent* Navigation = Memory.NavigationComponent.Get())
	{
		Navigation->AddOnScreenNavigationStateMessage(TEXT("BT Move To Execute Task"), -1.f, -1);
	}
	const EBTNodeResult::Type Result = PerformMoveTask(OwnerComp, Memory);
	// A refused move registers no observer, which is why OnTaskFinished has to allow for an empty
	// handle.
	if (Result == EBTNodeResult::InProgress)
	{
		if (UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent())
		{
			Memory.BBObserverDelegateHandle = Blackboard->RegisterObserver(BlackboardKey.GetSelectedKeyID(), this,
				FOnBlackboardChangeNotification::CreateUObject(this, &UKestruneBTTask_MoveToSkarnNav::OnBlackboardValueChange));
		}
	}
	return Result;
}

// Checks the character, component, blackboard and goal in turn, and fails before anything is
// requested if one is missing. The node passes itself as owner of the move task, which is what
// brings the end of the move back to OnGameplayTaskDeactivated.
EBTNodeResult::Type UKestruneBTTask_MoveToSkarnNav::PerformMoveTask(UBehaviorTreeComponent& OwnerComp, FBTSkarnMoveToTaskMemory& Memory)
{
	const AAIController* Controller = OwnerComp.GetAIOwner();
	if (!Memory.Character.IsValid())
	{
		UE_VLOG(Controller, LogBehaviorTree, Warning, TEXT("UKestrune_BTTask_SkarnMoveTo::PerformMoveTask Character wasn't selected in the move to task"));
		return EBTNodeResult::Failed;
	}
	UKestruneNavigationComponent* Navigation = Memory.NavigationComponent.Get();
	if (Navigation == nullptr)
	{
		UE_VLOG(Controller, LogBehaviorTree, Warning, TEXT("UKestrune_BTTask_SkarnMoveTo::PerformMoveTask Character didn't have a navigation component"));
		return EBTNodeResult::Failed;
	}
	const UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
	if (Blackboard == nullptr)
	{
		return EBTNodeResult::Failed;
	}

	FVector Goal;
	AActor* GoalActor = nullptr;
	if (BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Object)
	{
		AActor* TargetActor = Cast<AActor>(Blackboard->GetValueAsObject(BlackboardKey.GetSelectedKeyID()));
		// IsValid also turns down an actor that is already being destroyed, which a plain null
		// test would let through.
		if (!IsValid(TargetActor))
		{
			UE_VLOG(Controller, LogBehaviorTree, Warning, TEXT("UKestrune_BTTask_SkarnMoveTo::ExecuteTask tried to go to actor while BB %s entry was empty"),
				*BlackboardKey.SelectedKeyName.ToString());
			return EBTNodeResult::Failed;
		}
		const USceneComponent* Root = TargetActor->GetRootComponent();
		Goal = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
		// Decides which form of goal is requested. With TrackMovingGoal set, the actor is sent
		// with an empty location; otherwise the location is sent with a null actor. Goal is filled
		// in both cases because the memory and the log below use it.
		GoalActor = TrackMovingGoal ? TargetActor : nullptr;
	}
	else if (BlackboardKey.GetSelectedKeyKind() == EBlackboardValueKind::Vector)
	{
		Goal = Blackboard->GetValueAsVector(BlackboardKey.GetSelectedKeyID());
	}
	else
	{
		return EBTNodeResult::Failed;
	}
	Memory.PreviousGoalLocation = Goal;

	// The move itself: the navigation component plans and follows it under a move task this node owns.
	const FPathFollowingRequestResult Request =
		Navigation->RequestMoveTo(GoalActor ? TOptional<FVector>() : TOptional<FVector>(Goal), GoalActor, AcceptableRadius, EAIOptionFlag::Default,
			true, AllowPartialPath, this);
	// Any code other than RequestSuccessful fails the node here, before a request id is stored.
	if (Request.Code != EPathFollowingRequestResult::RequestSuccessful)
	{
		UE_VLOG(Controller, LogBehaviorTree, Warning, TEXT("UKestrune_BTTask_SkarnMoveTo::PerformMoveTask the navigation component refused the move to %s"),
			*Goal.ToString());
		return EBTNodeResult::Failed;
	}
	// AbortTask needs this id to recognise its own move in the navigation component.
	Memory.MoveRequestID = Request.MoveId;
	return EBTNodeResult::InProgress;
}

// A change of the key does not re-aim the move: while the node is active, the observer just stays
// registered. Once the node is no longer active, the observer removes itself.
EBlackboardNotificationResult UKestruneBTTask_MoveToSkarnNav::OnBlackboardValueChange(const UBlackboardComponent& Blackboard, FBlackboard::FKey ChangedKeyID)
{
	UBehaviorTreeComponent* BehaviorComp = Cast<UBehaviorTreeComponent>(Blackboard.GetBrainComponent());
	if (BehaviorComp == nullptr)
	{
		return EBlackboardNotificationResult::RemoveObserver;
	}
	if (BehaviorComp->GetTaskStatus(this) == EBTTaskStatus::Active)
	{
		return EBlackboardNotificationResult::ContinueObserving;
	}
	UE_VLOG(BehaviorComp->GetOwner(), LogBehaviorTree, Error, TEXT("BT MoveTo '%s' task observing BB entry while no longer being active!"), *GetNodeName());
	if (uint8* RawMemory = BehaviorComp->GetNodeMemory(this))
	{
		// The return value below takes the observer off, so the handle is emptied to keep
		// OnTaskFinished from unregistering it again.
		CastInstanceNodeMemory<FBTSkarnMoveToTaskMemory>(RawMemory)->BBObserverDelegateHandle.Reset();
	}
	return EBlackboardNotificationResult::RemoveObserver;
}

void UKestruneBTTask_MoveToSkarnNav::OnGameplayTaskDeactivated(UGameplayTask& Task)
{
	UBehaviorTreeComponent* BehaviorComp = GetBTComponentForTask(Task);
	if (BehaviorComp == nullptr)
	{
		return;
	}
	// A task of another class makes the cast null and counts as Failed.
	const UKestruneAITask_MoveTo* MoveTask = Cast<UKestruneAITask_MoveTo>(&Task);
	FinishLatentTask(*BehaviorComp, MoveTask && MoveTask->WasMoveSuccessful() ? EBTNodeResult::Succeeded : EBTNodeResult::Failed);
}

EBTNodeResult::Type UKestruneBTTask_MoveToSkarnNav::AbortTask(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory)
{
	FBTSkarnMoveToTaskMemory& Memory = *CastInstanceNodeMemory<FBTSkarnMoveToTaskMemory>(NodeMemory);
	if (Memory.MoveRequestID.IsValid())
	{
		// The id is copied and cleared first, so code that comes back to this memory during the
		// abort finds no running request. The component is stopped only if it still works on this
		// id; a newer request from elsewhere is left running.
		const FAIRequestID RequestID = Memory.MoveRequestID;
		Memory.MoveRequestID = FAIRequestID::InvalidRequest;
		// The aborted node takes its move with it: the character does not walk on to the old goal.
		if (UKestruneNavigationComponent* Navigation = Memory.NavigationComponent.Get(); Navigation && Navigation->GetRequestId() == RequestID)
		{
			Navigation->AbortMovement(RequestID);
		}
	}
	return Super::AbortTask(OwnerComp, NodeMemory);
}

void UKestruneBTTask_MoveToSkarnNav::OnTaskFinished(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, EBTNodeResult::Type TaskResult)
{
	FBTSkarnMoveToTaskMemory& Memory = *CastInstanceNodeMemory<FBTSkarnMoveToTaskMemory>(NodeMemory);
	// The handle is valid only if ExecuteTask got as far as registering and the observer has not
	// removed itself since.
	if (Memory.BBObserverDelegateHandle.IsValid())
	{
		UBlackboardComponent* Blackboard = OwnerComp.GetBlackboardComponent();
		if (ensureMsgf(Blackboard, "BlackboardComp"))
		{
			Blackboard->UnregisterObserver(BlackboardKey.GetSelectedKeyID(), Memory.BBObserverDelegateHandle);
		}
	}
	// Emptied on every path, so the next run does not start with a stale handle.
	Memory.BBObserverDelegateHandle.Reset();
	Super::OnTaskFinished(OwnerComp, NodeMemory, TaskResult);
}

void UKestruneBTTask_MoveToSkarnNav::OnMessage(UBehaviorTreeComponent& OwnerComp, uint8* NodeMemory, FName Message, int32 RequestID, bool bSuccess)
{
	// Masks the reported success instead of setting it: a failed repath forces false, and other
	// messages keep the value they came with.
	bSuccess &= Message != UBrainComponent::AIMessage_RepathFailed;
	Super::OnMessage(OwnerComp, NodeMemory, Message, RequestID, bSuccess);
}
