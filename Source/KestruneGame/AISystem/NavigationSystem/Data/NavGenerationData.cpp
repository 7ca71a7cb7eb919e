#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"

#include "Core/Misc/AssertionMacros.h"

namespace
{
	constexpr float CapsuleTolerance = 0.05f;

	void SetCollisionProfile(FTraceProfile& Profile, FName CollisionProfile)
	{
		// Analyser threads of other partitions read the shared profiles while a partition starts: writing
		// only a changed name keeps the common case (one collision profile per asset) free of writes.
		if (Profile.CollisionProfile != CollisionProfile)
		{
			Profile.CollisionProfile = CollisionProfile;
		}
	}
}

void FNavGenerationData::ApplyCollisionProfile() const
{
	if (TraceProfiles == nullptr)
	{
		return;
	}
	check(CollisionProfile.IsValid());
	SetCollisionProfile(TraceProfiles->OctreeOverlapProfile, CollisionProfile);
	SetCollisionProfile(TraceProfiles->NeighborTraceProfile, CollisionProfile);
	SetCollisionProfile(TraceProfiles->SurfaceTraceProfile, CollisionProfile);
	SetCollisionProfile(TraceProfiles->CharacterCapsuleOverlapProfile, CollisionProfile);
	SetCollisionProfile(TraceProfiles->GridConnectionProfile, CollisionProfile);
}

float FNavGenerationData::GetHalfHeight(bool bWithTolerance) const
{
	return bWithTolerance && CharacterCapsuleHalfHeight != 0.f ? CharacterCapsuleHalfHeight + CapsuleTolerance : CharacterCapsuleHalfHeight;
}

float FNavGenerationData::GetRadius(bool bWithTolerance) const
{
	return bWithTolerance && CharacterCapsuleRadius != 0.f ? CharacterCapsuleRadius + CapsuleTolerance : CharacterCapsuleRadius;
}
