#include "Engine/AI/Navigation/NavigationQueryFilter.h"

#include "Engine/AI/Navigation/NavigationData.h"

FSharedConstNavQueryFilter UNavigationQueryFilter::GetQueryFilter(const ANavigationData& NavData, const UObject* Querier,
	TSubclassOf<UNavigationQueryFilter> FilterClass)
{
	const UNavigationQueryFilter* Defaults = FilterClass.GetDefaultObject();
	if (Defaults == nullptr)
	{
		return NavData.GetDefaultQueryFilter();
	}
	const FSharedConstNavQueryFilter Base = NavData.GetDefaultQueryFilter();
	TSharedPtr<FNavigationQueryFilter> Filter = MakeShared<FNavigationQueryFilter>(Base.IsValid() ? *Base : FNavigationQueryFilter());
	Defaults->InitializeFilter(*Filter);
	return Filter;
}

void UNavigationQueryFilter::InitializeFilter(FNavigationQueryFilter& Filter) const
{
	Filter.SetIncludeFlags(IncludeFlags);
	Filter.SetExcludeFlags(ExcludeFlags);
	for (const FNavigationFilterArea& Area : Areas)
	{
		if (Area.bIsExcluded)
		{
			Filter.SetExcludedArea(Area.AreaId);
		}
		else if (Area.bOverrideTravelCost)
		{
			Filter.SetAreaCost(Area.AreaId, Area.TravelCostOverride);
		}
	}
}
