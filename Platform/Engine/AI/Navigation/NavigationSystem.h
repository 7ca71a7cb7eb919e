// UNavigationSystemV1: the world's navigation system (a world subsystem of game and editor worlds). It
// keeps the navigation bounds and the supported agents, builds one navigation mesh per agent on Build,
// picks the navigation data for an agent (GetNavDataForProps) and runs the point queries on it.
// FNavigationSystem::GetCurrent<UNavigationSystemV1>(World) finds it.
//
// Headless: nothing rebuilds by itself; Build (or Rebuild) makes the data from the collision as it is.
// Leaves out: navigation octree and dirty areas, automatic and runtime rebuilds, path finding, navigation
// invokers, links, crowd management, bounds volumes as actors (bounds are boxes given to AddNavigationBounds).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Math/Box.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/World/World.h"

class AActor;
class ANavigationData;
class ARecastNavMesh;
class UNavigationPath;

class UNavigationSystemV1 : public UWorldSubsystem
{
	KCLASS(UNavigationSystemV1, UWorldSubsystem)

public:
	UNavigationSystemV1() = default;

	// The agents navigation data is built for; the first one's data is the main navigation data. An
	// empty list builds for FNavDataConfig's default agent.
	TArray<FNavDataConfig> SupportedAgents;

	void AddNavigationBounds(const FBox& Bounds);
	void ClearNavigationBounds() { NavigationBounds.Reset(); }
	const TArray<FBox>& GetNavigationBounds() const { return NavigationBounds; }

	// Builds the navigation data of every supported agent (spawning it on first use). True when every
	// agent's data holds walkable polygons; false with a log line (no bounds, nothing walkable).
	bool Build();
	bool Rebuild() { return Build(); }

	ANavigationData* GetDefaultNavDataInstance() const;
	const TArray<ANavigationData*>& GetNavData() const { return NavDataSet; }
	// With one navigation data, that one; otherwise the data of the smallest agent that holds the given
	// one (radius and height), or none.
	ANavigationData* GetNavDataForProps(const FNavAgentProperties& AgentProperties) const;
	// The data for the agent of Actor (a pawn, or a controller's pawn: a character's capsule), or the
	// main data for an actor without one.
	ANavigationData* GetNavDataForActor(const AActor& Actor) const;
	// The navigation agent of Querier: a character's capsule, a controller's pawn's; unset otherwise.
	static FNavAgentProperties GetNavAgentPropertiesOf(const UObject* Querier);

	// Finds a path now (Detour's polygon search and string pulling on navigation meshes). The query's
	// navigation data none: the main data. Invalid, with a log line, without navigation data.
	FPathFindingResult FindPathSync(FPathFindingQuery Query, EPathFindingMode::Type Mode = EPathFindingMode::Regular) const;
	// The same, with the query's navigation data (when none) picked for AgentProperties.
	FPathFindingResult FindPathSync(const FNavAgentProperties& AgentProperties, FPathFindingQuery Query,
		EPathFindingMode::Type Mode = EPathFindingMode::Regular) const;
	// A path between two points for scripts, on the data of PathfindingContext's agent (the main data
	// without one), with FilterClass's filter (none: the context controller's default filter class,
	// else the data's default filter). Null without a world or navigation system; otherwise a path
	// object whose path is invalid when none was found, and for bad input (a point that is not finite,
	// a class that is not a navigation query filter), with a log line.
	static UNavigationPath* FindPathToLocationSynchronously(UObject* WorldContextObject, const FVector& PathStart,
		const FVector& PathEnd, AActor* PathfindingContext = nullptr, UClass* FilterClass = nullptr);

	// NavData none: the main navigation data. Filter none: the data's default filter.
	bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
		const ANavigationData* NavData = nullptr, FSharedConstNavQueryFilter QueryFilter = nullptr) const;
	// Extent zero or INVALID_NAVEXTENT: the data's default query extent.
	bool ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent = INVALID_NAVEXTENT,
		const ANavigationData* NavData = nullptr, FSharedConstNavQueryFilter QueryFilter = nullptr) const;

	void Deinitialize() override;

private:
	TArray<FBox> NavigationBounds;
	TArray<ANavigationData*> NavDataSet;
};

namespace FNavigationSystem
{
	// The world's navigation system of class T, or none.
	template <class T = UNavigationSystemV1>
	T* GetCurrent(const UWorld* World)
	{
		return World ? Cast<T>(World->GetSubsystem<UNavigationSystemV1>()) : nullptr;
	}
	// True for an extent a query should use as given (not zero, not INVALID_NAVEXTENT).
	bool IsValidExtent(const FVector& Extent);
}
