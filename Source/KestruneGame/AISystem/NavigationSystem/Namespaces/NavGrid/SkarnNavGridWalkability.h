// The walkability tests of the surface analysis: whether a hit is a step the character can take, whether
// it can walk from one surface point to another (a quick capsule sweep with a ground probe and a sidestep,
// then a step-by-step walk simulation), the walk connections between two tiles, and where a character
// capsule can stand at an impact point.
//
// Called on the surface analyser threads, several partitions at once: every test reads only its
// arguments and the process-wide switch, and writes only the caller's records.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTileData.h"

#include <atomic>

struct FHitResult;

namespace SkarnNavGrid
{
	// Skips the quick walk test and always simulates. Written on the game thread by the navigation test
	// actor, read by the analyser threads.
	extern std::atomic<bool> bOnlyUseDetailedCanWalkTo;

	// Degrees between Normal (not normalised) and world up, from the clamped dot product.
	[[nodiscard]] float GetAngleToUp(const FVector& Normal);

	// The hit is a step: its impact normal is within the slope limit and its location at most the step
	// limit above the trace start.
	[[nodiscard]] bool CanStepUp(const FHitResult& Hit, float MaxStepHeight, float MaxSlopeAngle);
	// Line traces straight down at one and two thirds of the way find walkable ground.
	[[nodiscard]] bool HasGroundAlong(const FVector& Start, const FVector& End, const FTraceProfile& Profile, float MaxSlopeAngle,
		float MaxStepHeight, float Extent);
	// Tries 0.5 and 2 radii to the side given by cross(blocking normal, up).
	[[nodiscard]] bool TrySidestep(const FVector& Start, const FVector& End, const FHitResult& BlockingHit, const FTraceProfile& Profile,
		float MaxSlopeAngle, float MaxStepHeight, float Radius, float Extent);
	[[nodiscard]] bool QuickWalkTest(const FVector& Start, const FVector& End, const FTraceProfile& Profile, float MaxSlopeAngle,
		float MaxStepHeight, float Radius, float HalfHeight);
	// Walks the capsule along the ground in half-radius steps. Iterations -1 derives the count from the
	// distance.
	[[nodiscard]] bool SimulateWalk(FMultiTraceResults& Record, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		float ArrivalDistance, float MaxSlopeAngle, float MaxStepHeight, float Radius, float HalfHeight, int32 Iterations, bool bAsync);
	// The slide push of the walk simulation against a vertical or overhanging face (zero otherwise).
	[[nodiscard]] FVector GetSlideOffset(const FHitResult& Hit, const FVector& Previous, float Radius);
	// Start and End are surface points: can the character walk from one to the other?
	[[nodiscard]] bool CanWalkTo(FMultiTraceResults& Record, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		float ArrivalDistance, float MaxSlopeAngle, float MaxStepHeight, float Radius, float HalfHeight, int32 Iterations, bool bAsync);

	// The indices of walkable points found in (or near) their tile, ascending.
	[[nodiscard]] TArray<int32> GetStandingImpactPointIndices(const FKestruneTileData& TileData);
	// Adds walkable connections from the source tile to NeighborTile (nothing when one exists already, or
	// without a trace-profiles asset).
	void TryWalkTo(FKestrunePathTileData& SourcePathTile, const FKestruneTile& NeighborTile, const FKestruneTileData& NeighborData,
		const FKestruneTileData& SourceData, const FTraceProfile& Profile, const FNavGenerationData& Data);
	// Builds a connection record between two surface points.
	[[nodiscard]] FKestrunePathConnection MakeConnection(const FVector& From, const FVector& To, const FVector& ConnectionNormal,
		EPathConnectionType Type);

	// Can the capsule stand at ImpactPoint? True only with a standing spot in Record.ResultLocation and
	// Record.ResultNormal. bOutOnlyWalkable: every hit of the first sweep had a walkable slope.
	[[nodiscard]] bool TryFindStandingSpot(FMultiTraceResults& Record, bool& bOutOnlyWalkable, const FVector& ImpactPoint,
		const FTraceProfile& Profile, float MaxSlopeAngle, float MaxStepHeight, int32 Attempts, float Radius, float HalfHeight, float TileSize);
}
