// Navigation basics shared by the navigation system, its navigation data and its callers: an agent's
// size (FNavAgentProperties), one supported agent of the navigation system (FNavDataConfig), a point on
// the navigation data (FNavLocation) and the query filter the data's queries run with
// (FNavigationQueryFilter, shared as FSharedConstNavQueryFilter).
// Leaves out: agent movement capabilities (jump, crouch, swim, fly), preferred navigation data classes,
// navigation areas beyond the one walkable area the generator writes, filter implementations other than
// the navigation mesh's.
// Game thread only.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Logging/Log.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Core/Templates/SharedPointer.h"

#include <array>

DECLARE_LOG_CATEGORY_EXTERN(LogNavigation, Log, All);

// A query extent that asks for the navigation data's default one.
inline const FVector INVALID_NAVEXTENT = FVector(-1.0, -1.0, -1.0);

using NavNodeRef = uint64;
inline constexpr NavNodeRef INVALID_NAVNODEREF = 0;

struct FNavAgentProperties
{
	// Cylinder of the agent: radius and full height (world units). Negative: not set.
	float AgentRadius = -1.f;
	float AgentHeight = -1.f;
	float AgentStepHeight = -1.f;

	FNavAgentProperties() = default;
	FNavAgentProperties(float Radius, float Height = -1.f) : AgentRadius(Radius), AgentHeight(Height) {}

	bool IsValid() const { return AgentRadius >= 0.f && AgentHeight >= 0.f; }
	bool IsEquivalent(const FNavAgentProperties& Other, float Precision = 5.f) const;

	static const FNavAgentProperties DefaultProperties;
};

// One agent the navigation system builds navigation data for, and the navigation mesh's settings.
struct FNavDataConfig : public FNavAgentProperties
{
	FName Name = FName(TEXT("Default"));
	// Half size of the box a point is projected in when a query asks for the default extent.
	FVector DefaultQueryExtent = FVector(50.0, 50.0, 250.0);

	FNavDataConfig() : FNavAgentProperties(34.f, 144.f) { AgentStepHeight = 35.f; }
	FNavDataConfig(float Radius, float Height) : FNavAgentProperties(Radius, Height) { AgentStepHeight = 35.f; }
};

struct FNavLocation
{
	FVector Location = FVector(0.0, 0.0, 0.0);
	NavNodeRef NodeRef = INVALID_NAVNODEREF;

	FNavLocation() = default;
	explicit FNavLocation(const FVector& InLocation, NavNodeRef InNodeRef = INVALID_NAVNODEREF) : Location(InLocation), NodeRef(InNodeRef) {}
	bool HasNodeRef() const { return NodeRef != INVALID_NAVNODEREF; }
};

// The filter a navigation query runs with: which polygon flags it may use or must avoid, the travel
// cost of each area and the areas it excludes.
class FNavigationQueryFilter
{
public:
	static constexpr int32 MaxAreas = 64;

	FNavigationQueryFilter();

	void SetIncludeFlags(uint16 Flags) { IncludeFlags = Flags; }
	void SetExcludeFlags(uint16 Flags) { ExcludeFlags = Flags; }
	uint16 GetIncludeFlags() const { return IncludeFlags; }
	uint16 GetExcludeFlags() const { return ExcludeFlags; }
	// Ignores area ids outside [0, MaxAreas) and costs that are not positive.
	void SetAreaCost(int32 AreaId, float Cost);
	float GetAreaCost(int32 AreaId) const { return AreaId >= 0 && AreaId < MaxAreas ? AreaCosts[size_t(AreaId)] : 1.f; }
	void SetExcludedArea(int32 AreaId);
	bool IsAreaExcluded(int32 AreaId) const { return AreaId >= 0 && AreaId < MaxAreas && ExcludedAreas[size_t(AreaId)]; }
	// Whether any area is excluded.
	bool HasExcludedAreas() const { return bHasExcludedAreas; }

private:
	uint16 IncludeFlags = 0xffff;
	uint16 ExcludeFlags = 0;
	std::array<float, MaxAreas> AreaCosts;
	std::array<bool, MaxAreas> ExcludedAreas;
	bool bHasExcludedAreas = false;
};

using FSharedConstNavQueryFilter = TSharedPtr<const FNavigationQueryFilter>;
