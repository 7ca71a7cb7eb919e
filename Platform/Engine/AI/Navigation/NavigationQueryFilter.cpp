/*
 * Turns a filter class into the filter object that a path query carries. GetQueryFilter picks the
 * class, from the caller or else from the querier's controller, copies the navigation data's
 * default filter and lets the class default object write its flags and area rules over the copy.
 * InitializeFilter is virtual, so a derived class can add rules of its own.
 */
#include "Engine/AI/Navigation/NavigationQueryFilter.h"

#include "Engine/AI/Navigation/NavAreaBase.h"
#include "Engine/AI/Navigation/NavigationData.h"
#include "Engine/GameFramework/Controller.h"
#include "Engine/GameFramework/Pawn.h"

namespace
{
	UClass* DefaultFilterClassOf(const UObject* Querier)
	{
		const AController* Controller = Cast<AController>(Querier);
		// A pawn is not a controller, so the first cast gave null for it and its controller is
		// fetched here, which may be null too.
		if (const APawn* Pawn = Cast<APawn>(Querier))
		{
			Controller = Pawn->GetController();
		}
		return Controller ? Controller->GetNavigationQueryFilterClass() : nullptr;
	}
}

FSharedConstNavQueryFilter UNavigationQueryFilter::GetQueryFilter(const ANavigationData& NavData, const UObject* Querier, UClass* FilterClass)
{
	if (FilterClass == nullptr)
	{
		FilterClass = DefaultFilterClassOf(Querier);
	}
	if (FilterClass && !FilterClass->IsChildOf(UNavigationQueryFilter::StaticClass()))
	{
		UE_LOG(LogNavigation, Warning, TEXT("GetQueryFilter: %s is not a navigation query filter class"), *FilterClass->GetName());
		return nullptr;
	}
	const UNavigationQueryFilter* Defaults = FilterClass ? static_cast<const UNavigationQueryFilter*>(FilterClass->GetDefaultObject()) : nullptr;
	if (Defaults == nullptr)
	{
		return NavData.GetDefaultQueryFilter();
	}
	const FSharedConstNavQueryFilter Base = NavData.GetDefaultQueryFilter();
	// The settings go into a copy, because the default filter is shared with other queries.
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
		const int32 AreaId = Area.AreaClass ? int32(FNavigationAreaIds::GetAreaId(Area.AreaClass.Get())) : Area.AreaId;
		// Exclusion is tested first, so an excluded area's cost override is ignored.
		if (Area.bIsExcluded)
		{
			Filter.SetExcludedArea(AreaId);
		}
		else if (Area.bOverrideTravelCost)
		{
			Filter.SetAreaCost(AreaId, Area.TravelCostOverride);
		}
	}
}
