// SkarnTrace: the collision queries of the navigation grid. Every query is described by one FTraceProfile
// (and, for shapes, one FTraceShapeArgs); a wrapper turns the profile into query parameters, runs the query
// once, or twice (complex and simple collision) when the profile asks for both, merges the results without
// duplicates and reports whether anything was found.
//
// No wrapper takes a world: all of them query NavGridDebug::DebugWorld and do nothing (false, no results)
// while it is empty or gone. Every wrapper appends to the caller's array and never empties it.
//
// Thread rules: the synchronous wrappers may run on any thread (the analyser threads issue them while the
// game thread runs) and take no lock of their own. DoAsyncSweepTrace is for worker threads only: it posts
// the sweep to the game thread and busy-waits for it, so on the game thread it gives up after a second.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/TraceProfile.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"

// What the walk and standing tests record of their traces for the debug views. The per-step lists are
// filled only while bRecord is set.
struct FMultiTraceResults
{
	TArray<FHitResult> HitResults;
	// Trace starts.
	TArray<FVector> Positions;
	// Trace ends.
	TArray<FVector> SecondPositions;
	// Push directions.
	TArray<FVector> Normals;
	// Contact points (the walk test stores a push amount vector there).
	TArray<FVector> Points;
	// Hit points, hit normals and overlap-test locations of the first sweep's usable hits.
	TArray<FVector> HitPoints;
	TArray<FVector> HitNormals;
	TArray<FVector> OverlapLocations;
	// Push distances; climb angles of the walk simulation.
	TArray<float> Floats;
	TOptional<FVector> ResultLocation;
	TOptional<FVector> ResultNormal;
	// Push normals and push lengths of the walk simulation's slide steps.
	TArray<FVector> PushNormals;
	TArray<FVector> PushLengths;
	bool bRecord = false;
};

namespace SkarnTrace
{
	// Tolerance per axis under which two hits on the same component count as one.
	inline constexpr double DuplicateImpactPointTolerance = 0.0001;
	// How long the asynchronous sweep waits for the game thread to start it, and then for its result.
	inline constexpr double AsyncSweepTimeoutSeconds = 1.0;

	[[nodiscard]] FTraceShapeArgs MakeLine();
	[[nodiscard]] FTraceShapeArgs MakeSphere(float Radius);
	[[nodiscard]] FTraceShapeArgs MakeCapsule(float Radius, float HalfHeight);
	[[nodiscard]] FTraceShapeArgs MakeBox(float Extent);
	[[nodiscard]] FTraceShapeArgs MakeShape(ETraceShape Shape, float Radius, float Extent);

	// Line; sphere of Radius; capsule of Radius and half height Extent; cube box of half extent Extent.
	[[nodiscard]] FCollisionShape MakeCollisionShape(const FTraceShapeArgs& ShapeArgs);
	// The default query parameters with the profile's switches and mobility filter.
	[[nodiscard]] FCollisionQueryParams MakeQueryParams(const FTraceProfile& Profile);

	// Grows the hit array, the four first vector arrays and the float array to room for at least Num entries.
	void ReserveTraceResults(FMultiTraceResults& Results, int32 Num);

	// By the profile's trace type: Single, Multi, or a yes/no test for Any and Blocking (no hit results).
	bool DoLineTrace(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile);
	// As DoLineTrace, sweeping the shape with the identity rotation.
	bool DoSweepTrace(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs);
	// Single and Multi list the overlaps; Any and Blocking are yes/no tests. A line has no volume: false.
	bool DoOverlappingTest(TArray<FOverlapResult>& OutOverlaps, const FVector& Location, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs);
	// Worker threads only: a single sweep by the profile's collision profile, run by the game thread's world.
	// True when OutHits holds any hit afterwards (including hits it held before the call).
	bool DoAsyncSweepTrace(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs);
	// The asynchronous sweep in a game world, the synchronous one elsewhere; false for a world being torn down.
	bool DoSweepTraceForWorld(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs);
	// Sweeps from one unit above Location to 3 x HalfHeight above it; records start, end and first hit when
	// the record is on.
	bool DoHeadroomSweep(FMultiTraceResults& Results, const FVector& Location, float HalfHeight, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs);
}

namespace SkarnNavGrid
{
	// One step of the climb-to view: advances Start and End by their directions times StepLength. Without the
	// climb flag it halves the shape radius (written back) and answers whether the step sweep is free; with it
	// it answers whether a line from 2 units above Start to 2 x StepLength below End finds something.
	bool TryClimbStep(TArray<FHitResult>& OutHits, FVector& Start, FVector& End, const FVector& StartDirection,
		const FVector& EndDirection, bool bClimb, float StepLength, const FTraceProfile& Profile, FTraceShapeArgs& ShapeArgs);
}
