// UNavigationSystemV1: the world's navigation system (a world subsystem of game and editor worlds). It
// keeps the navigation bounds and the supported agents, builds one navigation mesh per agent, picks the
// navigation data for an agent (GetNavDataForProps) and runs the point and path queries on it.
// FNavigationSystem::GetCurrent<UNavigationSystemV1>(World) finds it.
//
// Building: only server, standalone and editor worlds build navigation data; in a client world the
// system exists, builds nothing and its queries find no data. When play begins the system announces
// itself (UNavigationSystemBase::OnNavigationInitStartStaticDelegate), then builds its data unless a
// build lock is held: the whole bounds, or, with bGenerateNavigationOnlyAroundNavigationInvokers, the
// tiles around its navigation invokers (within each invoker's generation radius; tiles beyond every
// invoker's removal radius are dropped), updated as they move. A change of navigation-relevant geometry
// marks the tiles around it, which are rebuilt on a later tick. Build locks (AddNavigationBuildLock /
// RemoveNavigationBuildLock) hold every build back; releasing the last one rebuilds when asked to.
// Every build logs its region, polygon count and time. Settings and bounds come from the engine ini,
// section "/Script/NavigationSystem.NavigationSystemV1".
// Leaves out: a navigation octree (geometry is gathered from the world when a tile is built),
// asynchronous path queries, crowd management, bounds volumes as actors (bounds are boxes given in the
// ini or to AddNavigationBounds).
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Delegates/Delegate.h"
#include "Core/Math/Box.h"
#include "Core/Math/IntPoint.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Engine/Subsystems/WorldSubsystem.h"
#include "Engine/World/World.h"

#include <limits>

class AActor;
class ANavigationData;
class ARecastNavMesh;
class UNavigationInvokerComponent;
class UNavigationPath;
class UNavigationSystemBase;
class UPrimitiveComponent;

DECLARE_MULTICAST_DELEGATE_OneParam(FOnNavigationInitStart, const UNavigationSystemBase&);

namespace ENavigationBuildLock
{
	enum Type : uint8
	{
		NoUpdateInEditor = 1 << 1,
		NoUpdateInPIE = 1 << 2,
		// Held from the start until the first build may run.
		InitialLock = 1 << 3,
		Custom = 1 << 4,
	};
}

enum class ELockRemovalRebuildAction : uint8
{
	Rebuild,
	RebuildIfNotInEditor,
	NoRebuild,
};

// The navigation systems' common base.
class UNavigationSystemBase : public UTickableWorldSubsystem
{
	KCLASS(UNavigationSystemBase, UTickableWorldSubsystem, KCLASS_FLAGS(CLASS_Abstract))

public:
	UNavigationSystemBase() = default;

	// Broadcast when a world's navigation system starts up, before its first build: listeners may take
	// a build lock to hold that build back.
	static FOnNavigationInitStart& OnNavigationInitStartStaticDelegate();
};

class UNavigationSystemV1 : public UNavigationSystemBase
{
	KCLASS(UNavigationSystemV1, UNavigationSystemBase, KCLASS_CONFIG(Engine), KPROPERTY(bGenerateNavigationOnlyAroundNavigationInvokers, CPF_Config),
		KPROPERTY(bInitialBuildingLocked, CPF_Config), KPROPERTY(ActiveTilesUpdateInterval, CPF_Config),
		KPROPERTY(DirtyAreasUpdateFreq, CPF_Config), KPROPERTY(NavigationBounds, CPF_Config))

public:
	UNavigationSystemV1() = default;

	// The agents navigation data is built for; the first one's data is the main navigation data. An
	// empty list builds for FNavDataConfig's default agent.
	TArray<FNavDataConfig> SupportedAgents;

	// Build only the tiles around navigation invokers (inside the bounds), not the whole bounds.
	bool bGenerateNavigationOnlyAroundNavigationInvokers = false;
	// The first build waits for the initial build lock, taken when play begins, to be released.
	bool bInitialBuildingLocked = false;
	// Seconds between two updates of the tiles around the invokers.
	float ActiveTilesUpdateInterval = 1.f;
	// Rebuilds of changed tiles per second (at most).
	float DirtyAreasUpdateFreq = 10.f;

	// Bounds added here replace those of the ini.
	void AddNavigationBounds(const FBox& Bounds);
	void ClearNavigationBounds();
	const TArray<FBox>& GetNavigationBounds() const { return NavigationBounds; }

	// Builds the navigation data of every supported agent inside the whole bounds now (spawning it on
	// first use). True when every agent's data holds walkable polygons; false with a log line (a client
	// world, a build lock held, no bounds, nothing walkable).
	bool Build();
	bool Rebuild() { return Build(); }
	// Whether this world builds navigation data at all (server, standalone and editor worlds).
	bool CanBuildNavigationData() const;

	// Build locks: while any is held nothing is built; the changes wait.
	void AddNavigationBuildLock(uint8 Flags);
	void RemoveNavigationBuildLock(uint8 Flags, ELockRemovalRebuildAction RebuildAction = ELockRemovalRebuildAction::Rebuild);
	bool IsNavigationBuildingLocked(uint8 Flags = 0xff) const { return (NavBuildingLockFlags & Flags) != 0; }
	void SetInitialBuildingLocked(bool bLocked) { bInitialBuildingLocked = bLocked; }

	// Invokers (UNavigationInvokerComponent registers itself while registered with an active world).
	void RegisterInvoker(UNavigationInvokerComponent& Invoker);
	void UnregisterInvoker(UNavigationInvokerComponent& Invoker);
	int32 GetNumInvokers() const { return Invokers.Num(); }
	// Updates the tiles around the invokers now (the tick does it every ActiveTilesUpdateInterval).
	void UpdateInvokerTiles();
	// Marks the tiles touching Box for a rebuild; RebuildDirtyAreas rebuilds them (the tick does it).
	void AddDirtyArea(const FBox& Box);
	bool HasDirtyAreas() const { return !DirtyAreas.IsEmpty(); }
	void RebuildDirtyAreas();
	// Builds the system ran since play began (each logged).
	int32 GetNumBuilds() const { return NumBuilds; }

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

	// NavData none: the main navigation data. Filter none: the data's default filter.
	bool GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
		const ANavigationData* NavData = nullptr, FSharedConstNavQueryFilter QueryFilter = nullptr) const;
	// Extent zero or INVALID_NAVEXTENT: the data's default query extent.
	bool ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent = INVALID_NAVEXTENT,
		const ANavigationData* NavData = nullptr, FSharedConstNavQueryFilter QueryFilter = nullptr) const;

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

	void Initialize(FSubsystemCollectionBase& Collection) override;
	void OnWorldBeginPlay(UWorld& InWorld) override;
	void Deinitialize() override;
	void Tick(float DeltaTime) override;

private:
	// Spawns or drops navigation data to match the agents; false with a log line when it cannot.
	bool EnsureNavData();
	// The tiles the invokers want built (inside the bounds) and those they keep.
	void GatherInvokerTiles(const ARecastNavMesh& NavMesh, TArray<FIntPoint>& OutWanted, TArray<FIntPoint>& OutKept) const;
	void LogBuild(const TCHAR* What, const struct FNavTileBuildStats& Stats);

	TArray<FBox> NavigationBounds;
	bool bBoundsFromConfig = false;
	TArray<ANavigationData*> NavDataSet;
	TArray<TWeakObjectPtr<UNavigationInvokerComponent>> Invokers;
	TArray<FBox> DirtyAreas;
	uint8 NavBuildingLockFlags = 0;
	// A build was asked for while locked.
	bool bRebuildPending = false;
	// Data was built for the whole bounds (Build): invokers add and drop nothing.
	bool bWholeBoundsBuilt = false;
	bool bInitialBuildDone = false;
	float TimeSinceInvokerUpdate = 0.f;
	float TimeSinceDirtyUpdate = 0.f;
	int32 NumBuilds = 0;
};

enum class ENavigationRelevance : uint8
{
	None,
	// Walked on (static geometry).
	Geometry,
	// Marks its area (a dynamic obstacle).
	Obstacle,
};

// Registers the navigation classes (so that config and content can name them); idempotent.
void RegisterNavigationClasses();

namespace FNavigationSystem
{
	// The location that means "no location": every component the largest double.
	inline const FVector InvalidLocation = FVector(std::numeric_limits<double>::max());
	inline bool IsValidLocation(const FVector& Location)
	{
		return !Location.ContainsNaN() && Location.X != InvalidLocation.X && Location.Y != InvalidLocation.Y && Location.Z != InvalidLocation.Z;
	}

	// The world's navigation system of class T, or none.
	template <class T = UNavigationSystemV1>
	T* GetCurrent(const UWorld* World)
	{
		return World ? Cast<T>(World->GetSubsystem<UNavigationSystemV1>()) : nullptr;
	}
	// True for an extent a query should use as given (not zero, not INVALID_NAVEXTENT).
	bool IsValidExtent(const FVector& Extent);

	// How Component takes part in navigation: registered with its physics state and able to affect
	// navigation; a shape marked as a dynamic obstacle is an obstacle; otherwise static components with
	// query collision that block the Pawn channel are geometry; everything else is nothing.
	ENavigationRelevance GetNavigationRelevance(const UPrimitiveComponent& Component);
	// Component appeared, moved, changed or goes; DirtyBounds covers where it was and is. Marks the
	// navigation there for a rebuild when the component is relevant.
	void OnComponentChanged(const UPrimitiveComponent& Component, const FBox& DirtyBounds);
}
