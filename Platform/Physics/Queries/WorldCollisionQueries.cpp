/*
 * Answers collision queries against a scene, either at once or deferred to the next tick. A query
 * is packed into one request holding geometry, kind and filter, where the filter is a channel with
 * responses or a set of object types; profile names are first resolved to a channel. Synchronous
 * traces and overlaps go straight to the scene and are drawn when debugging is on. Asynchronous
 * traces are queued under a mutex, run as a batch by TickCollisionQueries, passed to their
 * delegates and then kept for polling until the following tick replaces them. A handle is the
 * frame number plus the position in that frame's batch.
 */
#include "Physics/WorldCollisionQueries.h"

#include <mutex>
#include <vector>

#include "Core/Containers/Set.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Physics/Queries/CollisionProfile.h"
#include "Physics/Scene/CollisionScene.h"
#include "Physics/Scene/PhysicsLog.h"

// Storage for the shared default parameter objects, each built by its default constructor.
const FCollisionQueryParams FCollisionQueryParams::DefaultQueryParam;
const FCollisionResponseParams FCollisionResponseParams::DefaultResponseParam;
const FCollisionObjectQueryParams FCollisionObjectQueryParams::DefaultObjectQueryParam;

namespace
{
// Fills the part of a request that does not depend on the filter. SetChannel, SetObjectTypes or
// SetProfile has to follow before the request goes to the scene.
FCollisionQueryRequest MakeRequest(const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionShape& Shape,
	ECollisionQueryKind Kind, const FCollisionQueryParams& Params)
{
	FCollisionQueryRequest Request;
	Request.Start = Start;
	Request.End = End;
	Request.Rotation = Rot;
	Request.Shape = Shape;
	Request.Kind = Kind;
	// Only the address is kept, so the caller's parameters must outlive the request. The queries
	// here meet this by using the request up before they return.
	Request.Params = &Params;
	return Request;
}

// Channel filtering needs the mode, the channel and the responses together, so they are set in one
// place; SetProfile ends here as well.
void SetChannel(FCollisionQueryRequest& Request, ECollisionChannel Channel, const FCollisionResponseParams& ResponseParam)
{
	Request.FilterMode = ECollisionQueryFilterMode::Channel;
	Request.Channel = Channel;
	Request.QueryResponses = ResponseParam.CollisionResponse;
}

// Switches the request to object type filtering and leaves its channel and response fields as they
// were; FilterMode tells which set applies.
void SetObjectTypes(FCollisionQueryRequest& Request, const FCollisionObjectQueryParams& ObjectParams)
{
	Request.FilterMode = ECollisionQueryFilterMode::ObjectType;
	Request.ObjectParams = ObjectParams;
}

/** Per-thread hit buffer of single and test queries, so that they allocate nothing once warm. */
TArray<FHitResult>& ScratchHits()
{
	// One array per thread lets const queries run on several threads without sharing a buffer. The
	// returned reference is to that same array each time, so the next call on this thread wipes
	// what an earlier caller still holds; copy out a hit before starting another query.
	thread_local TArray<FHitResult> Hits;
	// Reset empties the array but keeps its memory, which is what spares later queries the
	// allocation.
	Hits.Reset();
	return Hits;
}

/** Unknown profiles are reported once each, not on every query. */
void ReportUnknownProfile(FName ProfileName)
{
	static std::mutex Mutex;
	static TSet<FName> Reported;
	// Looking up and adding must happen under one lock, or two threads could both miss the name
	// and both log it. The set is static, so a name is reported once per process, not once per
	// world.
	std::lock_guard Guard(Mutex);
	if (!Reported.Contains(ProfileName))
	{
		Reported.Add(ProfileName);
		UE_LOG(LogPhysics, Warning, TEXT("Query with unknown collision profile '%s' finds nothing"), *ProfileName.ToString());
	}
}

// Resolves a profile into a channel filter. On failure the request's filter is left untouched and
// false is returned, so callers must give up instead of running the request.
bool SetProfile(FCollisionQueryRequest& Request, FName ProfileName)
{
	// A defined starting value for the lookup to overwrite; it never reaches the request when the
	// lookup fails.
	ECollisionChannel Channel = ECC_WorldStatic;
	FCollisionResponseParams Responses;
	if (!UCollisionProfile::Get()->GetChannelAndResponseParams(ProfileName, Channel, Responses))
	{
		ReportUnknownProfile(ProfileName);
		return false;
	}
	SetChannel(Request, Channel, Responses);
	return true;
}

// Red marks the traced stretch, blocking hits and overlaps that found nothing. Green marks the
// stretch behind a block and overlaps that found something. Blue marks hits that do not block.
const FColor TraceColor(255, 0, 0, 255);
const FColor TraceHitColor(0, 255, 0, 255);
const FColor TouchColor(0, 0, 255, 255);

// Draws the query shape at one position, used for trace starts, hit positions and overlaps alike.
void RecordShape(FDebugDrawRecorder& Recorder, const FCollisionShape& Shape, const FVector& Center, const FQuat& Rot, const FColor& Color)
{
	FDebugDrawEntry Entry;
	Entry.Start = Center;
	Entry.Rotation = Rot;
	Entry.Color = Color;
	switch (Shape.ShapeType)
	{
	case ECollisionShape::Box:
		Entry.Shape = EDebugDrawShape::Box;
		// For a box, End carries the box's extent and not a second position; Start remains the
		// centre.
		Entry.End = Shape.GetBox();
		break;
	case ECollisionShape::Sphere:
		Entry.Shape = EDebugDrawShape::Sphere;
		Entry.Radius = Shape.GetSphereRadius();
		Entry.Segments = 12;
		break;
	case ECollisionShape::Capsule:
		Entry.Shape = EDebugDrawShape::Capsule;
		Entry.Radius = Shape.GetCapsuleRadius();
		Entry.HalfHeight = Shape.GetCapsuleHalfHeight();
		break;
	default:
		// Line shapes have no volume and end up here, so nothing is added. This lets RecordTrace
		// call the function for line traces without checking the shape first.
		return;
	}
	Recorder.Add(Entry);
}

/** A trace as the engine's query debug view draws it: red up to the first block, green after it, a point per hit. */
void RecordTrace(FDebugDrawRecorder& Recorder, const FCollisionQueryRequest& Request, const TArray<FHitResult>& Hits, int32 FirstHit)
{
	// Entries before FirstHit belong to earlier content of the array and are skipped. If no hit
	// from there on blocks, Block stays null and a single red line covers the whole trace.
	const FHitResult* Block = nullptr;
	for (int32 Index = FirstHit; Index < Hits.Num(); ++Index)
	{
		if (Hits[Index].bBlockingHit)
		{
			Block = &Hits[Index];
		}
	}
	FDebugDrawEntry Line;
	Line.Shape = EDebugDrawShape::Line;
	Line.Start = Request.Start;
	Line.End = Block != nullptr ? Block->Location : Request.End;
	Line.Color = TraceColor;
	Recorder.Add(Line);
	// With a trace from 0 to 100 and one block at 40, the first line runs red from 0 to 40 and
	// this second one green from 40 to 100.
	if (Block != nullptr)
	{
		Line.Start = Block->Location;
		Line.End = Request.End;
		Line.Color = TraceHitColor;
		Recorder.Add(Line);
	}
	RecordShape(Recorder, Request.Shape, Request.Start, Request.Rotation, TraceColor);
	for (int32 Index = FirstHit; Index < Hits.Num(); ++Index)
	{
		FDebugDrawEntry Point;
		Point.Shape = EDebugDrawShape::Point;
		// ImpactPoint is where the surfaces touch, while Location is where the moving shape's
		// centre was at that moment. The point marks the former and the shape outline below is
		// drawn at the latter; for a sweep the two differ.
		Point.Start = Hits[Index].ImpactPoint;
		Point.Radius = 16.f;
		Point.Color = Hits[Index].bBlockingHit ? TraceColor : TouchColor;
		Recorder.Add(Point);
		RecordShape(Recorder, Request.Shape, Hits[Index].Location, Request.Rotation, Point.Color);
	}
}
} // namespace

// Holds asynchronous traces in three stages: pending, running and ready. Mutex guards the fields
// below it. The batch being run is not stored here but is local to TickCollisionQueries, and only
// its frame number and size are published.
struct FWorldCollisionQueries::FAsyncTraceState
{
	struct FRequest
	{
		FTraceDatum Datum;
		FTraceDelegate Delegate;
		// Lets the tick skip records without a callback; QueueAsyncTrace sets it only for a
		// delegate that was bound when queued.
		bool bHasDelegate = false;
	};

	mutable std::mutex Mutex;
	/** Frame whose requests are being collected (1-based). */
	uint32 PendingFrame = 1;
	// A request's position in this vector is the index in its handle, so entries may only be
	// appended, never removed or reordered.
	std::vector<FRequest> Pending;
	/** Frame being run by TickCollisionQueries right now (0 when none). */
	uint32 RunningFrame = 0;
	// Size of the running batch, kept because Pending has already been emptied while Ready still
	// holds the older frame. IsTraceHandleValid has nothing else to check an index against during
	// that time.
	uint32 RunningCount = 0;
	/** The last frame that ran, readable until the next tick. */
	uint32 ReadyFrame = 0;
	// Same order as the Pending vector it came from, so handle indices still fit.
	std::vector<FRequest> Ready;
};

FWorldCollisionQueries::FWorldCollisionQueries()
	: Scene(std::make_unique<FCollisionScene>()), DebugDraw(std::make_unique<FDebugDrawRecorder>()),
	  AsyncTraces(std::make_unique<FAsyncTraceState>())
{
}

// Defined here, where FAsyncTraceState is a complete type, because destroying a unique_ptr needs
// the full definition of what it owns.
FWorldCollisionQueries::~FWorldCollisionQueries() = default;

// Runs what was queued since the last tick. If two requests are queued before the first tick, they
// get handles (1, 0) and (1, 1); the tick runs them as frame 1 while new requests already count as
// frame 2, and the second tick then replaces frame 1's results. There is one running slot, so
// calls must not overlap.
void FWorldCollisionQueries::TickCollisionQueries(double WorldTimeSeconds)
{
	std::vector<FAsyncTraceState::FRequest> Batch;
	uint32 BatchFrame;
	{
		std::lock_guard Guard(AsyncTraces->Mutex);
		// The swap takes the whole queue and leaves an empty one, keeping the lock short. The
		// number is advanced under the same lock, so a request lands wholly in this frame or
		// wholly in the next, and a handle never falls between pending and running.
		Batch.swap(AsyncTraces->Pending);
		BatchFrame = AsyncTraces->PendingFrame;
		AsyncTraces->RunningFrame = BatchFrame;
		AsyncTraces->RunningCount = static_cast<uint32>(Batch.size());
		++AsyncTraces->PendingFrame;
	}
	// The lock is not held while tracing, so other threads can queue and poll meanwhile. That
	// works because the records sit in the local Batch, out of reach of other methods.
	for (FAsyncTraceState::FRequest& Request : Batch)
	{
		RunTraceDatum(Request.Datum);
	}
	// Completion delegates run on the game thread before the records are shared with pollers, so that a
	// delegate may change its record while no other thread reads it.
	for (uint32 Index = 0; Index < Batch.size(); ++Index)
	{
		// Delegates also run without the lock. The mutex is not recursive, so a delegate that
		// queues a follow-up trace would deadlock otherwise; its new request joins the next frame.
		FAsyncTraceState::FRequest& Request = Batch[Index];
		if (Request.bHasDelegate)
		{
			// Rebuilds the handle that QueueAsyncTrace returned, which works because the batch
			// keeps queue order. A delegate should read the datum it is given: polling by this
			// handle still fails, since the frame is not ready yet.
			Request.Delegate.ExecuteIfBound(FTraceHandle(BatchFrame, Index), Request.Datum);
		}
	}
	{
		// Ready is filled and the running marks are cleared in one locked step, so a handle stays
		// valid throughout the change. Afterwards Batch holds the previous frame's records, which
		// are destroyed when the function returns, outside the lock. An empty batch replaces the
		// old results too.
		std::lock_guard Guard(AsyncTraces->Mutex);
		AsyncTraces->Ready.swap(Batch);
		AsyncTraces->ReadyFrame = BatchFrame;
		AsyncTraces->RunningFrame = 0;
		AsyncTraces->RunningCount = 0;
	}
	// Comes after the delegates, so whatever their own synchronous queries draw is already
	// recorded.
	DebugDraw->Tick(WorldTimeSeconds);
}

// Runs one queued record and stores the outcome in it. Unlike the synchronous queries it records
// nothing for the debug view.
void FWorldCollisionQueries::RunTraceDatum(FTraceDatum& Datum) const
{
	// Test and Single map to their own kinds and every other type becomes Multi. The request
	// points at the datum's own copy of the parameters, which lives as long as this call needs it.
	FCollisionQueryRequest Request = MakeRequest(Datum.Start, Datum.End, Datum.Rot, Datum.CollisionShape,
		Datum.TraceType == EAsyncTraceType::Test ? ECollisionQueryKind::Test
			: Datum.TraceType == EAsyncTraceType::Single ? ECollisionQueryKind::Single : ECollisionQueryKind::Multi,
		Datum.CollisionParams);
	bool bValid = true;
	// The first selector that is set wins: profile name, then object types, then channel. The
	// Async methods fill in just the one they stand for, so a record carrying both a profile name
	// and a channel is filtered by the profile.
	if (!Datum.ProfileName.IsNone())
	{
		bValid = SetProfile(Request, Datum.ProfileName);
	}
	else if (Datum.ObjectQueryParam.IsValid())
	{
		SetObjectTypes(Request, Datum.ObjectQueryParam);
	}
	else
	{
		SetChannel(Request, Datum.TraceChannel, Datum.ResponseParam);
	}
	// Cleared before the validity check, so an unknown profile yields an empty result.
	Datum.OutHits.Reset();
	if (bValid)
	{
		if (Request.Kind == ECollisionQueryKind::Test)
		{
			// A test reports a blocking hit as a bare blocking result, as the engine does.
			TArray<FHitResult> Ignored;
			if (Scene->Trace(Request, Ignored))
			{
				// Carries only the trace's ends and the blocking flag. Pollers can tell from the
				// presence of an entry that something blocked, but not where or what.
				FHitResult Hit(Datum.Start, Datum.End);
				Hit.bBlockingHit = true;
				Datum.OutHits.Add(Hit);
			}
		}
		else
		{
			// Hits are stored as the scene delivers them; FinishSingle is not involved, so no
			// placeholder result is added here for a miss.
			Scene->Trace(Request, Datum.OutHits);
		}
	}
	// Set even when the profile was unknown, since the record is finished either way and will not
	// be run again.
	Datum.bIsReady = true;
}

// Common end of the Async methods, callable from several threads thanks to the lock. The datum is
// moved from, and its frame number and ready flag are overwritten whatever the caller put there.
FTraceHandle FWorldCollisionQueries::QueueAsyncTrace(FTraceDatum&& Datum, const FTraceDelegate* InDelegate)
{
	std::lock_guard Guard(AsyncTraces->Mutex);
	FAsyncTraceState::FRequest Request;
	Datum.FrameNumber = AsyncTraces->PendingFrame;
	Datum.bIsReady = false;
	Request.Datum = std::move(Datum);
	if (InDelegate != nullptr && InDelegate->IsBound())
	{
		// Stores its own delegate, so the caller's pointer is needed only during this call. A null
		// or unbound delegate is accepted and means the result is fetched by polling.
		Request.Delegate = *InDelegate;
		Request.bHasDelegate = true;
	}
	AsyncTraces->Pending.push_back(std::move(Request));
	// Built before the lock is released, so frame and index match the entry just appended. The
	// third request queued before the first tick gets frame 1 and index 2.
	return FTraceHandle(AsyncTraces->PendingFrame, static_cast<uint32>(AsyncTraces->Pending.size() - 1));
}

// Returns results of the last finished frame only. A handle still pending or running gives false,
// as does one whose frame has been replaced, and OutData is then left unchanged.
bool FWorldCollisionQueries::QueryTraceData(const FTraceHandle& Handle, FTraceDatum& OutData) const
{
	std::lock_guard Guard(AsyncTraces->Mutex);
	if (!Handle.IsValid() || Handle.FrameNumber != AsyncTraces->ReadyFrame || Handle.Index >= AsyncTraces->Ready.size())
	{
		return false;
	}
	// Copied under the lock because the next tick swaps the vector away; a reference into it would
	// not survive that.
	OutData = AsyncTraces->Ready[Handle.Index].Datum;
	return true;
}

// Tells whether a handle still refers to a known request, which is broader than having a result:
// pending and running requests count too. A handle of frame 5 stays valid from queuing until frame
// 6 becomes ready, although QueryTraceData succeeds only in the last part of that span.
bool FWorldCollisionQueries::IsTraceHandleValid(const FTraceHandle& Handle, bool bOverlapTrace) const
{
	if (!Handle.IsValid() || bOverlapTrace)
	{
		// No asynchronous overlaps are issued, so no overlap handle is ever valid.
		return false;
	}
	std::lock_guard Guard(AsyncTraces->Mutex);
	if (Handle.FrameNumber == AsyncTraces->PendingFrame)
	{
		return Handle.Index < AsyncTraces->Pending.size();
	}
	if (Handle.FrameNumber == AsyncTraces->RunningFrame)
	{
		// The running records cannot be reached from here, so the index is compared with the
		// published count.
		return Handle.Index < AsyncTraces->RunningCount;
	}
	return Handle.FrameNumber == AsyncTraces->ReadyFrame && Handle.Index < AsyncTraces->Ready.size();
}

namespace
{
// Copies what the asynchronous variants share, because the trace runs only after the caller's
// arguments may be gone. The filter fields are left at their defaults, and the caller sets the one
// for its variant, on which the choice in RunTraceDatum depends.
FTraceDatum MakeDatum(EAsyncTraceType Type, const FVector& Start, const FVector& End, const FQuat& Rot, const FCollisionShape& Shape,
	const FCollisionQueryParams& Params, uint32 UserData)
{
	FTraceDatum Datum;
	Datum.TraceType = Type;
	Datum.Start = Start;
	Datum.End = End;
	Datum.Rot = Rot;
	Datum.CollisionShape = Shape;
	Datum.CollisionParams = Params;
	Datum.UserData = UserData;
	return Datum;
}
} // namespace

// Only queues the trace; it runs in the next TickCollisionQueries. A line trace takes the same
// path as a sweep, with a line shape and no rotation.
FTraceHandle FWorldCollisionQueries::AsyncLineTraceByChannel(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
	ECollisionChannel TraceChannel, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam,
	const FTraceDelegate* InDelegate, uint32 UserData)
{
	FTraceDatum Datum = MakeDatum(InTraceType, Start, End, FQuat::Identity, FCollisionShape::LineShape(), Params, UserData);
	Datum.TraceChannel = TraceChannel;
	Datum.ResponseParam = ResponseParam;
	return QueueAsyncTrace(std::move(Datum), InDelegate);
}

// Sets only the object types, which RunTraceDatum prefers over the channel fields left at their
// defaults.
FTraceHandle FWorldCollisionQueries::AsyncLineTraceByObjectType(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params, const FTraceDelegate* InDelegate, uint32 UserData)
{
	FTraceDatum Datum = MakeDatum(InTraceType, Start, End, FQuat::Identity, FCollisionShape::LineShape(), Params, UserData);
	Datum.ObjectQueryParam = ObjectQueryParams;
	return QueueAsyncTrace(std::move(Datum), InDelegate);
}

FTraceHandle FWorldCollisionQueries::AsyncLineTraceByProfile(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
	FName ProfileName, const FCollisionQueryParams& Params, const FTraceDelegate* InDelegate, uint32 UserData)
{
	FTraceDatum Datum = MakeDatum(InTraceType, Start, End, FQuat::Identity, FCollisionShape::LineShape(), Params, UserData);
	// Only the name is stored; it is looked up when the batch runs. A misspelt profile therefore
	// still returns a handle, and its record later becomes ready with no hits.
	Datum.ProfileName = ProfileName;
	return QueueAsyncTrace(std::move(Datum), InDelegate);
}

// Same route as the line variant, but with the caller's shape and rotation, which stays fixed
// along the path.
FTraceHandle FWorldCollisionQueries::AsyncSweepByChannel(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
	const FQuat& Rot, ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam, const FTraceDelegate* InDelegate, uint32 UserData)
{
	FTraceDatum Datum = MakeDatum(InTraceType, Start, End, Rot, CollisionShape, Params, UserData);
	Datum.TraceChannel = TraceChannel;
	Datum.ResponseParam = ResponseParam;
	return QueueAsyncTrace(std::move(Datum), InDelegate);
}

FTraceHandle FWorldCollisionQueries::AsyncSweepByObjectType(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
	const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape,
	const FCollisionQueryParams& Params, const FTraceDelegate* InDelegate, uint32 UserData)
{
	FTraceDatum Datum = MakeDatum(InTraceType, Start, End, Rot, CollisionShape, Params, UserData);
	Datum.ObjectQueryParam = ObjectQueryParams;
	return QueueAsyncTrace(std::move(Datum), InDelegate);
}

// The profile is resolved at the tick, as for the line variant, so failure shows up as an empty
// result and not in the returned handle.
FTraceHandle FWorldCollisionQueries::AsyncSweepByProfile(EAsyncTraceType InTraceType, const FVector& Start, const FVector& End,
	const FQuat& Rot, FName ProfileName, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FTraceDelegate* InDelegate, uint32 UserData)
{
	FTraceDatum Datum = MakeDatum(InTraceType, Start, End, Rot, CollisionShape, Params, UserData);
	Datum.ProfileName = ProfileName;
	return QueueAsyncTrace(std::move(Datum), InDelegate);
}

// Synchronous queries. Each builds one request and hands it to the scene; the debug view records it.

#define KESTRUNE_RUN_TRACE(KindValue, ShapeValue, RotValue, SetupStatement, OutArray)                                  \
	FCollisionQueryRequest Request = MakeRequest(Start, End, RotValue, ShapeValue, KindValue, Params);                \
	SetupStatement;                                                                                                    \
	const int32 FirstHit = OutArray.Num();                                                                             \
	const bool bResult = Scene->Trace(Request, OutArray);                                                              \
	if (Params.bDebugQuery || GetDrawDebugQueries())                                                                       \
	{                                                                                                                  \
		RecordTrace(*DebugDraw, Request, OutArray, FirstHit);                                                         \
	}

namespace
{
/** Single queries write one result: the block, or an empty result with the trace's ends. */
bool FinishSingle(FHitResult& OutHit, TArray<FHitResult>& Hits, bool bResult, const FVector& Start, const FVector& End)
{
	// Both conditions are needed before the first entry may be read, since a true result with an
	// empty array would make Hits[0] invalid.
	if (bResult && Hits.Num() > 0)
	{
		OutHit = Hits[0];
		return true;
	}
	// Overwrites whatever the caller's variable held, so a miss cannot be mistaken for an earlier
	// hit.
	OutHit = FHitResult(Start, End);
	return false;
}
} // namespace

// The answer is the scene's return value; the scratch array serves only as the scene's output and
// for debug drawing.
bool FWorldCollisionQueries::LineTraceTestByChannel(const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	// The macro uses Start, End and Params from the enclosing method by name and declares Request,
	// FirstHit and bResult there, so it fits once per scope and parameter names must not change.
	// The setup argument runs after Request is built, which is why it can refer to it. FirstHit is
	// 0 here because the array was just emptied.
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Test, FCollisionShape::LineShape(), FQuat::Identity, SetChannel(Request, TraceChannel, ResponseParam), Hits);
	return bResult;
}

bool FWorldCollisionQueries::LineTraceTestByObjectType(const FVector& Start, const FVector& End, const FCollisionObjectQueryParams& ObjectQueryParams,
	const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Test, FCollisionShape::LineShape(), FQuat::Identity, SetObjectTypes(Request, ObjectQueryParams), Hits);
	return bResult;
}

bool FWorldCollisionQueries::LineTraceTestByProfile(const FVector& Start, const FVector& End, FName ProfileName,
	const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	// Serves only to resolve the profile. The macro builds its own Request and traces immediately,
	// so an unknown profile has to be caught before it; the resolved channel and responses are
	// then passed over to the real request.
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Test, FCollisionShape::LineShape(), FQuat::Identity, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), Hits);
	return bResult;
}

// Traces into the scratch array, then FinishSingle copies the first hit to OutHit before the
// buffer can be reused by another query on this thread.
bool FWorldCollisionQueries::LineTraceSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, ECollisionChannel TraceChannel,
	const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Single, FCollisionShape::LineShape(), FQuat::Identity, SetChannel(Request, TraceChannel, ResponseParam), Hits);
	return FinishSingle(OutHit, Hits, bResult, Start, End);
}

bool FWorldCollisionQueries::LineTraceSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Single, FCollisionShape::LineShape(), FQuat::Identity, SetObjectTypes(Request, ObjectQueryParams), Hits);
	return FinishSingle(OutHit, Hits, bResult, Start, End);
}

bool FWorldCollisionQueries::LineTraceSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, FName ProfileName,
	const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		// This path skips FinishSingle, so the empty result it would have written for a miss is
		// written here.
		OutHit = FHitResult(Start, End);
		return false;
	}
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Single, FCollisionShape::LineShape(), FQuat::Identity, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), Hits);
	return FinishSingle(OutHit, Hits, bResult, Start, End);
}

bool FWorldCollisionQueries::LineTraceMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
	ECollisionChannel TraceChannel, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	// Results replace the caller's content instead of being appended, which also makes FirstHit 0
	// in the macro.
	OutHits.Reset();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Multi, FCollisionShape::LineShape(), FQuat::Identity, SetChannel(Request, TraceChannel, ResponseParam), OutHits);
	// The scene's own verdict, not a test for a non-empty array; read OutHits for the hits
	// themselves.
	return bResult;
}

bool FWorldCollisionQueries::LineTraceMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionQueryParams& Params) const
{
	OutHits.Reset();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Multi, FCollisionShape::LineShape(), FQuat::Identity, SetObjectTypes(Request, ObjectQueryParams), OutHits);
	return bResult;
}

bool FWorldCollisionQueries::LineTraceMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, FName ProfileName,
	const FCollisionQueryParams& Params) const
{
	// Emptied before the profile lookup, so an early return leaves no hits from a previous query
	// behind.
	OutHits.Reset();
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Multi, FCollisionShape::LineShape(), FQuat::Identity, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), OutHits);
	return bResult;
}

// The sweeps mirror the line traces method by method; only the shape and rotation handed to the
// macro differ.
bool FWorldCollisionQueries::SweepTestByChannel(const FVector& Start, const FVector& End, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Test, CollisionShape, Rot, SetChannel(Request, TraceChannel, ResponseParam), Hits);
	return bResult;
}

bool FWorldCollisionQueries::SweepTestByObjectType(const FVector& Start, const FVector& End, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Test, CollisionShape, Rot, SetObjectTypes(Request, ObjectQueryParams), Hits);
	return bResult;
}

bool FWorldCollisionQueries::SweepTestByProfile(const FVector& Start, const FVector& End, const FQuat& Rot, FName ProfileName,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	// The profile is checked through a probe first, as in the line version, so an unknown name
	// returns false without touching the scene.
	TArray<FHitResult>& Hits = ScratchHits();
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Test, CollisionShape, Rot, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), Hits);
	return bResult;
}

bool FWorldCollisionQueries::SweepSingleByChannel(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Single, CollisionShape, Rot, SetChannel(Request, TraceChannel, ResponseParam), Hits);
	return FinishSingle(OutHit, Hits, bResult, Start, End);
}

bool FWorldCollisionQueries::SweepSingleByObjectType(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Single, CollisionShape, Rot, SetObjectTypes(Request, ObjectQueryParams), Hits);
	return FinishSingle(OutHit, Hits, bResult, Start, End);
}

bool FWorldCollisionQueries::SweepSingleByProfile(FHitResult& OutHit, const FVector& Start, const FVector& End, const FQuat& Rot,
	FName ProfileName, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	TArray<FHitResult>& Hits = ScratchHits();
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		// Keeps the rule that OutHit is written on every path, including the one where no trace
		// runs.
		OutHit = FHitResult(Start, End);
		return false;
	}
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Single, CollisionShape, Rot, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), Hits);
	return FinishSingle(OutHit, Hits, bResult, Start, End);
}

bool FWorldCollisionQueries::SweepMultiByChannel(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	// The array belongs to the caller, so unlike the scratch buffer its hits remain valid after
	// later queries.
	OutHits.Reset();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Multi, CollisionShape, Rot, SetChannel(Request, TraceChannel, ResponseParam), OutHits);
	return bResult;
}

bool FWorldCollisionQueries::SweepMultiByObjectType(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	OutHits.Reset();
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Multi, CollisionShape, Rot, SetObjectTypes(Request, ObjectQueryParams), OutHits);
	return bResult;
}

bool FWorldCollisionQueries::SweepMultiByProfile(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FQuat& Rot,
	FName ProfileName, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	OutHits.Reset();
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_TRACE(ECollisionQueryKind::Multi, CollisionShape, Rot, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), OutHits);
	return bResult;
}

#undef KESTRUNE_RUN_TRACE

namespace
{
// Overlaps have no path, so the query shape alone is drawn, coloured by the outcome.
void RecordOverlap(FDebugDrawRecorder& Recorder, const FCollisionQueryRequest& Request, bool bFound)
{
	RecordShape(Recorder, Request.Shape, Request.Start, Request.Rotation, bFound ? TraceHitColor : TraceColor);
}
} // namespace

// Overlap counterpart of the trace macro, relying on Pos, Rot, CollisionShape and Params in the
// enclosing method and declaring Request and bResult there. Start and End are both set to Pos,
// since nothing moves. bBlockingOnly and OutPointer are passed on to the scene, and a null pointer
// is used by the tests, which want no list.
#define KESTRUNE_RUN_OVERLAP(KindValue, bBlockingOnly, SetupStatement, OutPointer)                                   \
	FCollisionQueryRequest Request = MakeRequest(Pos, Pos, Rot, CollisionShape, KindValue, Params);                 \
	SetupStatement;                                                                                                  \
	const bool bResult = Scene->Overlap(Request, bBlockingOnly, OutPointer);                                         \
	if (Params.bDebugQuery || GetDrawDebugQueries())                                                                     \
	{                                                                                                                \
		RecordOverlap(*DebugDraw, Request, bResult);                                                                \
	}

bool FWorldCollisionQueries::OverlapBlockingTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	// The true argument restricts the test to blocking overlaps; OverlapAnyTestByChannel differs
	// from this method only in passing false.
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Test, true, SetChannel(Request, TraceChannel, ResponseParam), nullptr);
	return bResult;
}

bool FWorldCollisionQueries::OverlapAnyTestByChannel(const FVector& Pos, const FQuat& Rot, ECollisionChannel TraceChannel,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params, const FCollisionResponseParams& ResponseParam) const
{
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Test, false, SetChannel(Request, TraceChannel, ResponseParam), nullptr);
	return bResult;
}

bool FWorldCollisionQueries::OverlapAnyTestByObjectType(const FVector& Pos, const FQuat& Rot, const FCollisionObjectQueryParams& ObjectQueryParams,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	// Object type filtering carries no responses in the request, so the test is run without the
	// blocking restriction.
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Test, false, SetObjectTypes(Request, ObjectQueryParams), nullptr);
	return bResult;
}

bool FWorldCollisionQueries::OverlapBlockingTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	// Probing first keeps an unknown profile from reaching the scene, and the method then reports
	// no overlap.
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Test, true, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), nullptr);
	return bResult;
}

bool FWorldCollisionQueries::OverlapAnyTestByProfile(const FVector& Pos, const FQuat& Rot, FName ProfileName,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Test, false, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), nullptr);
	return bResult;
}

bool FWorldCollisionQueries::OverlapMultiByChannel(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
	ECollisionChannel TraceChannel, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params,
	const FCollisionResponseParams& ResponseParam) const
{
	OutOverlaps.Reset();
	// Passing the address of the caller's array asks for the list of overlaps, again without
	// limiting it to blocking ones.
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Multi, false, SetChannel(Request, TraceChannel, ResponseParam), &OutOverlaps);
	return bResult;
}

bool FWorldCollisionQueries::OverlapMultiByObjectType(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot,
	const FCollisionObjectQueryParams& ObjectQueryParams, const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	OutOverlaps.Reset();
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Multi, false, SetObjectTypes(Request, ObjectQueryParams), &OutOverlaps);
	return bResult;
}

bool FWorldCollisionQueries::OverlapMultiByProfile(TArray<FOverlapResult>& OutOverlaps, const FVector& Pos, const FQuat& Rot, FName ProfileName,
	const FCollisionShape& CollisionShape, const FCollisionQueryParams& Params) const
{
	// Clearing first means an unknown profile returns false with an empty list, matching the multi
	// traces.
	OutOverlaps.Reset();
	FCollisionQueryRequest Probe;
	if (!SetProfile(Probe, ProfileName))
	{
		return false;
	}
	KESTRUNE_RUN_OVERLAP(ECollisionQueryKind::Multi, false, SetChannel(Request, Probe.Channel, FCollisionResponseParams(Probe.QueryResponses)), &OutOverlaps);
	return bResult;
}

#undef KESTRUNE_RUN_OVERLAP
