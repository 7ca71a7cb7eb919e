/*
 * Runs one path at a time for a character. SetPathPlan stores a plan and takes the first step at
 * once; each Update then refreshes the agent data, steps the segment state and asks the steering
 * event for a direction. Both go through UpdatePathSegment into UpdatePathSegment_Internal, which
 * tests the path's end, then the current target, then the end of the current tile path.
 * PathSegmentData carries the place in the plan between calls. Endings go through PathFinished,
 * which reports to the navigation component and then clears the plan with StopMovement.
 */
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"

#include "Core/HAL/PlatformMisc.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include <cmath>

KCLASS_DEFINE(UKestrunePathFollower,
	KPROPERTY(Character, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(NavigationComponent, CPF_BlueprintVisible | CPF_BlueprintReadOnly),
	KPROPERTY(InputScale, CPF_BlueprintVisible), KPROPERTY(AgentHalfHeight, CPF_BlueprintVisible),
	KPROPERTY(AgentRadius, CPF_BlueprintVisible), KPROPERTY(AgentRadiusMultiplier, CPF_BlueprintVisible),
	KPROPERTY(MinimumBlockCountUntilNotification, CPF_BlueprintVisible), KPROPERTY(HasMovementAuthority, CPF_BlueprintVisible),
	KPROPERTY(UseBlockDetection, CPF_BlueprintVisible))

void UKestrunePathFollower::Initialize(UKestruneNavigationComponent* InNavigationComponent, float InAgentHalfHeight, float InAgentRadius,
	bool bInUseBlockDetection, float InBlockDetectionDistance, float InBlockDetectionInterval, int32 InBlockDetectionSampleCount, int32 InGridSize,
	int32 InTileSize, int32 InGridTileSearches)
{
	NavigationComponent = InNavigationComponent;
	// Stays null without a component, or when the component's owner is not an ACharacter.
	Character = InNavigationComponent ? Cast<ACharacter>(InNavigationComponent->GetOwner()) : nullptr;
	UseBlockDetection = bInUseBlockDetection;
	AgentHalfHeight = InAgentHalfHeight;
	AgentRadius = InAgentRadius;
	BlockDetectionDistance = InBlockDetectionDistance;
	BlockDetectionInterval = InBlockDetectionInterval;
	BlockDetectionSampleCount = InBlockDetectionSampleCount;
	GridSize = InGridSize;
	TileSize = InTileSize;
	GridTileSearches = InGridTileSearches;
	ResetBlockDetectionData();
	// Called last, so that a subclass sees all settings in place.
	ReceiveOnInitialize();
}

void UKestrunePathFollower::SetPathPlan(const TWeakPtr<FGX_PathPlan>& InPathPlan, const FKestruneMoveRequest& InMoveRequest,
	const FAgentMovementData& InAgentData)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("PathFollower::SetPathPlan");
	// Segment data, request and samples of the previous path are dropped before the new plan is
	// checked, so a rejected plan leaves none of them behind.
	PathSegmentData = FPathSegmentData();
	SetMoveRequest(TOptional<FKestruneMoveRequest>());
	ResetBlockDetectionData();

	const TSharedPtr<FGX_PathPlan> Plan = InPathPlan.Pin();
	if (!Plan.IsValid())
	{
		PathFinished(EPathFollowingResult::Invalid);
		return;
	}
	// Both levels need at least one entry, and the first grid tile part must still exist.
	const bool bHasPath = Plan->TilePath.GetPathLength() > 0 && Plan->GridTilePartPath.GetPathLength() > 0
		&& Plan->GridTilePartPath.GridTileParts[0].IsValid();
	if (!ensureMsgf(bHasPath, TEXT("%s doesn't have a path"), TEXT(__FUNCTION__)))
	{
		PathFinished(EPathFollowingResult::Invalid);
		return;
	}
	// PathPlan and FollowedPlan must change together: Update trusts the raw pointer only because
	// the weak one says the plan is alive.
	PathPlan = InPathPlan;
	SetMoveRequest(InMoveRequest);
	SetFollowedPlan(Plan.Get());
	if (!PathSegmentData.Initialize(Plan))
	{
		PathFinished(EPathFollowingResult::Invalid);
		return;
	}
	// The first step runs here, so an agent already within reach of the end location finishes
	// inside this call.
	UpdatePathSegment(InAgentData, Plan.Get());
}

void UKestrunePathFollower::Update(const FAgentMovementData& InAgentData, float DeltaTime)
{
	// A released plan becomes null here, which UpdatePathSegment reports as Invalid.
	const FGX_PathPlan* Plan = PathPlan.IsValid() ? FollowedPlan : nullptr;
	// A dirty plan has no usable path, as after ResetPath. Nothing advances until it is filled
	// again, and InputVector keeps its last answer.
	if (Plan != nullptr && Plan->IsDirty)
	{
		return;
	}
	UpdatePathSegment(InAgentData, Plan);
	// Steering is asked after the segment step, so it works with the target chosen in this frame.
	InputVector = ReceiveOnFollowPathSegment(DeltaTime, PathSegmentData);
	ReceiveOnTick(DeltaTime);
}

// The range relies on declaration order: a field declared behind Target_EndLocation is not
// covered. Moving one there costs only the hint, not correctness.
void UKestrunePathFollower::PrefetchUpdateState() const
{
	// From the header to the last field of the segment data an update reads.
	const char* const End = reinterpret_cast<const char*>(&PathSegmentData.Target_EndLocation + 1);
	FPlatformMisc::PrefetchBlock(this, int32(End - reinterpret_cast<const char*>(this)));
}

void UKestrunePathFollower::SetFollowedPlan(const FGX_PathPlan* Plan)
{
	FollowedPlan = Plan;
}

void UKestrunePathFollower::SetMoveRequest(const TOptional<FKestruneMoveRequest>& InMoveRequest)
{
	// The radius is a cached copy, so the request may change only through here; otherwise the
	// reach tests would go on using the old radius.
	MoveRequest = InMoveRequest;
	MoveAcceptanceRadius = MoveRequest.IsSet() ? MoveRequest->AcceptanceRadius : 0.f;
}

void UKestrunePathFollower::UpdatePathSegment(const FAgentMovementData& InAgentData, const FGX_PathPlan* Plan)
{
	if (!ensureMsgf(Plan != nullptr, TEXT("%s PathPlan was not set when trying to update it"), TEXT(__FUNCTION__)))
	{
		UE_VLOG(Character.Get(), LogPathFollowing, Verbose, TEXT("OnSegmentFinished"));
		PathFinished(EPathFollowingResult::Invalid);
		return;
	}
	// The whole list is checked on every step, not just the parts ahead. Without a navigation
	// component nobody can plan again, so the step goes on.
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Plan->GridTilePartPath.GridTileParts)
	{
		if (!Part.IsValid() && NavigationComponent.IsValid())
		{
			// A part of the plan vanished: plan again from the feet.
			NavigationComponent->RequestRepath(TOptional<FKestruneTile>());
			return;
		}
	}
	// Must come before the internal step, which reads the agent's location from the segment data.
	PathSegmentData.SetAgentMovementData(InAgentData);
	UpdatePathSegment_Internal(Plan);
}

void UKestrunePathFollower::UpdatePathSegment_Internal(const FGX_PathPlan* InPlan)
{
	if (!ensureMsgf(InPlan != nullptr, TEXT("%s PathPlan was not set when trying to update it"), TEXT(__FUNCTION__)))
	{
		PathFinished(EPathFollowingResult::Invalid);
		return;
	}
	const FVector& Location = PathSegmentData.AgentData.CurrentLocation;
	// The end is tested first, so coming within reach of it finishes the path even when
	// intermediate tiles are left.
	if (HasReachedDestination(Location, PathSegmentData.Target_EndLocation))
	{
		OnSegmentFinished();
		PathFinished(EPathFollowingResult::Success);
		return;
	}
	if (!HasReachedDestination(Location, PathSegmentData.Target_NextSegmentLocation))
	{
		// The order matters: UpdateBlockDetection returns true only when it has just stored a
		// sample, so a blocked agent is counted once per sample and not once per frame.
		if (HasMovementAuthority && UpdateBlockDetection() && IsBlocked())
		{
			// With the default of 3, the first three blocked samples raise the count to 3 and the
			// fourth sends the event, as does each blocked sample after it. A sample that shows
			// movement does not lower the count; only ResetBlockDetectionData does.
			if (BlockedCount >= MinimumBlockCountUntilNotification)
			{
				ReceiveOnIsBlocked();
			}
			else
			{
				++BlockedCount;
			}
		}
		return;
	}
	// The target is reached: what follows calls out of the follower, which may drop the plan; pinned
	// until the end of this step.
	const TSharedPtr<FGX_PathPlan> Plan = PathPlan.Pin();
	if (PathSegmentData.SegmentTile == PathSegmentData.GridTilePartEndTile)
	{
		// The end of the current tile path, which is not the end of the path: plan the next stretch from
		// here, through the grid tile part this tile belongs to. The task replaces the plan's tile path
		// before the call returns.
		if (!PathSegmentData.GridTilePartEndTile.IsSet())
		{
			// Two unset optionals compare equal, so the branch is also entered when there is no
			// tile at all.
			ensureMsgf(false, TEXT("%s At this point we should have arrived at our target destination"), TEXT(__FUNCTION__));
			OnSegmentFinished();
			PathFinished(EPathFollowingResult::Aborted);
			return;
		}
		const FKestruneTile From = PathSegmentData.GridTilePartEndTile.GetValue();
		int32 PartIndex = INDEX_NONE;
		// The search starts at the current part, so a part already passed is not picked again even
		// if it holds the tile. The index can be negative before a part is chosen, hence the
		// clamp.
		for (int32 Index = FMath::Max(PathSegmentData.GridTilePartSegmentIndex, 0); Index < Plan->GridTilePartPath.GetPathLength(); ++Index)
		{
			const TSharedPtr<FKestruneGridTilePart>& Part = Plan->GridTilePartPath.GridTileParts[Index];
			if (Part.IsValid() && Part->IsPathTile(From))
			{
				PartIndex = Index;
				break;
			}
		}
		// When no part from here on holds the tile, the current part is asked for again.
		const TSharedPtr<FKestruneGridTilePart> Next = PartIndex != INDEX_NONE ? Plan->GridTilePartPath.GridTileParts[PartIndex]
																				: PathSegmentData.SegmentGridTilePart.Pin();
		if (NavigationComponent.IsValid())
		{
			NavigationComponent->RequestPathForNextGridTilePart(Next, From);
		}
		if (!PathPlan.IsValid() || !NavigationComponent.IsValid() || NavigationComponent->GetStatus() != EPathFollowingStatus::Moving
			|| Plan->IsDirty || Plan->TilePath.GetPathLength() == 0)
		{
			// The request ended the move or started a re-plan.
			return;
		}
		// The old index and tile belong to the replaced tile path and mean nothing in the new one.
		PathSegmentData.SegmentIndex = -1;
		PathSegmentData.SegmentTile.Reset();
		if (PartIndex != INDEX_NONE)
		{
			PathSegmentData.GridTilePartSegmentIndex = PartIndex;
			PathSegmentData.SegmentGridTilePart = Next;
		}
		const TOptional<FKestruneTile> NewEnd = Plan->TilePath.GetLastTile();
		PathSegmentData.GridTilePartEndTile = NewEnd;
		PathSegmentData.Target_GridTilePartLocation = Plan->TilePath.GetLastLocation();
		// The second case is a new stretch that ends on the tile it started from, so the search
		// got no further. Moving the end location there lets a later step finish with Success
		// instead of requesting the same stretch again.
		if (NewEnd == Plan->GridTilePartPath.TargetTile || NewEnd == TOptional<FKestruneTile>(From))
		{
			// The goal, or as near to it as the grid leads: this stretch ends the path.
			PathSegmentData.Target_EndLocation = Plan->TilePath.GetLastLocation();
			PathSegmentData.EndTile = NewEnd;
		}
	}
	OnSegmentFinished();
	SetNextSegment(PathSegmentData, Plan);
}

bool UKestrunePathFollower::UpdateBlockDetection()
{
	if (!UseBlockDetection || BlockDetectionSampleCount < 1)
	{
		return false;
	}
	if (SampleWorld == nullptr)
	{
		SampleWorld = GetWorld();
	}
	// Without a world the time stays 0, which does not pass the interval test for an interval of
	// zero or more, so no samples are taken.
	const double Now = SampleWorld ? SampleWorld->GetTimeSeconds() : 0.0;
	// The comparison is strict: with an interval of 0.5 and a last sample at 10.0, time 10.5 is
	// still too early and 10.6 takes a sample.
	if (!(Now > LastSampleTime + double(BlockDetectionInterval)))
	{
		return false;
	}
	LastSampleTime = Now;
	const FVector& Location = PathSegmentData.AgentData.CurrentLocation;
	// LocationSamples is a ring buffer that first grows to its full size. With a count of 3, the
	// first three samples are added at 0, 1 and 2, then the index wraps and the fourth overwrites
	// the oldest at 0.
	if (LocationSamples.Num() < BlockDetectionSampleCount && NextSampleIdx >= LocationSamples.Num())
	{
		LocationSamples.Add(Location);
	}
	else
	{
		LocationSamples[NextSampleIdx] = Location;
	}
	NextSampleIdx = (NextSampleIdx + 1) % BlockDetectionSampleCount;
	return true;
}

bool UKestrunePathFollower::IsBlocked() const
{
	// A window that is not full yet says nothing about being stuck, so it counts as not blocked.
	if (BlockDetectionSampleCount < 1 || LocationSamples.Num() != BlockDetectionSampleCount)
	{
		return false;
	}
	FVector Centroid = FVector::ZeroVector;
	for (const FVector& Sample : LocationSamples)
	{
		Centroid += Sample;
	}
	Centroid /= double(LocationSamples.Num());
	// Blocked means that all samples lie within the distance of their average. With a distance of
	// 10, samples at X 0, 6 and 12 average 6 and are at most 6 away: blocked. Samples at 0, 15 and
	// 30 average 15, and the first is 15 away: not blocked. Squares are compared to save the
	// square roots.
	const double Limit = double(BlockDetectionDistance) * double(BlockDetectionDistance);
	for (const FVector& Sample : LocationSamples)
	{
		if (FVector::DistSquared(Sample, Centroid) > Limit)
		{
			return false;
		}
	}
	return true;
}

bool UKestrunePathFollower::HasReachedDestination(const FVector& CurrentLocation, const FVector& Target) const
{
	// With the default values this is 1.05 * 25 + 5 = 31.25, so a target 30 units away on the
	// ground counts as reached and one 32 units away does not.
	const double Radius = double(ReachTestIncludesAgentRadius ? AgentRadiusMultiplier * AgentRadius : 0.f) + double(MoveAcceptanceRadius);
	const double DX = Target.X - CurrentLocation.X;
	const double DY = Target.Y - CurrentLocation.Y;
	// Height has its own limit of one tile, so a target on another floor is not reached by
	// standing below it: with a TileSize of 100, a height difference of 120 fails at any
	// horizontal distance.
	return DX * DX + DY * DY <= Radius * Radius && std::abs(Target.Z - CurrentLocation.Z) <= double(TileSize);
}

void UKestrunePathFollower::SetNextSegment(FPathSegmentData& SegmentData, const TSharedPtr<FGX_PathPlan>& Plan)
{
	// Read before the advance, which may replace it. The tile is reported as passed only if the
	// advance succeeds.
	const TOptional<FKestruneTile> Passed = SegmentData.PreviousSegmentTile;
	if (SegmentData.SetNextSegment(Plan) && Passed.IsSet() && NavigationComponent.IsValid())
	{
		NavigationComponent->SetAsSuccessfulPathedTile(Passed.GetValue());
	}
}

void UKestrunePathFollower::OnSegmentFinished()
{
	UE_VLOG(Character.Get(), LogPathFollowing, Verbose, TEXT("OnSegmentFinished"));
}

void UKestrunePathFollower::PathFinished(EPathFollowingResult Result)
{
	// The report comes before StopMovement because it hands over PathPlan, which StopMovement
	// clears. The movement stops even when the component is gone.
	if (UKestruneNavigationComponent* Component = NavigationComponent.Get())
	{
		Component->PathFinished(FPathFollowingResult(Result, FPathFollowingResultFlags::None), PathPlan);
	}
	StopMovement();
}

void UKestrunePathFollower::ResetBlockDetectionData()
{
	LastSampleTime = 0.0;
	NextSampleIdx = 0;
	BlockedCount = 0;
	// With no samples left, IsBlocked returns false until a full window has been collected again.
	LocationSamples.Reset();
}

void UKestrunePathFollower::SetBlockDetection(float DistanceThreshold, float SampleInterval, int32 NumSamples)
{
	BlockDetectionDistance = DistanceThreshold;
	BlockDetectionInterval = SampleInterval;
	BlockDetectionSampleCount = NumSamples;
	// Needed because the buffer depends on the count: five old samples with a new count of 3 would
	// never match it, and IsBlocked would stay false.
	ResetBlockDetectionData();
}

void UKestrunePathFollower::SetBlockDetectionState(bool bEnable)
{
	UseBlockDetection = bEnable;
	ResetBlockDetectionData();
}

void UKestrunePathFollower::ReportMovementIsBlocked()
{
	const FKestruneTile Tile = PathSegmentData.SegmentTile.IsSet() ? PathSegmentData.SegmentTile.GetValue() : PathSegmentData.AgentData.CurrentTile;
	if (PathPlan.IsValid() && NavigationComponent.IsValid())
	{
		// The mark has to be set before StopPathing, which ends by clearing the PathPlan passed
		// here.
		NavigationComponent->MarkTileAsNonNavigatable(Tile, PathPlan, false);
	}
	StopPathing();
}

void UKestrunePathFollower::StopPathing()
{
	PathFinished(EPathFollowingResult::Aborted);
}

void UKestrunePathFollower::StopMovement()
{
	// PathSegmentData is left alone, so its getters still tell the last place on the path until
	// the next SetPathPlan.
	PathPlan.Reset();
	SetMoveRequest(TOptional<FKestruneMoveRequest>());
	InputVector = FVector::ZeroVector;
	SetFollowedPlan(nullptr);
}

FKestruneTile UKestrunePathFollower::GetNextPathSegmentTile() const
{
	// Without a target tile the agent's own tile is the answer, so callers get a tile either way.
	return PathSegmentData.SegmentTile.IsSet() ? PathSegmentData.SegmentTile.GetValue() : PathSegmentData.AgentData.CurrentTile;
}

void UKestrunePathFollower::GetPathPlanAsArray(TArray<FVector>& OutGridTilePartLocations, TArray<FVector>& OutTileLocations,
	FPathSegmentData& OutSegmentData) const
{
	const TSharedPtr<FGX_PathPlan> Plan = PathPlan.Pin();
	// With no plan or no current part, the output arguments keep whatever the caller put in them.
	if (!Plan.IsValid() || !PathSegmentData.SegmentGridTilePart.IsValid())
	{
		return;
	}
	OutGridTilePartLocations = Plan->GetGridTilePartPathLocations(TileSize);
	OutTileLocations = Plan->GetTilePathLocations();
	OutSegmentData = PathSegmentData;
}

void UKestrunePathFollower::RequestJump() const
{
	if (UKestruneNavigationComponent* Component = NavigationComponent.Get())
	{
		Component->OnJumpRequest();
	}
}

void UKestrunePathFollower::RequestStopClimb() const
{
	if (UKestruneNavigationComponent* Component = NavigationComponent.Get())
	{
		Component->OnStopClimbRequest();
	}
}

bool UKestrunePathFollower::IsClimbing() const
{
	// Reads as not climbing once the component is gone.
	const UKestruneNavigationComponent* Component = NavigationComponent.Get();
	return Component != nullptr && Component->IsClimbing();
}
