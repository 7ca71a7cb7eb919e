// UGX_NavigationFunctionLibrary: two queries of the engine's navigation mesh for scripts, run for an AI
// controller on the navigation data of its agent. Game thread only; keeps no state.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/AI/Navigation/NavigationQueryFilter.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class AAIController;
class ANavigationData;
class UNavigationSystemV1;

class UGX_NavigationFunctionLibrary : public UObject
{
	KCLASS(UGX_NavigationFunctionLibrary, UObject)

public:
	// A random point of the navigation mesh within Radius of Origin, reachable from it. RandomLocation
	// starts as Origin and takes the point on success; false without a controller, its world, the world's
	// navigation system or navigation data for the controller's agent, or when none is found.
	static bool GetRandomReachablePointInRadius(const AAIController* InController, const FVector& Origin, FVector& RandomLocation,
		float Radius, TSubclassOf<UNavigationQueryFilter> FilterClass = nullptr);

	// Point projected onto the navigation mesh inside Point +- QueryExtent (zero: the navigation data's
	// default extent). ProjectedLocation starts as Point and takes the projection on success; false in
	// the same cases.
	static bool ProjectPointToNavigation(const AAIController* InController, const FVector& Point, FVector& ProjectedLocation,
		TSubclassOf<UNavigationQueryFilter> FilterClass = nullptr, const FVector& QueryExtent = FVector::ZeroVector);

private:
	// The navigation system of the controller's world and its navigation data for the controller's agent.
	static bool GetNavSystemAndData(const AAIController* InController, UNavigationSystemV1*& OutNavSystem, const ANavigationData*& OutNavData);
};
