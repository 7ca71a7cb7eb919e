// The navigation debug primitives: what each records into the shared world, with the shared life time,
// the HUD text they add, and that nothing is drawn without a live shared world.
#include "Engine/Debug/DrawDebugTraceHelpers.h"
#include "Engine/GameFramework/HUD.h"
#include "Engine/GameFramework/LocalPlayer.h"
#include "Engine/GameFramework/PlayerController.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/Core/KestruneWorldSettings.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "Physics/HitResult.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace
{
	// Calls every primitive once.
	void DrawEveryPrimitive()
	{
		// The two points lie 100 units apart along X, so the arrow, the line and the sweeps all
		// have a real direction and length.
		const FVector A(10.0, 20.0, 30.0);
		const FVector B(110.0, 20.0, 30.0);
		NavGridDebug::DrawArrow(A, B, FColor::Green, 1.f, 1.f);
		NavGridDebug::DrawBox(A, FColor::Green, 5.f, 1.f);
		NavGridDebug::DrawLine(A, B, FColor::Green, 1.f);
		NavGridDebug::DrawPoint(A, FColor::Green, 4.f);
		NavGridDebug::DrawSphere(A, FColor::Green, 5.f, 1.f);
		for (ETraceShape Type : {ETraceShape::Line, ETraceShape::Sphere, ETraceShape::Capsule, ETraceShape::Box})
		{
			// One set of numbers serves each shape: 5 is the radius of a sphere or capsule, and 10
			// is the half height of a capsule or the half size of a box. A line uses neither as an
			// extent.
			const FTraceShapeArgs Shape{Type, 5.f, 10.f};
			NavGridDebug::DrawOverlapShape(A, 1.f, FColor::Red, FColor::Green, Shape, true);
			NavGridDebug::DrawShapeSweep(A, B, FLinearColor(FColor::Green), Shape, true);
		}
		// The string goes to the HUDs of the world's controllers and not to the recorder, so tests
		// count it through GetDebugTextList().
		NavGridDebug::DrawString(A, TEXT("text"), FColor::Yellow, 1.f);
	}

	// The primitives read their world and life time from namespace variables that outlive a test,
	// so the fixture sets both before each test and clears them after. DebugWorld starts unset,
	// and a test that wants drawings must assign it itself.
	class NavGridDebugDrawTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The game's world settings class, which the configuration names, is linked in.
			AKestruneWorldSettings::StaticClass();
			// The world has to exist before Recorder() is used below, because that helper
			// dereferences it.
			World = std::make_unique<FTestWorld>();
			NavGridDebug::DebugWorld.Reset();
			// A value other than the zero restored by TearDown, so an entry that carries 0.75 must
			// have taken it from the shared duration.
			NavGridDebug::DrawDuration = 0.75f;
			Recorder().Clear();
		}

		void TearDown() override
		{
			// Only the shared variables are touched here, not World, since a test may already have
			// destroyed it. Otherwise the world goes away with the fixture, after this reference
			// has been cleared.
			NavGridDebug::DebugWorld.Reset();
			NavGridDebug::DrawDuration = 0.f;
		}

		// Needs a live World, so it must not be called once a test has reset the pointer.
		FDebugDrawRecorder& Recorder() const { return (*World)->GetDebugDrawRecorder(); }

		// The two flags are independent, which lets a test build a controller that lacks just the
		// player or just the HUD and see that DrawString passes it by.
		APlayerController* AddController(bool bWithPlayer, bool bWithHUD) const
		{
			APlayerController* Controller = (*World)->SpawnActor<APlayerController>();
			if (bWithPlayer)
			{
				Controller->Player = NewObject<ULocalPlayer>();
			}
			if (bWithHUD)
			{
				Controller->MyHUD = (*World)->SpawnActor<AHUD>();
			}
			return Controller;
		}

		// What one drawing call records, the recorder emptied before.
		TArray<FDebugDrawEntry> Record(const std::function<void()>& Draw) const
		{
			Recorder().Clear();
			Draw();
			// Returned by value, so a caller can hold one recording while the next call empties
			// the recorder, as the sweep comparison does.
			return Recorder().GetEntries();
		}

		// Held by pointer so that a test can destroy the world in the middle and look at the
		// reference left behind.
		std::unique_ptr<FTestWorld> World;
	};

	// Walks the shared world through its states in order: unset, live, tearing down and destroyed.
	// The same calls are made in each, so only the state can explain a difference.
	TEST_F(NavGridDebugDrawTest, NothingIsDrawnBeforeTheWorldIsSetOrAfterItIsTornDown)
	{
		// A viewer with both a player and a HUD would receive text from a working DrawString,
		// which is what gives the zero counts below their meaning.
		APlayerController* Viewer = AddController(true, true);

		DrawEveryPrimitive();
		EXPECT_EQ(Recorder().Num(), 0) << "unset world";
		EXPECT_EQ(Viewer->GetHUD()->GetDebugTextList().Num(), 0) << "unset world";

		NavGridDebug::DebugWorld = World->Get();
		DrawEveryPrimitive();
		EXPECT_GT(Recorder().Num(), 0) << "the same calls draw once the world is set";
		// One eligible HUD and one DrawString in the batch make exactly one line. The shapes do
		// not add HUD text.
		EXPECT_EQ(Viewer->GetHUD()->GetDebugTextList().Num(), 1);

		// Tearing down empties the recorder; nothing may be added after that.
		Viewer->GetHUD()->RemoveAllDebugStrings();
		(*World)->CleanupWorld();
		// The world object still exists and DebugWorld still refers to it, so the null result
		// comes from the teardown state and not from a lost reference.
		EXPECT_EQ(NavGridDebug::GetDrawWorld(), nullptr);
		DrawEveryPrimitive();
		EXPECT_EQ(Recorder().Num(), 0) << "world tearing down";

		// Once the world is gone the reference is stale and the calls are safe no-ops.
		World.reset();
		// Stale differs from unset: the reference was assigned and its object has gone since.
		// Calling Reset() on it would hide that case.
		EXPECT_TRUE(NavGridDebug::DebugWorld.IsStale());
		EXPECT_EQ(NavGridDebug::GetDrawWorld(), nullptr);
		// The check here is that the calls return at all. The recorder went away with the world,
		// so there is nothing left to count.
		DrawEveryPrimitive();
	}

	// A pass takes the world and the life time when the outermost FDrawPass is constructed and
	// holds them until that object leaves its scope. The braces in this test therefore decide
	// which values each call sees.
	TEST_F(NavGridDebugDrawTest, ADrawingPassKeepsTheWorldAndLifeTimeItBeganWith)
	{
		NavGridDebug::DebugWorld = World->Get();
		{
			const NavGridDebug::FDrawPass Pass;
			NavGridDebug::DrawBox(FVector(0.0, 0.0, 0.0), FColor::Green, 5.f, 1.f);
			{
				// An inner pass changes nothing, and nor does what is set inside the outer one.
				const NavGridDebug::FDrawPass Inner;
				// The shared variable really changes, but the outer pass began with 0.75, so the
				// line below is still recorded with 0.75. The new value shows only after the outer
				// scope closes.
				NavGridDebug::DrawDuration = 2.f;
				NavGridDebug::DrawLine(FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor::Green, 1.f);
			}
			// Drawn after the inner pass has ended, to show that its destructor does not end the
			// outer one: this point must still carry 0.75 and not 2.
			NavGridDebug::DrawPoint(FVector(0.0, 0.0, 0.0), FColor::Green, 4.f);
			EXPECT_EQ(NavGridDebug::GetDrawWorld(), World->Get());
		}
		const TArray<FDebugDrawEntry> InPass = Recorder().GetEntries();
		// One box, one line and one point, drawn before, inside and after the inner pass.
		ASSERT_EQ(InPass.Num(), 3);
		for (const FDebugDrawEntry& Entry : InPass)
		{
			EXPECT_FLOAT_EQ(Entry.LifeTime, 0.75f);
		}
		// After the pass the primitives resolve the world and the life time again.
		EXPECT_FLOAT_EQ(Record([] { NavGridDebug::DrawPoint(FVector(0.0, 0.0, 0.0), FColor::Green, 4.f); })[0].LifeTime, 2.f);

		// A pass begun without a live world draws nothing, and the next one draws again.
		NavGridDebug::DebugWorld.Reset();
		{
			const NavGridDebug::FDrawPass Pass;
			// Assigned after the pass began, so the pass keeps the missing world it started with
			// and the whole batch stays undrawn, although DebugWorld is valid by now.
			NavGridDebug::DebugWorld = World->Get();
			EXPECT_EQ(Record(DrawEveryPrimitive).Num(), 0);
		}
		{
			// Shows that the missing world was dropped together with the previous pass. The shared
			// variables are the same as they were at the end of that scope.
			const NavGridDebug::FDrawPass Pass;
			EXPECT_GT(Record(DrawEveryPrimitive).Num(), 0);
		}
	}

	// A row of the table below: Draw makes one call, and Check sees only what that call recorded,
	// because Record() empties the recorder first.
	struct FPrimitiveCase
	{
		const char* Name;
		std::function<void()> Draw;
		// Checks the entries of one call (not empty; life time, persistence and depth are checked for all).
		std::function<void(const TArray<FDebugDrawEntry>&)> Check;
	};

	// A failed ASSERT in here leaves this helper only, and the calling lambda goes on to read
	// E[0]. That is why the loop below asserts that the entries are not empty before it runs
	// Check.
	void ExpectSingle(const TArray<FDebugDrawEntry>& Entries, EDebugDrawShape Shape)
	{
		ASSERT_EQ(Entries.Num(), 1);
		EXPECT_EQ(Entries[0].Shape, Shape);
	}

	TEST_F(NavGridDebugDrawTest, EveryPrimitiveDrawsWithTheSharedDurationNotPersistentAtDepthZero)
	{
		NavGridDebug::DebugWorld = World->Get();
		const FVector A(10.0, 20.0, 30.0);
		const FVector B(110.0, 20.0, 30.0);
		const FColor Blue = FColor::Blue;
		const FColor Green = FColor::Green;

		// The lambdas capture the locals by reference. They may do so because the loop that runs
		// them is in this same function.
		const FPrimitiveCase Cases[] = {
			{"arrow, size factor 0.5", [&] { NavGridDebug::DrawArrow(A, B, Blue, 2.f, 0.5f); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::DirectionalArrow);
					// The head is 20 units times the size factor, so 0.5 gives 10.
					EXPECT_FLOAT_EQ(E[0].Radius, 10.f) << "head size";
					EXPECT_EQ(E[0].Start, A);
					EXPECT_EQ(E[0].End, B);
					EXPECT_EQ(E[0].Color, Blue);
					EXPECT_FLOAT_EQ(E[0].Thickness, 2.f);
				}},
			{"box", [&] { NavGridDebug::DrawBox(A, Blue, 7.f, 3.f); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Box);
					EXPECT_EQ(E[0].Start, A);
					// For a box entry End holds the half size and not a second position: 7 becomes
					// (7, 7, 7).
					EXPECT_EQ(E[0].End, FVector(7.0, 7.0, 7.0)) << "half size on every axis";
					EXPECT_FLOAT_EQ(E[0].Thickness, 3.f);
				}},
			{"line", [&] { NavGridDebug::DrawLine(A, B, Blue, 1.5f); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Line);
					EXPECT_EQ(E[0].Start, A);
					EXPECT_EQ(E[0].End, B);
					EXPECT_FLOAT_EQ(E[0].Thickness, 1.5f);
				}},
			{"point", [&] { NavGridDebug::DrawPoint(A, Blue, 6.f); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Point);
					EXPECT_EQ(E[0].Start, A);
					EXPECT_FLOAT_EQ(E[0].Radius, 6.f) << "size";
				}},
			{"sphere", [&] { NavGridDebug::DrawSphere(A, Blue, 12.f, 1.f); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Sphere);
					EXPECT_FLOAT_EQ(E[0].Radius, 12.f);
					// The call passes no segment count, so the 8 is supplied by the primitive. The
					// overlap sphere below has to match it.
					EXPECT_EQ(E[0].Segments, 8);
				}},
			{"overlap sphere, overlapped: first colour",
				[&] { NavGridDebug::DrawOverlapShape(A, 1.f, Blue, Green, FTraceShapeArgs{ETraceShape::Sphere, 9.f, 4.f}, true); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Sphere);
					EXPECT_FLOAT_EQ(E[0].Radius, 9.f);
					EXPECT_EQ(E[0].Segments, 8);
					// The overlap flag picks between the two colours: true takes the first, blue
					// here, and false takes the second.
					EXPECT_EQ(E[0].Color, Blue);
				}},
			{"overlap capsule, free: second colour",
				[&] { NavGridDebug::DrawOverlapShape(A, 2.f, Blue, Green, FTraceShapeArgs{ETraceShape::Capsule, 9.f, 40.f}, false); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Capsule);
					EXPECT_FLOAT_EQ(E[0].Radius, 9.f);
					EXPECT_FLOAT_EQ(E[0].HalfHeight, 40.f);
					// An overlap has no direction, so the capsule is recorded without any
					// rotation.
					EXPECT_EQ(E[0].Rotation, FQuat::Identity);
					EXPECT_EQ(E[0].Color, Green);
					EXPECT_FLOAT_EQ(E[0].Thickness, 2.f);
				}},
			{"overlap box, free", [&] { NavGridDebug::DrawOverlapShape(A, 1.f, Blue, Green, FTraceShapeArgs{ETraceShape::Box, 9.f, 4.f}, false); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Box);
					// The box takes its half size from the third shape value, 4, and ignores the
					// radius of 9.
					EXPECT_EQ(E[0].End, FVector(4.0, 4.0, 4.0)) << "half size Extent";
					EXPECT_EQ(E[0].Color, Green);
				}},
			// A line has no extent: a red point at the location, sized by the thickness but never below 1.
			{"overlap line, thin", [&] { NavGridDebug::DrawOverlapShape(A, 0.25f, Blue, Green, FTraceShapeArgs{ETraceShape::Line, 9.f, 4.f}, false); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Point);
					EXPECT_EQ(E[0].Start, A);
					// The larger of thickness and 1 is used: 0.25 is raised to 1, while 3 in the
					// next case stays 3.
					EXPECT_FLOAT_EQ(E[0].Radius, 1.f);
					EXPECT_EQ(E[0].Color, FColor::Red);
				}},
			{"overlap line, thick", [&] { NavGridDebug::DrawOverlapShape(A, 3.f, Blue, Green, FTraceShapeArgs{ETraceShape::Line, 9.f, 4.f}, true); },
				[&](const TArray<FDebugDrawEntry>& E) {
					ExpectSingle(E, EDebugDrawShape::Point);
					EXPECT_EQ(E[0].Start, A);
					EXPECT_FLOAT_EQ(E[0].Radius, 3.f);
					// Red again with the flag the other way round, so neither the given colours
					// nor the overlap state matter for a line.
					EXPECT_EQ(E[0].Color, FColor::Red);
				}},
		};
		for (const FPrimitiveCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			const TArray<FDebugDrawEntry> Entries = Record(Case.Draw);
			// Guards the E[0] reads in Check, which would otherwise index an empty array.
			ASSERT_FALSE(Entries.IsEmpty());
			Case.Check(Entries);
			for (const FDebugDrawEntry& Entry : Entries)
			{
				EXPECT_FLOAT_EQ(Entry.LifeTime, 0.75f);
				EXPECT_FALSE(Entry.bPersistent);
				EXPECT_EQ(Entry.DepthPriority, 0);
			}
		}
	}

	// Instead of listing expected entries, each sweep is compared with what the engine's own trace
	// helper records for the same path, shape and colours. A change in those helpers therefore
	// moves both sides together.
	TEST_F(NavGridDebugDrawTest, ShapeSweepsAreThePlatformTraceDrawingsForTheSharedDuration)
	{
		NavGridDebug::DebugWorld = World->Get();
		const FVector A(0.0, 0.0, 100.0);
		// The path runs 300 along X and 50 along Y, so it is parallel to no axis and a wrong
		// orientation would show in the compared rotations.
		const FVector B(300.0, 50.0, 100.0);
		const FLinearColor Trace(FColor::Cyan);
		const FLinearColor Red(FColor::Red);
		const FHitResult NoHit;
		UWorld* W = World->Get();

		struct FSweepCase
		{
			const char* Name;
			FTraceShapeArgs Shape;
			std::function<void()> Expected;
		};
		// The shape values 5 and 10 reach the helpers as radius 5 for the sphere, radius 5 with
		// half height 10 for the capsule, and half size 10 on each axis for the box.
		const FSweepCase Cases[] = {
			{"line", {ETraceShape::Line, 5.f, 10.f},
				[&] { DrawDebugLineTraceSingle(W, A, B, EDrawDebugTrace::ForDuration, true, NoHit, Trace, Red, 0.75f); }},
			{"sphere", {ETraceShape::Sphere, 5.f, 10.f},
				[&] { DrawDebugSphereTraceSingle(W, A, B, 5.f, EDrawDebugTrace::ForDuration, true, NoHit, Trace, Red, 0.75f); }},
			{"capsule", {ETraceShape::Capsule, 5.f, 10.f},
				[&] { DrawDebugCapsuleTraceSingle(W, A, B, 5.f, 10.f, EDrawDebugTrace::ForDuration, true, NoHit, Trace, Red, 0.75f); }},
			{"box", {ETraceShape::Box, 5.f, 10.f},
				[&] {
					DrawDebugBoxTraceSingle(W, A, B, FVector(10.0, 10.0, 10.0), FRotator(0.0, 0.0, 0.0), EDrawDebugTrace::ForDuration, true, NoHit,
						Trace, Red, 0.75f);
				}},
		};
		for (const FSweepCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			const TArray<FDebugDrawEntry> Expected = Record(Case.Expected);
			// Recorded in the same world straight after the expected drawing. Record() empties the
			// recorder in between, so the two lists do not mix.
			const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::DrawShapeSweep(A, B, Trace, Case.Shape, true); });
			// Without this, two empty recordings would compare as equal and the case would pass
			// with nothing drawn.
			ASSERT_FALSE(Drawn.IsEmpty());
			ASSERT_EQ(Drawn.Num(), Expected.Num());
			// Entries are compared by position, so the sweep must record its parts in the same
			// order as the helper does.
			for (int32 Index = 0; Index < Drawn.Num(); ++Index)
			{
				EXPECT_EQ(Drawn[Index].Shape, Expected[Index].Shape);
				EXPECT_EQ(Drawn[Index].Start, Expected[Index].Start);
				EXPECT_EQ(Drawn[Index].End, Expected[Index].End);
				EXPECT_EQ(Drawn[Index].Rotation, Expected[Index].Rotation);
				EXPECT_FLOAT_EQ(Drawn[Index].Radius, Expected[Index].Radius);
				EXPECT_FLOAT_EQ(Drawn[Index].HalfHeight, Expected[Index].HalfHeight);
				EXPECT_EQ(Drawn[Index].Color, Expected[Index].Color);
				EXPECT_FLOAT_EQ(Drawn[Index].LifeTime, 0.75f);
				EXPECT_FALSE(Drawn[Index].bPersistent);
				EXPECT_EQ(Drawn[Index].DepthPriority, 0);
			}
		}
	}

	TEST_F(NavGridDebugDrawTest, AZeroDurationDrawsForOneFrame)
	{
		NavGridDebug::DebugWorld = World->Get();
		NavGridDebug::DrawDuration = 0.f;
		// With a duration of zero the line is still recorded at once. It is the ticks below that
		// remove it.
		NavGridDebug::DrawLine(FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0), FColor::Blue, 1.f);
		EXPECT_EQ(Recorder().Num(), 1);
		World->Tick();
		World->Tick();
		EXPECT_EQ(Recorder().Num(), 0);
	}

	// Four controllers cover the combinations that matter: two with player and HUD, one without a
	// player and one without a HUD. The last must simply be skipped, since it has no list to
	// check.
	TEST_F(NavGridDebugDrawTest, DrawStringReachesEveryHUDOfAControllerWithAPlayer)
	{
		NavGridDebug::DebugWorld = World->Get();
		APlayerController* First = AddController(true, true);
		APlayerController* Second = AddController(true, true);
		APlayerController* Remote = AddController(false, true);
		AddController(true, false);
		const FVector Location(100.0, 200.0, 300.0);

		NavGridDebug::DrawString(Location, TEXT("Moving"), FColor::Yellow, 2.f);
		for (APlayerController* Local : {First, Second})
		{
			const TArray<FDebugTextInfo>& Lines = Local->GetHUD()->GetDebugTextList();
			ASSERT_EQ(Lines.Num(), 1);
			const FDebugTextInfo& Line = Lines[0];
			EXPECT_EQ(Line.DebugText, FString(TEXT("Moving")));
			// With no actor given, the text hangs on the world settings actor, which gives the
			// entry a valid source.
			EXPECT_EQ(Line.SrcActor.Get(), (*World)->GetWorldSettings()) << "no actor given";
			EXPECT_EQ(Line.SrcActorOffset, Location);
			EXPECT_EQ(Line.SrcActorDesiredOffset, Location) << "a zero offset stands for the location";
			EXPECT_EQ(Line.TextColor, FColor::Yellow);
			EXPECT_FLOAT_EQ(Line.Duration, 2.f);
			// The offset holds a world position here, so it must be read as absolute and not as
			// relative to the source actor.
			EXPECT_TRUE(Line.bAbsoluteLocation);
			EXPECT_TRUE(Line.bKeepAttachedToActor);
			EXPECT_TRUE(Line.bDrawShadow);
			EXPECT_FLOAT_EQ(Line.FontScale, 1.f);
		}
		EXPECT_EQ(Remote->GetHUD()->GetDebugTextList().Num(), 0) << "a controller without a player";

		// A given actor and offset are passed on; the overwrite check is skipped, so lines of one actor add up.
		AActor* Holder = (*World)->SpawnActor<AActor>();
		const FVector Offset(0.0, 0.0, 50.0);
		NavGridDebug::DrawString(Location, TEXT("one"), FColor::White, 1.f, Holder, Offset);
		NavGridDebug::DrawString(Location, TEXT("two"), FColor::White, 1.f, Holder, Offset);
		const TArray<FDebugTextInfo>& Lines = First->GetHUD()->GetDebugTextList();
		// "Moving" from above plus the two new lines. New text is appended, so "one" is at index 1
		// and "two" at index 2, even though both name the same actor and offset.
		ASSERT_EQ(Lines.Num(), 3);
		EXPECT_EQ(Lines[1].SrcActor.Get(), Holder);
		EXPECT_EQ(Lines[1].SrcActorDesiredOffset, Offset);
		EXPECT_EQ(Lines[2].DebugText, FString(TEXT("two")));
	}

	TEST_F(NavGridDebugDrawTest, DrawStringAddsNothingOnADedicatedServer)
	{
		NavGridDebug::DebugWorld = World->Get();
		// Has both a player and a HUD, so the net mode alone can stop the text.
		APlayerController* Viewer = AddController(true, true);
		(*World)->SetNetMode(NM_DedicatedServer);
		NavGridDebug::DrawString(FVector(1.0, 2.0, 3.0), TEXT("Moving"), FColor::Yellow, 2.f);
		EXPECT_EQ(Viewer->GetHUD()->GetDebugTextList().Num(), 0);

		(*World)->SetNetMode(NM_ListenServer);
		NavGridDebug::DrawString(FVector(1.0, 2.0, 3.0), TEXT("Moving"), FColor::Yellow, 2.f);
		// Exactly one line also shows that the call made in dedicated mode left nothing behind to
		// appear later.
		EXPECT_EQ(Viewer->GetHUD()->GetDebugTextList().Num(), 1) << "a listen server shows its own players' text";
	}

	// The function goes from From towards To by the given fraction of their distance. For the
	// unit-length row the distance is 1, so 0.25 moves Y from 1 to 1.25.
	TEST(NavGridDebugScaledOffsetTest, ThePointAtAFractionOfTheWay)
	{
		struct FCase
		{
			const char* Name;
			FVector From;
			FVector To;
			float Fraction;
			FVector Expected;
			// Zero asks for exact equality. The longer distances need some room, because the
			// distance is rounded to a float before it is applied.
			double Tolerance;
		};
		// Two rows have almost no direction to normalise. The one with points 5e-5 apart uses
		// fraction 1 and still expects From, which shows that the short distance decides and not
		// the fraction.
		const FCase Cases[] = {
			{"midpoint", FVector(0.0, 0.0, 0.0), FVector(10.0, 20.0, -40.0), 0.5f, FVector(5.0, 10.0, -20.0), 1e-5},
			{"equal points give From", FVector(3.0, 4.0, 5.0), FVector(3.0, 4.0, 5.0), 0.5f, FVector(3.0, 4.0, 5.0), 0.0},
			{"points closer than 1e-4 give From", FVector(3.0, 4.0, 5.0), FVector(3.0 + 5e-5, 4.0, 5.0), 1.f, FVector(3.0, 4.0, 5.0), 0.0},
			{"fraction 1 gives To", FVector(-100.0, 50.0, 7.0), FVector(1234.5, -678.25, 90.0), 1.f, FVector(1234.5, -678.25, 90.0), 1e-3},
			{"unit length", FVector(1.0, 1.0, 1.0), FVector(1.0, 2.0, 1.0), 0.25f, FVector(1.0, 1.25, 1.0), 0.0},
			{"fraction 0 gives From", FVector(1.0, 1.0, 1.0), FVector(9.0, 2.0, 1.0), 0.f, FVector(1.0, 1.0, 1.0), 0.0},
		};
		for (const FCase& Case : Cases)
		{
			SCOPED_TRACE(Case.Name);
			const FVector Result = NavGridDebug::GetScaledOffsetLocation(Case.From, Case.To, Case.Fraction);
			EXPECT_NEAR(Result.X, Case.Expected.X, Case.Tolerance);
			EXPECT_NEAR(Result.Y, Case.Expected.Y, Case.Tolerance);
			EXPECT_NEAR(Result.Z, Case.Expected.Z, Case.Tolerance);
		}
	}

	TEST(NavGridDebugScaledOffsetTest, TheDistanceIsTakenInSinglePrecision)
	{
		// 1/3 of 1e7 is not a float: the distance rounds to the nearest float before it is applied.
		const FVector Result = NavGridDebug::GetScaledOffsetLocation(FVector(0.0, 0.0, 0.0), FVector(1e7, 0.0, 0.0), 1.f / 3.f);
		// The float 1/3 is slightly large, so the product is about 3333333.4327. Floats of this
		// size are 0.25 apart, which makes the result 3333333.5; arithmetic done only in double
		// would keep .4327 and fail.
		EXPECT_EQ(Result.X, static_cast<double>(static_cast<float>(1e7 * static_cast<double>(1.f / 3.f))));
		EXPECT_EQ(Result.Y, 0.0);
	}
}
