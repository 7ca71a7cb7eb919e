// Paths on the navigation data and the synchronous path query that makes them.
//
// FNavigationPath: the points of a path in walking order (each an FNavPathPoint: a location with its
// polygon and, at the start of a navigation link, the link it crosses), with its partial and ready
// flags; shared (FNavPathSharedPtr) between whoever asked for it and whoever follows it.
// FNavMeshPath adds the polygon corridor a navigation mesh search went through; FMetaNavMeshPath is a
// path of given waypoints (a point list handed over by a planner), followed point to point.
// FPathFindingQuery / FPathFindingResult: one synchronous path query and its answer.
// UNavigationPath: a path as an object, for scripts (UNavigationSystemV1::FindPathToLocationSynchronously).
// Leaves out: asynchronous queries, path observers and automatic re-pathing when the data changes,
// hierarchical search (the mode is accepted and searched as regular), path debug drawing.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Templates/SharedPointer.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/WeakObjectPtr.h"

class AController;
class ANavigationData;
class FNavigationPath;

using FNavPathSharedPtr = TSharedPtr<FNavigationPath>;
using FNavPathSharedRef = TSharedRef<FNavigationPath>;
using FNavPathWeakPtr = TWeakPtr<FNavigationPath>;

// Id of a navigation link of the navigation data (0: none).
using FNavLinkId = uint32;
inline constexpr FNavLinkId INVALID_NAVLINKID = 0;

struct FNavPathPoint : public FNavLocation
{
	// The link that starts at this point (the next point is where it lands), or INVALID_NAVLINKID.
	FNavLinkId LinkId = INVALID_NAVLINKID;

	FNavPathPoint() = default;
	explicit FNavPathPoint(const FVector& InLocation, NavNodeRef InNodeRef = INVALID_NAVNODEREF, FNavLinkId InLinkId = INVALID_NAVLINKID)
		: FNavLocation(InLocation, InNodeRef), LinkId(InLinkId)
	{
	}
	bool IsLinkStart() const { return LinkId != INVALID_NAVLINKID; }
};

class FNavigationPath : public TSharedFromThis<FNavigationPath>
{
public:
	FNavigationPath() = default;
	// A path through the given points (ready at once).
	explicit FNavigationPath(const TArray<FVector>& Points);
	virtual ~FNavigationPath() = default;

	TArray<FNavPathPoint>& GetPathPoints() { return PathPoints; }
	const TArray<FNavPathPoint>& GetPathPoints() const { return PathPoints; }
	int32 GetNumPoints() const { return PathPoints.Num(); }

	// Ready and with a segment to follow (two points or more).
	bool IsValid() const { return bIsReady && PathPoints.Num() > 1; }
	bool IsReady() const { return bIsReady; }
	void SetIsReady(bool bReady) { bIsReady = bReady; }
	void MarkReady() { bIsReady = true; }
	// The path ends short of the goal (at the reachable point nearest to it).
	bool IsPartial() const { return bIsPartial; }
	void SetIsPartial(bool bPartial) { bIsPartial = bPartial; }

	// First and last point; the invalid location without points.
	FVector GetStartLocation() const;
	FVector GetEndLocation() const;
	// Length along the points; from point StartingIndex on.
	double GetLength(int32 StartingIndex = 0) const;
	// Travel cost of the search that made the path (its length for paths not made by a search).
	double GetCost() const { return Cost >= 0.0 ? Cost : GetLength(); }
	void SetCost(double InCost) { Cost = InCost; }

	const ANavigationData* GetNavigationDataUsed() const;
	void SetNavigationDataUsed(const ANavigationData* NavData);
	const UObject* GetQuerier() const { return Querier.Get(); }
	void SetQuerier(const UObject* InQuerier) { Querier = InQuerier; }
	FSharedConstNavQueryFilter GetFilter() const { return Filter; }
	void SetFilter(FSharedConstNavQueryFilter InFilter) { Filter = MoveTemp(InFilter); }

	// Clears the points and flags (the path may be filled again).
	virtual void ResetForRepath();

	// This path as a T (FNavMeshPath, FMetaNavMeshPath), or null when it is not one.
	template <class T>
	T* CastPath()
	{
		return dynamic_cast<T*>(this);
	}
	template <class T>
	const T* CastPath() const
	{
		return dynamic_cast<const T*>(this);
	}

protected:
	TArray<FNavPathPoint> PathPoints;
	TWeakObjectPtr<const ANavigationData> NavigationDataUsed;
	TWeakObjectPtr<const UObject> Querier;
	FSharedConstNavQueryFilter Filter;
	double Cost = -1.0;
	bool bIsReady = false;
	bool bIsPartial = false;
};

// A path found on a navigation mesh: the string-pulled points and the polygons they cross.
class FNavMeshPath : public FNavigationPath
{
public:
	FNavMeshPath() = default;

	// Polygons from the start's to the end's, in walking order.
	TArray<NavNodeRef> PathCorridor;
	// Whether the points were pulled tight through the corridor (else one point per polygon crossed).
	bool bStringPulled = false;

	void ResetForRepath() override;
};

// A path through waypoints (a plan made elsewhere), followed from one waypoint to the next. The owner's
// navigation data is the path's, and the waypoints keep their order; a waypoint on the navigation data
// carries its polygon.
class FMetaNavMeshPath : public FNavMeshPath
{
public:
	FMetaNavMeshPath(const TArray<FVector>& InWaypoints, const AController& Owner);

	const TArray<FVector>& GetWaypointArray() const { return Waypoints; }

private:
	TArray<FVector> Waypoints;
};

namespace ENavigationQueryResult
{
	enum Type : uint8
	{
		// The query could not be run (bad input, no navigation data).
		Invalid,
		Error,
		// Run, and nothing found.
		Fail,
		Success,
	};
}

namespace EPathFindingMode
{
	enum Type : uint8
	{
		Regular,
		Hierarchical,
	};
}

struct FPathFindingQuery
{
	TWeakObjectPtr<const UObject> Owner;
	TWeakObjectPtr<const ANavigationData> NavData;
	FVector StartLocation = FVector::ZeroVector;
	FVector EndLocation = FVector::ZeroVector;
	// None: the navigation data's default filter.
	FSharedConstNavQueryFilter QueryFilter;
	// A path to fill in place of a new one.
	FNavPathSharedPtr PathInstanceToFill;
	FNavAgentProperties NavAgentProperties;
	// A goal that cannot be reached gives the path to the reachable point nearest to it.
	bool bAllowPartialPaths = true;
	// The goal must lie on the navigation data (within the query extent).
	bool bRequireNavigableEndLocation = true;

	FPathFindingQuery() = default;
	FPathFindingQuery(const UObject* InOwner, const ANavigationData& InNavData, const FVector& Start, const FVector& End,
		FSharedConstNavQueryFilter SourceQueryFilter = nullptr, FNavPathSharedPtr InPathInstanceToFill = nullptr,
		bool bInRequireNavigableEndLocation = true);

	FPathFindingQuery& SetAllowPartialPaths(bool bAllow)
	{
		bAllowPartialPaths = bAllow;
		return *this;
	}
	FPathFindingQuery& SetRequireNavigableEndLocation(bool bRequire)
	{
		bRequireNavigableEndLocation = bRequire;
		return *this;
	}
	FPathFindingQuery& SetNavAgentProperties(const FNavAgentProperties& Properties)
	{
		NavAgentProperties = Properties;
		return *this;
	}
};

struct FPathFindingResult
{
	FNavPathSharedPtr Path;
	ENavigationQueryResult::Type Result = ENavigationQueryResult::Invalid;

	FPathFindingResult() = default;
	explicit FPathFindingResult(ENavigationQueryResult::Type InResult) : Result(InResult) {}

	bool IsSuccessful() const { return Result == ENavigationQueryResult::Success; }
	bool IsPartial() const { return Path.IsValid() && Path->IsPartial(); }
};

// A path as an object for scripts: its points, whether it is partial, and the path it wraps.
class UNavigationPath : public UObject
{
	KCLASS(UNavigationPath, UObject)

public:
	UNavigationPath() = default;

	TArray<FVector> PathPoints;

	// A ready path with two points or more.
	bool IsValid() const { return SharedPath.IsValid() && SharedPath->IsValid(); }
	bool IsPartial() const { return SharedPath.IsValid() && SharedPath->IsPartial(); }
	double GetPathLength() const { return SharedPath.IsValid() ? SharedPath->GetLength() : -1.0; }
	double GetPathCost() const { return SharedPath.IsValid() ? SharedPath->GetCost() : -1.0; }
	FNavPathSharedPtr GetPath() const { return SharedPath; }
	// Wraps Path, taking its points.
	void SetPath(FNavPathSharedPtr Path);

private:
	FNavPathSharedPtr SharedPath;
};
