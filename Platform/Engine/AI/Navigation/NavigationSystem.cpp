#include "Engine/AI/Navigation/NavigationSystem.h"

#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Engine/AI/Navigation/RecastNavMesh.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/Controller.h"
#include "Object/UObject/UObjectGlobals.h"

bool FNavigationSystem::IsValidExtent(const FVector& Extent)
{
	return !Extent.IsNearlyZero() && !Extent.Equals(INVALID_NAVEXTENT);
}

void UNavigationSystemV1::AddNavigationBounds(const FBox& Bounds)
{
	if (Bounds.IsValid)
	{
		NavigationBounds.Add(Bounds);
	}
}

bool UNavigationSystemV1::Build()
{
	UWorld* World = GetWorld();
	if (World == nullptr)
	{
		return false;
	}
	if (NavigationBounds.IsEmpty())
	{
		UE_LOG(LogNavigation, Warning, TEXT("Navigation build: no navigation bounds in %s"), *World->GetName());
		return false;
	}
	TArray<FNavDataConfig> Agents = SupportedAgents;
	if (Agents.IsEmpty())
	{
		Agents.Add(FNavDataConfig());
	}
	NavDataSet.RemoveAll([](const ANavigationData* Data) { return !IsValid(Data); });
	bool bAllBuilt = true;
	for (int32 Index = 0; Index < Agents.Num(); ++Index)
	{
		if (!NavDataSet.IsValidIndex(Index))
		{
			ARecastNavMesh* NavMesh = World->SpawnActor<ARecastNavMesh>();
			if (NavMesh == nullptr)
			{
				UE_LOG(LogNavigation, Warning, TEXT("Navigation build: could not spawn the navigation mesh for agent %s"), *Agents[Index].Name.ToString());
				bAllBuilt = false;
				continue;
			}
			NavDataSet.Add(NavMesh);
		}
		ANavigationData* NavData = NavDataSet[Index];
		NavData->SetConfig(Agents[Index]);
		bAllBuilt &= NavData->RebuildAll(NavigationBounds);
	}
	// Data of agents no longer supported.
	while (NavDataSet.Num() > Agents.Num())
	{
		NavDataSet.Pop()->Destroy();
	}
	return bAllBuilt;
}

ANavigationData* UNavigationSystemV1::GetDefaultNavDataInstance() const
{
	return NavDataSet.IsEmpty() ? nullptr : NavDataSet[0];
}

ANavigationData* UNavigationSystemV1::GetNavDataForProps(const FNavAgentProperties& AgentProperties) const
{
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
		Actor = Controller->GetPawn();
	}
	const ACharacter* Character = Cast<ACharacter>(Actor);
	const UCapsuleComponent* Capsule = Character ? Character->GetCapsuleComponent() : nullptr;
	if (Capsule == nullptr)
	{
		return FNavAgentProperties::DefaultProperties;
	}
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
		Query.NavData = GetNavDataForProps(AgentProperties);
	}
	return FindPathSync(MoveTemp(Query), Mode);
}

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
	return Data && Data->GetRandomReachablePointInRadius(Origin, Radius, OutResult, QueryFilter);
}

bool UNavigationSystemV1::ProjectPointToNavigation(const FVector& Point, FNavLocation& OutLocation, const FVector& Extent,
	const ANavigationData* NavData, FSharedConstNavQueryFilter QueryFilter) const
{
	const ANavigationData* Data = NavData ? NavData : GetDefaultNavDataInstance();
	return Data && Data->ProjectPoint(Point, OutLocation, Data->GetQueryExtent(Extent), QueryFilter);
}

void UNavigationSystemV1::Deinitialize()
{
	NavDataSet.Reset();
	NavigationBounds.Reset();
	Super::Deinitialize();
}
