// UBaseGeneratedNavLinksProxy: the object that stands for the navigation links a navigation mesh
// generates (one-way links down ledges). The mesh makes one of the class its settings name and asks it
// whether a querier may path through a link, and path following hands it the crossing of a link.
// The base allows every link to every querier and leaves the crossing to path following (false).
// Game thread only.
#pragma once

#include "Core/Math/Vector.h"
#include "Engine/AI/Navigation/NavigationPath.h"
#include "Object/UObject/Object.h"

class UBaseGeneratedNavLinksProxy : public UObject
{
	KCLASS(UBaseGeneratedNavLinksProxy, UObject)

public:
	UBaseGeneratedNavLinksProxy() = default;

	// Whether Querier may use the link LinkId from the polygon StartRef toward EndRef (the link's own
	// direction; generated links are one-way).
	virtual bool IsLinkPathfindingAllowedWithDirection(const UObject* Querier, FNavLinkId LinkId, NavNodeRef StartRef, NavNodeRef EndRef) const
	{
		return true;
	}
	// A path follower (PathComp) reached the start of a link that lands at DestPoint. True when the proxy
	// moves the agent across itself; false lets path following go on with the next segment.
	virtual bool OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint) { return false; }
};
