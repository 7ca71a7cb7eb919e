/*
 * Runs a move request from a delayed planning step to one final report. The timer callback
 * searches the part level, then the tile level, and passes the shared plan to the navigation
 * component; later calls extend or rebuild that same plan. Failures, arrival and aborts meet in
 * MoveToTaskFinished, while a task destroyed with an open request goes to EndRequest directly. The
 * flag bRequestFinished is shared by both routes and keeps the report to one per request. SetUp
 * clears it, so it has to run before a reused task takes its next request.
 */
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneAITask_MoveTo.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/AI/AIResources.h"
#include "Engine/AI/BrainComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GameplayTasks/GameplayTaskTypes.h"
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

KCLASS_DEFINE(UKestruneAITask_MoveTo)

namespace
{
	FString ResultName(EPathPlanRequestResult Result)
	{
		return FString(TEXT("EPathPlanRequestResult::")) + LexToString(Result);
	}
}

UKestruneAITask_MoveTo::UKestruneAITask_MoveTo()
{
	AddRequiredResource(UAIResource_Movement::StaticClass());
	AddClaimedResource(UAIResource_Movement::StaticClass());
}

// Clearing bRequestFinished opens a new request. If it stayed set on a reused task,
// MoveToTaskFinished would return early and the new move would never be reported.
void UKestruneAITask_MoveTo::SetUp(AKestruneAIController* InAIController, UKestruneNavigationComponent* InNavigationComponent,
	const FKestruneMoveRequest& InMoveRequest)
{
	AIController = InAIController;
	NavigationComponent = InNavigationComponent;
	MoveRequest = InMoveRequest;
	Character = InAIController ? Cast<ACharacter>(InAIController->GetPawn()) : nullptr;
	bRequestFinished = false;
}

void UKestruneAITask_MoveTo::Activate()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("KestruneAITask_MoveTo::Activate");
	Super::Activate();
	if (IsFinished())
	{
		// The controller went away before the task could run: the request ends here.
		FinishWith(EPathFollowingResult::Invalid);
		return;
	}
	PerformMove();
}

void UKestruneAITask_MoveTo::PerformMove()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("KestruneAITask_MoveTo::PerformMove");
	AAIController* Owner = GetAIController();
	UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	if (World == nullptr)
	{
		FinishWith(EPathFollowingResult::Invalid);
		return;
	}
	// The timer can outlive the task, so the callback holds a weak pointer and does nothing once
	// the task is gone. Passing the same handle again replaces a pending timer, so two quick calls
	// lead to one planning run.
	TWeakObjectPtr<UKestruneAITask_MoveTo> WeakThis(this);
	World->GetTimerManager().SetTimer(PerformMoveTimer, [WeakThis]()
	{
		if (UKestruneAITask_MoveTo* Task = WeakThis.Get())
		{
			Task->PerformMove_Internal();
		}
	}, PlanningDelay, false);
}

// True only between arming the timer and its firing or being cleared by EndRequest; without an
// owning controller or world it is false.
bool UKestruneAITask_MoveTo::IsPlanningPending() const
{
	const AAIController* Owner = OwnerController.Get();
	const UWorld* World = Owner ? Owner->GetWorld() : nullptr;
	return World != nullptr && World->GetTimerManager().IsTimerActive(PerformMoveTimer);
}

void UKestruneAITask_MoveTo::AddStateMessage(const FString& Text) const
{
	if (UKestruneNavigationComponent* Component = NavigationComponent.Get())
	{
		Component->AddOnScreenNavigationStateMessage(Text);
	}
}

void UKestruneAITask_MoveTo::PerformMove_Internal()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("KestruneAITask_MoveTo::PerformMove_Internal");
	ACharacter* MovedCharacter = Character.Get();
	// The timer delay leaves time for the controller, component or character to disappear, so all
	// three are checked again here.
	if (GetAIController() == nullptr || !NavigationComponent.IsValid() || MovedCharacter == nullptr)
	{
		UE_VLOG(this, LogGameplayTasks, Warning, TEXT("%s> Wither OwnerController, NavigationComponent or Character was nullptr!"), *GetName());
		FinishWith(EPathFollowingResult::Invalid);
		return;
	}
	MoveRequest.RefreshGoalLocation();
	UNavGenerationDataAsset* Asset = UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(MovedCharacter);
	if (Asset == nullptr || !IsValid(Asset))
	{
		AddStateMessage(TEXT("MoveToTask: NavGenerationDataAsset is nullptr"));
		FinishWith(EPathFollowingResult::Invalid);
		return;
	}
	// An earlier plan is emptied before it is released, so other holders of that object do not
	// keep following it. The new request then gets an object of its own.
	ResetPathPtr();
	PathPlan = MakeShared<FGX_PathPlan>();
	// The local strong reference keeps the plan alive for the rest of the function, even though
	// FinishWith drops the member through ResetPathPtr.
	const TSharedPtr<FGX_PathPlan> Plan = PathPlan;

	FVector Start = UGX_CharacterFunctionLibrary::GetFeetTransform(MovedCharacter).GetLocation();
	EPathPlanRequestResult Result = UKestruneNavigationFunctionLibrary::TryFindGridTilePath(MovedCharacter, Plan, *Asset, MoveRequest, Start);
	// Success_AlreadyAtGoal skips the tile search and drops through to the success branch below.
	// Any other result except Success_PathFound ends the request here.
	if (Result != EPathPlanRequestResult::Success_AlreadyAtGoal)
	{
		if (Result != EPathPlanRequestResult::Success_PathFound)
		{
			AddStateMessage(TEXT("MoveToTask: Failed to find path ") + ResultName(Result));
			FinishWith(EPathFollowingResult::Invalid);
			return;
		}
		Start = UGX_CharacterFunctionLibrary::GetFeetTransform(MovedCharacter).GetLocation();
		Result = UKestruneNavigationFunctionLibrary::TryFindTilePath(MovedCharacter, Plan, *Asset, MoveRequest, Start);
	}
	// Result now comes from the tile search, or is still Success_AlreadyAtGoal from the part
	// search. Only a found path leaves the request open, with the component in charge of the
	// movement.
	if (Result == EPathPlanRequestResult::Success_PathFound)
	{
		NavigationComponent->BeginMovement(Plan, RequestId);
		return;
	}
	if (Result == EPathPlanRequestResult::Success_AlreadyAtGoal)
	{
		UE_VLOG(this, LogGameplayTasks, Warning, TEXT("%s> We're already at goal, reporting back success!"), *GetName());
		FinishWith(EPathFollowingResult::Success);
		AddStateMessage(TEXT("MoveToTask: Already at goal"));
		return;
	}
	UE_VLOG(this, LogGameplayTasks, Warning, TEXT("%s> No path were found, reporting back invalid!"), *GetName());
	FinishWith(EPathFollowingResult::Invalid);
	AddStateMessage(TEXT("MoveToTask: ") + ResultName(Result));
}

// Searches the tiles of the next part using the current plan, starting from the tile given by the
// caller. Parts found earlier are not searched again.
void UKestruneAITask_MoveTo::TryPathForNextGridTilePart(const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile)
{
	const EPathPlanRequestResult Result =
		UKestruneNavigationFunctionLibrary::TryFindTilePathForGridTilePart(PathPlan, Character.Get(), MoveRequest, NextPart, StartTile);
	if (Result == EPathPlanRequestResult::Success_PathFound)
	{
		// No new BeginMovement is needed, since the component was already given this same plan
		// object. The request stays open.
		return;
	}
	FinishWith(Result == EPathPlanRequestResult::Success_AlreadyAtGoal ? EPathFollowingResult::Success : EPathFollowingResult::Invalid);
}

// Rebuilds both levels inside the existing plan object, so PerformMove_Internal must have created
// one first. Without a StartLocation the search begins at the character's feet.
void UKestruneAITask_MoveTo::TryRepath(const TOptional<FVector>& StartLocation)
{
	if (!ensureMsgf(PathPlan.IsValid(), TEXT("%s Path was not valid when trying to repath"), TEXT(__FUNCTION__)))
	{
		FinishWith(EPathFollowingResult::Invalid);
		return;
	}
	if (GetAIController() == nullptr || !NavigationComponent.IsValid() || !Character.IsValid())
	{
		FinishWith(EPathFollowingResult::Invalid);
		return;
	}
	MoveRequest.RefreshGoalLocation();
	// CalculatePath may finish the request, which resets the PathPlan member; this copy keeps the
	// object valid until the function returns.
	const TSharedPtr<FGX_PathPlan> Plan = PathPlan;
	Plan->ResetPath();
	const FVector Start = StartLocation.IsSet() ? StartLocation.GetValue() : UGX_CharacterFunctionLibrary::GetFeetTransform(Character.Get()).GetLocation();
	if (CalculatePath(Plan, Start))
	{
		NavigationComponent->BeginMovement(Plan, RequestId);
	}
}

// Runs both searches from one start location. When it returns false the request has already been
// finished, so the caller must not start movement or finish it again.
bool UKestruneAITask_MoveTo::CalculatePath(const TSharedPtr<FGX_PathPlan>& Plan, const FVector& StartLocation)
{
	ACharacter* MovedCharacter = Character.Get();
	UNavGenerationDataAsset* Asset = UKestruneNavigationFunctionLibrary::GetNavGenerationByCharacter(MovedCharacter);
	if (Asset == nullptr || !IsValid(Asset))
	{
		AddStateMessage(TEXT("MoveToTask::CalculatePath No NavGenerationDataAsset"));
		FinishWith(EPathFollowingResult::Invalid);
		return false;
	}
	EPathPlanRequestResult Result = UKestruneNavigationFunctionLibrary::TryFindGridTilePath(MovedCharacter, Plan, *Asset, MoveRequest, StartLocation);
	if (Result == EPathPlanRequestResult::Success_PathFound)
	{
		Result = UKestruneNavigationFunctionLibrary::TryFindTilePath(MovedCharacter, Plan, *Asset, MoveRequest, StartLocation);
		if (Result == EPathPlanRequestResult::Success_PathFound)
		{
			return true;
		}
	}
	// Reached by every result other than a full path, from either search. Success_AlreadyAtGoal
	// also returns false, because there is nothing to follow, but the request ends as Success.
	AddStateMessage(TEXT("MoveToTask::TryFindTilePath ") + ResultName(Result));
	FinishWith(Result == EPathPlanRequestResult::Success_AlreadyAtGoal ? EPathFollowingResult::Success : EPathFollowingResult::Invalid);
	return false;
}

void UKestruneAITask_MoveTo::FinishWith(EPathFollowingResult Code)
{
	MoveToTaskFinished(RequestId, FPathFollowingResult(Code, FPathFollowingResultFlags::None));
}

// Unlike FinishWith, this passes the MovementStop flag, which reaches both the AI message and the
// component's EndMovement.
void UKestruneAITask_MoveTo::AbortMove()
{
	MoveToTaskFinished(RequestId, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::MovementStop));
}

void UKestruneAITask_MoveTo::MoveToTaskFinished(FAIRequestID InRequestId, FPathFollowingResult Result)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("KestruneAITask_MoveTo::MoveToTaskFinished");
	if (bRequestFinished)
	{
		return;
	}
	// Set before EndTask, because ending the task leads to OnDestroy, which would otherwise see an
	// open request and report it a second time as Invalid.
	bRequestFinished = true;
	// The result is known before the task ends: its owner (a tree node) reads it when told that the task
	// deactivated.
	MoveResult = Result.Code;
	if (!IsFinished())
	{
		EndTask();
	}
	EndRequest(InRequestId, Result);
}

void UKestruneAITask_MoveTo::EndRequest(FAIRequestID InRequestId, FPathFollowingResult Result)
{
	// Clearing the timer stops a request that ends during the planning delay from being planned
	// afterwards.
	if (const AAIController* Owner = OwnerController.Get())
	{
		if (UWorld* World = Owner->GetWorld())
		{
			World->GetTimerManager().ClearTimer(PerformMoveTimer);
		}
	}
	// MoveToTaskFinished has already stored this, but OnDestroy calls here directly and relies on
	// this assignment.
	MoveResult = Result.Code;
	if (!InRequestId.IsEquivalent(RequestId))
	{
		// A mismatch is only logged. The message and EndMovement below use the task's own
		// RequestId, so the current request ends in either case.
		UE_VLOG(this, LogGameplayTasks, Warning, TEXT("%s> received OnRequestFinished with not matching RequestID!"), *GetName());
	}
	FAIMessage Message(UBrainComponent::AIMessage_MoveFinished, this, RequestId, Result.IsSuccess());
	// The message carries the flags as a single byte, so only the low eight bits are passed on.
	Message.SetFlags(static_cast<uint8>(Result.Flags & 0xff));
	FAIMessage::Send(AIController.Get(), Message);
	// The plan is emptied before the component is told that the movement ended. Code that reacts
	// to EndMovement can therefore no longer get it through GetPath.
	ResetPathPtr();
	if (UKestruneNavigationComponent* Component = NavigationComponent.Get())
	{
		Component->EndMovement(RequestId, Result);
	}
}

void UKestruneAITask_MoveTo::OnDestroy(bool bInOwnerFinished)
{
	// Ended from outside (its controller went away) while a request was still open: that request ends
	// here, once, as invalid, since nothing will plan or follow it any more.
	if (!bRequestFinished)
	{
		// Set first, so that a call back into MoveToTaskFinished during EndRequest returns at
		// once.
		bRequestFinished = true;
		EndRequest(RequestId, FPathFollowingResult(EPathFollowingResult::Invalid, FPathFollowingResultFlags::None));
	}
	Super::OnDestroy(bInOwnerFinished);
}

void UKestruneAITask_MoveTo::ResetPathPtr()
{
	if (PathPlan.IsValid())
	{
		// Dropping the pointer alone would leave the path intact for anyone else who shares the
		// plan.
		PathPlan->ResetPath();
		PathPlan.Reset();
	}
}
