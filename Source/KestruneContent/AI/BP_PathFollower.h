// BP_PathFollower: the steering of the game's path following (what the shipped game writes in script):
// each update it heads straight at the follower's current target tile, in the horizontal plane, and
// answers a detected block by reporting it (the target tile gets a block mark and the path ends).
#pragma once

#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"

class UBP_PathFollower : public UKestrunePathFollower
{
	KCLASS_DECLARE(UBP_PathFollower, UKestrunePathFollower)

public:
	UBP_PathFollower() = default;

protected:
	FVector ReceiveOnFollowPathSegment(float DeltaTime, const FPathSegmentData& InPathSegmentData) override;
	void ReceiveOnIsBlocked() override { ReportMovementIsBlocked(); }
};
