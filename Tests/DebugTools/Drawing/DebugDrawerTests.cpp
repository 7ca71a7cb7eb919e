// The debug drawer: where its segments land (world, visual log, nowhere), and the segments each shape
// is made of.
#include "Core/Math/MathUtility.h"
#include "Engine/Debug/VisualLogger.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawFunctionLibrary.h"
#include "KestruneGame/DebugSystem/DebugDrawer/GX_DebugDrawer.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	// One recorded world line cut down to what the shape tests compare. The direction is kept as
	// drawn, because several tests check where a shape starts and where it ends.
	struct FSegment
	{
		FVector From;
		FVector To;
		FColor Color;
	};

	// Each test gets its own FTestWorld through this fixture, so world lines cannot carry over
	// from one test to the next. The visual logger is shared by the whole process and has to be
	// reset by hand.
	class DebugDrawerTest : public ::testing::Test
	{
	protected:
		void SetUp() override { World->GetDebugDrawRecorder().Clear(); }
		// FVisualLogger::Get() outlives the fixture. Left recording or filled, it would break
		// later tests that expect an empty log or expect nothing to be logged before recording
		// starts.
		void TearDown() override
		{
			FVisualLogger::Get().SetIsRecording(false);
			FVisualLogger::Get().Clear();
		}

		// The world lines drawn so far, in order.
		TArray<FSegment> Lines() const
		{
			TArray<FSegment> Out;
			for (const FDebugDrawEntry& Entry : World->GetDebugDrawRecorder().GetEntries())
			{
				// EXPECT is needed here, because the ASSERT macros of gtest only compile in
				// functions that return void. An entry of another shape is still added, so the
				// counts in the tests stay those of the recorder.
				EXPECT_EQ(Entry.Shape, EDebugDrawShape::Line) << "every shape is drawn as lines";
				Out.Add(FSegment{Entry.Start, Entry.End, Entry.Color});
			}
			return Out;
		}

		// Returns a new drawer on each call, so colour, rotation or segment count set on one does
		// not reach the next. A test that needs changed settings keeps the drawer in a local.
		FGX_DebugDrawer Drawer() const { return FGX_DebugDrawer(World.Get()); }

		FTestWorld World;
	};

	// Unsigned angle between two directions, whatever their lengths. The clamp matters for
	// parallel vectors: rounding can push the dot product just past 1, and acos would then return
	// NaN.
	double AngleDegrees(const FVector& A, const FVector& B)
	{
		return FMath::RadiansToDegrees(std::acos(FMath::Clamp(A.GetSafeNormal() | B.GetSafeNormal(), -1.0, 1.0)));
	}
}

TEST_F(DebugDrawerTest, ADrawerWithoutATargetDrawsNothingAnywhere)
{
	// Recording is on for the whole test, so the empty log at the end is due to the drawers and
	// not to a logger that was switched off.
	FVisualLogger::Get().SetIsRecording(true);
	AActor* Owner = World->SpawnActor<AActor>();
	// A visual log target needs both an owner and a category, so each is left out in turn, through
	// the constructor and through the library. The first and last entries have no target at all
	// and no world.
	const FGX_DebugDrawer Drawers[] = {
		FGX_DebugDrawer(),
		FGX_DebugDrawer(Owner, NAME_None),
		UGX_DebugDrawFunctionLibrary::CreateVisualLogDrawer(nullptr, FName(TEXT("Cat"))),
		UGX_DebugDrawFunctionLibrary::CreateVisualLogDrawer(Owner, NAME_None),
		UGX_DebugDrawFunctionLibrary::CreateWorldDrawer(nullptr),
	};
	for (const FGX_DebugDrawer& Each : Drawers)
	{
		EXPECT_FALSE(Each.IsValid());
		Each.DrawLine(FVector(0.0, 0.0, 0.0), FVector(1.0, 0.0, 0.0));
		Each.DrawSphere(FVector(0.0, 0.0, 0.0), 10.f);
		Each.DrawCapsule(FVector(0.0, 0.0, 0.0), 50.f, 10.f);
	}
	EXPECT_EQ(World->GetDebugDrawRecorder().Num(), 0);
	EXPECT_TRUE(FVisualLogger::Get().GetEntries().IsEmpty());
}

TEST_F(DebugDrawerTest, WorldLinesCarryTheDrawerSettingsAndVisualLogSegmentsNeedRecording)
{
	FGX_DebugDrawer World_ = UGX_DebugDrawFunctionLibrary::CreateWorldDrawer(World->SpawnActor<AActor>());
	ASSERT_TRUE(World_.IsValid());
	World_.SetColor(FColor(1, 2, 3, 255));
	World_.SetDuration(4.f);
	World_.SetDepthPriority(2);
	// The library call takes a float and cuts it to a whole number, so 3.9 arrives in the recorder
	// as 3 and is not rounded to 4.
	UGX_DebugDrawFunctionLibrary::SetThickness(World_, 3.9f);
	World_.DrawLine(FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 10.0));
	const TArray<FDebugDrawEntry> Entries = World->GetDebugDrawRecorder().GetEntries();
	ASSERT_EQ(Entries.Num(), 1);
	EXPECT_EQ(Entries[0].Color, FColor(1, 2, 3, 255));
	EXPECT_FLOAT_EQ(Entries[0].LifeTime, 4.f);
	EXPECT_EQ(Entries[0].DepthPriority, 2);
	EXPECT_FLOAT_EQ(Entries[0].Thickness, 3.f);
	EXPECT_FALSE(Entries[0].bPersistent);

	AActor* Owner = World->SpawnActor<AActor>();
	const FGX_DebugDrawer Log = UGX_DebugDrawFunctionLibrary::CreateVisualLogDrawer(Owner, FName(TEXT("LogNavigation")));
	ASSERT_TRUE(Log.IsValid());
	// Drawn before recording starts and not kept for later: the single entry found further down is
	// the line, with no box edges before it.
	Log.DrawBox(FVector(0.0, 0.0, 0.0), FVector(1.0, 1.0, 1.0));
	EXPECT_TRUE(FVisualLogger::Get().GetEntries().IsEmpty()) << "nothing while the visual logger is not recording";
	FVisualLogger::Get().SetIsRecording(true);
	// Log is const, so the settings go on a copy, which keeps the owner and category of the
	// original.
	FGX_DebugDrawer Thick = Log;
	Thick.SetThickness(9);
	Thick.SetColor(FColor(0, 255, 0, 255));
	Thick.DrawLine(FVector(0.0, 0.0, 0.0), FVector(5.0, 0.0, 0.0));
	const TArray<FVisualLogEntry> Logged = FVisualLogger::Get().GetEntriesFor(Owner, FName(TEXT("LogNavigation")));
	ASSERT_EQ(Logged.Num(), 1);
	EXPECT_EQ(Logged[0].Shape, EVisualLogShape::Segment);
	EXPECT_EQ(Logged[0].Verbosity, ELogVerbosity::Log);
	EXPECT_EQ(Logged[0].Color, FColor(0, 255, 0, 255));
	// The thickness of 9 set above does not reach the log entry, while the colour does.
	EXPECT_FLOAT_EQ(Logged[0].Thickness, 0.f);
	EXPECT_TRUE(Logged[0].Text.IsEmpty());
	// The one entry is the world line from the first half of the test.
	EXPECT_EQ(World->GetDebugDrawRecorder().Num(), 1) << "a visual-log drawer draws nothing into the world";
}

TEST_F(DebugDrawerTest, ThicknessKeepsTheLowByteOfTheTruncatedValue)
{
	struct FCase
	{
		float In;
		float Stored;
	};
	// The fraction is dropped first, then only the low eight bits remain: 300 becomes 300 - 256 =
	// 44, 256 wraps to 0, and 255 is the largest value that survives unchanged.
	const FCase Cases[] = {{2.7f, 2.f}, {300.f, 44.f}, {255.f, 255.f}, {256.f, 0.f}, {0.4f, 0.f}};
	for (const FCase& Case : Cases)
	{
		FGX_DebugDrawer Each = Drawer();
		UGX_DebugDrawFunctionLibrary::SetThickness(Each, Case.In);
		EXPECT_FLOAT_EQ(Each.Thickness, Case.Stored) << Case.In;
	}
}

TEST_F(DebugDrawerTest, ArrowHeadsEndHeadSizeBackThirtyDegreesOff)
{
	// A zero delta has no direction to build the heads from, so the shaft is left out as well.
	Drawer().DrawArrowDelta(FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0), 25.f);
	EXPECT_TRUE(Lines().IsEmpty());

	const FVector From(10.0, 20.0, 30.0);
	const FVector Delta(100.0, 0.0, 0.0);
	// No head size is passed, so the 25 units checked below are the default.
	UGX_DebugDrawFunctionLibrary::DrawArrowDelta(Drawer(), From, Delta);
	const TArray<FSegment> Drawn = Lines();
	ASSERT_EQ(Drawn.Num(), 3);
	EXPECT_EQ(Drawn[0].From, From);
	EXPECT_EQ(Drawn[0].To, From + Delta);
	const FVector Tip = From + Delta;
	for (int32 Head = 1; Head <= 2; ++Head)
	{
		EXPECT_EQ(Drawn[Head].From, Tip);
		// Points from the free end of the head line to the tip, the same way as the arrow, so the
		// angle to Delta is the opening angle itself. With 25 units at 30 degrees the free end
		// lies about 21.65 behind the tip and 12.5 to the side.
		const FVector Back = Tip - Drawn[Head].To;
		EXPECT_NEAR(Back.Size(), 25.0, 1e-4) << Head;
		EXPECT_NEAR(AngleDegrees(Back, Delta), 30.0, 1e-3) << Head;
	}
	EXPECT_FALSE(Drawn[1].To.Equals(Drawn[2].To, 1e-3)) << "one head line on each side";
}

TEST_F(DebugDrawerTest, CirclesStartAtPlusYAndHaveAtLeastFourChords)
{
	struct FCase
	{
		int32 Segments;
		int32 Chords;
	};
	// A request for 3 segments is raised to 4, while 16 is used as it is.
	for (const FCase Case : {FCase{3, 4}, FCase{16, 16}})
	{
		World->GetDebugDrawRecorder().Clear();
		FGX_DebugDrawer Each = Drawer();
		Each.SetSegmentCount(Case.Segments);
		// A yaw of 90 degrees turns the Y axis away from world Y, so the start point checked below
		// has to follow the drawer's rotation.
		Each.SetRotation(FRotator(0.0, 90.0, 0.0));
		const FVector Y = Each.Rotation.GetAxisY();
		Each.DrawCircle(FVector(0.0, 0.0, 0.0), 10.f);
		const TArray<FSegment> Drawn = Lines();
		ASSERT_EQ(Drawn.Num(), Case.Chords) << Case.Segments;
		EXPECT_TRUE(Drawn[0].From.Equals(Y * 10.0, 1e-4)) << Case.Segments;
		EXPECT_TRUE(Drawn.Last().To.Equals(Drawn[0].From, 1e-4)) << "closed";
		for (const FSegment& Chord : Drawn)
		{
			EXPECT_NEAR(Chord.From.Size(), 10.0, 1e-4);
			// A chord of a circle of radius r cut into n equal parts is 2 * r * sin(pi / n) long:
			// about 14.14 for 4 chords and 3.90 for 16 at radius 10.
			EXPECT_NEAR((Chord.To - Chord.From).Size(), 2.0 * 10.0 * std::sin(UE_DOUBLE_PI / Case.Chords), 1e-3) << "equal chords";
		}
	}
	World->GetDebugDrawRecorder().Clear();
	FGX_DebugDrawer Half = Drawer();
	Half.DrawHalfCircle(FVector(0.0, 0.0, 100.0), 50.f);
	const TArray<FSegment> HalfDrawn = Lines();
	// With default settings a half circle takes 8 chords, half of the 16 in a full ring, so the
	// chords keep the same length.
	ASSERT_EQ(HalfDrawn.Num(), 8);
	for (const FSegment& Chord : HalfDrawn)
	{
		EXPECT_NEAR((Chord.To - FVector(0.0, 0.0, 100.0)).Size(), 50.0, 1e-4);
		EXPECT_GE(Chord.To.Z, 100.0 - 1e-4) << "over +Z";
	}
	EXPECT_TRUE(HalfDrawn.Last().To.Equals(FVector(0.0, -50.0, 100.0), 1e-3)) << "ends at -Y";
}

TEST_F(DebugDrawerTest, CirclePercentageDrawsAnArcAroundPlusZ)
{
	FGX_DebugDrawer Each = Drawer();
	Each.DrawCirclePercentage(FVector(0.0, 0.0, 0.0), 10.f, 0.f);
	EXPECT_TRUE(Lines().IsEmpty());

	Each.DrawCirclePercentage(FVector(0.0, 0.0, 0.0), 10.f, 0.25f);
	TArray<FSegment> Drawn = Lines();
	// A quarter arc still gets all 16 chords; the segment count is not scaled by the percentage.
	ASSERT_EQ(Drawn.Num(), 16);
	const FVector First = Drawn[0].From;
	const FVector Last = Drawn.Last().To;
	// The arc is centred on +Z, so a quarter turn of 90 degrees reaches 45 degrees to either side.
	// The angle between both ends then shows that they lie on opposite sides.
	EXPECT_NEAR(AngleDegrees(First, FVector(0.0, 0.0, 1.0)), 45.0, 1e-3);
	EXPECT_NEAR(AngleDegrees(Last, FVector(0.0, 0.0, 1.0)), 45.0, 1e-3);
	EXPECT_NEAR(AngleDegrees(First, Last), 90.0, 1e-3) << "a quarter turn";
	EXPECT_NEAR(First.X, 0.0, 1e-9) << "in the Y/Z plane";

	World->GetDebugDrawRecorder().Clear();
	Each.DrawCirclePercentage(FVector(0.0, 0.0, 0.0), 10.f, 3.f);
	Drawn = Lines();
	ASSERT_EQ(Drawn.Num(), 16);
	EXPECT_TRUE(Drawn.Last().To.Equals(Drawn[0].From, 1e-4)) << "more than a turn draws the full circle";
}

TEST_F(DebugDrawerTest, SpheresBoxesCapsulesAndAxesAreTheirSegments)
{
	FGX_DebugDrawer Each = Drawer();
	Each.SetSegmentCount(6);
	Each.DrawSphere(FVector(0.0, 0.0, 0.0), 10.f);
	TArray<FSegment> Drawn = Lines();
	// Six segments give 2 * 6 * 6 = 72 chords, and both ends of each must lie on the sphere.
	EXPECT_EQ(Drawn.Num(), 2 * 6 * 6);
	for (const FSegment& Segment : Drawn)
	{
		EXPECT_NEAR(Segment.From.Size(), 10.0, 1e-4);
		EXPECT_NEAR(Segment.To.Size(), 10.0, 1e-4);
	}

	World->GetDebugDrawRecorder().Clear();
	Each.SetRotation(FRotator(0.0, 45.0, 0.0));
	Each.DrawBox(FVector(100.0, 0.0, 0.0), FVector(10.0, 20.0, 30.0));
	Drawn = Lines();
	ASSERT_EQ(Drawn.Num(), 12);
	for (const FSegment& Edge : Drawn)
	{
		const double Length = (Edge.To - Edge.From).Size();
		// The box takes half sizes, so extents of 10, 20 and 30 give edges of 20, 40 and 60.
		// Rotation must not change these lengths.
		EXPECT_TRUE(FMath::IsNearlyEqual(Length, 20.0, 1e-4) || FMath::IsNearlyEqual(Length, 40.0, 1e-4) || FMath::IsNearlyEqual(Length, 60.0, 1e-4));
	}
	// The corner is rotated around the box centre and only then moved there. A yaw of 45 degrees
	// takes (-10, -20, -30) to about (7.07, -21.21, -30), so the first edge starts near (107.07,
	// -21.21, -30).
	EXPECT_TRUE(Drawn[0].From.Equals(FVector(100.0, 0.0, 0.0) + Each.Rotation.RotateVector(FVector(-10.0, -20.0, -30.0)), 1e-6));

	// A half height below the radius puts both rings one unit from the centre.
	World->GetDebugDrawRecorder().Clear();
	FGX_DebugDrawer Capsule = Drawer();
	Capsule.DrawCapsule(FVector(0.0, 0.0, 0.0), 5.f, 20.f);
	Drawn = Lines();
	// Two rings of 16, four half circles of 8 and four connecting lines make 68 segments. The
	// loops below rely on that order: rings at 0 to 31, top half circles at 32 to 47, bottom ones
	// at 48 to 63.
	ASSERT_EQ(Drawn.Num(), 16 + 16 + 4 * 8 + 4);
	for (int32 I = 0; I < 32; ++I)
	{
		EXPECT_NEAR(FMath::Abs(Drawn[I].From.Z), 1.0, 1e-6) << "ring segment " << I;
		EXPECT_NEAR(FVector(Drawn[I].From.X, Drawn[I].From.Y, 0.0).Size(), 20.0, 1e-4);
	}
	for (int32 I = 32; I < 64; ++I)
	{
		// The top half circles bulge up, the bottom ones down.
		const double Z = Drawn[I].To.Z;
		EXPECT_TRUE(I < 48 ? Z >= 1.0 - 1e-4 : Z <= -1.0 + 1e-4) << "half circle segment " << I;
	}

	World->GetDebugDrawRecorder().Clear();
	Drawer().DrawCoordinateSystem(FVector(0.0, 0.0, 0.0), FQuat::Identity, 100.f);
	Drawn = Lines();
	// Each axis is an arrow of three lines, a shaft followed by two heads, so the shaft of an axis
	// is at Axis * 3. The axes come in the order Z, X, Y, which both tables below follow.
	ASSERT_EQ(Drawn.Num(), 9);
	const FColor Expected[] = {FColor(0, 0, 255, 255), FColor(255, 0, 0, 255), FColor(0, 255, 0, 255)};
	const FVector Axes[] = {FVector(0.0, 0.0, 100.0), FVector(100.0, 0.0, 0.0), FVector(0.0, 100.0, 0.0)};
	for (int32 Axis = 0; Axis < 3; ++Axis)
	{
		EXPECT_EQ(Drawn[Axis * 3].Color, Expected[Axis]);
		EXPECT_TRUE(Drawn[Axis * 3].To.Equals(Axes[Axis], 1e-6));
		EXPECT_NEAR((Drawn[Axis * 3 + 1].To - Drawn[Axis * 3 + 1].From).Size(), 12.0, 1e-4) << "heads are 0.12 of the size";
	}
}

TEST_F(DebugDrawerTest, FacingRotationTakesWorldXAsSecondAxisWhenNearlyVertical)
{
	FGX_DebugDrawer Each = Drawer();
	Each.SetFacingRotation(FVector(0.0, 1.0, 0.0));
	EXPECT_TRUE(Each.Rotation.GetAxisX().Equals(FVector(0.0, 1.0, 0.0), 1e-9));
	EXPECT_TRUE(Each.Rotation.GetAxisZ().Equals(FVector(0.0, 0.0, 1.0), 1e-9)) << "world up as the secondary axis";
	// The direction need not have unit length. Straight down is parallel to world up, which then
	// cannot fix the roll, so world X takes its place.
	Each.SetFacingRotation(FVector(0.0, 0.0, -5.0));
	EXPECT_TRUE(Each.Rotation.GetAxisX().Equals(FVector(0.0, 0.0, -1.0), 1e-9));
	EXPECT_NEAR(FMath::Abs(Each.Rotation.GetAxisY() | FVector(1.0, 0.0, 0.0)), 0.0, 1e-9);
	// Only the line along world X is fixed here, not its sign, hence the absolute value.
	EXPECT_NEAR(FMath::Abs(Each.Rotation.GetAxisZ() | FVector(1.0, 0.0, 0.0)), 1.0, 1e-9) << "world X as the secondary axis";
}
