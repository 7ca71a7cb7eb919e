// ANavigationData: navigation data for one agent (FNavDataConfig) built over the navigation system's
// bounds, answering point queries. ARecastNavMesh is the one kind made here.
// Leaves out: raycasts on the navigation data, streaming, rendering, serialisation (the data lives in
// memory and is built by the navigation system).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Engine/GameFramework/Actor.h"

class UBaseGeneratedNavLinksProxy;

class ANavigationData : public AActor
{
	KCLASS(ANavigationData, AActor, KCLASS_FLAGS(CLASS_Abstract))

public:
	ANavigationData();

	const FNavDataConfig& GetConfig() const { return NavDataConfig; }
	void SetConfig(const FNavDataConfig& InConfig) { NavDataConfig = InConfig; }
	// The config's query extent when Extent is zero or INVALID_NAVEXTENT, else Extent.
	FVector GetQueryExtent(const FVector& Extent) const;

	// Builds the data anew from the static collision of the world inside Bounds. False (with a log line)
	// when nothing walkable could be built; the old data is then gone.
	virtual bool RebuildAll(const TArray<FBox>& Bounds) = 0;
	// Whether the last build produced anything to query.
	virtual bool IsBuilt() const = 0;

	virtual FSharedConstNavQueryFilter GetDefaultQueryFilter() const = 0;

	// The point on the navigation data nearest to Point inside the box Point +- Extent (a zero extent:
	// the default query extent). The default filter when Filter is none.
	virtual bool ProjectPoint(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
		FSharedConstNavQueryFilter Filter = nullptr, const UObject* Querier = nullptr) const = 0;
	// A random point of the navigation data at most Radius (horizontally) from Origin, reachable from
	// Origin's projection.
	virtual bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
		FSharedConstNavQueryFilter Filter = nullptr, const UObject* Querier = nullptr) const = 0;

	// A path from the query's start to its end (each projected onto the data first), with the query's
	// filter (none: the default filter). Invalid for bad input (a point that is not finite) or data not
	// built, Fail when no path (or only a partial one the query does not allow) exists.
	virtual FPathFindingResult FindPath(const FPathFindingQuery& Query) const = 0;
	// The proxy of the navigation link LinkId (a point's FNavPathPoint::LinkId), or none.
	virtual UBaseGeneratedNavLinksProxy* GetLinkProxy(FNavLinkId LinkId) const { return nullptr; }

protected:
	FNavDataConfig NavDataConfig;
};
