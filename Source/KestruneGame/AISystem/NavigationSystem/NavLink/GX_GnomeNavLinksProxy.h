// UGX_GnomeNavLinksProxy: the proxy of the navigation links the navigation mesh generates down ledges
// (named in the engine configuration). Every querier may use every link; a crossing teleports the
// agent (a path-following component's owner, or that controller's pawn) to stand at the link's end (its
// feet there), keeping its rotation and without an encroachment check, and then leaves the rest to path
// following.
// Game thread only.
#pragma once

#include "Engine/AI/Navigation/BaseGeneratedNavLinksProxy.h"

class UGX_GnomeNavLinksProxy : public UBaseGeneratedNavLinksProxy
{
	KCLASS(UGX_GnomeNavLinksProxy, UBaseGeneratedNavLinksProxy)

public:
	UGX_GnomeNavLinksProxy() = default;

	bool IsLinkPathfindingAllowedWithDirection(const UObject* Querier, FNavLinkId LinkId, NavNodeRef StartRef, NavNodeRef EndRef) const override
	{
		return true;
	}
	// Teleports the agent to DestPoint; false, so that path following goes on with the next segment.
	bool OnLinkMoveStarted(UObject* PathComp, const FVector& DestPoint) override;
};
