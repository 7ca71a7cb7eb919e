/*
 * Decides when and where navigation meshes are built, and routes path and point queries to the
 * mesh that fits the agent. Settings load in Initialize, and the first build comes at begin play
 * unless a lock holds it back. After that Tick drives two timed jobs: tiles around invokers, and
 * tiles touched by changed geometry. Both work on NavDataSet, which EnsureNavData keeps matched by
 * index to the supported agents. Building the whole bounds once turns the invoker job off, while
 * queries just read whatever data is present.
 */
#include "Engine/AI/Navigation/NavigationSystem.h"

#include "Core/HAL/PlatformTime.h"
#include "Engine/AI/Navigation/BaseGeneratedNavLinksProxy.h"
#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/NavigationInvokerComponent.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/Settings/ConfigProperties.h"
#include "Core/Config/ConfigCache.h"
#include "Object/UObject/UObjectGlobals.h"

#include <algorithm>
#include <cmath>

namespace
{
	const TCHAR* const ConfigSection = TEXT("/Script/NavigationSystem.NavigationSystemV1");

	FString DescribeRegion(const FBox& Region)
	{
		if (!Region.IsValid)
		{
			return TEXT("none");
		}
		return FString::Printf(TEXT("X %.0f..%.0f Y %.0f..%.0f"), Region.Min.X, Region.Max.X, Region.Min.Y, Region.Max.Y);
	}

	bool ContainsTile(const TArray<FIntPoint>& Tiles, const FIntPoint& Tile)
	{
		return Tiles.Contains(Tile);
	}
}

void RegisterNavigationClasses()
{
	UNavigationSystemV1::StaticClass();
	ARecastNavMesh::StaticClass();
	UNavigationQueryFilter::StaticClass();
	UNavigationInvokerComponent::StaticClass();
	UNavigationPath::StaticClass();
	UNavArea_Default::StaticClass();
	UNavArea_Null::StaticClass();
	UBaseGeneratedNavLinksProxy::StaticClass();
}

FOnNavigationInitStart& UNavigationSystemBase::OnNavigationInitStartStaticDelegate()
{
	// Built at first use, so listeners can bind before any navigation system exists. One delegate
	// serves all worlds, and the broadcast passes the system that is starting.
	static FOnNavigationInitStart Delegate;
	return Delegate;
}

bool FNavigationSystem::IsValidExtent(const FVector& Extent)
{
	return !Extent.IsNearlyZero() && !Extent.Equals(INVALID_NAVEXTENT);
}

ENavigationRelevance FNavigationSystem::GetNavigationRelevance(const UPrimitiveComponent& Component)
{
	if (!Component.CanEverAffectNavigation() || !Component.IsRegistered() || !Component.IsPhysicsStateCreated())
	{
		return ENavigationRelevance::None;
	}
	// Tested before the geometry rule, so a shape flagged as a dynamic obstacle counts as one
	// whatever its mobility or its response to pawns.
	if (const UShapeComponent* Shape = Cast<UShapeComponent>(&Component); Shape && Shape->bDynamicObstacle)
	{
		return ENavigationRelevance::Obstacle;
	}
	// Only static components that block pawns shape the mesh as geometry. A movable one gives
	// None, so moving it dirties no area.
	if (Component.GetMobility() == EComponentMobility::Static && Component.IsQueryCollisionEnabled()
		&& Component.GetCollisionResponseToChannel(ECC_Pawn) == ECR_Block)
	{
		return ENavigationRelevance::Geometry;
	}
	return ENavigationRelevance::None;
}

void FNavigationSystem::OnComponentChanged(const UPrimitiveComponent& Component, const FBox& DirtyBounds)
{
	// Relevance is judged at the time of the call. A component about to go away has to be reported
	// while it is still registered and has its physics state; afterwards it counts as None and its
	// old place is not rebuilt.
	if (!Component.CanEverAffectNavigation() || !DirtyBounds.IsValid || GetNavigationRelevance(Component) == ENavigationRelevance::None)
	{
		return;
	}
	if (UNavigationSystemV1* NavSys = GetCurrent<UNavigationSystemV1>(Component.GetWorld()))
	{
		NavSys->AddDirtyArea(DirtyBounds);
	}
}

void UNavigationSystemV1::Initialize(FSubsystemCollectionBase& Collection)
{
	Super::Initialize(Collection);
	// The ini names navigation classes (areas, link proxies).
	RegisterNavigationClasses();
	TArray<FString> Errors;
	ConfigProperties::LoadConfigProperties(*this, ConfigSection, GEngineIni, &Errors);
	for (const FString& Error : Errors)
	{
		UE_LOG(LogNavigation, Warning, TEXT("Navigation system settings: %s"), *Error);
	}
	// The ini gives corners only: a box whose corners are in order is a box.
	TArray<FBox> FromConfig;
	for (const FBox& Box : NavigationBounds)
	{
		// Equal corners pass, so a box may be flat on an axis. An entry that fails is logged and
		// left out, and the others still count.
		if (Box.Min.X <= Box.Max.X && Box.Min.Y <= Box.Max.Y && Box.Min.Z <= Box.Max.Z && !Box.Min.ContainsNaN() && !Box.Max.ContainsNaN())
		{
			FromConfig.Add(FBox(Box.Min, Box.Max));
		}
		else
		{
			UE_LOG(LogNavigation, Warning, TEXT("Navigation system settings: the bounds %s are not a box"), *Box.ToString());
		}
	}
	NavigationBounds = MoveTemp(FromConfig);
	// Remembers that these bounds are only the configured ones, which the first
	// AddNavigationBounds call replaces.
	bBoundsFromConfig = !NavigationBounds.IsEmpty();
}

bool UNavigationSystemV1::CanBuildNavigationData() const
{
	const UWorld* World = GetWorld();
	return World != nullptr && World->GetNetMode() != NM_Client;
}

void UNavigationSystemV1::OnWorldBeginPlay(UWorld& InWorld)
{
	Super::OnWorldBeginPlay(InWorld);
	if (!CanBuildNavigationData())
	{
		UE_LOG(LogNavigation, Log, TEXT("Navigation: %s is a client world, which builds no navigation data"), *InWorld.GetName());
		return;
	}
	// Sent before the locks and bounds are looked at, so a listener can still add either and have
	// it count for this first build.
	OnNavigationInitStartStaticDelegate().Broadcast(*this);
	if (bInitialBuildingLocked)
	{
		AddNavigationBuildLock(ENavigationBuildLock::InitialLock);
	}
	if (IsNavigationBuildingLocked())
	{
		// bInitialBuildDone stays false on this way out, so Tick does nothing until the lock is
		// removed with a rebuild or Build is called successfully past its checks.
		bRebuildPending = true;
		return;
	}
	// Set even when there are no bounds yet. Around invokers, Tick then starts building once
	// bounds are added; for the whole bounds, Build has to be called.
	bInitialBuildDone = true;
	if (NavigationBounds.IsEmpty())
	{
		return;
	}
	if (bGenerateNavigationOnlyAroundNavigationInvokers)
	{
		UpdateInvokerTiles();
	}
	else
	{
		Build();
	}
}

void UNavigationSystemV1::AddNavigationBounds(const FBox& Bounds)
{
	if (!Bounds.IsValid || Bounds.Min.ContainsNaN() || Bounds.Max.ContainsNaN())
	{
		UE_LOG(LogNavigation, Warning, TEXT("AddNavigationBounds: %s is not a box"), *Bounds.ToString());
		return;
	}
	// Bounds from code replace the configured ones instead of joining them. With two boxes from
	// the ini, the first call leaves one box, its own, and the second call makes two.
	if (bBoundsFromConfig)
	{
		NavigationBounds.Reset();
		bBoundsFromConfig = false;
	}
	NavigationBounds.Add(Bounds);
}

void UNavigationSystemV1::ClearNavigationBounds()
{
	NavigationBounds.Reset();
	bBoundsFromConfig = false;
}

// Slot N of NavDataSet serves agent N. Dead entries are removed first, which shifts later ones
// down, so the config is set again on every slot at each call and not only on new meshes. Returns
// false when a mesh could not be spawned.
bool UNavigationSystemV1::EnsureNavData()
{
	UWorld* World = GetWorld();
	TArray<FNavDataConfig> Agents = SupportedAgents;
	if (Agents.IsEmpty())
	{
		// With no agents listed, one default config still gives the world a mesh.
		Agents.Add(FNavDataConfig());
	}
	NavDataSet.RemoveAll([](const ANavigationData* Data) { return !IsValid(Data); });
	bool bAll = true;
	for (int32 Index = 0; Index < Agents.Num(); ++Index)
	{
		if (!NavDataSet.IsValidIndex(Index))
		{
			ARecastNavMesh* NavMesh = World->SpawnActor<ARecastNavMesh>();
			if (NavMesh == nullptr)
			{
				UE_LOG(LogNavigation, Warning, TEXT("Navigation build: could not spawn the navigation mesh for agent %s"), *Agents[Index].Name.ToString());
				bAll = false;
				// Going on would break the pairing: the mesh of the next agent would be added in
				// the slot this one left empty, and its own index would not exist.
				break;
			}
			TArray<FString> Errors;
			ConfigProperties::LoadConfigProperties(*NavMesh, TEXT("/Script/NavigationSystem.RecastNavMesh"), GEngineIni, &Errors);
			for (const FString& Error : Errors)
			{
				UE_LOG(LogNavigation, Warning, TEXT("Navigation mesh settings: %s"), *Error);
			}
			NavDataSet.Add(NavMesh);
		}
		// Comes after the ini settings of a new mesh, so the agent's config is applied on top of
		// them.
		NavDataSet[Index]->SetConfig(Agents[Index]);
	}
	// Data of agents no longer supported.
	while (NavDataSet.Num() > Agents.Num())
	{
		NavDataSet.Pop()->Destroy();
	}
	return bAll;
}

// Rebuilds all data over the whole bounds at once, within the call. Returns false when a check
// stops it or when any mesh could not be spawned or built; a failed mesh does not keep the others
// from being built.
bool UNavigationSystemV1::Build()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return false;
	}
	if (!CanBuildNavigationData())
	{
		UE_LOG(LogNavigation, Warning, TEXT("Navigation build: %s is a client world, which builds no navigation data"), *World->GetName());
		return false;
	}
	if (IsNavigationBuildingLocked())
	{
		UE_LOG(LogNavigation, Log, TEXT("Navigation build: held back by a build lock in %s"), *World->GetName());
		bRebuildPending = true;
		return false;
	}
	if (NavigationBounds.IsEmpty())
	{
		UE_LOG(LogNavigation, Warning, TEXT("Navigation build: no navigation bounds in %s"), *World->GetName());
		return false;
	}
	bRebuildPending = false;
	bInitialBuildDone = true;
	// The full rebuild reads the geometry as it is now, so changes noted earlier need no second
	// pass.
	DirtyAreas.Reset();
	bool bAllBuilt = EnsureNavData();
	for (ANavigationData* NavData : NavDataSet)
	{
		const double Start = FPlatformTime::Seconds();
		// The compound assignment does not short-circuit, so RebuildAll runs for each mesh even
		// after an earlier one failed.
		bAllBuilt &= NavData->RebuildAll(NavigationBounds);
		if (const ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(NavData))
		{
			FNavTileBuildStats Stats;
			Stats.TilesBuilt = NavMesh->GetBuiltTiles().Num();
			Stats.PolygonsBuilt = Stats.TotalPolygons = NavMesh->GetNumPolygons();
			Stats.LinksBuilt = NavMesh->GetGeneratedLinks().Num();
			for (const FBox& Box : NavigationBounds)
			{
				Stats.Region += Box;
			}
			Stats.Seconds = FPlatformTime::Seconds() - Start;
			LogBuild(TEXT("the whole bounds"), Stats);
		}
	}
	// From here on UpdateInvokerTiles returns early, so tiles far from invokers are not dropped,
	// and RebuildDirtyAreas may build tiles that the mesh does not hold yet.
	bWholeBoundsBuilt = true;
	return bAllBuilt;
}

void UNavigationSystemV1::LogBuild(const TCHAR* What, const FNavTileBuildStats& Stats)
{
	// Counts logged builds, not calls: one Build with two agents' meshes adds two.
	++NumBuilds;
	UE_LOG(LogNavigation, Log, TEXT("Navigation built around %s: region %s, %d tiles built, %d dropped, %d polygons (%d in all), %d links, %.1f ms"),
		What, *DescribeRegion(Stats.Region), Stats.TilesBuilt, Stats.TilesRemoved, Stats.PolygonsBuilt, Stats.TotalPolygons, Stats.LinksBuilt,
		Stats.Seconds * 1000.0);
}

void UNavigationSystemV1::AddNavigationBuildLock(uint8 Flags)
{
	NavBuildingLockFlags |= Flags;
}

void UNavigationSystemV1::RemoveNavigationBuildLock(uint8 Flags, ELockRemovalRebuildAction RebuildAction)
{
	// Only the step from locked to unlocked may start a build. With flags 3, removing 1 leaves 2
	// and nothing happens; removing 2 after that clears the last flag and goes on.
	const bool bWasLocked = IsNavigationBuildingLocked();
	NavBuildingLockFlags &= uint8(~Flags);
	if (!bWasLocked || IsNavigationBuildingLocked() || !CanBuildNavigationData())
	{
		return;
	}
	const bool bRebuild = RebuildAction == ELockRemovalRebuildAction::Rebuild
		|| (RebuildAction == ELockRemovalRebuildAction::RebuildIfNotInEditor && !(GetWorld() && GetWorld()->IsEditorWorld()));
	// Leaving here does not set bInitialBuildDone, so if the first build was still held back, Tick
	// stays idle until something calls Build.
	if (!bRebuild || NavigationBounds.IsEmpty())
	{
		return;
	}
	bInitialBuildDone = true;
	if (bGenerateNavigationOnlyAroundNavigationInvokers && !bWholeBoundsBuilt)
	{
		UpdateInvokerTiles();
		// Areas are still collected during a lock, so they are handled at once here. In the other
		// branch Build discards them, since it covers everything.
		RebuildDirtyAreas();
	}
	else
	{
		Build();
	}
}

void UNavigationSystemV1::RegisterInvoker(UNavigationInvokerComponent& Invoker)
{
	Invokers.RemoveAll([](const TWeakObjectPtr<UNavigationInvokerComponent>& Weak) { return !Weak.IsValid(); });
	if (!Invokers.Contains(&Invoker))
	{
		Invokers.Add(&Invoker);
		// A new invoker gets its tiles at the next tick.
		TimeSinceInvokerUpdate = ActiveTilesUpdateInterval;
	}
}

// Only the list changes here. The tiles around the invoker go at the next timed update, unless
// another invoker keeps them.
void UNavigationSystemV1::UnregisterInvoker(UNavigationInvokerComponent& Invoker)
{
	Invokers.RemoveAll([&Invoker](const TWeakObjectPtr<UNavigationInvokerComponent>& Weak) { return !Weak.IsValid() || Weak.Get() == &Invoker; });
}

// Adds to OutWanted the tiles within each invoker's generation radius and to OutKept those within
// its removal radius. Tiles reached by several invokers are listed once, and tiles outside the
// navigation bounds are left out.
void UNavigationSystemV1::GatherInvokerTiles(const ARecastNavMesh& NavMesh, TArray<FIntPoint>& OutWanted, TArray<FIntPoint>& OutKept) const
{
	const double TileWidth = NavMesh.GetTileWidth();
	auto TilesWithin = [&](const FVector& Center, double Radius, TArray<FIntPoint>& Out)
	{
		const FBox Box(Center - FVector(Radius, Radius, 0.0), Center + FVector(Radius, Radius, 0.0));
		for (const FIntPoint& Tile : NavMesh.GetTilesTouching(Box))
		{
			// The tile's nearest point to the centre lies within the radius.
			const double MinX = Tile.X * TileWidth;
			const double MinY = Tile.Y * TileWidth;
			// Distance from the centre to the tile along X, zero when the centre is inside its
			// span. For a tile from 2000 to 3000, a centre at 1500 gives 500, one at 2400 gives 0
			// and one at 3200 gives 200.
			const double DX = FMath::Max(FMath::Max(MinX - Center.X, 0.0), Center.X - (MinX + TileWidth));
			const double DY = FMath::Max(FMath::Max(MinY - Center.Y, 0.0), Center.Y - (MinY + TileWidth));
			// The box query also returns corner tiles that the circle misses. With radius 600 and
			// both distances 500, 500000 is more than 360000, so the tile is skipped.
			if (DX * DX + DY * DY > Radius * Radius || Out.Contains(Tile))
			{
				continue;
			}
			const FBox Column = NavMesh.GetTileBounds(Tile, -1.0e30, 1.0e30);
			for (const FBox& Bounds : NavigationBounds)
			{
				if (Bounds.IntersectXY(Column))
				{
					Out.Add(Tile);
					// One box is enough; going on could list the tile again for overlapping
					// bounds.
					break;
				}
			}
		}
	};
	for (const TWeakObjectPtr<UNavigationInvokerComponent>& Weak : Invokers)
	{
		const UNavigationInvokerComponent* Invoker = Weak.Get();
		if (Invoker == nullptr)
		{
			continue;
		}
		const FVector Location = Invoker->GetInvokerLocation();
		TilesWithin(Location, Invoker->GetGenerationRadius(), OutWanted);
		// The gap between the radii stops tiles from flickering. With 3000 and 5000, a tile 4000
		// away is not built for this invoker, but stays if it was built when the invoker was
		// nearer.
		TilesWithin(Location, Invoker->GetRemovalRadius(), OutKept);
	}
}

void UNavigationSystemV1::UpdateInvokerTiles()
{
	if (!CanBuildNavigationData() || IsNavigationBuildingLocked() || bWholeBoundsBuilt || NavigationBounds.IsEmpty())
	{
		return;
	}
	// Reset before the checks below, so if spawning a mesh fails the next try waits a full
	// interval instead of coming every tick.
	TimeSinceInvokerUpdate = 0.f;
	// Avoids spawning empty meshes when nobody asks for any. If meshes exist but the invokers are
	// gone, the update goes on so that their tiles are removed.
	if (Invokers.IsEmpty() && NavDataSet.IsEmpty())
	{
		return;
	}
	if (!EnsureNavData())
	{
		return;
	}
	for (ANavigationData* NavData : NavDataSet)
	{
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(NavData);
		if (NavMesh == nullptr)
		{
			continue;
		}
		TArray<FIntPoint> Wanted;
		TArray<FIntPoint> Kept;
		GatherInvokerTiles(*NavMesh, Wanted, Kept);
		TArray<FIntPoint> ToBuild;
		for (const FIntPoint& Tile : Wanted)
		{
			// Tiles already present are left alone; changes to their geometry are the work of
			// RebuildDirtyAreas.
			if (!NavMesh->HasTile(Tile))
			{
				ToBuild.Add(Tile);
			}
		}
		TArray<FIntPoint> ToRemove;
		for (const FIntPoint& Tile : NavMesh->GetBuiltTiles())
		{
			if (!ContainsTile(Kept, Tile))
			{
				ToRemove.Add(Tile);
			}
		}
		if (ToBuild.IsEmpty() && ToRemove.IsEmpty())
		{
			continue;
		}
		FNavTileBuildStats Stats = NavMesh->RemoveTiles(ToRemove);
		if (!ToBuild.IsEmpty())
		{
			// BuildTiles returns fresh statistics that replace those of the removal, so the
			// removed count is carried over for the log line.
			const int32 Removed = Stats.TilesRemoved;
			Stats = NavMesh->BuildTiles(ToBuild, NavigationBounds);
			Stats.TilesRemoved = Removed;
		}
		LogBuild(*FString::Printf(TEXT("%d invokers"), Invokers.Num()), Stats);
	}
}

void UNavigationSystemV1::AddDirtyArea(const FBox& Box)
{
	if (!CanBuildNavigationData() || !Box.IsValid)
	{
		return;
	}
	// Merges the box into the first area it meets: 0 to 100 and 50 to 200 along X become 0 to 200.
	// The grown area may then overlap others in the list, which costs little, because
	// RebuildDirtyAreas lists each tile once. Locks are not checked, so changes made under a lock
	// are kept for later.
	for (FBox& Dirty : DirtyAreas)
	{
		if (Dirty.Intersect(Box))
		{
			Dirty += Box;
			return;
		}
	}
	DirtyAreas.Add(Box);
}

void UNavigationSystemV1::RebuildDirtyAreas()
{
	TimeSinceDirtyUpdate = 0.f;
	if (DirtyAreas.IsEmpty() || IsNavigationBuildingLocked() || !CanBuildNavigationData())
	{
		return;
	}
	if (!bInitialBuildDone)
	{
		// The first build takes everything as it is then.
		DirtyAreas.Reset();
		return;
	}
	// Taken out of the member before building, so an area reported during the build waits for the
	// next pass and does not alter the list being walked.
	const TArray<FBox> Areas = MoveTemp(DirtyAreas);
	DirtyAreas.Reset();
	for (ANavigationData* NavData : NavDataSet)
	{
		ARecastNavMesh* NavMesh = Cast<ARecastNavMesh>(NavData);
		if (NavMesh == nullptr || !IsValid(NavMesh))
		{
			continue;
		}
		TArray<FIntPoint> Tiles;
		for (const FBox& Area : Areas)
		{
			// A change reaches as far as an agent's radius beyond it (erosion), and links reach further.
			const double Margin = NavMesh->GetConfig().AgentRadius + NavMesh->NavLinkJumpDownConfig.JumpLength + NavMesh->CellSize * 4.0;
			for (const FIntPoint& Tile : NavMesh->GetTilesTouching(Area.ExpandBy(Margin)))
			{
				// Only tiles the data holds, or should hold.
				if (!Tiles.Contains(Tile) && (NavMesh->HasTile(Tile) || bWholeBoundsBuilt))
				{
					Tiles.Add(Tile);
				}
			}
		}
		if (Tiles.IsEmpty())
		{
			continue;
		}
		const FNavTileBuildStats Stats = NavMesh->BuildTiles(Tiles, NavigationBounds);
		LogBuild(TEXT("changed geometry"), Stats);
	}
}

void UNavigationSystemV1::Tick(float DeltaTime)
{
	Super::Tick(DeltaTime);
	// The timers stand still too while a lock holds or before the first build is done.
	if (!bInitialBuildDone || IsNavigationBuildingLocked() || !CanBuildNavigationData())
	{
		return;
	}
	TimeSinceInvokerUpdate += DeltaTime;
	TimeSinceDirtyUpdate += DeltaTime;
	if (bGenerateNavigationOnlyAroundNavigationInvokers && !bWholeBoundsBuilt && TimeSinceInvokerUpdate >= ActiveTilesUpdateInterval)
	{
		UpdateInvokerTiles();
	}
	// The frequency is in updates per second: 4 means at least 0.25 seconds between rebuilds, and
	// zero or less means every tick, tested first so that the division is never by zero. The timer
	// also runs while nothing is dirty, so the first change after a quiet spell is built at once.
	if (!DirtyAreas.IsEmpty() && (DirtyAreasUpdateFreq <= 0.f || TimeSinceDirtyUpdate >= 1.f / DirtyAreasUpdateFreq))
	{
		RebuildDirtyAreas();
	}
}

ANavigationData* UNavigationSystemV1::GetDefaultNavDataInstance() const
{
	return NavDataSet.IsEmpty() ? nullptr : NavDataSet[0];
}

ANavigationData* UNavigationSystemV1::GetNavDataForProps(const FNavAgentProperties& AgentProperties) const
{
	// A single mesh serves every agent, even one larger than it was built for.
	if (NavDataSet.Num() == 1)
	{
		return NavDataSet[0];
	}
	ANavigationData* Best = nullptr;
	float BestExcess = 0.f;
	for (ANavigationData* NavData : NavDataSet)
	{
		const FNavDataConfig& Config = NavData->GetConfig();
		if (Config.AgentRadius < AgentProperties.AgentRadius || Config.AgentHeight < AgentProperties.AgentHeight)
		{
			continue;
		}
		// Among meshes at least as large as the agent, the least surplus wins. For an agent of
		// radius 30 and height 150, a mesh of 35 and 180 has 5 + 30 = 35 and beats one of 60 and
		// 200 with 30 + 50 = 80. If none is large enough, the result is null.
		const float Excess = (Config.AgentRadius - AgentProperties.AgentRadius) + (Config.AgentHeight - AgentProperties.AgentHeight);
		if (Best == nullptr || Excess < BestExcess)
		{
			Best = NavData;
			BestExcess = Excess;
		}
	}
	return Best;
}

FNavAgentProperties UNavigationSystemV1::GetNavAgentPropertiesOf(const UObject* Querier)
{
	const AActor* Actor = Cast<AActor>(Querier);
	if (const AController* Controller = Cast<AController>(Actor))
	{
		// A controller is measured by its pawn. Without one the actor becomes null, the casts
		// below give null as well, and the default properties are returned.
		Actor = Controller->GetPawn();
	}
	const ACharacter* Character = Cast<ACharacter>(Actor);
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (Capsule == nullptr)
	{
		return FNavAgentProperties::DefaultProperties;
	}
	// The capsule stores half its height, so a half height of 88 gives an agent 176 high.
	return FNavAgentProperties(Capsule->GetScaledCapsuleRadius(), 2.f * Capsule->GetScaledCapsuleHalfHeight());
}

ANavigationData* UNavigationSystemV1::GetNavDataForActor(const AActor& Actor) const
{
	const FNavAgentProperties Agent = GetNavAgentPropertiesOf(&Actor);
	return Agent.IsValid() ? GetNavDataForProps(Agent) : GetDefaultNavDataInstance();
}

FPathFindingResult UNavigationSystemV1::FindPathSync(FPathFindingQuery Query, EPathFindingMode::Type Mode) const
{
	if (!Query.NavData.IsValid())
	{
		// The query was passed by value, so filling in the data does not touch the caller's copy.
		Query.NavData = GetDefaultNavDataInstance();
	}
	const ANavigationData* NavData = Query.NavData.Get();
	if (NavData == nullptr)
	{
		UE_LOG(LogNavigation, Warning, TEXT("FindPathSync: no navigation data in %s"), GetWorld() ? *GetWorld()->GetName() : TEXT("None"));
		return FPathFindingResult(ENavigationQueryResult::Invalid);
	}
	return NavData->FindPath(Query);
}

FPathFindingResult UNavigationSystemV1::FindPathSync(const FNavAgentProperties& AgentProperties, FPathFindingQuery Query,
	EPathFindingMode::Type Mode) const
{
	if (!Query.NavData.IsValid())
	{
		// If no mesh fits the agent this stays null, and the overload called below falls back on
		// the default data.
		Query.NavData = GetNavDataForProps(AgentProperties);
	}
	return FindPathSync(MoveTemp(Query), Mode);
}

// Null comes back only when the world has no navigation system. Other failures give an object
// without a path, whose IsValid is false, so scripts should test that and not just the pointer.
UNavigationPath* UNavigationSystemV1::FindPathToLocationSynchronously(UObject* WorldContextObject, const FVector& PathStart,
	const FVector& PathEnd, AActor* PathfindingContext, UClass* FilterClass)
{
	UWorld* World = WorldContextObject ? WorldContextObject->GetWorld() : nullptr;
	if (World == nullptr && PathfindingContext)
	{
		World = PathfindingContext->GetWorld();
	}
	const UNavigationSystemV1* NavSys = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World);
	if (NavSys == nullptr)
	{
		return nullptr;
	}
	UNavigationPath* Result = NewObject<UNavigationPath>(World);
	// Checked here although GetQueryFilter checks it too: that function answers a wrong class with
	// null, which a query takes as the default filter, so the search would run with rules the
	// caller did not ask for.
	if (FilterClass && !FilterClass->IsChildOf(UNavigationQueryFilter::StaticClass()))
	{
		UE_LOG(LogNavigation, Warning, TEXT("FindPathToLocationSynchronously: %s is not a navigation query filter class"), *FilterClass->GetName());
		return Result;
	}
	const ANavigationData* NavData = PathfindingContext ? NavSys->GetNavDataForActor(*PathfindingContext) : NavSys->GetDefaultNavDataInstance();
	if (NavData == nullptr)
	{
		return Result;
	}
	FPathFindingQuery Query(PathfindingContext, *NavData, PathStart, PathEnd,
		UNavigationQueryFilter::GetQueryFilter(*NavData, PathfindingContext, FilterClass));
	const FPathFindingResult Found = NavSys->FindPathSync(Query);
	if (Found.IsSuccessful())
	{
		Result->SetPath(Found.Path);
	}
	return Result;
}

bool UNavigationSystemV1::GetRandomReachablePointInRadius(const FVector& Origin, float Radius, FNavLocation& OutResult,
	const ANavigationData* NavData, FSharedConstNavQueryFilter QueryFilter) const
{
	const ANavigationData* Data = NavData ? NavData : GetDefaultNavDataInstance();
	// Without any data the result is false and OutResult is not written.
	return Data && Data->GetRandomReachablePointInRadius(Origin, Radius, OutResult, QueryFilter);
}

bool UNavigationSystemV1::ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
	const ANavigationData* NavData, FSharedConstNavQueryFilter QueryFilter) const
{
	const ANavigationData* Data = NavData ? NavData : GetDefaultNavDataInstance();
	return Data && Data->ProjectPoint(Point, OutLocation, Extent, QueryFilter);
}

void UNavigationSystemV1::Deinitialize()
{
	// Drops the references only. The meshes are actors of the world and are not destroyed here.
	NavDataSet.Reset();
	NavigationBounds.Reset();
	Invokers.Reset();
	DirtyAreas.Reset();
	Super::Deinitialize();
}
