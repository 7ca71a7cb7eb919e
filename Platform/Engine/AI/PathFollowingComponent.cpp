/*
 * Walks a pawn along a navigation path, one segment at a time, and tells listeners how the move
 * ended. RequestMove stores goal and path and turns the tick on. A tick first tests arrival, links
 * and blocking in UpdatePathSegment; if the move still runs, FollowPathSegment passes an input or
 * a velocity to the movement component. Status steers this: a waiting move polls its path, a
 * moving one follows it. While CurrentLinkProxy is set, tests and steering pause until that proxy
 * calls FinishUsingCustomLink. A running move ends through OnPathFinished, which resets the state
 * before it broadcasts.
 */
#include "Engine/AI/PathFollowingComponent.h"

#include "Core/Math/MathUtility.h"
#include "Engine/AI/AISystem.h"
#include "Engine/AI/Navigation/BaseGeneratedNavLinksProxy.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/CharacterMovementComponent.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/World/World.h"

// Static, so components draw from one counter and two pawns' moves don't share an id until it
// wraps.
uint32 UPathFollowingComponent::NextRequestId = 1;

namespace
{
	// An intermediate point counts as reached this close to it (a share of the agent's radius, at least
	// this many units).
	constexpr float IntermediateReachRadiusPct = 0.5f;
	// With a radius of 40 the reach is 20 units; an agent without a capsule has radius 0 and still
	// gets 2.
	constexpr float MinIntermediateReachRadius = 2.f;

	// Radius and half height of Actor's capsule root (0 without one).
	void GetCapsuleSize(const AActor* Actor, float& OutRadius, float& OutHalfHeight)
	{
		// Zeroed first, so a null actor or a root that is no capsule yields sizes callers can add
		// without a check.
		OutRadius = 0.f;
		OutHalfHeight = 0.f;
		if (const UCapsuleComponent* Capsule = Actor ? Cast<UCapsuleComponent>(Actor->GetRootComponent()) : nullptr)
		{
			Capsule->GetScaledCapsuleSize(OutRadius, OutHalfHeight);
		}
	}

	FString OwnerName(const UActorComponent& Component)
	{
		return Component.GetOwner() ? Component.GetOwner()->GetName() : Component.GetName();
	}

	// The pawn the component moves: its owner's pawn (a controller's), or the owner itself.
	APawn* GetMovedPawn(const UActorComponent& Component)
	{
		AActor* Owner = Component.GetOwner();
		if (const AController* Controller = Cast<AController>(Owner))
		{
			// Null while the controller has no pawn; callers must expect that.
			return Controller->GetPawn();
		}
		return Cast<APawn>(Owner);
	}
}

UPathFollowingComponent::UPathFollowingComponent()
{
	PrimaryComponentTick.bCanEverTick = true;
	// Nothing to do while idle: a request turns the tick on.
	PrimaryComponentTick.bStartWithTickEnabled = false;
}

// Checks the request and path before touching any state, so a refused call leaves a running move
// as it was. The returned id is the one OnRequestFinished will carry.
FAIRequestID UPathFollowingComponent::RequestMove(const FAIMoveRequest& Request, FNavPathSharedPtr InPath)
{
	if (!Request.IsValid())
	{
		UE_LOG(LogPathFollowing, Warning, TEXT("%s: RequestMove refused an invalid request %s."), *OwnerName(*this), *Request.ToString());
		UE_VLOG(GetOwner(), LogPathFollowing, Warning, TEXT("RequestMove refused an invalid request %s."), *Request.ToString());
		return FAIRequestID::InvalidRequest;
	}
	if (!InPath.IsValid())
	{
		UE_LOG(LogPathFollowing, Warning, TEXT("%s: RequestMove without a path."), *OwnerName(*this));
		UE_VLOG(GetOwner(), LogPathFollowing, Warning, TEXT("RequestMove without a path."));
		return FAIRequestID::InvalidRequest;
	}

	// Must come before the fields below are overwritten: OnPathFinished reports CurrentRequestId,
	// which still has to be the old move's id here.
	if (Status != EPathFollowingStatus::Idle)
	{
		// The running move gives way; its listeners hear why.
		OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::NewRequest));
	}

	CurrentRequestId = MakeRequestId();
	CurrentRequest = Request;
	Path = MoveTemp(InPath);
	DestinationActor = Request.GetGoalActor();
	// A negative radius in the request means the AI system's default; 0 is a real value and is
	// kept.
	AcceptanceRadius = Request.GetAcceptanceRadius() >= 0.f ? Request.GetAcceptanceRadius() : UAISystem::Get()->AcceptanceRadius;
	bReachTestIncludesAgentRadius = Request.IsReachTestIncludingAgentRadius();
	bReachTestIncludesGoalRadius = Request.IsReachTestIncludingGoalRadius();
	bIsDecelerating = false;
	CurrentLinkProxy.Reset();
	LastMoveInput = FVector::ZeroVector;
	ResetBlockDetectionData();

	if (Path->IsReady())
	{
		// Set before the segment starts, because SetMoveSegment may hand the pawn to a link proxy,
		// and that code may look at the status.
		Status = EPathFollowingStatus::Moving;
		SetMoveSegment(0);
	}
	else
	{
		Status = EPathFollowingStatus::Waiting;
	}
	// Needed for a waiting move too: TickComponent is where the path is polled until it is ready.
	SetComponentTickEnabled(true);
	UE_VLOG(GetOwner(), LogPathFollowing, Log, TEXT("RequestMove: id %u, %s, %d points%s."), CurrentRequestId.GetID(), *Request.ToString(),
		Path->GetNumPoints(), Path->IsPartial() ? TEXT(" (partial)") : TEXT(""));
	return CurrentRequestId;
}

FAIRequestID UPathFollowingComponent::MakeRequestId()
{
	// Ids skip the invalid id and the any-request id when the counter wraps.
	if (NextRequestId == FAIRequestID::InvalidRequestID || NextRequestId == FAIRequestID::AnyRequestID)
	{
		NextRequestId = 1;
	}
	return FAIRequestID(NextRequestId++);
}

// Gives an id to a move that is over before it starts. Listeners hear the result before the caller
// gets the id back, so a caller can't rely on having stored it by then. The tick is not turned on.
FAIRequestID UPathFollowingComponent::RequestMoveWithImmediateFinish(const FPathFollowingResult& Result)
{
	if (Status != EPathFollowingStatus::Idle)
	{
		OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::NewRequest));
	}
	CurrentRequestId = MakeRequestId();
	Path.Reset();
	DestinationActor.Reset();
	Status = EPathFollowingStatus::Idle;
	UE_VLOG(GetOwner(), LogPathFollowing, Log, TEXT("RequestMove: id %u ends at once, %s."), CurrentRequestId.GetID(), *Result.ToString());
	OnRequestFinished.Broadcast(CurrentRequestId, Result);
	return CurrentRequestId;
}

void UPathFollowingComponent::AbortMove(const UObject& Instigator, FPathFollowingResultFlags::Type AbortFlags, FAIRequestID RequestID,
	EPathFollowingVelocityMode VelocityMode)
{
	// An abort meant for an earlier request must not end the move that replaced it, hence the id
	// test.
	if (Status == EPathFollowingStatus::Idle || !RequestID.IsEquivalent(CurrentRequestId))
	{
		return;
	}
	UE_VLOG(GetOwner(), LogPathFollowing, Log, TEXT("AbortMove: id %u by %s (%s)."), CurrentRequestId.GetID(), *Instigator.GetName(),
		*FPathFollowingResultFlags::ToString(AbortFlags));
	// OnPathFinished reads this flag to decide on stopping, so it is changed for that one call and
	// then put back for later moves.
	const bool bStopOnFinish = bStopMovementOnFinish;
	// Keeping the velocity: the move ends without stopping the pawn.
	bStopMovementOnFinish = bStopOnFinish && VelocityMode == EPathFollowingVelocityMode::Reset;
	OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, AbortFlags));
	bStopMovementOnFinish = bStopOnFinish;
}

void UPathFollowingComponent::OnPathFinished(const FPathFollowingResult& Result)
{
	// Copied because a listener may start a new move during the broadcast, which replaces
	// CurrentRequestId.
	const FAIRequestID FinishedId = CurrentRequestId;
	UE_VLOG(GetOwner(), LogPathFollowing, Log, TEXT("OnPathFinished: id %u, %s."), FinishedId.GetID(), *Result.ToString());
	if (bStopMovementOnFinish)
	{
		StopMovement();
	}
	Status = EPathFollowingStatus::Idle;
	bIsDecelerating = false;
	CurrentLinkProxy.Reset();
	// The id stays readable for listeners that compare it; the next request replaces it.
	SetComponentTickEnabled(false);
	// Comes last so that a listener can call RequestMove from here: it finds the component idle,
	// and nothing afterwards undoes the new move's status or tick.
	OnRequestFinished.Broadcast(FinishedId, Result);
}

void UPathFollowingComponent::FinishUsingCustomLink(const UObject* LinkProxy)
{
	// A late call from a proxy that no longer holds the pawn, or after the move has ended, is
	// ignored.
	if (!CurrentLinkProxy.IsValid() || CurrentLinkProxy.Get() != LinkProxy || Status != EPathFollowingStatus::Moving)
	{
		return;
	}
	CurrentLinkProxy.Reset();
	// Samples taken before the link say nothing about progress after it, so blocking is judged
	// afresh.
	ResetBlockDetectionData();
	// The link's end becomes the next segment's start: with points 0 to 3 and a link from 1 to 2,
	// segment 2 to 3 begins. If the link ended at the last point, the segment stays and the normal
	// arrival test finishes the move.
	if (Path.IsValid() && MoveSegmentEndIndex < Path->GetNumPoints() - 1)
	{
		SetMoveSegment(MoveSegmentEndIndex);
	}
}

FVector UPathFollowingComponent::GetCurrentTargetLocation() const
{
	if (!Path.IsValid() || !Path->GetPathPoints().IsValidIndex(MoveSegmentEndIndex))
	{
		return FAISystem::InvalidLocation;
	}
	// The last point of a move to an actor follows the actor.
	const AActor* Goal = DestinationActor.Get();
	// X and Y come from the live actor but Z from the path, since an actor's location may lie well
	// above the ground the path runs on.
	if (Goal && MoveSegmentEndIndex == Path->GetNumPoints() - 1)
	{
		const FVector GoalLocation = Goal->GetActorLocation();
		return FVector(GoalLocation.X, GoalLocation.Y, Path->GetPathPoints()[MoveSegmentEndIndex].Location.Z);
	}
	return Path->GetPathPoints()[MoveSegmentEndIndex].Location;
}

// Unlike GetCurrentTargetLocation, this is the final goal whatever the segment, with the actor's
// own height.
FVector UPathFollowingComponent::GetMoveGoalLocation() const
{
	if (const AActor* Goal = DestinationActor.Get())
	{
		return Goal->GetActorLocation();
	}
	return Path.IsValid() ? Path->GetEndLocation() : FAISystem::InvalidLocation;
}

void UPathFollowingComponent::SetBlockDetection(bool bEnable, float DistanceThreshold, float Interval, int32 NumSamples)
{
	bUseBlockDetection = bEnable;
	BlockDetectionDistance = DistanceThreshold;
	BlockDetectionInterval = Interval;
	BlockDetectionSampleCount = NumSamples;
	// The samples form a ring sized by the sample count, so a new count would leave the write
	// index and stored samples out of step.
	ResetBlockDetectionData();
}

void UPathFollowingComponent::SetMovementComponent(UPawnMovementComponent* MoveComp)
{
	MovementComp = MoveComp;
}

UPawnMovementComponent* UPathFollowingComponent::GetMovementComponent() const
{
	// A component set explicitly wins over the pawn's own. The pawn is looked up on each call, so
	// a controller's change of pawn is picked up.
	if (UPawnMovementComponent* Set = MovementComp.Get())
	{
		return Set;
	}
	const APawn* Pawn = GetMovedPawn(*this);
	return Pawn ? Pawn->GetMovementComponent() : nullptr;
}

FVector UPathFollowingComponent::GetCurrentNavLocation() const
{
	if (const UPawnMovementComponent* MoveComp = GetMovementComponent())
	{
		// Feet, not centre, because ReachTest compares this height with the goal's feet.
		return MoveComp->GetActorFeetLocation();
	}
	const AActor* Owner = GetOwner();
	return Owner ? Owner->GetActorLocation() : FVector::ZeroVector;
}

void UPathFollowingComponent::GetAgentSize(float& OutRadius, float& OutHalfHeight) const
{
	GetCapsuleSize(GetMovedPawn(*this), OutRadius, OutHalfHeight);
}

void UPathFollowingComponent::StopMovement()
{
	if (UPawnMovementComponent* MoveComp = GetMovementComponent())
	{
		MoveComp->Velocity = FVector::ZeroVector;
	}
}

// Makes the segment starting at the given point current. With 4 points the start is clamped to
// 0..2, so the end is at most 3; with one point both indices are 0.
void UPathFollowingComponent::SetMoveSegment(int32 SegmentStartIndex)
{
	if (!Path.IsValid() || Path->GetNumPoints() == 0)
	{
		return;
	}
	// A path of one point is one segment from wherever the pawn stands to that point.
	MoveSegmentStartIndex = FMath::Clamp(SegmentStartIndex, 0, FMath::Max(0, Path->GetNumPoints() - 2));
	MoveSegmentEndIndex = FMath::Min(MoveSegmentStartIndex + 1, Path->GetNumPoints() - 1);
	// The braking data depends on the whole path, so it is worked out once at the path's start and
	// reused by later segments.
	if (SegmentStartIndex == 0)
	{
		UpdateDecelerationData();
	}
	const FNavPathPoint& Start = Path->GetPathPoints()[MoveSegmentStartIndex];
	if (Start.IsLinkStart() && MoveSegmentEndIndex > MoveSegmentStartIndex)
	{
		// The result can be ignored: if no proxy takes the link, CurrentLinkProxy stays unset and
		// the pawn is steered along the segment like any other.
		StartUsingCustomLink(Start.LinkId, Path->GetPathPoints()[MoveSegmentEndIndex].Location);
	}
}

// Finds the first segment on which slowing down may begin. At speed 600 and braking 1800 the
// distance is 360000 / 3600 = 100; for segments of 300, 80 and 50 units the walk from the end sums
// 50, then 130, and stops at index 1.
void UPathFollowingComponent::UpdateDecelerationData()
{
	// A braking distance of 0 switches slowing off in FollowPathSegment, which is what the early
	// returns below leave behind.
	CachedBrakingDistance = 0.f;
	DecelerationSegmentIndex = 0;
	const UCharacterMovementComponent* CharacterMove = Cast<UCharacterMovementComponent>(GetMovementComponent());
	if (CharacterMove == nullptr || !Path.IsValid())
	{
		return;
	}
	const float MaxSpeed = CharacterMove->GetMaxSpeed();
	const float Braking = CharacterMove->GetMaxBrakingDeceleration();
	if (MaxSpeed <= 0.f || Braking <= 0.f)
	{
		return;
	}
	// The distance a pawn at full speed needs to stop.
	CachedBrakingDistance = MaxSpeed * MaxSpeed / (2.f * Braking);
	// Deceleration can only start on segments that end within that distance of the path's end.
	const TArray<FNavPathPoint>& Points = Path->GetPathPoints();
	double Remaining = 0.0;
	// Clamped because a path of one point gives -1 here and skips the loop.
	DecelerationSegmentIndex = FMath::Max(0, Points.Num() - 2);
	for (int32 Index = Points.Num() - 2; Index >= 0; --Index)
	{
		Remaining += FVector::Dist(Points[Index].Location, Points[Index + 1].Location);
		DecelerationSegmentIndex = Index;
		if (Remaining >= CachedBrakingDistance)
		{
			break;
		}
	}
}

// Tests a flat circle and a height band separately, so a goal one floor up is not reached from
// below. Location is expected at the agent's feet, and a distance equal to the radius counts as
// reached.
bool UPathFollowingComponent::ReachTest(const FVector& Location, const FVector& Goal, const AActor* GoalActor, float Radius,
	bool bIncludeAgentRadius, bool bIncludeGoalRadius) const
{
	float AgentRadius = 0.f;
	float AgentHalfHeight = 0.f;
	GetAgentSize(AgentRadius, AgentHalfHeight);
	float GoalRadius = 0.f;
	float GoalHalfHeight = 0.f;
	GetCapsuleSize(GoalActor, GoalRadius, GoalHalfHeight);
	// An actor goal stands on its feet: the capsule's bottom.
	const FVector GoalFeet = GoalActor ? Goal - FVector(0.0, 0.0, GoalHalfHeight) : Goal;
	float ReachRadius = Radius;
	if (bIncludeAgentRadius)
	{
		ReachRadius += AgentRadius;
	}
	if (bIncludeGoalRadius)
	{
		ReachRadius += GoalRadius;
	}
	// Two capsules of half height 88 allow 176 units of height difference; a plain point allows
	// the agent's 88, or Radius if that is larger.
	const double HeightTolerance = FMath::Max(AgentHalfHeight + GoalHalfHeight, Radius);
	return FVector::DistSquared2D(Location, GoalFeet) <= double(ReachRadius) * double(ReachRadius)
		&& FMath::Abs(Location.Z - GoalFeet.Z) <= HeightTolerance;
}

bool UPathFollowingComponent::HasReachedDestination(const FVector& Location) const
{
	if (!Path.IsValid() || Path->GetNumPoints() == 0)
	{
		return false;
	}
	const AActor* Goal = DestinationActor.Get();
	return ReachTest(Location, Goal ? Goal->GetActorLocation() : Path->GetEndLocation(), Goal, AcceptanceRadius, bReachTestIncludesAgentRadius,
		bReachTestIncludesGoalRadius);
}

// Judges a request by its own settings rather than the running move's, so it needs no path and
// changes nothing.
bool UPathFollowingComponent::HasReachedRequestGoal(const FVector& Location, const FAIMoveRequest& Request, const FVector* GoalLocation) const
{
	if (!Request.IsValid())
	{
		return false;
	}
	const AActor* Goal = Request.GetGoalActor();
	const float Radius = Request.GetAcceptanceRadius() >= 0.f ? Request.GetAcceptanceRadius() : UAISystem::Get()->AcceptanceRadius;
	const FVector Target = GoalLocation ? *GoalLocation : Request.GetDestination();
	// An explicit GoalLocation is treated as a plain point: dropping the actor leaves out its
	// radius and the shift down to its feet.
	return ReachTest(Location, Target, GoalLocation ? nullptr : Goal, Radius, Request.IsReachTestIncludingAgentRadius(),
		Request.IsReachTestIncludingGoalRadius());
}

bool UPathFollowingComponent::HasReachedCurrentTarget(const FVector& Location) const
{
	if (!Path.IsValid() || !Path->GetPathPoints().IsValidIndex(MoveSegmentEndIndex))
	{
		return false;
	}
	float AgentRadius = 0.f;
	float AgentHalfHeight = 0.f;
	GetAgentSize(AgentRadius, AgentHalfHeight);
	const FVector SegmentStart = Path->GetPathPoints()[MoveSegmentStartIndex].Location;
	const FVector SegmentEnd = Path->GetPathPoints()[MoveSegmentEndIndex].Location;
	const double ReachRadius = FMath::Max(AgentRadius * IntermediateReachRadiusPct, MinIntermediateReachRadius);
	const double DistSq = FVector::DistSquared2D(Location, SegmentEnd);
	if (DistSq <= ReachRadius * ReachRadius)
	{
		return true;
	}
	// Gone past the point (beyond the line through it across the segment), close enough to it.
	const FVector Direction = (SegmentEnd - SegmentStart).GetSafeNormal2D();
	const double Along = FVector::DotProduct(FVector(Location.X - SegmentEnd.X, Location.Y - SegmentEnd.Y, 0.0), Direction);
	// Catches a pawn that overshot the small circle, which would otherwise turn back. With radius
	// 40, a segment along X ending at 100 and the pawn at (110, 30), the squared distance 1000
	// exceeds 400, but Along is 10 and 1000 is below 6400, so the point counts as reached. A
	// segment without horizontal length has no direction, and Along would be 0, hence the first
	// check.
	return !Direction.IsNearlyZero() && Along >= 0.0 && DistSq <= double(AgentRadius) * double(AgentRadius) * 4.0;
}

void UPathFollowingComponent::ResetBlockDetectionData()
{
	LocationSamples.Reset();
	NextSampleIndex = 0;
	// Negative means no sample yet, so the next UpdateBlockDetection takes one without waiting for
	// the interval.
	LastSampleTime = -1.0;
}

// Returns true just when a sample was stored, which lets UpdatePathSegment run IsBlocked on fresh
// data instead of every tick.
bool UPathFollowingComponent::UpdateBlockDetection()
{
	const UWorld* World = GetWorld();
	if (!bUseBlockDetection || World == nullptr || BlockDetectionSampleCount <= 0)
	{
		return false;
	}
	const double Now = World->GetTimeSeconds();
	if (LastSampleTime >= 0.0 && Now - LastSampleTime < BlockDetectionInterval)
	{
		return false;
	}
	LastSampleTime = Now;
	const FVector Sample = GetCurrentNavLocation();
	if (LocationSamples.Num() < BlockDetectionSampleCount)
	{
		LocationSamples.Add(Sample);
	}
	else
	{
		LocationSamples[NextSampleIndex] = Sample;
	}
	// Moves in step with the appends while the array fills, then points at the oldest sample. With
	// 3 samples it wraps to 0 after the third, and the fourth overwrites the first.
	NextSampleIndex = (NextSampleIndex + 1) % BlockDetectionSampleCount;
	return true;
}

bool UPathFollowingComponent::IsBlocked() const
{
	if (!bUseBlockDetection || BlockDetectionSampleCount <= 0 || LocationSamples.Num() < BlockDetectionSampleCount)
	{
		return false;
	}
	FVector Centroid = FVector::ZeroVector;
	for (const FVector& Sample : LocationSamples)
	{
		Centroid += Sample;
	}
	Centroid /= double(LocationSamples.Num());
	const double Threshold = double(BlockDetectionDistance) * double(BlockDetectionDistance);
	for (const FVector& Sample : LocationSamples)
	{
		if (FVector::DistSquared(Sample, Centroid) >= Threshold)
		{
			return false;
		}
	}
	return true;
}

void UPathFollowingComponent::UpdatePathSegment()
{
	if (!Path.IsValid() || !Path->IsReady() || Path->GetNumPoints() == 0)
	{
		OnPathFinished(FPathFollowingResult(EPathFollowingResult::Aborted, FPathFollowingResultFlags::InvalidPath));
		return;
	}
	if (CurrentLinkProxy.IsValid())
	{
		// The link's proxy moves the pawn; nothing to test until it hands back.
		return;
	}
	const FVector Location = GetCurrentNavLocation();
	const bool bLastSegment = MoveSegmentEndIndex >= Path->GetNumPoints() - 1;
	// A goal actor can come to meet the pawn, so arrival is tested on every segment. A fixed goal
	// waits for the last one, as a winding path may pass close to its end early.
	if (bLastSegment || DestinationActor.IsValid())
	{
		if (HasReachedDestination(Location))
		{
			OnPathFinished(FPathFollowingResult(EPathFollowingResult::Success, FPathFollowingResultFlags::None));
			return;
		}
	}
	if (!bLastSegment && HasReachedCurrentTarget(Location))
	{
		SetMoveSegment(MoveSegmentEndIndex);
		// The new segment may have started a link, whose proxy now moves the pawn, or the move may
		// have ended meanwhile; neither should be tested for blocking.
		if (CurrentLinkProxy.IsValid() || Status != EPathFollowingStatus::Moving)
		{
			return;
		}
	}
	if (UpdateBlockDetection() && IsBlocked())
	{
		OnPathFinished(FPathFollowingResult(EPathFollowingResult::Blocked, FPathFollowingResultFlags::None));
	}
}

void UPathFollowingComponent::FollowPathSegment(float DeltaTime)
{
	UPawnMovementComponent* MoveComp = GetMovementComponent();
	if (!Path.IsValid() || MoveComp == nullptr)
	{
		return;
	}
	const FVector Location = MoveComp->GetActorFeetLocation();
	const FVector Target = GetCurrentTargetLocation();
	bIsDecelerating = false;
	if (MoveComp->UseAccelerationForPathFollowing())
	{
		FVector MoveInput = GetPathMoveInput(Location, Target);
		// The segment check matters because the distance below is a straight line: a path that
		// loops back near its end would otherwise slow the pawn too early.
		if (bStopMovementOnFinish && MoveSegmentStartIndex >= DecelerationSegmentIndex && CachedBrakingDistance > 0.f)
		{
			const double DistSq = FVector::DistSquared(Location, Path->GetEndLocation());
			if (DistSq < double(CachedBrakingDistance) * double(CachedBrakingDistance))
			{
				bIsDecelerating = true;
				// Input shrinks in proportion to the distance left: 40 units from the end with a
				// braking distance of 100 gives 0.4.
				MoveInput *= FMath::Min(FMath::Sqrt(DistSq) / CachedBrakingDistance, 1.0);
			}
		}
		PostProcessMove.ExecuteIfBound(this, MoveInput);
		PostProcessMoveInput(MoveInput);
		LastMoveInput = MoveInput;
		MoveComp->RequestPathMove(MoveInput);
	}
	else
	{
		// A frame of no time asks for no move: the velocity would not be finite.
		if (DeltaTime <= 0.f)
		{
			return;
		}
		// The velocity that would cover the whole remaining distance this frame: 50 units in 0.02
		// seconds is 2500 units per second. No speed limit is applied here.
		FVector MoveVelocity = (Target - Location) / DeltaTime;
		// With 4 points this holds for segments starting at 0 and 1, and not for the last, which
		// starts at 2.
		const bool bNotFollowingLastSegment = MoveSegmentStartIndex < Path->GetNumPoints() - 2;
		PostProcessMove.ExecuteIfBound(this, MoveVelocity);
		PostProcessMoveInput(MoveVelocity);
		LastMoveInput = MoveVelocity;
		MoveComp->RequestDirectMove(MoveVelocity, bNotFollowingLastSegment);
	}
}

FVector UPathFollowingComponent::GetPathMoveInput(const FVector& Location, const FVector& Target) const
{
	// Unit length, or zero when the pawn stands on the target.
	return (Target - Location).GetSafeNormal();
}

void UPathFollowingComponent::TickComponent(float DeltaTime, ELevelTick TickType, FActorComponentTickFunction* ThisTickFunction)
{
	Super::TickComponent(DeltaTime, TickType, ThisTickFunction);
	// A path that has become ready is followed in this same tick, since the code below sees the
	// new status.
	if (Status == EPathFollowingStatus::Waiting && Path.IsValid() && Path->IsReady())
	{
		Status = EPathFollowingStatus::Moving;
		SetMoveSegment(0);
	}
	if (Status != EPathFollowingStatus::Moving)
	{
		return;
	}
	UpdatePathSegment();
	// Checked again because UpdatePathSegment may have finished the move or handed the pawn to a
	// link.
	if (Status == EPathFollowingStatus::Moving && !CurrentLinkProxy.IsValid())
	{
		FollowPathSegment(DeltaTime);
	}
}

// Offers the pawn to the proxy registered for the link, looked up in the navigation data the path
// was made with, or in the default data if the path names none. False means the pawn keeps walking
// the segment itself.
bool UPathFollowingComponent::StartUsingCustomLink(FNavLinkId LinkId, const FVector& DestPoint)
{
	const ANavigationData* NavData = Path.IsValid() ? Path->GetNavigationDataUsed() : nullptr;
	if (NavData == nullptr)
	{
		const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(GetWorld());
		NavData = NavSys ? NavSys->GetDefaultNavDataInstance() : nullptr;
	}
	UBaseGeneratedNavLinksProxy* Proxy = NavData ? NavData->GetLinkProxy(LinkId) : nullptr;
	if (Proxy == nullptr)
	{
		return false;
	}
	UE_VLOG(GetOwner(), LogPathFollowing, Log, TEXT("Link %u to %s handed to %s."), LinkId, *DestPoint.ToString(), *Proxy->GetName());
	if (!Proxy->OnLinkMoveStarted(this, DestPoint))
	{
		return false;
	}
	// Recorded once the proxy has accepted, because a set proxy suspends steering; a refusal must
	// not leave the pawn standing.
	CurrentLinkProxy = Proxy;
	return true;
}
