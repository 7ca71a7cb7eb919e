/*
 * Wraps two navigation mesh queries for an AI controller. Each one first presets its output to the
 * input point, then resolves the navigation system and the data for the controller's agent through
 * a shared helper, and runs the query with a filter built for that data. The output changes only
 * on success, so a caller that ignores the result still holds a usable point.
 */
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/GX_NavigationFunctionLibrary.h"

#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/AI/Navigation/NavigationSystem.h"
#include "Engine/GameFramework/AIController.h"
#include "Engine/World/World.h"

// Clears both outputs first, then fills them step by step. OutNavSystem can be set although the
// result is false, when only the agent's data is missing, so callers must go by the return value.
bool UGX_NavigationFunctionLibrary::GetNavSystemAndData(const AAIController* InController, UNavigationSystemV1*& OutNavSystem,
	const ANavigationData*& OutNavData)
{
	OutNavSystem = nullptr;
	OutNavData = nullptr;
	if (InController == nullptr)
	{
		return false;
	}
	const UWorld* World = InController->GetWorld();
	if (World == nullptr)
	{
		return false;
	}
	OutNavSystem = FNavigationSystem::GetCurrent<UNavigationSystemV1>(World);
	if (OutNavSystem == nullptr)
	{
		return false;
	}
	OutNavData = OutNavSystem->GetNavDataForProps(InController->GetNavAgentPropertiesRef());
	return OutNavData != nullptr;
}

bool UGX_NavigationFunctionLibrary::GetRandomReachablePointInRadius(const AAIController* InController, const FVector& Origin,
	FVector& RandomLocation, float Radius, TSubclassOf<UNavigationQueryFilter> FilterClass)
{
	RandomLocation = Origin;
	UNavigationSystemV1* NavSystem = nullptr;
	const ANavigationData* NavData = nullptr;
	if (!GetNavSystemAndData(InController, NavSystem, NavData))
	{
		return false;
	}
	FNavLocation Result;
	// NavData can be dereferenced for the filter because the helper returns true only with
	// non-null data.
	const bool bFound = NavSystem->GetRandomReachablePointInRadius(Origin, Radius, Result, NavData,
		UNavigationQueryFilter::GetQueryFilter(*NavData, InController, FilterClass));
	if (bFound)
	{
		RandomLocation = Result.Location;
	}
	return bFound;
}

bool UGX_NavigationFunctionLibrary::ProjectPointToNavigation(const AAIController* InController, const FVector& Point,
	FVector& ProjectedLocation, TSubclassOf<UNavigationQueryFilter> FilterClass, const FVector& QueryExtent)
{
	ProjectedLocation = Point;
	UNavigationSystemV1* NavSystem = nullptr;
	const ANavigationData* NavData = nullptr;
	if (!GetNavSystemAndData(InController, NavSystem, NavData))
	{
		return false;
	}
	// The query writes to a local, so whatever it leaves there on failure never reaches
	// ProjectedLocation, which keeps Point.
	FNavLocation Result;
	const bool bProjected = NavSystem->ProjectPointToNavigation(Point, Result, QueryExtent, NavData,
		UNavigationQueryFilter::GetQueryFilter(*NavData, InController, FilterClass));
	if (bProjected)
	{
		ProjectedLocation = Result.Location;
	}
	return bProjected;
}
