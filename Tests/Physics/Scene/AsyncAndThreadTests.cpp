// Asynchronous traces polled by handle across frames, and concurrent queries from worker threads.

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "Core/Math/RandomStream.h"
#include "Physics/Scene/PhysicsTestScene.h"

using namespace PhysicsTest;

namespace
{
// Tests queries across frames and across threads. The async tests request a trace, let
// TickCollisionQueries run it, and read the handle during the one frame in which its result lives.
// The concurrency test answers a list of queries on one thread, then has eight threads repeat them
// while a writer changes the scene, and compares the answers number by number. BuildField,
// MakeQueries and RunQuery give it the scene, the queries and the comparable answers, with fixed
// seeds so that the data repeats. The last tests change, remove and refuse bodies directly.
void BuildField(FTestScene& S)
{
	TArray<float> Heights;
	FRandomStream Random(7);
	for (int32 Index = 0; Index < 33 * 33; ++Index)
	{
		Heights.Add(Random.FRandRange(-40.f, 40.f));
	}
	// 33 samples 50 apart span 32 * 50 = 1600 units, so an offset of -800 centres the field on the
	// origin.
	S.AddMesh(FCollisionTriangleMesh::MakeHeightfield(33, 33, 50.f, Heights), FVector(-800.0, -800.0, 0.0));
	for (int32 Index = 0; Index < 60; ++Index)
	{
		const FVector Center(Random.FRandRange(-700.f, 700.f), Random.FRandRange(-700.f, 700.f), Random.FRandRange(0.f, 120.f));
		const FVector Extent(Random.FRandRange(10.f, 60.f), Random.FRandRange(10.f, 60.f), Random.FRandRange(10.f, 60.f));
		// Every third box, 20 of the 60, only overlaps on Visibility, so multi queries can return
		// overlaps along with blocking hits and both get compared.
		const FCollisionBodyFilter Filter = Index % 3 == 0 ? WithResponse(ECC_Visibility, ECR_Overlap) : BlockAllStatic();
		S.AddBox(Center, Extent, Filter, FQuat(FVector(0.0, 0.0, 1.0), Random.FRandRange(0.f, 3.f)));
	}
}

// One query to replay. Kind picks the branch in RunQuery: 0 is a line, 1 a capsule sweep, 2 a
// turned box sweep, and 3 an overlap, which uses Start alone.
struct FQueryCase
{
	FVector Start;
	FVector End;
	int32 Kind;
};

// Starts lie at heights of 50 to 300 and ends at -100 to 100, so most paths run down towards a
// field whose heights stay within 40 of zero. Index % 4 shares the kinds out evenly: 400 queries
// give 100 of each.
TArray<FQueryCase> MakeQueries(int32 Count)
{
	FRandomStream Random(11);
	TArray<FQueryCase> Cases;
	for (int32 Index = 0; Index < Count; ++Index)
	{
		const FVector Start(Random.FRandRange(-800.f, 800.f), Random.FRandRange(-800.f, 800.f), Random.FRandRange(50.f, 300.f));
		const FVector End(Random.FRandRange(-800.f, 800.f), Random.FRandRange(-800.f, 800.f), Random.FRandRange(-100.f, 100.f));
		Cases.Add(FQueryCase{Start, End, Index % 4});
	}
	return Cases;
}

/** Every field a caller reads, flattened so that two answers compare exactly. */
TArray<double> RunQuery(const FWorldCollisionQueries& World, const FQueryCase& Case)
{
	TArray<double> Out;
	TArray<FHitResult> Hits;
	FCollisionQueryParams Params;
	// Complex tracing brings in the triangles of the field, and the face index lets a comparison
	// notice a hit on a different triangle.
	Params.bTraceComplex = true;
	Params.bReturnFaceIndex = true;
	switch (Case.Kind)
	{
	case 0:
		World.LineTraceMultiByChannel(Hits, Case.Start, Case.End, ECC_Visibility, Params);
		break;
	case 1:
		World.SweepMultiByChannel(Hits, Case.Start, Case.End, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeCapsule(25.f, 50.f), Params);
		break;
	case 2:
		World.SweepMultiByChannel(Hits, Case.Start, Case.End, FQuat(FVector(0.0, 0.0, 1.0), 0.3), ECC_Visibility,
			FCollisionShape::MakeBox(FVector(20.0, 30.0, 15.0)), Params);
		break;
	default:
	{
		TArray<FOverlapResult> Overlaps;
		// The return value is stored first, so an overlap that finds nothing still gives one
		// number. That is why the caller treats an answer as non-empty only when it holds more
		// than one.
		Out.Add(World.OverlapMultiByChannel(Overlaps, Case.Start, FQuat::Identity, ECC_Visibility, FCollisionShape::MakeBox(FVector(60.0, 60.0, 60.0)), Params));
		for (const FOverlapResult& Overlap : Overlaps)
		{
			Out.Add(Overlap.bBlockingHit);
			Out.Add(Overlap.ItemIndex);
		}
		return Out;
	}
	}
	for (const FHitResult& Hit : Hits)
	{
		// Each hit adds sixteen numbers in a fixed order, so a missing hit or a changed order of
		// hits also makes two answers differ. Widening a float to double loses nothing, which
		// keeps the comparison exact.
		for (double Value : {double(Hit.Time), double(Hit.Distance), Hit.Location.X, Hit.Location.Y, Hit.Location.Z, Hit.ImpactPoint.X,
				 Hit.ImpactPoint.Y, Hit.ImpactPoint.Z, Hit.Normal.X, Hit.Normal.Y, Hit.Normal.Z, Hit.ImpactNormal.Z, double(Hit.FaceIndex),
				 double(Hit.bBlockingHit), double(Hit.bStartPenetrating), double(Hit.PenetrationDepth)})
		{
			Out.Add(Value);
		}
	}
	return Out;
}
} // namespace

// Three requests of different types share one cycle: pending after the request, readable after the
// first tick, gone after the second.
TEST(AsyncTraces, ResultsArriveOnTheNextFrameAndExpireAfterIt)
{
	FTestScene S;
	S.AddBox(FVector(0.0, 0.0, -50.0), FVector(200.0, 200.0, 50.0));
	const FVector Start(0.0, 0.0, 100.0);
	const FVector End(0.0, 0.0, -100.0);

	int32 DelegateCalls = 0;
	FTraceDelegate OnDone;
	// The delegate runs inside TickCollisionQueries, as the count shows: 0 before the tick and 1
	// after it.
	OnDone.BindLambda([&DelegateCalls](const FTraceHandle&, FTraceDatum& Datum) {
		++DelegateCalls;
		EXPECT_TRUE(Datum.bIsReady);
	});
	const FTraceHandle Sweep = S.World.AsyncSweepByProfile(EAsyncTraceType::Single, Start, End, FQuat::Identity, FName(TEXT("Nav_SmallCharacter")),
		FCollisionShape::MakeSphere(10.f), FCollisionQueryParams::DefaultQueryParam, &OnDone, 42);
	const FTraceHandle Line = S.World.AsyncLineTraceByChannel(EAsyncTraceType::Multi, Start, End, ECC_Visibility);
	// X = 500 is well outside the box's half width of 200, which covers a trace that is ready but
	// has no hits.
	const FTraceHandle Test = S.World.AsyncLineTraceByChannel(EAsyncTraceType::Test, FVector(500.0, 0.0, 100.0), FVector(500.0, 0.0, -100.0), ECC_Visibility);

	FTraceDatum Datum;
	EXPECT_TRUE(Sweep.IsValid());
	// The second argument decides whether a pending trace counts: the handle is already valid as a
	// request, but not yet as a finished result.
	EXPECT_TRUE(S.World.IsTraceHandleValid(Sweep, false));
	EXPECT_FALSE(S.World.IsTraceHandleValid(Sweep, true));
	EXPECT_FALSE(S.World.QueryTraceData(Sweep, Datum)) << "not ready in the frame it was requested";
	EXPECT_EQ(DelegateCalls, 0);

	S.World.TickCollisionQueries(0.1);
	EXPECT_EQ(DelegateCalls, 1);
	ASSERT_TRUE(S.World.QueryTraceData(Sweep, Datum));
	EXPECT_TRUE(Datum.bIsReady);
	EXPECT_EQ(Datum.UserData, 42u);
	ASSERT_EQ(Datum.OutHits.Num(), 1);
	// The same sweep run directly serves as the reference. The match is exact, without a
	// tolerance, so deferring a trace must not alter its result.
	FHitResult Expected;
	ASSERT_TRUE(S.World.SweepSingleByProfile(Expected, Start, End, FQuat::Identity, FName(TEXT("Nav_SmallCharacter")), FCollisionShape::MakeSphere(10.f)));
	EXPECT_EQ(Datum.OutHits[0].Location, Expected.Location);
	EXPECT_EQ(Datum.OutHits[0].Time, Expected.Time);
	ASSERT_TRUE(S.World.QueryTraceData(Line, Datum));
	EXPECT_EQ(Datum.OutHits.Num(), 1);
	ASSERT_TRUE(S.World.QueryTraceData(Test, Datum));
	EXPECT_EQ(Datum.OutHits.Num(), 0) << "the test trace misses the box";

	// Requested while the result of Sweep is still readable, so the next tick expires one and
	// readies the other.
	const FTraceHandle NextFrame = S.World.AsyncLineTraceByChannel(EAsyncTraceType::Single, Start, End, ECC_Visibility);
	EXPECT_FALSE(NextFrame == Sweep);
	S.World.TickCollisionQueries(0.2);
	EXPECT_FALSE(S.World.IsTraceHandleValid(Sweep, false)) << "results live for one frame";
	EXPECT_FALSE(S.World.QueryTraceData(Sweep, Datum));
	EXPECT_TRUE(S.World.QueryTraceData(NextFrame, Datum));
	EXPECT_FALSE(S.World.IsTraceHandleValid(FTraceHandle(), false));
}

// The worker requests and polls while this thread plays the game thread and ticks. The flags and
// the counter are atomic because both threads use them.
TEST(AsyncTraces, AWorkerThreadWaitsForTheGameThreadToRunItsTrace)
{
	FTestScene S;
	S.AddBox(FVector(0.0, 0.0, -50.0), FVector(200.0, 200.0, 50.0));
	std::atomic<bool> bDone = false;
	std::atomic<bool> bGotHit = false;
	std::atomic<int32> NumPolls = 0;
	std::thread Worker([&] {
		const FTraceHandle Handle = S.World.AsyncSweepByChannel(EAsyncTraceType::Single, FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0),
			FQuat::Identity, ECC_Visibility, FCollisionShape::MakeCapsule(10.f, 20.f));
		FTraceDatum Datum;
		// The handle stays valid while the trace is pending and while its result lives. The loop
		// therefore ends by reading the result or, if that frame was missed, by expiry, which
		// leaves bGotHit false.
		while (S.World.IsTraceHandleValid(Handle, false))
		{
			const bool bReady = S.World.QueryTraceData(Handle, Datum);
			// Counted after the poll has returned, which the game thread's wait relies on: of two
			// counts seen after a tick, the first may belong to a poll begun before it, the second
			// cannot.
			++NumPolls;
			if (bReady)
			{
				// The box's top is at -50 + 50 = 0, so the capsule's centre stops one half height
				// above it, at 20.
				bGotHit = Datum.OutHits.Num() == 1 && FMath::IsNearlyEqual(Datum.OutHits[0].Location.Z, 20.0, 0.01);
				break;
			}
		}
		// Set on both ways out of the loop, since the ticking loop runs until it sees this.
		bDone = true;
	});
	// Results live for one frame, so the worker must poll within it: like a game thread whose frames are
	// longer than a worker's poll, each frame lasts until the worker has polled once more (bounded, so a
	// worker that never polls fails the test instead of hanging it).
	double Time = 0.0;
	while (!bDone)
	{
		Time += 0.016;
		S.World.TickCollisionQueries(Time);
		// Two polls after the tick returned: at least one of them started after it.
		const int32 PollsAfterTick = NumPolls;
		const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
		while (!bDone && NumPolls < PollsAfterTick + 2 && std::chrono::steady_clock::now() < Deadline)
		{
			std::this_thread::yield();
		}
	}
	Worker.join();
	EXPECT_TRUE(bGotHit);
}

// The expected answers are taken before any other thread starts, so they are free of interleaving.
TEST(ConcurrentQueries, EightThreadsGiveExactlyTheSingleThreadAnswers)
{
	FTestScene S;
	BuildField(S);
	const TArray<FQueryCase> Cases = MakeQueries(400);
	TArray<TArray<double>> Expected;
	int32 NonEmpty = 0;
	for (const FQueryCase& Case : Cases)
	{
		Expected.Add(RunQuery(S.World, Case));
		NonEmpty += Expected.Last().Num() > 1 ? 1 : 0;
	}
	EXPECT_GT(NonEmpty, 100) << "the scene should make most queries hit something";

	// Meanwhile a writer moves a body far outside the queried region, so scene changes and queries interleave.
	const FCollisionBodyId Mover = S.AddBox(FVector(5000.0, 0.0, 0.0), FVector(10.0, 10.0, 10.0));
	std::atomic<bool> bStop = false;
	std::thread Writer([&] {
		double X = 5000.0;
		while (!bStop)
		{
			X += 1.0;
			S.Scene().SetBodyTransform(Mover, FVector(X, 0.0, 0.0), FQuat::Identity);
			// Adding and removing a body each time round makes the scene grow and shrink during
			// the queries, besides the moves.
			const FCollisionBodyId Temporary = S.AddBox(FVector(-5000.0, X, 0.0), FVector(5.0, 5.0, 5.0));
			S.Scene().RemoveBody(Temporary);
		}
	});
	std::atomic<int32> Mismatches = 0;
	std::vector<std::thread> Readers;
	for (int32 ThreadIndex = 0; ThreadIndex < 8; ++ThreadIndex)
	{
		// ThreadIndex is copied because the loop goes on changing it while the thread runs. The
		// rest is shared by reference and outlives the joins.
		Readers.emplace_back([&, ThreadIndex] {
			for (int32 Round = 0; Round < 2; ++Round)
			{
				// The first round takes every query from the thread's own start, the second every
				// third one: thread 2 visits 2, 3, 4 and then 2, 5, 8. This spreads the threads
				// over different queries.
				for (int32 Index = ThreadIndex; Index < Cases.Num(); Index += (Round == 0 ? 1 : 3))
				{
					if (!(RunQuery(S.World, Cases[Index]) == Expected[Index]))
					{
						++Mismatches;
					}
				}
			}
		});
	}
	for (std::thread& Reader : Readers)
	{
		Reader.join();
	}
	// The writer is stopped only after the readers have finished, so it can keep changing the
	// scene for their whole run.
	bStop = true;
	Writer.join();
	EXPECT_EQ(Mismatches.load(), 0);
}

// One box is moved, filtered, removed and replaced. Hits are at its centre minus 10: 100 - 10 =
// 90, then 300 - 10 = 290.
TEST(SceneChanges, BodiesMoveAndGoAwayAndStaleIdsAreRefused)
{
	FTestScene S;
	const FCollisionBodyId Box = S.AddBox(FVector(100.0, 0.0, 0.0), FVector(10.0, 10.0, 10.0));
	FHitResult Hit;
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 90.0, 0.01);

	ASSERT_TRUE(S.Scene().SetBodyTransform(Box, FVector(300.0, 0.0, 0.0), FQuat::Identity));
	ASSERT_TRUE(S.World.LineTraceSingleByChannel(Hit, FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), ECC_Visibility));
	EXPECT_NEAR(Hit.Location.X, 290.0, 0.01);

	FCollisionBodyFilter Ignoring = BlockAllStatic();
	Ignoring.Responses.SetResponse(ECC_Visibility, ECR_Ignore);
	ASSERT_TRUE(S.Scene().SetBodyFilter(Box, Ignoring));
	EXPECT_FALSE(S.World.LineTraceTestByChannel(FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), ECC_Visibility));
	EXPECT_TRUE(S.World.LineTraceTestByChannel(FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), ECC_Camera));

	EXPECT_TRUE(S.Scene().RemoveBody(Box));
	EXPECT_FALSE(S.World.LineTraceTestByChannel(FVector(0.0, 0.0, 0.0), FVector(1000.0, 0.0, 0.0), ECC_Camera));
	EXPECT_EQ(S.Scene().GetNumBodies(), 0);
	// The id went stale with the first removal, so a second one returns false.
	EXPECT_FALSE(S.Scene().RemoveBody(Box));
	const FCollisionBodyId Reused = S.AddBox(FVector(100.0, 0.0, 0.0), FVector(10.0, 10.0, 10.0));
	// The index matches and yet the old id is refused, so an index alone does not identify a body.
	// If it did, the stale id would move the new box.
	EXPECT_EQ(Reused.Index, Box.Index) << "the slot is reused";
	EXPECT_FALSE(S.Scene().SetBodyTransform(Box, FVector(0.0, 0.0, 0.0), FQuat::Identity)) << "the old id stays stale";
	EXPECT_TRUE(S.Scene().IsValidBody(Reused));
}

// AddBody answers bad geometry with an invalid id, and the count at the end shows that nothing was
// left behind.
TEST(SceneChanges, MalformedGeometryIsRefusedWithoutAddingABody)
{
	FTestScene S;
	TSharedPtr<FCollisionTriangleMesh> Broken = FTestScene::MakeQuad(10.0, 0.0);
	// A single extra index leaves the list with an incomplete triangle.
	Broken->Indices.Add(17);
	FCollisionBodyDesc Desc;
	Desc.ComplexMesh = Broken;
	EXPECT_FALSE(S.Scene().AddBody(Desc).IsValid());
	FCollisionBodyDesc Flat;
	// A half extent of 0 on Y gives a box without volume. The description after it has neither a
	// mesh nor simple elements.
	Flat.SimpleElements.Add(FCollisionGeometryElement::MakeBox(FVector(10.0, 0.0, 10.0)));
	EXPECT_FALSE(S.Scene().AddBody(Flat).IsValid());
	EXPECT_FALSE(S.Scene().AddBody(FCollisionBodyDesc()).IsValid());
	EXPECT_EQ(S.Scene().GetNumBodies(), 0);
	// Two heights cannot fill 3 * 3 = 9 samples, so no mesh comes back.
	EXPECT_FALSE(FCollisionTriangleMesh::MakeHeightfield(3, 3, 10.f, TArray<float>{1.f, 2.f}));
}
