/*
 * Runs line and shape traces and overlaps through FGX_PhysTracer in a small built scene, and
 * checks the creators, the setters and the debug drawing too. The fixture places a floor and a
 * cube; its tests give a tracer a channel and a shape, then read the returned record, which holds
 * the result together with the query's start, end and shape. Expected positions follow from the
 * geometry: a swept shape stops with its centre half its extent away from the surface. The drawing
 * test passes such records to a drawer and counts the segments in the world's recorder, which has
 * to be cleared between cases.
 */
#include "CoreFramework/CoreFrameworkTestSupport.h"
#include "KestruneGame/Physics/GX_PhysTraceFunctionLibrary.h"
#include "KestruneGame/Physics/GX_PhysTracer.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/FileHelper.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Physics/Queries/CollisionProfile.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// A 2000 x 2000 floor whose top is at Z = 0 and a 100-unit cube standing on it at X = 500.
	class PhysTracerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// A fatal failure here keeps the test body from running, so no test goes on with Floor
			// and Cube still null.
			ASSERT_TRUE(CoreFrameworkTest::LoadProjectCollisionProfiles());
			// The 2D sizes are half extents: the cube reaches from 450 to 550 in X and from 0 to
			// 100 in Z. Pieces are numbered in the order of these calls, so swapping them would
			// swap Floor and Cube below.
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(1000.0, 1000.0)).Step(FVector(500.0, 0.0, 0.0), FVector2D(50.0, 50.0), 100.0);
			Floor = Scene.GetPieces()[0].Actors[0];
			Cube = Scene.GetPieces()[1].Actors[0];
		}

		// Every call gives a fresh tracer on the visibility channel. Its shape is a line until a
		// setter changes it.
		FGX_PhysTracer MakeTracer() const
		{
			return UGX_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(World.Get(), ECC_Visibility);
		}

		// World must stay declared before Scene: members are initialised in order of declaration,
		// and Scene's initialiser uses World.
		FTestWorld World;
		FTestSceneBuilder Scene{World.Get()};
		AActor* Floor = nullptr;
		AActor* Cube = nullptr;
	};

	// An empty record looks like a miss, with no hit and a time of 1, but its start and end are
	// zero. A trace that really ran and missed keeps its ends.
	void ExpectEmptyRecord(const FGX_HitResult& Result, const char* Label)
	{
		SCOPED_TRACE(Label);
		EXPECT_FALSE(Result.GetHitResult().bBlockingHit);
		EXPECT_FLOAT_EQ(Result.GetHitResult().Time, 1.f);
		EXPECT_TRUE(Result.DebugData.Shape.IsLine());
		EXPECT_TRUE(Result.DebugData.Start.IsNearlyZero());
		EXPECT_TRUE(Result.DebugData.End.IsNearlyZero());
	}

	TEST(PhysTracer, DefaultTracerIsInvalidAndAnswersEmptyRecords)
	{
		FGX_PhysTracer Tracer;
		EXPECT_FALSE(Tracer.IsValid());
		// ECC_MAX stands for a channel that hasn't been set.
		EXPECT_EQ(Tracer.GetChannel(), ECC_MAX);
		EXPECT_TRUE(Tracer.GetShape().IsLine());
		ExpectEmptyRecord(Tracer.Trace(FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0)), "Trace");
		ExpectEmptyRecord(Tracer.TraceDelta(FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -200.0)), "TraceDelta");
		// With a sphere, the empty result comes from the missing world. A line would overlap
		// nothing in any case.
		Tracer.SetToSphere(10.f);
		EXPECT_TRUE(Tracer.Overlap(FVector::ZeroVector).GetOverlaps().IsEmpty());

		// Ignores are dropped while there is no world.
		FTestWorld World;
		// The actor is a real one in a world of its own, but the tracer was never given that
		// world, so the ignore has no effect.
		AActor* Actor = World->SpawnActor<AActor>();
		Tracer.IgnoreActor(Actor);
		EXPECT_TRUE(Tracer.GetQueryParams().GetIgnoredActors().IsEmpty());

		// Creators given no context give the default tracer.
		EXPECT_FALSE(UGX_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(nullptr, ECC_Visibility).IsValid());
		EXPECT_EQ(UGX_PhysTraceFunctionLibrary::CreateTracerForCollisionChannel(nullptr, ECC_Visibility).GetChannel(), ECC_MAX);
		EXPECT_FALSE(UGX_PhysTraceFunctionLibrary::CreateTracerForPrimitive(nullptr).IsValid());
	}

	TEST_F(PhysTracerTest, LineAndShapeTracesHitTheFloorWhereTheyShould)
	{
		struct FCase
		{
			const char* Label;
			FCollisionShape Shape;
			// Height of the shape's centre at contact: the radius for the sphere, the half height
			// for the box and the capsule. The impact point stays on the floor at 0 for every
			// shape.
			double ExpectedLocationZ;
		};
		const FCase Cases[] = {
			{"line", FCollisionShape::LineShape(), 0.0},
			{"sphere", FCollisionShape::MakeSphere(25.f), 25.0},
			{"box", FCollisionShape::MakeBox(FVector(10.0, 10.0, 15.0)), 15.0},
			{"capsule", FCollisionShape::MakeCapsule(10.f, 40.f), 40.0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			FGX_PhysTracer Tracer = MakeTracer();
			switch (Case.Shape.ShapeType)
			{
			case ECollisionShape::Sphere: Tracer.SetToSphere(Case.Shape.GetSphereRadius()); break;
			case ECollisionShape::Box: Tracer.SetToBox(Case.Shape.GetBox()); break;
			case ECollisionShape::Capsule: Tracer.SetToCapsule(Case.Shape.GetCapsuleRadius(), Case.Shape.GetCapsuleHalfHeight()); break;
			default: Tracer.SetToLine(); break;
			}
			// X = -300 keeps the path well away from the cube, which starts at X = 450.
			const FVector From(-300.0, 0.0, 300.0);
			const FVector To(-300.0, 0.0, -300.0);
			const FGX_HitResult Result = Tracer.Trace(From, To);
			ASSERT_TRUE(Result.GetHitResult().bBlockingHit);
			EXPECT_FALSE(Result.GetHitResult().bStartPenetrating);
			EXPECT_NEAR(Result.GetHitResult().Location.Z, Case.ExpectedLocationZ, 0.1);
			EXPECT_NEAR(Result.GetHitResult().ImpactPoint.Z, 0.0, 0.1);
			EXPECT_EQ(UKY_HitResultFunctionLibrary::GetHitActor(Result), Floor);
			EXPECT_NE(UKY_HitResultFunctionLibrary::GetHitComponent(Result), nullptr);
			EXPECT_TRUE(UKY_HitResultFunctionLibrary::GetImpactNormal(Result).Equals(FVector(0.0, 0.0, 1.0), 1.e-3));
			// The record remembers the query for drawing.
			EXPECT_EQ(Result.DebugData.Start, From);
			EXPECT_EQ(Result.DebugData.End, To);
			EXPECT_EQ(Result.DebugData.Shape, Tracer.GetShape());
		}
	}

	TEST_F(PhysTracerTest, TraceDeltaMatchesTraceToTheEndPoint)
	{
		FGX_PhysTracer Tracer = MakeTracer();
		Tracer.SetToSphere(20.f);
		const FVector From(200.0, 0.0, 50.0);
		const FVector Delta(600.0, 0.0, 0.0);
		const FGX_HitResult ByDelta = Tracer.TraceDelta(From, Delta);
		const FGX_HitResult ByEnd = Tracer.Trace(From, From + Delta);
		ASSERT_TRUE(ByDelta.GetHitResult().bBlockingHit);
		EXPECT_EQ(UKY_HitResultFunctionLibrary::GetHitActor(ByDelta), Cube);
		// The cube's near face is at X = 450, so a sphere of radius 20 stops with its centre at
		// 430, on the way from 200 to 800.
		EXPECT_NEAR(ByDelta.GetHitResult().Location.X, 430.0, 0.1);
		EXPECT_EQ(ByDelta.GetHitResult().Location, ByEnd.GetHitResult().Location);
		EXPECT_EQ(ByDelta.GetHitResult().Time, ByEnd.GetHitResult().Time);
		EXPECT_EQ(ByDelta.DebugData.End, ByEnd.DebugData.End);
	}

	TEST_F(PhysTracerTest, UnsetChannelHitsNothingAndIgnoredActorsAreSkipped)
	{
		// IsValid depends on the world and not on the channel. This tracer is valid, yet it passes
		// through the floor because its channel is unset.
		FGX_PhysTracer Unset;
		Unset.SetWorld(World.Get());
		ASSERT_TRUE(Unset.IsValid());
		EXPECT_FALSE(Unset.Trace(FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0)).GetHitResult().bBlockingHit);

		FGX_PhysTracer Tracer = MakeTracer();
		// The line at X = 500 would otherwise stop on top of the cube at Z = 100. With the cube
		// ignored it goes on to the floor.
		UGX_PhysTraceFunctionLibrary::IgnoreActor(Tracer, Cube);
		const FGX_HitResult Result = Tracer.Trace(FVector(500.0, 0.0, 300.0), FVector(500.0, 0.0, -300.0));
		ASSERT_TRUE(Result.GetHitResult().bBlockingHit);
		EXPECT_EQ(UKY_HitResultFunctionLibrary::GetHitActor(Result), Floor);
		EXPECT_NEAR(UKY_HitResultFunctionLibrary::GetImpactPoint(Result).Z, 0.0, 0.1);
	}

	TEST_F(PhysTracerTest, OverlapFindsTouchedBodiesAndLineOverlapsNothing)
	{
		FGX_PhysTracer Tracer = MakeTracer();
		// A line has no volume, so even a valid tracer finds nothing here, and the record keeps a
		// zero start instead of the location asked for.
		const FGX_OverlapResult LineOverlap = Tracer.Overlap(FVector(500.0, 0.0, 0.0));
		EXPECT_TRUE(LineOverlap.GetOverlaps().IsEmpty());
		EXPECT_TRUE(LineOverlap.DebugData.Start.IsNearlyZero());

		// Centred at Z = 5, this box reaches from -5 to 15, so it touches both the floor and the
		// lower part of the cube.
		Tracer.SetToBox(FVector(60.0, 60.0, 10.0));
		const FVector Location(500.0, 0.0, 5.0);
		const FGX_OverlapResult Both = Tracer.Overlap(Location);
		EXPECT_EQ(Both.GetOverlaps().Num(), 2);
		EXPECT_TRUE(UYK_OverlapResultFunctionLibrary::HasBlocks(Both));
		EXPECT_EQ(Both.DebugData.Start, Location);
		EXPECT_EQ(Both.DebugData.End, Location);

		// The box now reaches from 290 to 310 in Z, above everything in the scene.
		const FGX_OverlapResult InAir = Tracer.Overlap(FVector(-500.0, 0.0, 300.0));
		EXPECT_TRUE(InAir.GetOverlaps().IsEmpty());
		EXPECT_FALSE(InAir.HasBlocks());
	}

	TEST_F(PhysTracerTest, CreatorsTakeChannelProfileAndPrimitiveSettings)
	{
		// The tracer takes the profile's object type as its channel, here ECC_WorldDynamic, and
		// the floor blocks it.
		const FGX_PhysTracer ByProfile = UGX_PhysTraceFunctionLibrary::CreateTraceForCollisionProfile(World.Get(), FName(TEXT("BlockAllDynamic")));
		ASSERT_TRUE(ByProfile.IsValid());
		EXPECT_EQ(ByProfile.GetChannel(), ECC_WorldDynamic);
		EXPECT_TRUE(ByProfile.Trace(FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0)).GetHitResult().bBlockingHit);

		// An unknown profile still gives a tracer with a world, so IsValid alone doesn't show that
		// the name was wrong. The channel does.
		const FGX_PhysTracer Unknown = UGX_PhysTraceFunctionLibrary::CreateTraceForCollisionProfile(World.Get(), FName(TEXT("NoSuchProfile")));
		EXPECT_TRUE(Unknown.IsValid());
		EXPECT_EQ(Unknown.GetChannel(), ECC_MAX);

		const FGX_PhysTracer ByTraceType = UGX_PhysTraceFunctionLibrary::CreateTracerForTraceType(World.Get(), TraceTypeQuery1);
		// TraceTypeQuery1 is the first trace type, which is index 0 for the conversion.
		EXPECT_EQ(ByTraceType.GetChannel(), UCollisionProfile::Get()->ConvertToCollisionChannel(true, 0));
		EXPECT_EQ(ByTraceType.GetChannel(), ECC_Visibility);

		// The cube's own box: its shape, its rotation, itself ignored, the channel left unset.
		UBoxComponent* CubeBox = Cast<UBoxComponent>(Scene.GetPieces()[1].Components[0]);
		ASSERT_NE(CubeBox, nullptr);
		FGX_PhysTracer ByPrimitive = UGX_PhysTraceFunctionLibrary::CreateTracerForPrimitive(CubeBox);
		ASSERT_TRUE(ByPrimitive.IsValid());
		EXPECT_TRUE(ByPrimitive.GetShape().IsBox());
		EXPECT_TRUE(ByPrimitive.GetShape().GetBox().Equals(FVector(50.0, 50.0, 50.0), 1.e-3));
		EXPECT_TRUE(ByPrimitive.GetRotation().Equals(CubeBox->GetComponentQuat()));
		// Ignored components are stored as keys, so the pointer is converted before the search.
		EXPECT_TRUE(ByPrimitive.GetQueryParams().GetIgnoredComponents().Contains(static_cast<FCollisionIgnoreKey>(CubeBox)));
		EXPECT_FALSE(ByPrimitive.GetQueryParams().bTraceComplex);
		EXPECT_EQ(ByPrimitive.GetChannel(), ECC_MAX);
		// The creator leaves the channel unset, and the trace would hit nothing without this call.
		ByPrimitive.SetChannel(ECC_WorldStatic);
		// Swept down through its own place it skips itself and lands on the floor.
		const FGX_HitResult Down = ByPrimitive.Trace(FVector(500.0, 0.0, 300.0), FVector(500.0, 0.0, -300.0));
		ASSERT_TRUE(Down.GetHitResult().bBlockingHit);
		EXPECT_EQ(UKY_HitResultFunctionLibrary::GetHitActor(Down), Floor);
		// The box has a half height of 50, so it rests on the floor with its centre at 50. Had it
		// hit the cube it was made from, it would have stopped at 150.
		EXPECT_NEAR(Down.GetHitResult().Location.Z, 50.0, 0.1);
	}

	TEST(PhysTracer, ShapeAndRotationSetters)
	{
		FGX_PhysTracer Tracer;
		// The library function takes the half height first and the radius second, the reverse of
		// the tracer's own SetToCapsule. Both are plain floats, so a swapped call would still
		// compile.
		UGX_PhysTraceFunctionLibrary::SetToCapsule(Tracer, 88.f, 34.f);
		EXPECT_TRUE(Tracer.GetShape().IsCapsule());
		EXPECT_FLOAT_EQ(Tracer.GetShape().GetCapsuleRadius(), 34.f);
		EXPECT_FLOAT_EQ(Tracer.GetShape().GetCapsuleHalfHeight(), 88.f);
		UGX_PhysTraceFunctionLibrary::SetToBox(Tracer, FVector(1.5, 2.5, 3.5));
		EXPECT_EQ(Tracer.GetShape(), FCollisionShape::MakeBox(FVector(1.5, 2.5, 3.5)));
		UGX_PhysTraceFunctionLibrary::SetToLine(Tracer);
		EXPECT_TRUE(Tracer.GetShape().IsLine());

		struct FCase
		{
			const char* Label;
			FVector Facing;
			FVector Up;
			// The Z axis is the up vector with its part along the facing taken out, then
			// normalised. For the second case that leaves (0.5, 0, 0.5), which becomes (1, 0, 1) /
			// √2. When up is parallel to the facing nothing is left, and another direction has to
			// be chosen: +X in the third case.
			FVector ExpectedZ;
		};
		const FCase Cases[] = {
			{"facing right", FVector(0.0, 1.0, 0.0), FVector(0.0, 0.0, 1.0), FVector(0.0, 0.0, 1.0)},
			{"facing down-forward", FVector(1.0, 0.0, -1.0), FVector(0.0, 0.0, 1.0), FVector(1.0, 0.0, 1.0).GetSafeNormal()},
			{"up parallel to facing", FVector(0.0, 0.0, 1.0), FVector(0.0, 0.0, 1.0), FVector(1.0, 0.0, 0.0)},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Label);
			UGX_PhysTraceFunctionLibrary::SetRotationFromFacingDirection(Tracer, Case.Facing, Case.Up);
			// The facing may have any length. The second case has length √2, so it is normalised
			// before comparing.
			EXPECT_TRUE(Tracer.GetRotation().GetAxisX().Equals(Case.Facing.GetSafeNormal(), 1.e-6));
			EXPECT_TRUE(Tracer.GetRotation().GetAxisZ().Equals(Case.ExpectedZ, 1.e-6));
			// A right-handed frame.
			EXPECT_TRUE((Tracer.GetRotation().GetAxisX() ^ Tracer.GetRotation().GetAxisY()).Equals(Tracer.GetRotation().GetAxisZ(), 1.e-6));
		}
	}

	// The record is filled in by hand, so no world is needed. Along a normal of +Z, an offset of 5
	// raises Z from 30 to 35, and an offset of 0 gives the location unchanged.
	TEST(PhysTracer, OffsetedLocationMovesAlongTheNormal)
	{
		FGX_HitResult Result;
		Result.HitResult.Location = FVector(10.0, 20.0, 30.0);
		Result.HitResult.Normal = FVector(0.0, 0.0, 1.0);
		EXPECT_EQ(UKY_HitResultFunctionLibrary::GetOffsetedLocation(Result, 0.f), Result.HitResult.Location);
		EXPECT_EQ(UKY_HitResultFunctionLibrary::GetOffsetedLocation(Result, 5.f), FVector(10.0, 20.0, 35.0));
	}

	// The colour must match exactly, alpha included, since it is what tells the parts of a drawing
	// apart.
	int32 CountEntries(const TArray<FDebugDrawEntry>& Entries, EDebugDrawShape Shape, const FColor& Color)
	{
		int32 Count = 0;
		for (const FDebugDrawEntry& Entry : Entries)
		{
			Count += (Entry.Shape == Shape && Entry.Color == Color) ? 1 : 0;
		}
		return Count;
	}

	TEST_F(PhysTracerTest, DrawDebugRecordsTheQueryInItsColours)
	{
		const FColor NoHit(171, 235, 198, 255);
		const FColor Hit(174, 214, 241, 255);
		const FColor AfterHit(215, 160, 132, 255);
		// Every shape is drawn as segments: a sphere of the default 16 segments is 512 lines, a box 12,
		// a circle 16 and an arrow 3.
		constexpr int32 Sphere = 2 * 16 * 16;
		FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
		FGX_DebugDrawer Drawer(World.Get());
		// With the drawer at 3, the thickness checks below, 0 for the missed line and 1 for the
		// blue arrow, show that those parts don't take the drawer's value.
		Drawer.Thickness = 3.f;

		// A line that misses: one line and a small sphere at each end, all in the no-hit colour.
		Recorder.Clear();
		FGX_PhysTracer Tracer = MakeTracer();
		// The path ends at Z = 200, well above the floor, so nothing is hit.
		UKY_HitResultFunctionLibrary::DrawDebug(Tracer.Trace(FVector(-300.0, 0.0, 300.0), FVector(-300.0, 0.0, 200.0)), Drawer);
		TArray<FDebugDrawEntry> Entries = Recorder.GetEntries();
		EXPECT_EQ(Entries.Num(), 1 + 2 * Sphere);
		// The total is the same as the count above, so there is no line in any other colour: 1 + 2
		// * 512 = 1025.
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, NoHit), 1 + 2 * Sphere);
		for (const FDebugDrawEntry& Entry : Entries)
		{
			EXPECT_FLOAT_EQ(Entry.Thickness, 0.f);
		}
		// The end marks are spheres of radius 2 around the trace's ends.
		int32 NearStart = 0;
		for (const FDebugDrawEntry& Entry : Entries)
		{
			// Counts the segments that start on the surface of the first end mark. The path line
			// starts at its centre, at distance 0, and the other mark is 100 away, so neither is
			// counted.
			NearStart += FMath::IsNearlyEqual((Entry.Start - FVector(-300.0, 0.0, 300.0)).Size(), 2.0, 1.e-3) ? 1 : 0;
		}
		EXPECT_EQ(NearStart, Sphere);

		// A sphere that hits the floor: start shape, path to the hit, hit shape, impact circle, two normal
		// arrows, the rest of the path and the end shape.
		Recorder.Clear();
		Tracer.SetToSphere(10.f);
		UKY_HitResultFunctionLibrary::DrawDebug(Tracer.Trace(FVector(-300.0, 0.0, 300.0), FVector(-300.0, 0.0, -300.0)), Drawer);
		Entries = Recorder.GetEntries();
		// The start shape, the shape at the hit and the path between them: 2 * 512 + 1 = 1025.
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, Hit), 2 * Sphere + 1);
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, FColor::Black), 16 + 3) << "impact circle and impact-normal arrow";
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, FColor::Blue), 3);
		// The end shape and the rest of the path, 512 + 1 = 513.
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, AfterHit), Sphere + 1);
		int32 CircleChords = 0;
		for (const FDebugDrawEntry& Entry : Entries)
		{
			// The impact-normal arrow is black as well. Asking for both ends at a height of 0.2
			// leaves out its upright shaft and picks the flat circle.
			if (Entry.Color == FColor::Black && FMath::IsNearlyEqual(Entry.Start.Z, 0.2, 1.e-3) && FMath::IsNearlyEqual(Entry.End.Z, 0.2, 1.e-3))
			{
				++CircleChords;
				const FVector Offset = Entry.Start - FVector(-300.0, 0.0, 0.2);
				EXPECT_NEAR(Offset.Size(), 1.15, 1.e-3);
			}
			if (Entry.Color == FColor::Blue)
			{
				EXPECT_FLOAT_EQ(Entry.Thickness, 1.f);
			}
		}
		EXPECT_EQ(CircleChords, 16) << "the impact circle lies flat on the floor, 0.2 above it";
		bool bNormalShaft = false;
		for (const FDebugDrawEntry& Entry : Entries)
		{
			// One blue line of length 50 is enough. The arrow's other two lines are counted above,
			// but their length isn't checked.
			bNormalShaft |= Entry.Color == FColor::Blue && FMath::IsNearlyEqual((Entry.End - Entry.Start).Size(), 50.0, 1.e-3);
		}
		EXPECT_TRUE(bNormalShaft);

		// A sweep that starts inside the cube: the shape where it stuck in magenta and the cube's own box in red.
		Recorder.Clear();
		// The start is the centre of the cube, so a sphere of radius 10 lies wholly inside it.
		const FGX_HitResult Inside = Tracer.Trace(FVector(500.0, 0.0, 50.0), FVector(500.0, 0.0, 300.0));
		ASSERT_TRUE(Inside.GetHitResult().bStartPenetrating);
		UKY_HitResultFunctionLibrary::DrawDebug(Inside, Drawer);
		Entries = Recorder.GetEntries();
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, FColor::Magenta), Sphere);
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, FColor::Red), 12);
		// The path line and the end shape are still drawn in the colour used after a hit, although
		// the sweep never got away from its start.
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, AfterHit), 1 + Sphere);

		// Overlaps: the shape and one line per overlapped component.
		Recorder.Clear();
		Tracer.SetToBox(FVector(60.0, 60.0, 10.0));
		UYK_OverlapResultFunctionLibrary::DrawDebug(Tracer.Overlap(FVector(500.0, 0.0, 5.0)), Drawer);
		Entries = Recorder.GetEntries();
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, AfterHit), 12);
		// The box touches the floor and the cube, which makes two lines.
		EXPECT_EQ(CountEntries(Entries, EDebugDrawShape::Line, FColor(215, 175, 175, 255)), 2);

		// A drawer without a world draws nothing.
		Recorder.Clear();
		// The tracer still has its world, so the trace runs as usual. The recorder stays empty
		// because the default drawer has no world, which also shows that tracing alone records
		// nothing.
		UKY_HitResultFunctionLibrary::DrawDebug(Tracer.Trace(FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, -100.0)), FGX_DebugDrawer());
		EXPECT_EQ(Recorder.Num(), 0);
	}
}
