// UNavGenerationDataTraceProfiles: the five collision query recipes of the surface analysis and its merge
// tolerances. Shared by every navigation set that refers to it; the collision profile of its five recipes
// is overwritten by the generation data that starts a partition (FNavGenerationData::ApplyCollisionProfile).
// An analysis reads a copy of its own (taken when it is handed its partition, with its own collision
// profile), since another set may overwrite the shared asset while the analysis runs.
#pragma once

#include "Core/CoreTypes.h"
#include "Engine/Assets/DataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"

class UNavGenerationDataTraceProfiles : public UDataAsset
{
	KCLASS(UNavGenerationDataTraceProfiles, UDataAsset,
		KPROPERTY(OctreeOverlapProfile, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(NeighborTraceProfile, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MergeImpactPointsTolerance, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MergeNormalsTolerance, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(SurfaceTraceProfile, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CapsuleTries, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CharacterCapsuleOverlapProfile, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(DistanceToTargetThreshold, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(GridConnectionProfile, CPF_Edit | CPF_BlueprintVisible))

public:
	UNavGenerationDataTraceProfiles() = default;

	// Takes every recipe and tolerance of Other.
	void CopyProfilesFrom(const UNavGenerationDataTraceProfiles& Other)
	{
		OctreeOverlapProfile = Other.OctreeOverlapProfile;
		NeighborTraceProfile = Other.NeighborTraceProfile;
		MergeImpactPointsTolerance = Other.MergeImpactPointsTolerance;
		MergeNormalsTolerance = Other.MergeNormalsTolerance;
		SurfaceTraceProfile = Other.SurfaceTraceProfile;
		CapsuleTries = Other.CapsuleTries;
		CharacterCapsuleOverlapProfile = Other.CharacterCapsuleOverlapProfile;
		DistanceToTargetThreshold = Other.DistanceToTargetThreshold;
		GridConnectionProfile = Other.GridConnectionProfile;
	}

	// Overlap tests of octree cells and of outside neighbour tiles.
	FTraceProfile OctreeOverlapProfile;
	// Traces from free tiles into blocked tiles; the climb test.
	FTraceProfile NeighborTraceProfile;
	// Impact points closer than this (world units) merge into one.
	float MergeImpactPointsTolerance = 10.f;
	// Impact points merge only when the dot product of their normals reaches this.
	float MergeNormalsTolerance = 0.8f;
	// Traces toward surfaces; the grid controller's surface query.
	FTraceProfile SurfaceTraceProfile;
	// Capsule placements tried when testing a standing spot.
	int32 CapsuleTries = 5;
	// Capsule overlaps of the standing test and sweeps of the standing-spot search.
	FTraceProfile CharacterCapsuleOverlapProfile;
	// How close (world units) a simulated walk must end to its target.
	float DistanceToTargetThreshold = 2.f;
	// Walk tests that connect path tiles.
	FTraceProfile GridConnectionProfile;
};
