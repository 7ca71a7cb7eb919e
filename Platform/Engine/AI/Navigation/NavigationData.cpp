/*
 * Gives navigation queries a fallback search extent taken from the agent's configuration.
 */
#include "Engine/AI/Navigation/NavigationData.h"

#include "Engine/AI/Navigation/NavigationSystem.h"

ANavigationData::ANavigationData() = default;

FVector ANavigationData::GetQueryExtent(const FVector& Extent) const
{
	return FNavigationSystem::IsValidExtent(Extent) ? Extent : NavDataConfig.DefaultQueryExtent;
}
