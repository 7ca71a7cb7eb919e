/*
 * Maps navigation area classes to small ids and back, and derives flags and costs from those ids.
 * A single registry is filled by GetAreaId on the first request for a class and read by the other
 * lookups. Ids are not released, so a class keeps its id while the process runs.
 */
#include "Engine/AI/Navigation/NavAreaBase.h"

#include "Core/Containers/Array.h"
#include "Engine/AI/Navigation/NavigationTypes.h"

#include <array>

namespace
{
	struct FAreaRegistry
	{
		// Indexed by area id. Slots 0 and 63 stay null because the null and default areas are
		// answered before the registry is consulted.
		std::array<const UClass*, 64> Classes{};
		uint8 NextId = 1;
	};

	FAreaRegistry& Registry()
	{
		static FAreaRegistry Instance;
		return Instance;
	}
}

uint8 FNavigationAreaIds::GetAreaId(const UClass* AreaClass)
{
	if (AreaClass == nullptr || AreaClass == UNavArea_Default::StaticClass())
	{
		return DefaultArea;
	}
	if (AreaClass == UNavArea_Null::StaticClass())
	{
		return NullArea;
	}
	if (!AreaClass->IsChildOf(UNavAreaBase::StaticClass()))
	{
		UE_LOG(LogNavigation, Warning, TEXT("%s is not a navigation area class: the default area stands for it"), *AreaClass->GetName());
		return DefaultArea;
	}
	FAreaRegistry& Areas = Registry();
	for (uint8 Id = 1; Id < Areas.NextId; ++Id)
	{
		if (Areas.Classes[Id] == AreaClass)
		{
			return Id;
		}
	}
	// Ids 1 to 62 are handed out; once NextId reaches 63 the next one would collide with the
	// default area.
	if (Areas.NextId >= DefaultArea)
	{
		UE_LOG(LogNavigation, Warning, TEXT("No area id left for %s: the default area stands for it"), *AreaClass->GetName());
		return DefaultArea;
	}
	const uint8 Id = Areas.NextId++;
	Areas.Classes[Id] = AreaClass;
	return Id;
}

const UClass* FNavigationAreaIds::GetAreaClass(uint8 AreaId)
{
	if (AreaId == DefaultArea)
	{
		return UNavArea_Default::StaticClass();
	}
	if (AreaId == NullArea)
	{
		return UNavArea_Null::StaticClass();
	}
	return AreaId < 64 ? Registry().Classes[AreaId] : nullptr;
}

uint16 FNavigationAreaIds::GetAreaFlags(uint8 AreaId)
{
	if (AreaId == NullArea)
	{
		return 0;
	}
	// Id 1 gives bit 2 (value 4) and id 14 gives bit 15 (value 32768). Id 15 would need bit 16,
	// which does not fit in uint16.
	return AreaId >= 1 && AreaId <= 14 ? uint16(1u << (AreaId + 1)) : DefaultAreaFlag;
}

float FNavigationAreaIds::GetAreaCost(uint8 AreaId)
{
	const UClass* Class = GetAreaClass(AreaId);
	const UNavAreaBase* Defaults = Class ? static_cast<const UNavAreaBase*>(Class->GetDefaultObject()) : nullptr;
	// A cost of zero or less is replaced by 1, so callers get a positive cost.
	return Defaults && Defaults->DefaultCost > 0.f ? Defaults->DefaultCost : 1.f;
}

TArray<uint8> FNavigationAreaIds::GetKnownAreaIds()
{
	TArray<uint8> Ids = {NullArea};
	for (uint8 Id = 1; Id < Registry().NextId; ++Id)
	{
		Ids.Add(Id);
	}
	Ids.Add(DefaultArea);
	return Ids;
}
