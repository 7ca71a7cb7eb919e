/*
 * Compares agent sizes and keeps a query filter's per-area tables, which start with each area at
 * cost 1 and none excluded.
 */
#include "Engine/AI/Navigation/NavigationTypes.h"

#include "Core/Math/MathUtility.h"

DEFINE_LOG_CATEGORY(LogNavigation);

const FNavAgentProperties FNavAgentProperties::DefaultProperties;

bool FNavAgentProperties::IsEquivalent(const FNavAgentProperties& Other, float Precision) const
{
	// Both differences must be below Precision: at the default 5, radii 34 and 38 match, 34 and 39
	// do not.
	return FMath::Abs(AgentRadius - Other.AgentRadius) < Precision && FMath::Abs(AgentHeight - Other.AgentHeight) < Precision;
}

FNavigationQueryFilter::FNavigationQueryFilter()
{
	AreaCosts.fill(1.f);
	ExcludedAreas.fill(false);
}

void FNavigationQueryFilter::SetAreaCost(int32 AreaId, float Cost)
{
	if (AreaId >= 0 && AreaId < MaxAreas && Cost > 0.f)
	{
		AreaCosts[size_t(AreaId)] = Cost;
	}
}

void FNavigationQueryFilter::SetExcludedArea(int32 AreaId)
{
	if (AreaId >= 0 && AreaId < MaxAreas)
	{
		ExcludedAreas[size_t(AreaId)] = true;
		bHasExcludedAreas = true;
	}
}
