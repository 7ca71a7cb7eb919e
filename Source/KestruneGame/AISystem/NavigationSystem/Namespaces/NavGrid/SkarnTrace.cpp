/*
 * Turns a trace profile into physics queries against the shared debug world and collects what they
 * find. The line, sweep and overlap wrappers each choose a world call by trace type and hand it to
 * RunPasses, which runs it once or twice and merges the results. The asynchronous sweep takes
 * another route: it posts one sweep to the game thread and meets its result in a shared state
 * block. The world-aware sweep picks between the two routes, while the headroom and climb helpers
 * build on the synchronous wrappers.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"

#include "Core/Async/Async.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/HAL/PlatformTime.h"
#include "Core/Math/MathUtility.h"
#include "Core/Math/Quat.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "Physics/AsyncTraceTypes.h"

#include <atomic>
#include <memory>

namespace SkarnTrace
{
	namespace
	{
		// The tolerance is tested per axis, not as a distance: points 0.00009 apart on all three
		// axes still count as one, while 0.0002 on a single axis makes two.
		bool IsSameHit(const FHitResult& A, const FHitResult& B)
		{
			return A.Component == B.Component && FMath::Abs(A.ImpactPoint.X - B.ImpactPoint.X) <= DuplicateImpactPointTolerance
				&& FMath::Abs(A.ImpactPoint.Y - B.ImpactPoint.Y) <= DuplicateImpactPointTolerance
				&& FMath::Abs(A.ImpactPoint.Z - B.ImpactPoint.Z) <= DuplicateImpactPointTolerance;
		}

		// Overlaps are compared by component alone, so one found by both the complex and the
		// simple pass is listed once.
		bool IsSameOverlap(const FOverlapResult& A, const FOverlapResult& B)
		{
			return A.Component == B.Component;
		}

		// Runs Query once, and again with complex collision inverted when the profile asks for both. The first
		// pass's results are appended when it succeeded; the second's when it succeeded, except those that
		// duplicate a result already appended by the first.
		template <typename ResultType, typename QueryType, typename DuplicateType>
		bool RunPasses(TArray<ResultType>& OutResults, const FTraceProfile& Profile, QueryType&& Query, DuplicateType&& IsDuplicate)
		{
			// Per-thread scratch lists keep their storage from query to query: the analyser threads run thousands.
			thread_local TArray<ResultType> FirstResults;
			thread_local TArray<ResultType> SecondResults;
			// The lists still hold the previous query of this thread. Since they are shared by
			// every call of this instantiation, a Query must not re-enter the same wrapper on the
			// same thread, or it would empty the lists under the outer call.
			FirstResults.Reset();
			SecondResults.Reset();

			FCollisionQueryParams Params = MakeQueryParams(Profile);
			const bool bFirstSucceeded = Query(FirstResults, Params);
			if (bFirstSucceeded)
			{
				OutResults.Append(FirstResults);
			}
			if (!Profile.TraceComplexAndSimple)
			{
				return bFirstSucceeded;
			}

			// Inverted rather than set, so the profile decides the order: with TraceComplex on,
			// the complex pass runs first and its version of a duplicate is the one kept; with it
			// off, the simple one.
			Params.bTraceComplex = !Params.bTraceComplex;
			const bool bSecondSucceeded = Query(SecondResults, Params);
			if (bSecondSucceeded)
			{
				for (const ResultType& Result : SecondResults)
				{
					// A failed first pass appended nothing, so its list must not suppress
					// anything. The comparison leaves out what the caller's array held before and
					// repeats within the second pass. Example: three first hits and four second
					// hits, three of them matching, add 3 + 1 = 4.
					const bool bDuplicate = bFirstSucceeded
						&& FirstResults.ContainsByPredicate([&Result, &IsDuplicate](const ResultType& First) { return IsDuplicate(First, Result); });
					if (!bDuplicate)
					{
						OutResults.Add(Result);
					}
				}
			}
			// For the yes/no trace types both lists stay empty and this value is the whole answer.
			return bFirstSucceeded || bSecondSucceeded;
		}

		// Shared by a worker waiting for an asynchronous sweep, the game-thread task that issues it and the
		// sweep's completion; the task may run after the worker gave up, so none of them owns it alone.
		struct FAsyncSweepState
		{
			// A plain value, not an atomic: the worker may read it only after it has seen
			// bStarted, whose release and acquire pair makes the write visible.
			FTraceHandle Handle;
			// Set by the task after Handle was written.
			std::atomic<bool> bStarted{false};
			// Written by the completion on the game thread before bHasResult is set.
			TArray<FHitResult> Hits;
			std::atomic<bool> bHasResult{false};
		};
	}

	FTraceShapeArgs MakeLine()
	{
		return MakeShape(ETraceShape::Line, 0.f, 0.f);
	}

	FTraceShapeArgs MakeSphere(float Radius)
	{
		return MakeShape(ETraceShape::Sphere, Radius, 0.f);
	}

	FTraceShapeArgs MakeCapsule(float Radius, float HalfHeight)
	{
		return MakeShape(ETraceShape::Capsule, Radius, HalfHeight);
	}

	FTraceShapeArgs MakeBox(float Extent)
	{
		return MakeShape(ETraceShape::Box, 0.f, Extent);
	}

	// The makers pass 0 for a size their shape does not use, and Extent changes its meaning with
	// the shape: MakeCapsule(34, 88) carries the half height 88 in it, MakeBox(50) half the edge
	// length.
	FTraceShapeArgs MakeShape(ETraceShape Shape, float Radius, float Extent)
	{
		FTraceShapeArgs ShapeArgs;
		ShapeArgs.CollisionShapeType = Shape;
		ShapeArgs.Radius = Radius;
		ShapeArgs.Extent = Extent;
		return ShapeArgs;
	}

	FCollisionShape MakeCollisionShape(const FTraceShapeArgs& ShapeArgs)
	{
		switch (ShapeArgs.CollisionShapeType)
		{
		case ETraceShape::Sphere:
			return FCollisionShape::MakeSphere(ShapeArgs.Radius);
		case ETraceShape::Capsule:
			return FCollisionShape::MakeCapsule(ShapeArgs.Radius, ShapeArgs.Extent);
		case ETraceShape::Box:
			return FCollisionShape::MakeBox(FVector(ShapeArgs.Extent, ShapeArgs.Extent, ShapeArgs.Extent));
		case ETraceShape::Line:
		default:
			return FCollisionShape();
		}
	}

	// bTraceComplex is only the setting of the first pass; RunPasses flips it in its own copy for
	// the second. The asynchronous sweep uses these parameters unflipped.
	FCollisionQueryParams MakeQueryParams(const FTraceProfile& Profile)
	{
		FCollisionQueryParams Params;
		Params.bTraceComplex = Profile.TraceComplex;
		Params.bFindInitialOverlaps = Profile.FindInitialOverlaps;
		Params.bReturnPhysicalMaterial = Profile.ReturnPhysicalMaterial;
		Params.bIgnoreBlocks = Profile.IgnoreBlocks;
		Params.bIgnoreTouches = Profile.IgnoreTouches;
		Params.bSkipNarrowPhase = Profile.SkipNarrowPhase;
		Params.MobilityType = Profile.MobilityType;
		return Params;
	}

	void ReserveTraceResults(FMultiTraceResults& Results, int32 Num)
	{
		Results.HitResults.Reserve(Num);
		Results.Positions.Reserve(Num);
		Results.SecondPositions.Reserve(Num);
		Results.Normals.Reserve(Num);
		Results.Points.Reserve(Num);
		Results.Floats.Reserve(Num);
	}

	bool DoLineTrace(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnTrace::DoLineTrace");
		const UWorld* World = NavGridDebug::DebugWorld.Get();
		if (World == nullptr)
		{
			return false;
		}
		const FName ProfileName = Profile.CollisionProfile;
		return RunPasses(OutHits, Profile,
			[&](TArray<FHitResult>& Hits, const FCollisionQueryParams& Params)
			{
				switch (Profile.TraceType)
				{
				case ETraceType::Single:
				{
					FHitResult Hit;
					const bool bHit = World->LineTraceSingleByProfile(Hit, Start, End, ProfileName, Params);
					// Added even on a miss; RunPasses discards the list when the query returns
					// false.
					Hits.Add(Hit);
					return bHit;
				}
				case ETraceType::Multi:
					return World->LineTraceMultiByProfile(Hits, Start, End, ProfileName, Params);
				case ETraceType::Any:
				case ETraceType::Blocking:
				default:
					// A line has no blocking variant of its own: whether anything blocks it is the test query.
					return World->LineTraceTestByProfile(Start, End, ProfileName, Params);
				}
			},
			IsSameHit);
	}

	bool DoSweepTrace(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnTrace::DoSweepTrace");
		const UWorld* World = NavGridDebug::DebugWorld.Get();
		if (World == nullptr)
		{
			return false;
		}
		const FName ProfileName = Profile.CollisionProfile;
		const FCollisionShape Shape = MakeCollisionShape(ShapeArgs);
		return RunPasses(OutHits, Profile,
			[&](TArray<FHitResult>& Hits, const FCollisionQueryParams& Params)
			{
				switch (Profile.TraceType)
				{
				case ETraceType::Single:
				{
					FHitResult Hit;
					const bool bHit = World->SweepSingleByProfile(Hit, Start, End, FQuat::Identity, ProfileName, Shape, Params);
					Hits.Add(Hit);
					return bHit;
				}
				case ETraceType::Multi:
					return World->SweepMultiByProfile(Hits, Start, End, FQuat::Identity, ProfileName, Shape, Params);
				case ETraceType::Any:
				case ETraceType::Blocking:
				default:
					// As for lines: a blocking sweep is the sweep test.
					return World->SweepTestByProfile(Start, End, FQuat::Identity, ProfileName, Shape, Params);
				}
			},
			IsSameHit);
	}

	bool DoOverlappingTest(TArray<FOverlapResult>& OutOverlaps, const FVector& Location, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnTrace::DoOverlappingTest");
		const UWorld* World = NavGridDebug::DebugWorld.Get();
		if (World == nullptr || ShapeArgs.CollisionShapeType == ETraceShape::Line)
		{
			return false;
		}
		const FName ProfileName = Profile.CollisionProfile;
		const FCollisionShape Shape = MakeCollisionShape(ShapeArgs);
		return RunPasses(OutOverlaps, Profile,
			[&](TArray<FOverlapResult>& Overlaps, const FCollisionQueryParams& Params)
			{
				switch (Profile.TraceType)
				{
				// Both types use the multi overlap here, so Single also lists everything that
				// overlaps, unlike the line and sweep wrappers, where it gives one hit.
				case ETraceType::Single:
				case ETraceType::Multi:
					return World->OverlapMultiByProfile(Overlaps, Location, FQuat::Identity, ProfileName, Shape, Params);
				case ETraceType::Any:
					return World->OverlapAnyTestByProfile(Location, FQuat::Identity, ProfileName, Shape, Params);
				case ETraceType::Blocking:
				default:
					return World->OverlapBlockingTestByProfile(Location, FQuat::Identity, ProfileName, Shape, Params);
				}
			},
			IsSameOverlap);
	}

	// Works in three stages: post the sweep, wait until the task has issued it, wait for the
	// completion. Each wait has its own timeout, so the worker can be held for about two seconds.
	// The profile's trace type and its second pass play no part: this is one single sweep.
	bool DoAsyncSweepTrace(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs)
	{
		UWorld* World = NavGridDebug::DebugWorld.Get();
		if (World == nullptr)
		{
			return false;
		}

		const std::shared_ptr<FAsyncSweepState> State = std::make_shared<FAsyncSweepState>();
		// Everything is captured by value and the world weakly, because the task may run after
		// this function has timed out and its arguments are gone.
		AsyncTask(ENamedThreads::GameThread,
			[State, WeakWorld = FWeakObjectPtr(World), Start, End, ProfileName = Profile.CollisionProfile,
				Shape = MakeCollisionShape(ShapeArgs), Params = MakeQueryParams(Profile)]()
			{
				if (UWorld* TaskWorld = static_cast<UWorld*>(WeakWorld.Get()))
				{
					// The completion keeps the result for the worker: read back by handle, it would expire one frame
					// after the sweep ran, and a worker that polls late would take the lost result for "no hit".
					FTraceDelegate OnCompleted;
					OnCompleted.BindLambda([State](const FTraceHandle&, FTraceDatum& Datum) {
						State->Hits = Datum.OutHits;
						State->bHasResult.store(true, std::memory_order_release);
					});
					State->Handle = TaskWorld->AsyncSweepByProfile(EAsyncTraceType::Single, Start, End, FQuat::Identity, ProfileName,
						Shape, Params, &OnCompleted);
				}
				// Set even when the world is gone, so that the worker leaves its first wait at
				// once instead of running into the timeout.
				State->bStarted.store(true, std::memory_order_release);
			});

		// Busy-wait for the game thread to take the task: a sleep would cost a whole scheduler slice per sweep.
		const double StartWaitTime = FPlatformTime::Seconds();
		while (!State->bStarted.load(std::memory_order_acquire))
		{
			if (FPlatformTime::Seconds() - StartWaitTime > AsyncSweepTimeoutSeconds || !NavGridDebug::DebugWorld.IsValid())
			{
				return false;
			}
			FPlatformProcess::YieldThread();
		}

		const double ResultWaitTime = FPlatformTime::Seconds();
		// The world is fetched anew each round, so the wait also ends when it disappears.
		while (const UWorld* PollWorld = NavGridDebug::DebugWorld.Get())
		{
			// The completion runs before the handle's result is published, so once the handle has expired the
			// result is either here or never comes.
			const bool bHandleValid = PollWorld->IsTraceHandleValid(State->Handle, false);
			// Must be read after the handle's validity. The other way round, the completion could
			// land between the two reads, and the expired handle would then end the wait with the
			// result lost.
			if (State->bHasResult.load(std::memory_order_acquire))
			{
				OutHits.Append(State->Hits);
				break;
			}
			if (!bHandleValid)
			{
				break;
			}
			if (FPlatformTime::Seconds() - ResultWaitTime > AsyncSweepTimeoutSeconds)
			{
				return false;
			}
			FPlatformProcess::YieldThread();
		}
		return !OutHits.IsEmpty();
	}

	bool DoSweepTraceForWorld(TArray<FHitResult>& OutHits, const FVector& Start, const FVector& End, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs)
	{
		const UWorld* World = NavGridDebug::DebugWorld.Get();
		if (World == nullptr || World->bIsTearingDown)
		{
			return false;
		}
		if (World->IsGameWorld())
		{
			// The two routes can answer differently for one profile: this one runs a single sweep,
			// the synchronous one follows the trace type and the complex-and-simple switch.
			return DoAsyncSweepTrace(OutHits, Start, End, Profile, ShapeArgs);
		}
		return DoSweepTrace(OutHits, Start, End, Profile, ShapeArgs);
	}

	// With HalfHeight 88 the sweep goes from 1 to 264 units above Location. Recording adds one
	// start and one end per call but a hit only when one was listed, so the indices of HitResults
	// need not match those of Positions.
	bool DoHeadroomSweep(FMultiTraceResults& Results, const FVector& Location, float HalfHeight, const FTraceProfile& Profile,
		const FTraceShapeArgs& ShapeArgs)
	{
		const FVector Start = Location + FVector::UpVector;
		const FVector End = Location + FVector::UpVector * (3.0 * static_cast<double>(HalfHeight));
		TArray<FHitResult> Hits;
		const bool bHit = DoSweepTrace(Hits, Start, End, Profile, ShapeArgs);
		if (Results.bRecord)
		{
			Results.Positions.Add(Start);
			Results.SecondPositions.Add(End);
			if (!Hits.IsEmpty())
			{
				Results.HitResults.Add(Hits[0]);
			}
		}
		return bHit;
	}
}

namespace SkarnNavGrid
{
	bool TryClimbStep(TArray<FHitResult>& OutHits, FVector& Start, FVector& End, const FVector& StartDirection,
		const FVector& EndDirection, bool bClimb, float StepLength, const FTraceProfile& Profile, FTraceShapeArgs& ShapeArgs)
	{
		// Start and End are the caller's own variables: calling this again with them goes on from
		// where the last step ended.
		Start += StartDirection * static_cast<double>(StepLength);
		End += EndDirection * static_cast<double>(StepLength);
		if (!bClimb)
		{
			// The halving accumulates over calls with the same ShapeArgs: a radius of 40 is swept
			// as 20, then as 10.
			ShapeArgs.Radius *= 0.5f;
			return !SkarnTrace::DoSweepTrace(OutHits, Start, End, Profile, ShapeArgs);
		}
		// With StepLength 50 the line ends 100 units below the advanced End, so it can find ground
		// lower than the step itself.
		const bool bFound = SkarnTrace::DoLineTrace(OutHits, Start + FVector::UpVector * 2.0,
			End - FVector::UpVector * (2.0 * static_cast<double>(StepLength)), Profile);
		// A yes/no profile succeeds without listing hits, so a climb step needs a Single or Multi
		// profile to answer true.
		return bFound && !OutHits.IsEmpty();
	}
}
