// The enums that classify the records of the surface analysis: connection kinds, surface kinds, the result
// of one trace toward a tile, and how the standing test confirmed an impact point.
#pragma once

#include "Core/CoreTypes.h"
#include "Object/UObject/Object.h"

enum class EPathConnectionType : uint8
{
	None = 0,
	Walkable = 1,
	Slope = 2,
	Climbable = 3,
	Air = 4,
};
KENUM(EPathConnectionType, EPathConnectionType::None, EPathConnectionType::Walkable, EPathConnectionType::Slope,
	EPathConnectionType::Climbable, EPathConnectionType::Air)

// Unknown marks a point not classified yet. The slope classification produces Walkable, Climbable and
// Hangable; the other values exist as names (for example as keys of the surface base costs).
enum class ETileSurfaceType : uint8
{
	Unknown = 0,
	Walkable = 1,
	Crouchable = 2,
	Climbable = 3,
	Hangable = 4,
	Swimmable = 5,
	Slideable = 6,
	Jumpable = 7,
	NonNavigable = 8,
	Doorway = 9,
	Teleportable = 10,
	Droppable = 11,
	Obstacle = 12,
};
KENUM(ETileSurfaceType, ETileSurfaceType::Unknown, ETileSurfaceType::Walkable, ETileSurfaceType::Crouchable,
	ETileSurfaceType::Climbable, ETileSurfaceType::Hangable, ETileSurfaceType::Swimmable, ETileSurfaceType::Slideable,
	ETileSurfaceType::Jumpable, ETileSurfaceType::NonNavigable, ETileSurfaceType::Doorway, ETileSurfaceType::Teleportable,
	ETileSurfaceType::Droppable, ETileSurfaceType::Obstacle)

// "Unknown", "Walkable", ..., "Non-Navigable", ...; "Unknown" for values outside the enum.
const TCHAR* GetTileSurfaceTypeDisplayName(ETileSurfaceType SurfaceType);

enum class EImpactPointType : uint8
{
	NotSet = 0,
	NoImpactPoint = 1,
	FoundImpactPoint = 2,
	FoundImpactPointWrongTile = 3,
	FoundImpactPointOppositeNormal = 4,
	IsOverlapping = 5,
	IsOverlappingOutsideGrid = 6,
};
KENUM(EImpactPointType, EImpactPointType::NotSet, EImpactPointType::NoImpactPoint, EImpactPointType::FoundImpactPoint,
	EImpactPointType::FoundImpactPointWrongTile, EImpactPointType::FoundImpactPointOppositeNormal,
	EImpactPointType::IsOverlapping, EImpactPointType::IsOverlappingOutsideGrid)

enum class EImpactPointComplexityType : uint8
{
	NoData = 0,
	Overlap = 1,
	NoOverlap = 2,
	CorrectedOverlap = 3,
};
KENUM(EImpactPointComplexityType, EImpactPointComplexityType::NoData, EImpactPointComplexityType::Overlap,
	EImpactPointComplexityType::NoOverlap, EImpactPointComplexityType::CorrectedOverlap)
