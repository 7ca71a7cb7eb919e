// The trace wrappers against a real collision scene: the no-world rule, query kinds, the complex-and-simple
// duplicate rule, overlaps, the asynchronous sweep posted to the game thread, headroom and climb steps.
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"

#include "Core/Async/GameThreadQueue.h"
#include "Core/HAL/PlatformTime.h"
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/World/World.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
	constexpr double FloorTop = 100.0;

	FTraceProfile MakeProfile(ETraceType TraceType, ETraceShape Shape = ETraceShape::Line)
	{
		FTraceProfile Profile;
		Profile.CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
		Profile.TraceType = TraceType;
		Profile.ShapeType = Shape;
		return Profile;
	}

	// A floor whose top is at Z = 100 around the origin, a ceiling from X = 100 to 900 with its underside at
	// Z = 250, and a wall across Y whose +X face is at X = -290.
	class SkarnTraceTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Scene.Floor(FVector(0.0, 0.0, FloorTop), FVector2D(1000.0, 1000.0))
				.Ceiling(FVector(500.0, 0.0, 250.0), FVector2D(400.0, 400.0))
				.Wall(FVector(-300.0, 0.0, FloorTop), 1000.0, 300.0, 20.0, 90.0);
			NavGridDebug::DebugWorld = World.Get();
		}
		void TearDown() override { NavGridDebug::DebugWorld.Reset(); }

		UPrimitiveComponent* FloorComponent() const { return Scene.GetPieces()[0].Components[0]; }

		FTestWorld World;
		FTestSceneBuilder Scene{World};
	};

	TEST_F(SkarnTraceTest, WithoutTraceWorldNothingIsQueriedOrAdded)
	{
		NavGridDebug::DebugWorld.Reset();
		TArray<FHitResult> Hits;
		Hits.AddDefaulted();
		TArray<FOverlapResult> Overlaps;
		Overlaps.AddDefaulted();
		const FVector Above(0.0, 0.0, 300.0);
		const FVector Below(0.0, 0.0, 0.0);
		for (const ETraceType TraceType : {ETraceType::Single, ETraceType::Multi, ETraceType::Any, ETraceType::Blocking})
		{
			const FTraceProfile Profile = MakeProfile(TraceType, ETraceShape::Sphere);
			EXPECT_FALSE(SkarnTrace::DoLineTrace(Hits, Above, Below, Profile));
			EXPECT_FALSE(SkarnTrace::DoSweepTrace(Hits, Above, Below, Profile, SkarnTrace::MakeSphere(10.f)));
			EXPECT_FALSE(SkarnTrace::DoOverlappingTest(Overlaps, FVector(0.0, 0.0, FloorTop), Profile, SkarnTrace::MakeBox(50.f)));
			EXPECT_FALSE(SkarnTrace::DoAsyncSweepTrace(Hits, Above, Below, Profile, SkarnTrace::MakeSphere(10.f)));
			EXPECT_FALSE(SkarnTrace::DoSweepTraceForWorld(Hits, Above, Below, Profile, SkarnTrace::MakeSphere(10.f)));
		}
		FMultiTraceResults Record;
		Record.bRecord = true;
		EXPECT_FALSE(SkarnTrace::DoHeadroomSweep(Record, FVector(500.0, 0.0, 110.0), 50.f, MakeProfile(ETraceType::Multi),
			SkarnTrace::MakeCapsule(10.f, 20.f)));
		EXPECT_EQ(Hits.Num(), 1);
		EXPECT_EQ(Overlaps.Num(), 1);
		EXPECT_TRUE(Record.HitResults.IsEmpty());
		EXPECT_EQ(FGameThreadTaskQueue::Get().GetNumQueuedTasks(), 0) << "no sweep was posted";

		// A world that is gone is the same as none.
		{
			FTestWorld Gone;
			NavGridDebug::DebugWorld = Gone.Get();
			EXPECT_TRUE(NavGridDebug::DebugWorld.IsValid());
		}
		EXPECT_FALSE(NavGridDebug::DebugWorld.IsValid());
		EXPECT_FALSE(SkarnTrace::DoLineTrace(Hits, Above, Below, MakeProfile(ETraceType::Single)));
		EXPECT_EQ(Hits.Num(), 1);
	}

	TEST_F(SkarnTraceTest, LineTraceKinds)
	{
		const FVector Above(10.0, 10.0, 200.0);
		const FVector Below(10.0, 10.0, 0.0);
		TArray<FHitResult> Hits;
		Hits.AddDefaulted();

		ASSERT_TRUE(SkarnTrace::DoLineTrace(Hits, Above, Below, MakeProfile(ETraceType::Single)));
		ASSERT_EQ(Hits.Num(), 2) << "wrappers append";
		EXPECT_NEAR(Hits[1].ImpactPoint.Z, FloorTop, 0.01);
		EXPECT_EQ(Hits[1].GetComponent(), FloorComponent());

		Hits.Reset();
		ASSERT_TRUE(SkarnTrace::DoLineTrace(Hits, Above, Below, MakeProfile(ETraceType::Multi)));
		ASSERT_EQ(Hits.Num(), 1);
		EXPECT_TRUE(Hits[0].bBlockingHit);

		Hits.Reset();
		EXPECT_TRUE(SkarnTrace::DoLineTrace(Hits, Above, Below, MakeProfile(ETraceType::Any)));
		EXPECT_TRUE(SkarnTrace::DoLineTrace(Hits, Above, Below, MakeProfile(ETraceType::Blocking)));
		EXPECT_TRUE(Hits.IsEmpty()) << "yes/no tests give no hit results";

		EXPECT_FALSE(SkarnTrace::DoLineTrace(Hits, FVector(10.0, 10.0, 300.0), FVector(10.0, 10.0, 150.0), MakeProfile(ETraceType::Multi)));
		EXPECT_FALSE(SkarnTrace::DoLineTrace(Hits, FVector(10.0, 10.0, 300.0), FVector(10.0, 10.0, 150.0), MakeProfile(ETraceType::Blocking)));
		EXPECT_TRUE(Hits.IsEmpty());
	}

	TEST_F(SkarnTraceTest, ComplexAndSimplePassesDoNotDuplicateHits)
	{
		for (const ETraceType TraceType : {ETraceType::Single, ETraceType::Multi})
		{
			FTraceProfile Profile = MakeProfile(TraceType, ETraceShape::Sphere);
			Profile.TraceComplexAndSimple = true;
			TArray<FHitResult> Hits;
			ASSERT_TRUE(SkarnTrace::DoLineTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), Profile));
			EXPECT_EQ(Hits.Num(), 1) << "the second pass hit the same component at the same point";

			Hits.Reset();
			ASSERT_TRUE(SkarnTrace::DoSweepTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), Profile, SkarnTrace::MakeSphere(10.f)));
			ASSERT_EQ(Hits.Num(), 1);
			EXPECT_NEAR(Hits[0].ImpactPoint.Z, FloorTop, 0.01);
		}

		// A multi trace that also reports touches still lists the blocking wall once.
		FTraceProfile Profile = MakeProfile(ETraceType::Multi);
		Profile.TraceComplexAndSimple = true;
		Profile.IgnoreTouches = false;
		TArray<FHitResult> Hits;
		ASSERT_TRUE(SkarnTrace::DoLineTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(-600.0, 0.0, 200.0), Profile));
		ASSERT_EQ(Hits.Num(), 1) << "the wall blocks; both passes find it once";
		EXPECT_NEAR(Hits[0].ImpactPoint.X, -290.0, 0.01);
	}

	TEST_F(SkarnTraceTest, SweepKinds)
	{
		TArray<FHitResult> Hits;
		const FTraceShapeArgs Sphere = SkarnTrace::MakeSphere(10.f);
		ASSERT_TRUE(SkarnTrace::DoSweepTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), MakeProfile(ETraceType::Single), Sphere));
		ASSERT_EQ(Hits.Num(), 1);
		EXPECT_NEAR(Hits[0].Location.Z, FloorTop + 10.0, 0.05) << "the sphere's centre rests one radius above the floor";
		EXPECT_TRUE(SkarnTrace::DoSweepTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), MakeProfile(ETraceType::Any), Sphere));
		EXPECT_EQ(Hits.Num(), 1);
		// A box of half extent 40 swept sideways under the ceiling's edge at 250 hits it; a smaller one passes.
		EXPECT_TRUE(SkarnTrace::DoSweepTrace(Hits, FVector(0.0, 0.0, 215.0), FVector(300.0, 0.0, 215.0), MakeProfile(ETraceType::Blocking),
			SkarnTrace::MakeBox(40.f)));
		EXPECT_FALSE(SkarnTrace::DoSweepTrace(Hits, FVector(0.0, 0.0, 215.0), FVector(300.0, 0.0, 215.0), MakeProfile(ETraceType::Multi),
			SkarnTrace::MakeBox(20.f)));
		EXPECT_EQ(Hits.Num(), 1);
	}

	TEST_F(SkarnTraceTest, OverlapKinds)
	{
		TArray<FOverlapResult> Overlaps;
		const FVector OnFloor(0.0, 0.0, FloorTop);
		EXPECT_FALSE(SkarnTrace::DoOverlappingTest(Overlaps, OnFloor, MakeProfile(ETraceType::Multi), SkarnTrace::MakeLine()))
			<< "a line has no volume";

		ASSERT_TRUE(SkarnTrace::DoOverlappingTest(Overlaps, OnFloor, MakeProfile(ETraceType::Single), SkarnTrace::MakeBox(50.f)));
		ASSERT_EQ(Overlaps.Num(), 1);
		EXPECT_EQ(Overlaps[0].GetComponent(), FloorComponent());

		Overlaps.Reset();
		EXPECT_TRUE(SkarnTrace::DoOverlappingTest(Overlaps, OnFloor, MakeProfile(ETraceType::Any), SkarnTrace::MakeBox(50.f)));
		EXPECT_TRUE(SkarnTrace::DoOverlappingTest(Overlaps, OnFloor, MakeProfile(ETraceType::Blocking), SkarnTrace::MakeSphere(50.f)));
		EXPECT_TRUE(Overlaps.IsEmpty()) << "the any and blocking tests give no overlap results";
		EXPECT_FALSE(SkarnTrace::DoOverlappingTest(Overlaps, FVector(0.0, 0.0, 180.0), MakeProfile(ETraceType::Blocking), SkarnTrace::MakeSphere(50.f)));

		// Floor and ceiling overlapped by one tall box, each once even with both passes.
		FTraceProfile Both = MakeProfile(ETraceType::Multi);
		Both.TraceComplexAndSimple = true;
		ASSERT_TRUE(SkarnTrace::DoOverlappingTest(Overlaps, FVector(500.0, 0.0, 175.0), Both, SkarnTrace::MakeBox(80.f)));
		EXPECT_EQ(Overlaps.Num(), 2);
		EXPECT_NE(Overlaps[0].GetComponent(), Overlaps[1].GetComponent());
	}

	TEST_F(SkarnTraceTest, HeadroomSweep)
	{
		const FTraceProfile Profile = MakeProfile(ETraceType::Multi, ETraceShape::Capsule);
		const FTraceShapeArgs Capsule = SkarnTrace::MakeCapsule(20.f, 40.f);
		FMultiTraceResults Record;
		Record.bRecord = true;
		// Under the ceiling (150 above the floor) a 50-high capsule sweeps up to 150 above its spot and meets it.
		const FVector UnderCeiling(500.0, 0.0, FloorTop + 45.0);
		EXPECT_TRUE(SkarnTrace::DoHeadroomSweep(Record, UnderCeiling, 50.f, Profile, Capsule));
		ASSERT_EQ(Record.Positions.Num(), 1);
		EXPECT_EQ(Record.Positions[0], UnderCeiling + FVector(0.0, 0.0, 1.0));
		EXPECT_EQ(Record.SecondPositions[0], UnderCeiling + FVector(0.0, 0.0, 150.0));
		ASSERT_EQ(Record.HitResults.Num(), 1);
		EXPECT_NEAR(Record.HitResults[0].ImpactPoint.Z, 250.0, 0.05);

		const FVector OpenSky(-100.0, 0.0, FloorTop + 45.0);
		EXPECT_FALSE(SkarnTrace::DoHeadroomSweep(Record, OpenSky, 50.f, Profile, Capsule));
		EXPECT_EQ(Record.Positions.Num(), 2);
		EXPECT_EQ(Record.HitResults.Num(), 1) << "no hit, nothing recorded as hit";

		FMultiTraceResults Quiet;
		EXPECT_TRUE(SkarnTrace::DoHeadroomSweep(Quiet, UnderCeiling, 50.f, Profile, Capsule));
		EXPECT_TRUE(Quiet.Positions.IsEmpty());
		EXPECT_TRUE(Quiet.HitResults.IsEmpty());

		SkarnTrace::ReserveTraceResults(Quiet, 12);
		EXPECT_GE(Quiet.SecondPositions.Max(), 12);
		EXPECT_GE(Quiet.Floats.Max(), 12);
	}

	TEST_F(SkarnTraceTest, ClimbStep)
	{
		const FTraceProfile Profile = MakeProfile(ETraceType::Multi, ETraceShape::Sphere);
		// A free step in the open: the radius is halved and the step is free.
		FVector Start(0.0, 0.0, 150.0);
		FVector End(0.0, 0.0, 150.0);
		FTraceShapeArgs Shape = SkarnTrace::MakeSphere(20.f);
		TArray<FHitResult> Hits;
		EXPECT_TRUE(SkarnNavGrid::TryClimbStep(Hits, Start, End, FVector(0.0, 1.0, 0.0), FVector(-1.0, 0.0, 0.0), false, 50.f, Profile, Shape));
		EXPECT_EQ(Start, FVector(0.0, 50.0, 150.0));
		EXPECT_EQ(End, FVector(-50.0, 0.0, 150.0));
		EXPECT_TRUE(Hits.IsEmpty());
		EXPECT_EQ(Shape.Radius, 10.f);
		// Into the wall at X = -300 (its face at -290): blocked.
		Start = FVector(-230.0, 0.0, 150.0);
		End = FVector(-230.0, 0.0, 150.0);
		EXPECT_FALSE(SkarnNavGrid::TryClimbStep(Hits, Start, End, FVector::ZeroVector, FVector(-1.0, 0.0, 0.0), false, 60.f, Profile, Shape));
		EXPECT_FALSE(Hits.IsEmpty());

		// With the climb flag: a line from above the start to below the end finds the floor.
		Hits.Reset();
		Start = FVector(0.0, 0.0, 120.0);
		End = FVector(0.0, 0.0, 120.0);
		EXPECT_TRUE(SkarnNavGrid::TryClimbStep(Hits, Start, End, FVector::ZeroVector, FVector(1.0, 0.0, 0.0), true, 20.f, Profile, Shape));
		EXPECT_FALSE(Hits.IsEmpty());
		Hits.Reset();
		Start = FVector(0.0, 0.0, 190.0);
		End = FVector(0.0, 0.0, 190.0);
		EXPECT_FALSE(SkarnNavGrid::TryClimbStep(Hits, Start, End, FVector::ZeroVector, FVector::ZeroVector, true, 20.f, Profile, Shape))
			<< "nothing within 40 below the end";
	}

	TEST_F(SkarnTraceTest, AsyncSweepFromAWorkerIsRunByTheGameThread)
	{
		TArray<FHitResult> Hits;
		std::atomic<bool> bDone{false};
		bool bResult = false;
		std::thread Worker([&]() {
			bResult = SkarnTrace::DoAsyncSweepTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0),
				MakeProfile(ETraceType::Multi), SkarnTrace::MakeSphere(10.f));
			bDone = true;
		});
		// Frames in bursts, as fast as the game thread can run them: a sweep's result read back by handle lives
		// only until the end of the frame after the one that ran it, so a worker that polls late must still get it.
		// The bound is in seconds, not frames: on a loaded machine the worker may not run at all for thousands of
		// these frames.
		bool bFinished = false;
		const double Deadline = FPlatformTime::Seconds() + 60.0;
		while (!bFinished && FPlatformTime::Seconds() < Deadline)
		{
			for (int32 Frame = 0; Frame < 4; ++Frame)
			{
				World.Tick();
			}
			bFinished = bDone.load();
			std::this_thread::yield();
		}
		Worker.join();
		ASSERT_TRUE(bFinished);
		EXPECT_TRUE(bResult);
		ASSERT_EQ(Hits.Num(), 1) << "a single sweep";
		EXPECT_NEAR(Hits[0].ImpactPoint.Z, FloorTop, 0.05);
		EXPECT_EQ(Hits[0].GetComponent(), FloorComponent());
	}

	TEST_F(SkarnTraceTest, AsyncSweepGivesUpWhenTheWorldReferenceEmptiesFirst)
	{
		TArray<FHitResult> Hits;
		std::atomic<bool> bDone{false};
		bool bResult = true;
		const int32 TasksBefore = FGameThreadTaskQueue::Get().GetNumQueuedTasks();
		std::thread Worker([&]() {
			bResult = SkarnTrace::DoAsyncSweepTrace(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0),
				MakeProfile(ETraceType::Multi), SkarnTrace::MakeSphere(10.f));
			bDone = true;
		});
		while (FGameThreadTaskQueue::Get().GetNumQueuedTasks() == TasksBefore && !bDone)
		{
			std::this_thread::yield();
		}
		NavGridDebug::DebugWorld.Reset();
		Worker.join();
		EXPECT_FALSE(bResult);
		EXPECT_TRUE(Hits.IsEmpty());
		// The posted task still runs later, after the worker has left: it must touch nothing of the worker's.
		World.Tick();
		World.Tick();
		EXPECT_TRUE(Hits.IsEmpty());
	}

	TEST_F(SkarnTraceTest, WorldDispatch)
	{
		// In a game world a worker's sweep goes through the game thread.
		TArray<FHitResult> Hits;
		std::atomic<bool> bDone{false};
		bool bResult = false;
		std::thread Worker([&]() {
			bResult = SkarnTrace::DoSweepTraceForWorld(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), MakeProfile(ETraceType::Multi),
				SkarnTrace::MakeSphere(10.f));
			bDone = true;
		});
		ASSERT_TRUE(World.TickUntil([&]() { return bDone.load(); }, 2000));
		Worker.join();
		EXPECT_TRUE(bResult);
		EXPECT_EQ(Hits.Num(), 1);

		// In an editor world it is the synchronous sweep, answered at once on this thread.
		FTestWorld Editor(EWorldType::Editor, false);
		FTestSceneBuilder(Editor).Floor(FVector(0.0, 0.0, FloorTop), FVector2D(200.0, 200.0));
		NavGridDebug::DebugWorld = Editor.Get();
		Hits.Reset();
		EXPECT_TRUE(SkarnTrace::DoSweepTraceForWorld(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), MakeProfile(ETraceType::Single),
			SkarnTrace::MakeSphere(10.f)));
		EXPECT_EQ(Hits.Num(), 1);

		// A world being torn down answers nothing.
		Editor->bIsTearingDown = true;
		EXPECT_FALSE(SkarnTrace::DoSweepTraceForWorld(Hits, FVector(0.0, 0.0, 200.0), FVector(0.0, 0.0, 0.0), MakeProfile(ETraceType::Single),
			SkarnTrace::MakeSphere(10.f)));
		EXPECT_EQ(Hits.Num(), 1);
		Editor->bIsTearingDown = false;
	}

	TEST(SkarnTraceParams, ProfileToQueryParametersAndShapes)
	{
		FTraceProfile Profile;
		Profile.TraceComplex = false;
		Profile.FindInitialOverlaps = false;
		Profile.ReturnPhysicalMaterial = true;
		Profile.IgnoreBlocks = true;
		Profile.IgnoreTouches = false;
		Profile.SkipNarrowPhase = true;
		Profile.MobilityType = EQueryMobilityType::Static;
		const FCollisionQueryParams Params = SkarnTrace::MakeQueryParams(Profile);
		EXPECT_FALSE(Params.bTraceComplex);
		EXPECT_FALSE(Params.bFindInitialOverlaps);
		EXPECT_TRUE(Params.bReturnPhysicalMaterial);
		EXPECT_TRUE(Params.bIgnoreBlocks);
		EXPECT_FALSE(Params.bIgnoreTouches);
		EXPECT_TRUE(Params.bSkipNarrowPhase);
		EXPECT_EQ(Params.MobilityType, EQueryMobilityType::Static);
		EXPECT_EQ(Params.StatName, FName(TEXT("UnknownSceneQuery")));
		EXPECT_TRUE(Params.TraceTag.IsNone());
		EXPECT_TRUE(Params.bTraceIntoSubComponents);

		EXPECT_TRUE(SkarnTrace::MakeCollisionShape(SkarnTrace::MakeLine()).IsLine());
		const FCollisionShape Capsule = SkarnTrace::MakeCollisionShape(SkarnTrace::MakeCapsule(12.f, 40.f));
		EXPECT_TRUE(Capsule.IsCapsule());
		EXPECT_EQ(Capsule.GetCapsuleRadius(), 12.f);
		EXPECT_EQ(Capsule.GetCapsuleHalfHeight(), 40.f);
		const FCollisionShape Box = SkarnTrace::MakeCollisionShape(SkarnTrace::MakeBox(30.f));
		EXPECT_EQ(Box.GetBox(), FVector(30.0, 30.0, 30.0));
		EXPECT_EQ(SkarnTrace::MakeCollisionShape(SkarnTrace::MakeSphere(7.f)).GetSphereRadius(), 7.f);
		EXPECT_EQ(SkarnTrace::MakeShape(ETraceShape::Box, 1.f, 2.f), (FTraceShapeArgs{ETraceShape::Box, 1.f, 2.f}));
	}
}
