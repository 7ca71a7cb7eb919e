// UNavigationQueryFilter: a filter class a caller names (TSubclassOf) to shape navigation queries; its
// class default object holds the settings. GetQueryFilter turns a class into the filter a navigation
// data runs its queries with; no class gives the navigation data's default filter.
// Leaves out: per-querier filter instances (the querier only picks its controller's default class),
// filter variants per navigation data class.
// Game thread only.
#pragma once

#include "Core/Containers/Array.h"
#include "Engine/AI/Navigation/NavigationTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class ANavigationData;
class UNavAreaBase;

struct FNavigationFilterArea
{
	// The area: its class when set, else its id.
	TSubclassOf<UNavAreaBase> AreaClass;
	int32 AreaId = 0;
	// Replaces the area's travel cost when set (positive).
	bool bOverrideTravelCost = false;
	float TravelCostOverride = 1.f;
	bool bIsExcluded = false;
};

class UNavigationQueryFilter : public UObject
{
	KCLASS(UNavigationQueryFilter, UObject)

public:
	UNavigationQueryFilter() = default;

	TArray<FNavigationFilterArea> Areas;
	uint16 IncludeFlags = 0xffff;
	uint16 ExcludeFlags = 0;

	// The filter for queries on NavData: FilterClass's default object's settings over the data's default
	// filter. FilterClass none: the default filter class of Querier's controller (Querier a controller,
	// or a pawn with one), else the data's default filter. A class that is not a navigation query
	// filter: none, with a log line.
	static FSharedConstNavQueryFilter GetQueryFilter(const ANavigationData& NavData, const UObject* Querier, UClass* FilterClass);

	// Writes this filter's settings into Filter.
	virtual void InitializeFilter(FNavigationQueryFilter& Filter) const;
};
