/*
 * Carries an AI character's move over the navigation grid from request to end. A request is
 * checked and given to a move task; the plan that comes back through BeginMovement goes to the
 * path follower, and each tick feeds the follower the owner's feet position and turns its output
 * into pawn input. Status and RequestId tie these steps together and keep late answers of an older
 * request out. PostInitialize has to find the data assets before OnRestart can create the follower
 * and set the tile sizes that the tile conversions use. Blocked tiles are counted here too, and
 * recently reached tiles serve as teleport targets for a stuck character.
 */
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"

#include "Core/HAL/PlatformMisc.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/Engine/GameInstance.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/AIController/KestruneAIController.h"
#include "KestruneGame/AISystem/KestruneAISubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavigationComponentDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/KestruneAITask_MoveTo.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Character/GX_VezavGnomeCharacterMovementComponent.h"
#include "Engine/Collision/ShapeComponent.h"

#include <cmath>

KCLASS_DEFINE(UKestruneNavigationComponent, KPROPERTY(PathFollower, CPF_BlueprintVisible | CPF_BlueprintReadOnly))

UKestruneNavigationComponent::UKestruneNavigationComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	PrimaryComponentTick.bStartWithTickEnabled = true;
}

// ---- Requests ----------------------------------------------------------------------------------------

FPathFollowingRequestResult UKestruneNavigationComponent::RequestMoveTo(const TOptional<FVector>& GoalLocation, AActor* GoalActor,
	float AcceptanceRadius, EAIOptionFlag StopOnOverlap, bool bUsePathfinding, EAIOptionFlag AllowPartialPath, UBTNode* OwnerNode)
{
	// The early returns below hand this back as constructed; a success code and a move id are set
	// only once a task exists.
	FPathFollowingRequestResult Result;
	if (SkarnNavigationDebug::bDrawNavigationState)
	{
		AddOnScreenNavigationStateMessage(TEXT("Requested a path"), 5.f, 1);
	}
	const bool bLiveGoalActor = GoalActor != nullptr && IsValid(GoalActor) && !GoalActor->IsActorBeingDestroyed();
	// A location that is not finite is no goal: nothing non-finite may reach the tile conversions.
	const bool bUsableLocation = GoalLocation.IsSet() && std::isfinite(GoalLocation->X) && std::isfinite(GoalLocation->Y)
		&& std::isfinite(GoalLocation->Z);
	// One usable goal is enough: a dying actor or a non-finite location is dropped as long as the
	// other one holds.
	if (!bUsableLocation && !bLiveGoalActor)
	{
		AddOnScreenNavigationStateMessage(TEXT("Request Move: No goal was set"));
		return Result;
	}
	// The controller cached in BeginPlay may have been missing then or be gone since, so it is
	// looked up again through the pawn.
	if (!AIController.IsValid())
	{
		const APawn* Pawn = Cast<APawn>(GetOwner());
		AIController = Pawn ? Cast<AKestruneAIController>(Pawn->GetController()) : nullptr;
		if (!AIController.IsValid())
		{
			AddOnScreenNavigationStateMessage(TEXT("Request Move: Could not find AIController"));
			return Result;
		}
	}
	FKestruneMoveRequest NewRequest;
	const auto ToMoveOption = [](EAIOptionFlag Flag)
	{
		return Flag == EAIOptionFlag::Enable ? EKestruneMoveOption::Enable
			: Flag == EAIOptionFlag::Disable ? EKestruneMoveOption::Disable
											 : EKestruneMoveOption::Default;
	};
	// An unusable goal is passed on as empty, so the request never sees the bad value that was
	// ruled out above.
	if (!UKestruneNavigationFunctionLibrary::CreateMoveRequest(NewRequest, NavGenerationDataAsset.Get(),
			bUsableLocation ? GoalLocation : TOptional<FVector>(), bLiveGoalActor ? GoalActor : nullptr, AcceptanceRadius,
			ToMoveOption(StopOnOverlap), bUsePathfinding, ToMoveOption(AllowPartialPath)))
	{
		AddOnScreenNavigationStateMessage(TEXT("Request Move: Could not create MoveRequest"));
		return Result;
	}
	// No task, no move: the request is refused and a running move keeps its request and id.
	const FAIRequestID NewId(NextRequestId + 1);
	UKestruneAITask_MoveTo* Task = SetupMoveToTask(AIController.Get(), this, MoveToTask, NewRequest, NewId, OwnerNode);
	if (Task == nullptr)
	{
		AddOnScreenNavigationStateMessage(TEXT("Request Move: Could not set up the MoveToTask"));
		return Result;
	}
	// Request, status and id are stored before the task is started: BeginMovement reads
	// MoveRequest and compares RequestId, and a task that calls it straight from its activation
	// must find the new values.
	MoveRequest = NewRequest;
	Status = EPathFollowingStatus::Idle;
	Result.Code = EPathFollowingRequestResult::RequestSuccessful;
	// The counter moves only now that the task exists, and it has to yield the id the task was
	// already given: with NextRequestId at 7, both must be 8, or BeginMovement will refuse the
	// plan.
	RequestId = FAIRequestID(GetNextRequestId());
	Result.MoveId = RequestId;
	MoveToTask = Task;
	// A fresh task still needs its activation; a reused one is already active and is told to move
	// again with the new request.
	if (!MoveToTask->IsActive())
	{
		MoveToTask->ReadyForActivation();
	}
	else
	{
		MoveToTask->PerformMove();
	}
	return Result;
}

// Reuses an unfinished task, makes a new one when there is none and the controller is live, and
// otherwise returns null. It does not touch MoveToTask; storing the result is left to the caller.
UKestruneAITask_MoveTo* UKestruneNavigationComponent::SetupMoveToTask(AKestruneAIController* InAIController,
	UKestruneNavigationComponent* InNavigationComponent, UKestruneAITask_MoveTo* ExistingTask, const FKestruneMoveRequest& InMoveRequest,
	FAIRequestID InRequestId, UBTNode* OwnerNode)
{
	UKestruneAITask_MoveTo* Task = ExistingTask;
	if ((Task == nullptr || !IsValid(Task) || Task->IsFinished()) && InAIController != nullptr && IsValid(InAIController))
	{
		IGameplayTaskOwnerInterface* TaskOwner = OwnerNode ? Cast<IGameplayTaskOwnerInterface>(reinterpret_cast<UObject*>(OwnerNode)) : nullptr;
		Task = UAITask::NewAITask<UKestruneAITask_MoveTo>(*InAIController, TaskOwner, EAITaskPriority::High);
	}
	else if (Task != nullptr && (!IsValid(Task) || Task->IsFinished()))
	{
		// The old task is over and no live controller can own a new one.
		Task = nullptr;
	}
	if (Task == nullptr)
	{
		return nullptr;
	}
	// A reused task takes on the new request and id here, so after a non-null return the caller
	// has to store the same pair or the component and the task disagree.
	Task->SetUp(InAIController, InNavigationComponent, InMoveRequest);
	Task->SetRequestId(InRequestId);
	return Task;
}

void UKestruneNavigationComponent::BeginMovement(const TSharedPtr<FGX_PathPlan>& InPathPlan, FAIRequestID InRequestId)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavigationComponent::BeginMovement");
	// Drops a plan that was made for another request. If request 9 has replaced 8, a late plan for
	// 8 ends here and move 9 goes on undisturbed.
	if (!ensureMsgf(InRequestId.IsEquivalent(RequestId), TEXT("%s did not have the same request Id"), TEXT(__FUNCTION__)))
	{
		return;
	}
	if (PathFollower == nullptr)
	{
		// Without a follower nobody can walk the plan. The move ends through PathFinished so that
		// a running task hears of it as well.
		PathFinished(FPathFollowingResult(EPathFollowingResult::Invalid, FPathFollowingResultFlags::None), TWeakPtr<FGX_PathPlan>());
		return;
	}
	UpdateAgentMoveData(AgentMoveData);
	// Set before the plan is handed over: should the follower finish at once, EndMovement sets
	// Idle, and a later assignment here would wrongly revive the move.
	Status = EPathFollowingStatus::Moving;
	AddOnScreenNavigationStateMessage(TEXT("Moving"));
	PathFollower->SetPathPlan(InPathPlan, MoveRequest, AgentMoveData);
}

// A running task gets the result first; EndMovement is called directly only when no unfinished
// task is left to receive it.
void UKestruneNavigationComponent::PathFinished(FPathFollowingResult Result, const TWeakPtr<FGX_PathPlan>& /*InPathPlan*/)
{
	ReceiveOnPathFinished(Result.Code);
	if (MoveToTask != nullptr && IsValid(MoveToTask) && !MoveToTask->IsFinished())
	{
		MoveToTask->MoveToTaskFinished(RequestId, Result);
	}
	else
	{
		EndMovement(RequestId, Result);
	}
}

void UKestruneNavigationComponent::EndMovement(FAIRequestID InRequestId, FPathFollowingResult Result)
{
	if (Result.Code == EPathFollowingResult::Success && PathFollower != nullptr)
	{
		if (ensureMsgf(MoveRequest.GoalLocation.IsSet(),
				TEXT("%s When Pathfollower reported back that the path was completed and succesful, we didn't have a GoalLocation ? "),
				TEXT(__FUNCTION__)))
		{
			// Kept on success only. TeleportToLastSuccessfulPathTile uses it as the goal that must
			// be reachable from a candidate tile.
			LastSuccessfulGoalLocation = MoveRequest.GoalLocation.GetValue();
		}
		AddOnScreenNavigationStateMessage(TEXT("Idling"));
	}
	OnMoveToRequestIsFinished.Broadcast(Result.Code);
	// A mismatch is reported but does not stop the clean-up below. Two invalid ids are accepted,
	// which covers an end before any request was made.
	ensureMsgf(InRequestId.IsEquivalent(RequestId) || (!InRequestId.IsValid() && !RequestId.IsValid()),
		TEXT("%s did not have the same request Id"), TEXT(__FUNCTION__));
	Status = EPathFollowingStatus::Idle;
	if (PathFollower != nullptr)
	{
		PathFollower->StopMovement();
	}
	// With no task the tick stops updating the follower, and the next request has to create a new
	// one.
	MoveToTask = nullptr;
}

// InRequestId matters only without a running task; a running one is aborted whatever id was
// passed.
void UKestruneNavigationComponent::AbortMovement(FAIRequestID InRequestId)
{
	if (MoveToTask != nullptr && IsValid(MoveToTask) && !MoveToTask->IsFinished())
	{
		MoveToTask->AbortMove();
	}
	else
	{
		EndMovement(InRequestId, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::None));
	}
}

// The new search starts at the given tile's world position, or at the owner's feet when no tile is
// given. Without a running task there is nothing to search with, so the move ends as aborted.
void UKestruneNavigationComponent::RequestRepath(const TOptional<FKestruneTile>& StartTile)
{
	if (MoveToTask != nullptr && IsValid(MoveToTask) && !MoveToTask->IsFinished())
	{
		const FVector Start = StartTile.IsSet() ? UTileFunctionLibrary::GetWorldByTile(StartTile.GetValue(), TileSize, true) : GetOwnerFeetLocation();
		MoveToTask->TryRepath(Start);
		return;
	}
	EndMovement(RequestId, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::None));
}

void UKestruneNavigationComponent::RequestPathForNextGridTilePart(const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile)
{
	if (MoveToTask != nullptr && IsValid(MoveToTask) && !MoveToTask->IsFinished())
	{
		// No next part means there is nothing to continue into: the whole path is searched again
		// from the feet, and StartTile is ignored.
		if (!NextPart.IsValid())
		{
			MoveToTask->TryRepath(GetOwnerFeetLocation());
		}
		else
		{
			MoveToTask->TryPathForNextGridTilePart(NextPart, StartTile);
		}
		return;
	}
	EndMovement(RequestId, FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::None));
}

// ---- Start-up and tick -------------------------------------------------------------------------------

void UKestruneNavigationComponent::PostInitialize()
{
	ReceivePostInitialize();
	NavigationComponentDataAsset = Cast<UNavigationComponentDataAsset>(
		UGX_CharacterFunctionLibrary::GetComponentDataAssetByType(GetOwner(), UNavigationComponentDataAsset::StaticClass()));
	if (!ensureMsgf(NavigationComponentDataAsset.IsValid(), TEXT("%s NavigationComponentDataAsset was nullptr when setting up the navigation for the character %s"),
			TEXT(__FUNCTION__), GetOwner() ? *GetOwner()->GetName() : TEXT("None")))
	{
		AddOnScreenNavigationStateMessage(TEXT("Has no NavigationComponentDataAsset in its CharacterPrimaryDataAsset"));
		return;
	}
	// Only the assets are resolved here. OnRestart gives up when either of them is missing, so
	// this has to run first.
	NavGenerationDataAsset = NavigationComponentDataAsset->NavGenerationDataAsset;
}

void UKestruneNavigationComponent::OnRestart()
{
	// Called ahead of the authority test, so it also runs where the rest of the restart is
	// skipped.
	ReceiveRestart();
	AGX_CharacterBase* Owner = GetAsBaseCharacter();
	if (Owner == nullptr || !Owner->HasAuthority())
	{
		return;
	}
	const FString OwnerName = Owner->GetName();
	if (!ensureMsgf(NavigationComponentDataAsset.IsValid(), TEXT("%s NavigationComponent didn't have a NavigationComponentDataAsset for character %s"),
			TEXT(__FUNCTION__), *OwnerName))
	{
		return;
	}
	UNavGenerationDataAsset* Asset = NavGenerationDataAsset.Get();
	if (!ensureMsgf(Asset != nullptr, TEXT("%s NavigationComponent didn't have a NavGenerationDataAsset for character %s"), TEXT(__FUNCTION__), *OwnerName))
	{
		AddOnScreenNavigationStateMessage(TEXT("Has no NavGenerationDataAsset in its NavigationComponentDataAsset"));
		return;
	}
	// The follower is created once and survives later restarts, which only initialise it again
	// with the current settings.
	if (PathFollower == nullptr)
	{
		// The character's own asset chooses the class first; the AI subsystem's default is asked
		// only when the asset names none.
		TSubclassOf<UKestrunePathFollower> FollowerClass = NavigationComponentDataAsset->PathFollower;
		if (FollowerClass == nullptr)
		{
			const UWorld* World = GetWorld();
			const UGameInstance* GameInstance = World ? World->GetGameInstance() : nullptr;
			const UKestruneAISubsystem* AISubsystem = GameInstance ? GameInstance->GetSubsystem<UKestruneAISubsystem>() : nullptr;
			FollowerClass = AISubsystem ? AISubsystem->GetDefaultedPathFollower() : nullptr;
		}
		if (ensureMsgf(FollowerClass != nullptr, TEXT("%s PathFollowingSubComponent was not defaulted"), TEXT(__FUNCTION__)))
		{
			PathFollower = NewObject<UKestrunePathFollower>(this, FollowerClass.Get());
		}
	}
	if (PathFollower != nullptr)
	{
		const FNavGenerationData& Data = Asset->GetNavGenerationData();
		// Cached because every conversion between world and tiles in this component uses these
		// sizes. They must match the grid's data, or the feet would map to the wrong tile.
		TileSize = Data.TileSize;
		GridSize = Data.GridSize;
		const UNavigationComponentDataAsset& Settings = *NavigationComponentDataAsset;
		PathFollower->Initialize(this, Data.GetHalfHeight(false), Data.GetRadius(false), Settings.UseBlockDetection, Settings.BlockDetectionDistance,
			Settings.BlockDetectionInterval, Settings.BlockDetectionSampleCount, GridSize, TileSize, Asset->GridTileSearches);
	}
	TryRegisterTokenToNavigationSystem();
	const USceneComponent* Root = Owner->GetRootComponent();
	// Starts as the character's own position, so that a teleport before the first successful move
	// already has a goal to test against.
	LastSuccessfulGoalLocation = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
}

void UKestruneNavigationComponent::BeginPlay()
{
	Super::BeginPlay();
	// The owner has to be cached before GetAsBaseCharacter is used; the short circuit keeps the
	// second call from running when that failed.
	if (CacheOwnerAsBaseCharacter() && GetAsBaseCharacter()->HasAuthority())
	{
		AIController = Cast<AKestruneAIController>(GetAsBaseCharacter()->GetController());
		CacheKestruneAbilitySystemComponent();
	}
}

void UKestruneNavigationComponent::EndPlay(const EEndPlayReason::Type EndPlayReason)
{
	Super::EndPlay(EndPlayReason);
	TryUnregisterTokenToNavigationSystem();
}

void UKestruneNavigationComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// Only the authority follows paths. The owner check inside also covers a component whose owner
	// is no base character.
	if (!HasOwnerAuthority())
	{
		return;
	}
	// Following comes before the drawing, so the debug views show the state of this tick.
	UpdatePathFollowingSubComponent(DeltaTime);
	DrawPath(DeltaTime);
	DrawLastSuccessfulPath(DeltaTime);
	DrawMoveState(DeltaTime);
}

// Looks the owner up once and remembers that it did so, rather than testing for null: an owner
// that is no pawn is not cast again each time. It also fills OwnerCharacter, which the prefetch
// methods rely on.
APawn* UKestruneNavigationComponent::GetOwnerPawn()
{
	if (!bOwnerPawnLookedUp)
	{
		OwnerPawn = Cast<APawn>(GetOwner());
		OwnerCharacter = Cast<ACharacter>(OwnerPawn);
		bOwnerPawnLookedUp = true;
	}
	return OwnerPawn;
}

// Changes no state and only warms the cache for the update that follows. PathFollower must not be
// null here; UpdatePathFollowingSubComponent checks it before calling.
void UKestruneNavigationComponent::PrefetchUpdateState() const
{
	PathFollower->PrefetchUpdateState();
	// The plan and its part list through the addresses the last update found them at: plain addresses,
	// so that a plan released since costs nothing but a wasted load.
	FPlatformMisc::Prefetch(UpdateHints.PlanBlock);
	FPlatformMisc::Prefetch(UpdateHints.PlanDirtyFlag);
	FPlatformMisc::Prefetch(UpdateHints.Parts);
	// The same for the root component's header and world transform, which the feet are read from first.
	if (UpdateHints.Root != nullptr)
	{
		FPlatformMisc::Prefetch(UpdateHints.Root);
		FPlatformMisc::Prefetch(UpdateHints.RootTransform);
		// The transform can span more than one cache line, so its last byte is fetched as well as
		// its first.
		FPlatformMisc::Prefetch(UpdateHints.RootTransform, int32(sizeof(FTransform)) - 1);
	}
	if (OwnerCharacter != nullptr)
	{
		// These load the character's own fields. What the fields point to can only be fetched once
		// they are in, which is why PrefetchOwnerComponents is a separate step that follows.
		OwnerCharacter->PrefetchRootComponentState();
		OwnerCharacter->PrefetchMovementInputState();
		OwnerCharacter->PrefetchCapsuleComponentPointer();
	}
}

void UKestruneNavigationComponent::PrefetchOwnerComponents() const
{
	// What the owner points to, as soon as its lines are in: the capsule the feet are read from (and
	// the root component, should it have changed), the controller that movement input asks.
	if (OwnerCharacter == nullptr)
	{
		return;
	}
	if (const USceneComponent* Root = OwnerCharacter->GetRootComponent(); Root != nullptr && Root != UpdateHints.Root)
	{
		Root->PrefetchComponentTransform();
	}
	if (const UCapsuleComponent* Capsule = OwnerCharacter->GetCapsuleComponent())
	{
		Capsule->PrefetchCapsuleSize();
	}
	if (const AController* Controller = OwnerCharacter->GetController())
	{
		Controller->PrefetchMoveInputState();
	}
}

void UKestruneNavigationComponent::UpdatePathFollowingSubComponent(float DeltaTime)
{
	// Cleared before the early returns, so that an idle tick reports no input instead of the last
	// one.
	LastMovementInput = FVector::ZeroVector;
	if (PathFollower == nullptr || Status != EPathFollowingStatus::Moving || MoveToTask == nullptr)
	{
		return;
	}
	// Has to come before the prefetches and the move data, which use the pawn and character
	// pointers it fills.
	APawn* const Pawn = GetOwnerPawn();
	PrefetchUpdateState();
	PrefetchOwnerComponents();
	UpdateAgentMoveData(AgentMoveData);
	// The update can end this move, and a new one may be requested within the same call. Status
	// could then read Moving again; only the id tells the two moves apart.
	const FAIRequestID UpdatedRequest = RequestId;
	if (SkarnNavigationDebug::bAllowedToMove)
	{
		PathFollower->Update(AgentMoveData, DeltaTime);
	}
	// The plan lives in one block with its reference counts, which come first.
	const FGX_PathPlan* const Plan = PathFollower->GetFollowedPlanAddress();
	// On a 64-bit platform this is 16 bytes before the plan. The address is only ever prefetched,
	// never read through, so a stale one does no harm.
	UpdateHints.PlanBlock = Plan ? reinterpret_cast<const char*>(Plan) - 2 * sizeof(void*) : nullptr;
	UpdateHints.PlanDirtyFlag = Plan ? &Plan->IsDirty : nullptr;
	UpdateHints.Parts = Plan ? Plan->GridTilePartPath.GridTileParts.GetData() : nullptr;
	const USceneComponent* const Root = Pawn ? Pawn->GetRootComponent() : nullptr;
	UpdateHints.Root = Root;
	UpdateHints.RootTransform = Root ? &Root->GetComponentTransform() : nullptr;
	// A move that ended (or was replaced) during this update adds no input: the character stops where
	// the path ended.
	if (Status != EPathFollowingStatus::Moving || RequestId != UpdatedRequest)
	{
		return;
	}
	const FVector Input = PathFollower->ConsumeInputVector();
	const double SizeSquared = Input.SizeSquared();
	// A vector of exactly unit length skips the square root, and one shorter than 0.0001 becomes
	// zero rather than being divided by almost nothing. Example: (3, 4, 0) has 25, is divided by 5
	// and gives (0.6, 0.8, 0).
	const FVector Direction = SizeSquared == 1.0 ? Input : SizeSquared >= 1e-8 ? Input / std::sqrt(SizeSquared) : FVector::ZeroVector;
	if (Pawn != nullptr && SkarnNavigationDebug::bAllowedToMove)
	{
		Pawn->AddMovementInput(Direction, PathFollower->GetInputScale(), false);
		// The input as applied: direction (0.6, 0.8, 0) at scale 0.5 is kept as (0.3, 0.4, 0).
		LastMovementInput = Direction * double(PathFollower->GetInputScale());
	}
}

void UKestruneNavigationComponent::UpdateAgentMoveData(FAgentMovementData& OutAgentMoveData) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("NavigationComponent::UpdateAgentMoveData");
	// BeginMovement can come here before the first moving tick has looked up the pawn, so the
	// plain owner is the fallback.
	const AActor* Owner = bOwnerPawnLookedUp && OwnerPawn != nullptr ? OwnerPawn : GetOwner();
	if (!ensureMsgf(Owner != nullptr && IsValid(Owner), TEXT("%s When trying to set the agents move data the CharacterBase was nullptr"),
			TEXT(__FUNCTION__)))
	{
		// The caller's data stays as it was, so the previous position remains in use.
		return;
	}
	// The feet, not the actor's centre, decide the tile: the centre lies half a capsule higher and
	// could fall into another tile.
	const FVector Location = UGX_CharacterFunctionLibrary::GetFeetTransform(Owner).GetLocation();
	const USceneComponent* Root = Owner->GetRootComponent();
	const FVector Forward = Root ? Root->GetForwardVector() : FVector::ForwardVector;
	FKestruneTile Tile;
	FKestruneTile GridTile;
	UTileFunctionLibrary::GetTileAndGridTileByWorld(Location, GridSize, TileSize, Tile, GridTile);
	OutAgentMoveData = FAgentMovementData(Tile, GridTile, Location, Forward, 5.f, true, false);
}

void UKestruneNavigationComponent::TryRegisterTokenToNavigationSystem()
{
	UNavGenerationDataAsset* Asset = NavGenerationDataAsset.Get();
	if (Asset == nullptr)
	{
		return;
	}
	// Stored before the owner is checked, so the controller is available to the other methods even
	// when the owner is no character and is not registered.
	NavController = UKestruneNavigationFunctionLibrary::GetGridController(*Asset, this);
	ACharacter* Owner = Cast<ACharacter>(GetOwner());
	if (Owner == nullptr)
	{
		return;
	}
	if (!ensureMsgf(NavController.IsValid(), TEXT("%s Couldn't set NavController"), TEXT(__FUNCTION__)))
	{
		return;
	}
	// Two registrations are made, one with the controller and one with the navigation system.
	// TryUnregisterTokenToNavigationSystem undoes them in reverse order.
	NavController->RegisterCharacter(Owner);
	UKestruneNavigationFunctionLibrary::RegisterCharacterToNavigationSystem(*Owner, Asset, this);
}

void UKestruneNavigationComponent::TryUnregisterTokenToNavigationSystem() const
{
	const ACharacter* Owner = Cast<ACharacter>(GetOwner());
	UKestruneNavigationFunctionLibrary::UnregisterCharacterToNavigationSystem(Owner, this);
	// Held weakly, so it may already be gone when play ends.
	if (UGX_WorldGridController* Controller = NavController.Get())
	{
		Controller->UnregisterCharacter(const_cast<ACharacter*>(Owner));
	}
}

// ---- Block marks and the last good tile --------------------------------------------------------------

void UKestruneNavigationComponent::MarkTileAsNonNavigatable(const FKestruneTile& Tile, const TWeakPtr<FGX_PathPlan>& /*InPathPlan*/, bool bForce)
{
	UGX_WorldGridController* Controller = NavController.Get();
	if (Controller == nullptr)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	FTileMarks& Marks = MarkedTileCounts.FindOrAdd(Tile);
	// Read before a new streak overwrites it, because the stuck test at the end measures from the
	// streak start known before this mark. Example with a count limit of 3 and a time limit of 4
	// s: marks at 10, 12 and 15 s form one streak, the third removes the tile, and 15 - 10 = 5 s
	// triggers the teleport.
	const double PreviousTime = Marks.StreakStartTime;
	++Marks.Count;
	++NumBlockMarks;
	// A mark on another tile in between, or a successfully reached tile, breaks the streak. The
	// first mark of a tile always starts one.
	const bool bContinuesStreak = LastMarkedTile.IsSet() && LastMarkedTile.GetValue() == Tile && Marks.Count != 1;
	if (!bContinuesStreak)
	{
		Marks.StreakStartTime = Now;
	}
	LastMarkedTile = Tile;
	const UKestruneNavigationDeveloperSettings* Settings = UKestruneNavigationDeveloperSettings::Get();
	// Count covers all marks of the tile and is not reset when a streak breaks, so a tile marked
	// now and then still reaches the limit. bForce skips this limit but not the time test below.
	if (Marks.Count < Settings->MarkCountUntilTileRemoval && !bForce)
	{
		return;
	}
	Controller->MarkTileAsNonNavigatable(Tile);
	++NumRemovedTiles;
	if (Now - PreviousTime > Settings->StuckTeleportTimeThreshold)
	{
		TeleportToLastSuccessfulPathTile();
	}
}

void UKestruneNavigationComponent::SetAsSuccessfulPathedTile(const FKestruneTile& Tile)
{
	// Newest first, so the teleport tries the most recent tile and the oldest falls off the end. A
	// tile reached twice is listed twice.
	LastSuccessfulPathTiles.Insert(Tile, 0);
	if (LastSuccessfulPathTiles.Num() > MaxLastSuccessfulPathTiles)
	{
		LastSuccessfulPathTiles.RemoveAt(LastSuccessfulPathTiles.Num() - 1);
	}
	// Progress ends the streak: the next mark starts its time anew even if it hits the same tile.
	LastMarkedTile.Reset();
}

// Tries the remembered tiles from newest to oldest until one works. A tile is used up by the
// attempt, so one that failed is not tried again; if the list runs out, the character stays where
// it is.
void UKestruneNavigationComponent::TeleportToLastSuccessfulPathTile()
{
	UNavGenerationDataAsset* Asset = NavGenerationDataAsset.Get();
	UGX_WorldGridController* Controller = NavController.Get();
	while (!LastSuccessfulPathTiles.IsEmpty())
	{
		const FKestruneTile Tile = LastSuccessfulPathTiles[0];
		LastSuccessfulPathTiles.RemoveAt(0);
		// Without the asset or the controller no tile can be tested, so the loop merely empties
		// the list.
		if (Asset == nullptr || Controller == nullptr)
		{
			continue;
		}
		const FVector Start = UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
		// A tile that was reached once may be cut off by now. Requiring a path from it to the last
		// goal avoids moving the character onto ground it cannot leave that way.
		const FGX_PathPlan Plan = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(this, Start, LastSuccessfulGoalLocation, *Asset, Controller);
		if (!Plan.HasValidPath())
		{
			continue;
		}
		const TOptional<FVector> Ground = Controller->GetClosestValidPathingLocation(Start);
		ACharacter* Owner = Cast<ACharacter>(GetAsBaseCharacter());
		if (!Ground.IsSet() || Owner == nullptr)
		{
			continue;
		}
		const float HalfHeight = Owner->GetCapsuleComponent() ? Owner->GetCapsuleComponent()->GetScaledCapsuleHalfHeight() : 0.f;
		const USceneComponent* Root = Owner->GetRootComponent();
		const FRotator Rotation = Root ? Root->GetComponentRotation() : FRotator::ZeroRotator;
		// The teleport places the actor's centre, so the capsule's half height is added to the
		// ground point: ground at 100 and a half height of 88 give 188. Without it the character
		// would stand half inside the floor.
		if (Owner->TeleportTo(Ground.GetValue() + FVector::UpVector * double(HalfHeight), Rotation, false, true))
		{
			++NumTeleports;
			// Older tiles that were not tried stay in the list for another teleport.
			return;
		}
	}
}

// ---- Small queries -----------------------------------------------------------------------------------

void UKestruneNavigationComponent::OnJumpRequest()
{
	if (ACharacter* Owner = Cast<ACharacter>(GetOwner()); Owner != nullptr && IsValid(Owner))
	{
		Owner->Jump();
	}
}

bool UKestruneNavigationComponent::IsClimbing() const
{
	// The gnome movement's climbing sub-mode is custom mode 0.
	constexpr uint8 ClimbingCustomMode = 0;
	const UCharacterMovementComponent* Movement = GetAsVezavGnomeCharacterMovementComponent();
	// The custom mode number counts only while the movement mode is custom. Tested alone, its
	// value 0 could also match a character that is walking or falling.
	return Movement != nullptr && Movement->MovementMode == MOVE_Custom && Movement->CustomMovementMode == ClimbingCustomMode;
}

UNavGenerationDataAsset* UKestruneNavigationComponent::GetNavGenerationData() const
{
	return NavGenerationDataAsset.Get();
}

UGX_WorldGridController* UKestruneNavigationComponent::GetNavController() const
{
	return NavController.Get();
}

TWeakPtr<FGX_PathPlan> UKestruneNavigationComponent::GetPathPlan() const
{
	return PathFollower ? PathFollower->GetPathPlan() : TWeakPtr<FGX_PathPlan>();
}

FKestruneTile UKestruneNavigationComponent::GetNextTileInPath() const
{
	// Without a follower the answer is the tile of the last move data update, which need not be
	// where the owner is now.
	return PathFollower ? PathFollower->GetNextPathSegmentTile() : AgentMoveData.CurrentTile;
}

void UKestruneNavigationComponent::GetPathPlanAsArrays(TArray<FVector>& OutGridTilePartLocations, TArray<FVector>& OutTileLocations,
	FPathSegmentData& OutSegmentData) const
{
	// Without a follower the three outputs are left as the caller passed them.
	if (PathFollower != nullptr)
	{
		PathFollower->GetPathPlanAsArray(OutGridTilePartLocations, OutTileLocations, OutSegmentData);
	}
}

bool UKestruneNavigationComponent::HasOwnerAuthority() const
{
	const AGX_CharacterBase* Owner = GetAsBaseCharacter();
	return Owner != nullptr && IsValid(Owner) && Owner->HasAuthority();
}

FVector UKestruneNavigationComponent::GetOwnerFeetLocation() const
{
	return UGX_CharacterFunctionLibrary::GetFeetTransform(GetOwner()).GetLocation();
}

// ---- State display -----------------------------------------------------------------------------------

void UKestruneNavigationComponent::AddOnScreenNavigationStateMessage(const FString& InText, float Duration, int32 Key)
{
	const UWorld* World = GetWorld();
	// One message per key: adding under a key that is in use replaces the text and restarts its
	// time, while different keys are shown together.
	FNavigationOnScreenMessages& Message = DebugMessages.FindOrAdd(Key);
	Message.TextToDisplay = InText;
	Message.Duration = double(Duration);
	Message.TimeAdded = World ? World->GetTimeSeconds() : 0.0;
}

void UKestruneNavigationComponent::RemoveOnScreenNavigationStateMessage(int32 Key)
{
	DebugMessages.Remove(Key);
}

FString UKestruneNavigationComponent::GetNavigationStateText() const
{
	const FNavigationOnScreenMessages* State = DebugMessages.Find(-1);
	// Only key -1 with duration -1 is the lasting state line. The exact comparison works because
	// -1 passes from float to double unchanged.
	return State && State->Duration == -1.0 ? State->TextToDisplay : FString();
}

void UKestruneNavigationComponent::DrawDebug(float DeltaTime)
{
	DrawPath(DeltaTime);
	DrawLastSuccessfulPath(DeltaTime);
	DrawMoveState(DeltaTime);
}

void UKestruneNavigationComponent::DrawMoveState(float DeltaTime)
{
	if (!SkarnNavigationDebug::bDrawNavigationState)
	{
		return;
	}
	const UWorld* World = GetWorld();
	const double Now = World ? World->GetTimeSeconds() : 0.0;
	FString StateLine;
	FString Timed;
	TArray<int32> Expired;
	for (const auto& [Key, Message] : DebugMessages)
	{
		// Leaves the state line out of the timed list, so it never expires. The same key with
		// another duration is treated as an ordinary timed message.
		if (Key == -1 && Message.Duration == -1.0)
		{
			StateLine = Message.TextToDisplay;
			continue;
		}
		if (!Timed.IsEmpty())
		{
			Timed += TEXT("\n");
		}
		Timed += Message.TextToDisplay;
		// An expired message is still part of this drawing and is gone from the next. One added at
		// 10 s with a duration of 5 is removed by the first drawing after 15 s.
		if (Now > Message.TimeAdded + Message.Duration)
		{
			Expired.Add(Key);
		}
	}
	// Removed after the loop, because taking entries out of the map while iterating over it would
	// upset the iteration.
	for (const int32 Key : Expired)
	{
		DebugMessages.Remove(Key);
	}
	AActor* Owner = GetOwner();
	const AGX_CharacterBase* Character = GetAsBaseCharacter();
	const FString Tag = Character && Character->GetCharacterDataAsset() ? Character->GetCharacterTag().ToString() : FString();
	LastDrawnStateText = Tag + TEXT("\n") + StateLine + TEXT("\n") + Timed;
	const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr;
	const FVector Location = Root ? Root->GetComponentLocation() : FVector::ZeroVector;
	NavGridDebug::DrawString(Location, LastDrawnStateText, FColor::Yellow, DeltaTime, Owner, DebugTextLocation);
	DebugTextLocation = Location;
}

void UKestruneNavigationComponent::DrawLastSuccessfulPath(float /*DeltaTime*/)
{
	if (!SkarnNavigationDebug::bShowLastSuccessfulPath)
	{
		return;
	}
	for (const FKestruneTile& Tile : LastSuccessfulPathTiles)
	{
		// A quarter of the tile size as radius: 25 for tiles of 100, which keeps the spheres of
		// neighbouring tiles apart.
		NavGridDebug::DrawSphere(UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true), FColor::Green, float(TileSize) * 0.25f, 5.f);
	}
}

void UKestruneNavigationComponent::DrawPath(float DeltaTime)
{
	if (!SkarnNavigationDebug::bShowPath || !NavController.IsValid() || MoveToTask == nullptr)
	{
		return;
	}
	// Pinned for the whole drawing, so the plan cannot be released halfway through.
	const TSharedPtr<FGX_PathPlan> Plan = MoveToTask->GetPath().Pin();
	if (!Plan.IsValid() || Plan->GridTilePartPath.GetPathLength() == 0)
	{
		return;
	}
	// The duration is shared by all grid drawing, so it is saved here and put back at the end. A
	// return added in between would leave the short value behind for others.
	const float PreviousDuration = NavGridDebug::DrawDuration.load();
	// Slightly longer than one frame, so the shapes do not flicker before the next tick draws them
	// again.
	NavGridDebug::DrawDuration = DeltaTime + 0.01f;
	const int32 PartIndex = PathFollower ? PathFollower->GetGridTilePartSegmentIndex() : -1;
	const int32 TileIndex = PathFollower ? PathFollower->GetTilePathSegmentIndex() : -1;
	// Without a follower the index is -1 and fails this test: only the target and the line to it
	// are drawn.
	if (Plan->GridTilePartPath.GridTileParts.IsValidIndex(PartIndex) && Plan->GridTilePartPath.GridTileParts[PartIndex].IsValid())
	{
		// Grows with the part's own tile size: 15 + 100 / 4 = 40 for tiles of 100.
		const float Radius = 15.f + float(Plan->GridTilePartPath.GridTileParts[PartIndex]->GetTileSize()) * 0.25f;
		for (int32 Index = 0; Index < Plan->TilePath.TileOrder.Num(); ++Index)
		{
			const FVector* Location = Plan->TilePath.TilesToVectorMap.Find(Plan->TilePath.TileOrder[Index]);
			if (Location != nullptr)
			{
				// Tiles already passed are orange, the current one cyan, those ahead green. At
				// index 2, tiles 0 and 1 are orange and tile 2 is cyan.
				const FColor Color = Index < TileIndex ? FColor::Orange : Index == TileIndex ? FColor::Cyan : FColor::Green;
				NavGridDebug::DrawSphere(*Location, Color, Radius, 5.f);
			}
		}
	}
	const FVector Target = UTileFunctionLibrary::GetWorldByTile(Plan->GridTilePartPath.TargetTile, TileSize, true);
	const FColor Emerald = FColor::Emerald;
	NavGridDebug::DrawSphere(Target, Emerald, 25.f, 5.f);
	// The target is drawn a second time through the engine's debug drawing, which takes its
	// lifetime as an argument instead of from DrawDuration.
	DrawDebugSphere(GetWorld(), Target, 25.f, 8, Emerald, false, DeltaTime + 0.01f, 0, 5.f);
	const AActor* Owner = GetOwner();
	const USceneComponent* Root = Owner ? Owner->GetRootComponent() : nullptr;
	NavGridDebug::DrawLine(Root ? Root->GetComponentLocation() : FVector::ZeroVector, Target, Emerald, 5.f);
	NavGridDebug::DrawDuration = PreviousDuration;
}
