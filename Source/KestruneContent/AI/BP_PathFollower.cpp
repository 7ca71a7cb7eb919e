/*
 * Steers along a path segment with a horizontal unit vector, or zero when the segment has no valid
 * target.
 */
#include "KestruneContent/AI/BP_PathFollower.h"

#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"

KCLASS_DEFINE(UBP_PathFollower, KCLASS_CONTENT("/Game/AISystem/Navigation/BP_PathFollower"))

FVector UBP_PathFollower::ReceiveOnFollowPathSegment(float /*DeltaTime*/, const FPathSegmentData& InPathSegmentData)
{
	const FVector& Target = InPathSegmentData.Target_NextSegmentLocation;
	if (Target == PathPlan::InvalidLocation)
	{
		return FVector::ZeroVector;
	}
	// Straight above or below the target, dropping Z leaves nothing and GetSafeNormal answers
	// zero.
	FVector Direction = Target - InPathSegmentData.AgentData.CurrentLocation;
	Direction.Z = 0.0;
	return Direction.GetSafeNormal();
}
