/*
 * Builds, measures and clears the paths that queries fill and followers read. A path's state is
 * its point list together with the ready and partial flags and a cost, where a negative cost means
 * that none was set. The reset functions empty that state from the derived class down, so one path
 * object can serve several searches. UNavigationPath holds the shared path next to a plain copy of
 * its locations.
 */
#include "Engine/AI/Navigation/NavigationPath.h"

#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/GameFramework/Controller.h"

FNavigationPath::FNavigationPath(const TArray<FVector>& Points)
{
	PathPoints.Reserve(Points.Num());
	for (const FVector& Point : Points)
	{
		PathPoints.Add(FNavPathPoint(Point));
	}
	bIsReady = true;
}

FVector FNavigationPath::GetStartLocation() const
{
	return PathPoints.IsEmpty() ? FNavigationSystem::InvalidLocation : PathPoints[0].Location;
}

FVector FNavigationPath::GetEndLocation() const
{
	return PathPoints.IsEmpty() ? FNavigationSystem::InvalidLocation : PathPoints.Last().Location;
}

const ANavigationData* FNavigationPath::GetNavigationDataUsed() const
{
	return NavigationDataUsed.Get();
}

void FNavigationPath::SetNavigationDataUsed(const ANavigationData* NavData)
{
	NavigationDataUsed = NavData;
}

double FNavigationPath::GetLength(int32 StartingIndex) const
{
	double Length = 0.0;
	// Each step adds the segment that ends at Index, so the loop starts one past the starting
	// point. With points at 0, 100 and 250 on a line, StartingIndex 1 gives 150; the last index or
	// beyond gives 0, and a negative one counts as 0.
	for (int32 Index = FMath::Max(StartingIndex, 0) + 1; Index < PathPoints.Num(); ++Index)
	{
		Length += FVector::Dist(PathPoints[Index - 1].Location, PathPoints[Index].Location);
	}
	return Length;
}

void FNavigationPath::ResetForRepath()
{
	PathPoints.Reset();
	// A negative cost makes GetCost fall back on the length. The querier, filter and navigation
	// data are kept for the next search.
	Cost = -1.0;
	bIsReady = false;
	bIsPartial = false;
}

void FNavMeshPath::ResetForRepath()
{
	FNavigationPath::ResetForRepath();
	PathCorridor.Reset();
	bStringPulled = false;
}

FMetaNavMeshPath::FMetaNavMeshPath(const TArray<FVector>& InWaypoints, const AController& Owner) : Waypoints(InWaypoints)
{
	Querier = &Owner;
	const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(Owner.GetWorld());
	const ANavigationData* NavData = NavSys ? NavSys->GetNavDataForActor(Owner) : nullptr;
	NavigationDataUsed = NavData;
	PathPoints.Reserve(Waypoints.Num());
	for (const FVector& Waypoint : Waypoints)
	{
		FNavLocation OnNavData;
		// Projection only looks up the polygon: the point keeps the waypoint's own location, and a
		// failed projection still adds it, so point and waypoint indices match.
		if (NavData && !Waypoint.ContainsNaN() && NavData->ProjectPoint(Waypoint, OnNavData, INVALID_NAVEXTENT))
		{
			PathPoints.Add(FNavPathPoint(Waypoint, OnNavData.NodeRef));
		}
		else
		{
			PathPoints.Add(FNavPathPoint(Waypoint));
		}
	}
}

FPathFindingQuery::FPathFindingQuery(const UObject* InOwner, const ANavigationData& InNavData, const FVector& Start, const FVector& End,
	FSharedConstNavQueryFilter SourceQueryFilter, FNavPathSharedPtr InPathInstanceToFill, bool bInRequireNavigableEndLocation)
	: Owner(InOwner), NavData(&InNavData), StartLocation(Start), EndLocation(End), QueryFilter(MoveTemp(SourceQueryFilter)),
	  PathInstanceToFill(MoveTemp(InPathInstanceToFill)), NavAgentProperties(InNavData.GetConfig()),
	  bRequireNavigableEndLocation(bInRequireNavigableEndLocation)
{
}

void UNavigationPath::SetPath(FNavPathSharedPtr Path)
{
	SharedPath = MoveTemp(Path);
	// The locations are copied once, so later changes to the shared path don't show here until
	// SetPath runs again. A null path leaves the list empty.
	PathPoints.Reset();
	if (SharedPath.IsValid())
	{
		for (const FNavPathPoint& Point : SharedPath->GetPathPoints())
		{
			PathPoints.Add(Point.Location);
		}
	}
}
