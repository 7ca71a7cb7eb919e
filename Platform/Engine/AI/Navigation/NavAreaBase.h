// Navigation areas as classes: UNavAreaBase is the base of every area a navigation mesh can mark on its
// polygons; its class default object holds the area's travel cost. UNavArea_Default is the walkable
// ground every mesh is made of, UNavArea_Null marks space nothing may walk (it carves).
// Each area class has one Recast area id (FNavigationAreaIds): the null area 0, the default area 63,
// any other class one of 1..62 in the order the classes are first asked for. Polygons carry the flag
// bit of their area (FNavigationAreaIds::GetAreaFlags), through which filters exclude areas.
// Leaves out: area colours for drawing, per-agent area support, entering costs.
// Game thread only (area ids are handed out on the game thread before builds start).
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/Object.h"
#include "Object/UObject/SubclassOf.h"

class UNavAreaBase : public UObject
{
	KCLASS(UNavAreaBase, UObject, KCLASS_FLAGS(CLASS_Abstract), KPROPERTY(DefaultCost, CPF_Edit))

public:
	UNavAreaBase() = default;

	// Travel cost of a unit of distance in this area (the default area's is 1).
	float DefaultCost = 1.f;

	// Whether agents may walk polygons of this area at all.
	virtual bool IsWalkable() const { return true; }
};

class UNavArea_Default : public UNavAreaBase
{
	KCLASS(UNavArea_Default, UNavAreaBase)

public:
	UNavArea_Default() = default;
};

class UNavArea_Null : public UNavAreaBase
{
	KCLASS(UNavArea_Null, UNavAreaBase)

public:
	UNavArea_Null() = default;
	bool IsWalkable() const override { return false; }
};

namespace FNavigationAreaIds
{
	inline constexpr uint8 NullArea = 0;
	inline constexpr uint8 DefaultArea = 63;
	// Polygon flags: bit 0 the default area, bit 1 navigation links, bits 2..15 the first fourteen
	// other areas (later ones share the default area's bit and cannot be excluded on their own).
	inline constexpr uint16 DefaultAreaFlag = 1 << 0;
	inline constexpr uint16 NavLinkFlag = 1 << 1;

	// The area id of AreaClass: none or the default area 63, the null area 0. A class that is not an area
	// gives the default area with a log line; past the 62nd area class, the default area too.
	uint8 GetAreaId(const UClass* AreaClass);
	// The class of an area id (null for ids no class was given).
	const UClass* GetAreaClass(uint8 AreaId);
	uint16 GetAreaFlags(uint8 AreaId);
	// Travel cost of the area (its class default object's), 1 for unknown ids.
	float GetAreaCost(uint8 AreaId);
	// Every area id handed out so far, the two engine areas included.
	TArray<uint8> GetKnownAreaIds();
}
