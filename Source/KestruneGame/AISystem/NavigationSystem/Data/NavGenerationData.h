// FNavGenerationData: the grid generation settings of one character kind: grid and tile size, the coverage
// kept generated around a character, slope, hang and step limits, the capsule, the pacing of the analysis
// and the trace-profile asset the analysis queries with.
//
// Copied by value into every surface-analysis worker; the trace-profile asset it points at is shared.
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Math/IntVector.h"
#include "Core/String/Name.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "Object/UObject/Object.h"

struct FNavGenerationData
{
	KSTRUCT(FNavGenerationData,
		KPROPERTY(GridSize, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TileSize, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CharacterGridCoverage, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MaxWalkableSlopeAngle, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MaxHangingAngle, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(MaxStepHeight, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CharacterCapsuleHalfHeight, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CharacterCapsuleRadius, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TraceMoveSimulationAsync, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(TileIterationsPerGameFrame, CPF_Edit | CPF_BlueprintVisible),
		KPROPERTY(CollisionProfile, CPF_Edit),
		KPROPERTY(TraceProfiles, CPF_Edit))

	// Edge of a partition in tiles (a partition holds GridSize^3 tiles); a power of two.
	int32 GridSize = 16;
	// Edge of one tile in world units.
	int32 TileSize = 100;
	// Partitions kept generated around a registered character's partition on each axis: 1 is the 3 x 3 x 3 block.
	FIntVector CharacterGridCoverage = FIntVector(1, 1, 1);
	// Steepest surface (degrees to world up) that counts as walkable floor.
	float MaxWalkableSlopeAngle = 35.f;
	// Steeper than walkable and below this counts as climbable, steeper still as hangable (degrees).
	float MaxHangingAngle = 91.f;
	// Highest step a character can step up onto (world units).
	float MaxStepHeight = 35.f;
	float CharacterCapsuleHalfHeight = 50.f;
	float CharacterCapsuleRadius = 25.f;
	// Walk simulations in a game world use the asynchronous sweep.
	bool TraceMoveSimulationAsync = false;
	// Tiles per slice of the connection pass.
	int32 TileIterationsPerGameFrame = 10;
	// Written into all five profiles of TraceProfiles before a partition is generated; also the label of the
	// kind's world grid controller on debug pages.
	FName CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
	UNavGenerationDataTraceProfiles* TraceProfiles = nullptr;

	// Game thread, when a partition starts its generation: copies CollisionProfile into the five profiles of
	// the trace-profile asset (nothing without one). The asset is shared, so the last one applied wins.
	void ApplyCollisionProfile() const;

	// The capsule, plus 0.05 with the tolerance flag when not 0.
	[[nodiscard]] float GetHalfHeight(bool bWithTolerance) const;
	[[nodiscard]] float GetRadius(bool bWithTolerance) const;
	[[nodiscard]] bool GetTraceMoveSimulationAsync() const { return TraceMoveSimulationAsync; }
};
