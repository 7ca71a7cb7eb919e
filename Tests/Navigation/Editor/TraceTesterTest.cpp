// The trace tester on a floor: one test per tick, the first switched on; its switches exclusive through their
// property notices; the drawing (line, hits, shapes) lasting 1.5 ticks in the shared debug world with the
// shared duration restored; the colour of a hit by the side its normal faces; the collision profile forced.
#include "Engine/Collision/PrimitiveComponent.h"
#include "Engine/Components/SceneComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneTraceTester.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "Navigation/Editor/EditorNavTestSupport.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Physics/HitResult.h"
#include "Physics/OverlapResult.h"
#include "TestSupport/TestSceneBuilder.h"

#include <gtest/gtest.h>

namespace
{
	constexpr double FloorTop = 100.0;

	// Puts the tester at a height of 300 and its end point 400 below it, at -100, so a trace
	// passes through the floor's top at 100. The shared debug world and duration are global, so
	// the teardown resets them for the next test.
	class TraceTesterTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Scene.Floor(FVector(0.0, 0.0, FloorTop), FVector2D(1000.0, 1000.0));
			Tester = World->SpawnActor<AKestruneTraceTester>();
			Tester->SetActorLocation(FVector(0.0, 0.0, 300.0));
			Tester->EndPosition->SetRelativeLocation(FVector(0.0, 0.0, -400.0));
			// The navigation's own profile: it blocks on the builder's static boxes.
			Tester->CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
			// A value no tick here produces itself: the tester draws with 1.5 * 0.1 = 0.15, so
			// finding 0.7 after a tick shows that the duration was restored.
			NavGridDebug::DrawDuration = 0.7f;
			Recorder().Clear();
		}
		void TearDown() override
		{
			NavGridDebug::DebugWorld.Reset();
			NavGridDebug::DrawDuration = 0.f;
		}

		FDebugDrawRecorder& Recorder() const { return World->GetDebugDrawRecorder(); }
		TArray<FDebugDrawEntry> Entries(EDebugDrawShape Shape) const
		{
			return Recorder().GetEntries().FilterByPredicate([Shape](const FDebugDrawEntry& Entry) { return Entry.Shape == Shape; });
		}

		// The world is declared first because the scene builder is constructed from it and must be
		// destroyed before it.
		FTestWorld World{EWorldType::Editor, false};
		FTestSceneBuilder Scene{World};
		AKestruneTraceTester* Tester = nullptr;
	};
}

TEST_F(TraceTesterTest, TheTestSwitchesAreExclusive)
{
	struct FCase
	{
		const char* Switched;
		bool Overlap, Line, Sweep;
	};
	const FCase Cases[] = {
		{"DoOverlapTest", true, false, false},
		{"DoLineTrace", false, true, false},
		{"DoSweepTrace", false, false, true},
	};
	for (const FCase& Case : Cases)
	{
		// All three are on before each notice, so the outcome depends only on the property's name:
		// the named one stays and the other two go off.
		Tester->DoOverlapTest = Tester->DoLineTrace = Tester->DoSweepTrace = true;
		bool* Switch = FName(Case.Switched) == FName(TEXT("DoOverlapTest")) ? &Tester->DoOverlapTest
			: FName(Case.Switched) == FName(TEXT("DoLineTrace"))            ? &Tester->DoLineTrace
																			: &Tester->DoSweepTrace;
		*Switch = true;
		EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tester, FName(Case.Switched)));
		EXPECT_EQ(Tester->DoOverlapTest, Case.Overlap) << Case.Switched;
		EXPECT_EQ(Tester->DoLineTrace, Case.Line) << Case.Switched;
		EXPECT_EQ(Tester->DoSweepTrace, Case.Sweep) << Case.Switched;
	}
	// Switching one off changes nothing else.
	Tester->DoOverlapTest = Tester->DoLineTrace = true;
	Tester->DoSweepTrace = false;
	// The notice names a switch that is off, so the other two stay on together; exclusivity is
	// enforced only when one is switched on.
	EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tester, FName(TEXT("DoSweepTrace"))));
	EXPECT_TRUE(Tester->DoOverlapTest);
	EXPECT_TRUE(Tester->DoLineTrace);
}

TEST_F(TraceTesterTest, WithEverySwitchOffNothingIsDrawnAndTheDurationStays)
{
	EXPECT_TRUE(Tester->ShouldTickIfViewportsOnly());
	EditorNavTest::TickViewports(World, 0.1f);
	EXPECT_EQ(NavGridDebug::DebugWorld.Get(), World.Get()) << "the tick sets the shared debug world";
	EXPECT_EQ(Recorder().Num(), 0);
	EXPECT_FLOAT_EQ(NavGridDebug::DrawDuration.load(), 0.7f);
}

TEST_F(TraceTesterTest, ALineTraceDrawsItsLineAndTheHitForOneAndAHalfTicks)
{
	Tester->DoLineTrace = true;
	// The switches are written without a notice, so both stay on, and the tick runs just the line
	// trace.
	Tester->DoSweepTrace = true;
	// A foreign name, to show that the tick overwrites the profile with the tester's own.
	Tester->TraceProfile.CollisionProfile = FName(TEXT("Somebody"));
	EditorNavTest::TickViewports(World, 0.1f);
	EXPECT_EQ(Tester->TraceProfile.CollisionProfile, Tester->CollisionProfile) << "the tester's profile name wins";
	EXPECT_FLOAT_EQ(NavGridDebug::DrawDuration.load(), 0.7f) << "restored";

	const TArray<FDebugDrawEntry> Lines = Entries(EDebugDrawShape::Line);
	ASSERT_EQ(Lines.Num(), 1) << "only the line trace ran";
	EXPECT_TRUE(Lines[0].Start.Equals(FVector(0.0, 0.0, 300.0), 1e-3));
	EXPECT_TRUE(Lines[0].End.Equals(FVector(0.0, 0.0, -100.0), 1e-3));
	EXPECT_FLOAT_EQ(Lines[0].Thickness, 5.f);
	// This is 1.5 times the tick of 0.1 s, so the drawing bridges the gap to the next tick.
	EXPECT_NEAR(Lines[0].LifeTime, 0.15f, 1e-6);
	const TArray<FDebugDrawEntry> Points = Entries(EDebugDrawShape::Point);
	ASSERT_EQ(Points.Num(), 1);
	EXPECT_NEAR(Points[0].Start.Z, FloorTop, 1e-3);
	EXPECT_EQ(Points[0].Color, FColor::Green) << "the floor faces the trace's start";
	EXPECT_FLOAT_EQ(Points[0].Radius, 20.f);

	// The default name is the gnome's, forced the same way.
	EXPECT_EQ(NewObject<AKestruneTraceTester>()->CollisionProfile, FName(TEXT("Gnome")));
}

TEST_F(TraceTesterTest, AZeroShapeSizeSweepsAndOverlapsWithAZeroRadius)
{
	Tester->TraceProfile.ShapeType = ETraceShape::Sphere;
	Tester->ShapeSize = 0.f;
	Tester->DoSweepTrace = true;
	EditorNavTest::TickViewports(World, 0.1f);
	// The swept sphere is drawn as the capsule it sweeps out.
	const TArray<FDebugDrawEntry> Swept = Entries(EDebugDrawShape::Capsule);
	// An empty list would let the loop below pass without checking anything.
	ASSERT_FALSE(Swept.IsEmpty());
	for (const FDebugDrawEntry& Capsule : Swept)
	{
		EXPECT_FLOAT_EQ(Capsule.Radius, 0.f);
	}
	EXPECT_FALSE(Entries(EDebugDrawShape::Point).IsEmpty()) << "a zero sphere still hits the floor";

	Recorder().Clear();
	// Without a notice the switches do not exclude each other, so the sweep is switched off by
	// hand.
	Tester->DoSweepTrace = false;
	Tester->DoOverlapTest = true;
	Tester->ShapeSize = 50.f;
	// With its centre on the floor's top the sphere reaches from 50 to 150 and so overlaps the
	// floor.
	Tester->SetActorLocation(FVector(0.0, 0.0, FloorTop));
	EditorNavTest::TickViewports(World, 0.1f);
	const TArray<FDebugDrawEntry> Shapes = Entries(EDebugDrawShape::Sphere);
	ASSERT_EQ(Shapes.Num(), 1);
	EXPECT_FLOAT_EQ(Shapes[0].Radius, 50.f);
	EXPECT_EQ(Shapes[0].Color, FColor::Green) << "the sphere on the floor overlaps it";
	EXPECT_FALSE(Entries(EDebugDrawShape::Point).IsEmpty()) << "the overlapped floor is marked";
}

TEST_F(TraceTesterTest, AHitWhoseNormalFacesAlongTheTraceIsDrawnInTheWrongNormalColour)
{
	// DrawHits is called directly here, and no tick has set the debug world it draws into.
	NavGridDebug::DebugWorld = World.Get();
	const FVector Start(0.0, 0.0, 300.0);
	const FVector End(0.0, 0.0, -100.0);
	TArray<FHitResult> Hits;
	// The trace runs straight down, direction (0, 0, -1). Its dot products with the three normals
	// are -1, 1 and 0, and only the negative one, a surface facing the start, is drawn green; 0
	// falls on the orange side.
	Hits.AddDefaulted(3);
	Hits[0].ImpactPoint = FVector(0.0, 0.0, 100.0);
	Hits[0].ImpactNormal = FVector(0.0, 0.0, 1.0);
	Hits[1].ImpactPoint = FVector(0.0, 0.0, 80.0);
	Hits[1].ImpactNormal = FVector(0.0, 0.0, -1.0);
	Hits[2].ImpactPoint = FVector(0.0, 0.0, 60.0);
	Hits[2].ImpactNormal = FVector(1.0, 0.0, 0.0);
	Tester->DrawHits(Hits, Start, End);
	const TArray<FDebugDrawEntry> Points = Entries(EDebugDrawShape::Point);
	ASSERT_EQ(Points.Num(), 3);
	EXPECT_EQ(Points[0].Color, FColor::Green);
	EXPECT_EQ(Points[1].Color, FColor::Orange) << "a back face";
	EXPECT_EQ(Points[2].Color, FColor::Orange) << "a normal across the trace is not facing it";

	// An overlap of a component that is gone draws nothing.
	TArray<FOverlapResult> Overlaps;
	// A default overlap result refers to no component, just like one whose component is gone.
	Overlaps.AddDefaulted(1);
	Recorder().Clear();
	Tester->DrawHits(Overlaps);
	EXPECT_EQ(Recorder().Num(), 0);
}
