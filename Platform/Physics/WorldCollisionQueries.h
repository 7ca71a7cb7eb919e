// The world's collision queries. UWorld derives from FWorldCollisionQueries: it owns the world's
// collision scene and debug-draw recorder and offers the engine's query methods (line traces, sweeps
// and overlaps by channel, object type and profile; asynchronous traces polled by handle).
//
// Thread rules: every synchronous query may be called from any thread at any time; it holds the scene's
// read lock for its duration, and scene changes (add, remove, move a body) take the write lock, so a
// change never overlaps a query. Asynchronous requests may be made from any thread; they run in
// TickCollisionQueries (game thread, once per world tick) and their results stay readable for the
// following frame.
// Leaves out: component sweeps of whole bodies (ComponentSweepMulti), async overlaps, query stats.
#pragma once

#include <atomic>
#include <memory>

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/Math/Quat.h"
#include "Core/Math/Vector.h"
#include "Core/String/Name.h"
#include "Physics/AsyncTraceTypes.h"
#include "Physics/CollisionQueryParams.h"
#include "Physics/CollisionShape.h"
#include "Physics/CollisionTypes.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"

class FCollisionScene;
class FDebugDrawRecorder;

class FWorldCollisionQueries
{
public:
	FWorldCollisionQueries();
	virtual ~FWorldCollisionQueries();

	FWorldCollisionQueries(const FWorldCollisionQueries&) = delete;
	FWorldCollisionQueries& operator=(const FWorldCollisionQueries&) = delete;

	/** The collision scene of this world; bodies are added by primitive components on register. */
	FCollisionScene& GetCollisionScene() const { return *Scene; }
	/** Lines, shapes and strings drawn into this world; aged by the world time given to TickCollisionQueries. */
	FDebugDrawRecorder& GetDebugDrawRecorder() const { return *DebugDraw; }

	/** Draw every query into the debug-draw recorder (queries with bDebugQuery draw regardless). Any thread. */
	void SetDrawDebugQueries(bool bEnable) { bDrawDebugQueries.store(bEnable, std::memory_order_relaxed); }
	bool GetDrawDebugQueries() const { return bDrawDebugQueries.load(std::memory_order_relaxed); }

	/**
	 * Per-frame hook, called by the world tick on the game thread: runs the asynchronous traces requested
	 * during the frame that ends, makes their results readable, drops the results of the frame before and
	 * ages the debug-draw entries by the world time (seconds).
	 */
	void TickCollisionQueries(double WorldTimeSeconds);

	// Line traces ---------------------------------------------------------------------------------------

	bool LineTraceTestByChannel(const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceTestByObjectType(const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool LineTraceTestByProfile(const FVector& Start, const FVector& End, FName ProfileName,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	bool LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
		const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool LineTraceSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, FName ProfileName,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	bool LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
		const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool LineTraceMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, FName ProfileName,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	// Sweeps (a line or nearly-zero shape runs as a line trace) -----------------------------------------

	bool SweepTestByChannel(const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepTestByObjectType(const FVector& Start, const FVector& End, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepTestByProfile(const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	bool SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
		ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	bool SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
		ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool SweepMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool SweepMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
		FName ProfileName, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	// Overlaps (a line shape overlaps nothing) ----------------------------------------------------------

	bool OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapAnyTestByObjectType(const FVector& Pos, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool OverlapBlockingTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool OverlapAnyTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	bool OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
		ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam) const;
	bool OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;
	bool OverlapMultiByProfile(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, FName ProfileName,
		const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam) const;

	// Asynchronous traces (any thread) -------------------------------------------------------------------

	FTraceHandle AsyncLineTraceByChannel(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
		ECollisionChannel TraceChannel, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam,
		const FTraceDelegate* InDelegate = nullptr, uint32 UserData = 0);
	FTraceHandle AsyncLineTraceByObjectType(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FTraceDelegate* InDelegate = nullptr, uint32 UserData = 0);
	FTraceHandle AsyncLineTraceByProfile(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End, FName ProfileName,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FTraceDelegate* InDelegate = nullptr, uint32 UserData = 0);
	FTraceHandle AsyncSweepByChannel(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End, const FQuat& Rot,
		ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FCollisionResponseParams& ResponseParam = FCollisionResponseParams::DefaultResponseParam,
		const FTraceDelegate* InDelegate = nullptr, uint32 UserData = 0);
	FTraceHandle AsyncSweepByObjectType(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End, const FQuat& Rot,
		const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FTraceDelegate* InDelegate = nullptr, uint32 UserData = 0);
	FTraceHandle AsyncSweepByProfile(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End, const FQuat& Rot,
		FName ProfileName, const FCollisionShape& CollisionShape,
		const FCollisionQueryParams& Params = FCollisionQueryParams::DefaultQueryParam,
		const FTraceDelegate* InDelegate = nullptr, uint32 UserData = 0);

	/** Copies the trace's record once it has run; false while it is pending or when the handle expired. */
	bool QueryTraceData(const FTraceHandle& Handle, FTraceDatum& OutData) const;
	/** True from the request until the results expire (the end of the frame after the one that ran it). */
	bool IsTraceHandleValid(const FTraceHandle& Handle, bool bOverlapTrace) const;

private:
	struct FAsyncTraceState;

	FTraceHandle QueueAsyncTrace(FTraceDatum&& Datum, const FTraceDelegate* InDelegate);
	void RunTraceDatum(FTraceDatum& Datum) const;

	std::unique_ptr<FCollisionScene> Scene;
	std::unique_ptr<FDebugDrawRecorder> DebugDraw;
	std::unique_ptr<FAsyncTraceState> AsyncTraces;
	std::atomic<bool> bDrawDebugQueries = false;
};
