// The replaying debug views: the standing test of one impact point, the tile complexity, the closest
// climbing pair, the capsule traces and the climb and walk replays, each over a small collision scene, with
// the inputs that stop them and what the export of the step scene holds.
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugClimbWalkViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugStandingViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Debug/RecordedViewsTestSupport.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace
{
	// Google Test cases run the debug draw functions of NavGridDebug against hand-built tile
	// records and judge them by the shapes, colours and positions left in the world's draw
	// recorder. The shared base fixture owns the collision scene and a settings asset; derived
	// fixtures add records and geometry, and their tests then change inputs to see what is still
	// drawn. Drawing goes through Record, which clears the recorder first, so a result belongs to
	// one call. Two globals, the draw duration and the detailed walk switch, outlive a test and
	// are put back in TearDown. The last test builds its own scene and takes its records from a
	// real analysis.
	constexpr double FloorZ = 10.0;

	// A scene with a floor (top at Z = 10), the small character's generation data and a debug data asset.
	class NavGridReplayViewsTest : public ::testing::Test
	{
	protected:
		// Derived fixtures call this before anything else, because they add geometry to Scene and
		// write settings into Asset, which exist only from here on.
		void SetUp() override
		{
			KestruneNavigationDataTypes::RegisterTypes();
			Scene = std::make_unique<FSurfaceAnalysisScene>();
			Scene->Scene().Floor(FVector(800.0, 800.0, FloorZ), FVector2D(1390.0, 1410.0));
			Asset = NewObject<UNavDebugData>();
			NavGridDebug::DrawDuration = 0.5f;
		}

		void TearDown() override
		{
			// Reset here for all derived fixtures, although the walk fixture is the one that turns
			// it on. Google Test runs TearDown after a failed ASSERT too, so a broken walk test
			// cannot leave the detailed walk on for the tests that follow.
			SkarnNavGrid::bOnlyUseDetailedCanWalkTo = false;
			NavGridDebug::DrawDuration = 0.f;
			Scene.reset();
		}

		FDebugDrawRecorder& Recorder() const { return Scene->World()->GetDebugDrawRecorder(); }

		// Runs one view and returns its entries. The clear drops what earlier calls drew, and the
		// entries come back by value, so a test can keep one result and compare it with a later
		// recording.
		TArray<FDebugDrawEntry> Record(const std::function<void()>& Draw) const
		{
			Recorder().Clear();
			Draw();
			return Recorder().GetEntries();
		}

		// The leading :: reaches the free helper. Inside the class the member of the same name
		// hides it, and the call with a world would not compile without it.
		AActor* SpawnMarker(const FVector& Location) const { return ::SpawnMarker(Scene->World(), Location); }

		const FNavGenerationData& Data() const { return Scene->Data(); }

		std::unique_ptr<FSurfaceAnalysisScene> Scene;
		UNavDebugData* Asset = nullptr;
	};

	// ---- Standing test -----------------------------------------------------------------------------------

	class NavGridStandingTestViewTest : public NavGridReplayViewsTest
	{
	protected:
		void SetUp() override
		{
			NavGridReplayViewsTest::SetUp();
			// Tile (2, 2, 0) has a walkable point on the floor and a climbable one.
			Records.Add(Focus, MakeRecord({{FKestruneTile(2, 2, 1), FVector(250.0, 250.0, FloorZ)},
				{FKestruneTile(2, 2, 1), FVector(260.0, 250.0, FloorZ), FVector(1.0, 0.0, 0.0), EImpactPointType::FoundImpactPoint,
					ETileSurfaceType::Climbable}}));
			Asset->ShowOnlySpecificTile = true;
			Asset->FocusTile = Focus;
			Asset->SeventhPass_ShowResult.ShowImpactPoints = true;
			Asset->SeventhPass_ShowResult.ShowTraces = true;
			Asset->SeventhPass_ShowResult.TraceColor = FLinearColor(0.f, 0.5f, 1.f, 1.f);
			Asset->SeventhPass_TraceTest.ShowTraces = true;
			Asset->SeventhPass_TraceTest.TraceColor = FLinearColor(1.f, 1.f, 0.f, 1.f);
		}

		// Replays with the fixture's current settings, so a test edits Asset or Records and calls
		// this again to see the effect.
		TArray<FDebugDrawEntry> Draw() const
		{
			return Record([&] { NavGridDebug::ShowImpactPointTraceTest(Records, *Asset, Data()); });
		}

		const FKestruneTile Focus = FKestruneTile(2, 2, 0);
		NavGridDebug::FTileRecordMap Records;
	};

	TEST_F(NavGridStandingTestViewTest, InputsThatStopTheReplayDrawNothingMore)
	{
		// Guards the table below: its rows expect an empty recording, and they would pass without
		// proving anything if the unbroken inputs drew nothing either.
		ASSERT_FALSE(Draw().IsEmpty()) << "the complete inputs draw";
		struct FRow
		{
			const char* Case;
			std::function<void(UNavDebugData&, NavGridDebug::FTileRecordMap&)> Break;
		};
		// Each row breaks one input and leaves the others complete. The record holds two points,
		// index 0 walkable and index 1 climbable, so 2 is the first index past the end and 1 is in
		// range but of the wrong surface type. The last row keeps the key in the map but takes its
		// points away, which differs from the row whose focus has no record.
		const FRow Rows[] = {
			{"no focused tile", [](UNavDebugData& A, auto&) { A.ShowOnlySpecificTile = false; }},
			{"no record for the focus", [](UNavDebugData& A, auto&) { A.FocusTile = FKestruneTile(9, 9, 0); }},
			{"index -1", [](UNavDebugData& A, auto&) { A.UseImpactPointIndex = -1; }},
			{"index equal to the number of points", [](UNavDebugData& A, auto&) { A.UseImpactPointIndex = 2; }},
			{"a climbable point", [](UNavDebugData& A, auto&) { A.UseImpactPointIndex = 1; }},
			{"an empty record", [this](UNavDebugData&, NavGridDebug::FTileRecordMap& R) { R[Focus] = FKestruneTileData(); }},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Case);
			// Every row gets a fresh asset and its own copy of the records, so one row's damage
			// does not reach the next. The point index is not copied: neither asset has set it, so
			// both hold the default until a row changes it.
			UNavDebugData* Broken = NewObject<UNavDebugData>();
			Broken->ShowOnlySpecificTile = Asset->ShowOnlySpecificTile;
			Broken->FocusTile = Asset->FocusTile;
			Broken->SeventhPass_ShowResult = Asset->SeventhPass_ShowResult;
			Broken->SeventhPass_TraceTest = Asset->SeventhPass_TraceTest;
			NavGridDebug::FTileRecordMap BrokenRecords = Records;
			Row.Break(*Broken, BrokenRecords);
			EXPECT_TRUE(Record([&] { NavGridDebug::ShowImpactPointTraceTest(BrokenRecords, *Broken, Data()); }).IsEmpty());
		}
	}

	TEST_F(NavGridStandingTestViewTest, AStandingSpotDrawsTheResultAndTheChosenTry)
	{
		const TArray<FDebugDrawEntry> All = Draw();
		const TArray<FDebugDrawEntry> Points = OfShape(All, EDebugDrawShape::Point);
		ASSERT_EQ(Points.Num(), 1) << "the standing location";
		EXPECT_NEAR(Points[0].Start.X, 250.0, 1.0);
		EXPECT_NEAR(Points[0].Start.Y, 250.0, 1.0);
		const TArray<FDebugDrawEntry> Capsules = OfShape(All, EDebugDrawShape::Capsule);
		ASSERT_FALSE(Capsules.IsEmpty());
		// The fixture gives the result and the try different trace colours, so the colour of a
		// capsule tells which of the two views drew it.
		const FColor ResultColor = NavGridDebug::ToTraceColor(Asset->SeventhPass_ShowResult.TraceColor);
		const FColor TryColor = NavGridDebug::ToTraceColor(Asset->SeventhPass_TraceTest.TraceColor);
		int32 ResultMarks = 0;
		int32 TryMarks = 0;
		for (const FDebugDrawEntry& Capsule : Capsules)
		{
			ResultMarks += Capsule.Color == ResultColor ? 1 : 0;
			TryMarks += Capsule.Color == TryColor ? 1 : 0;
			// The standing replay uses the GetRadius(true) size, the same one passed to
			// TryFindStandingSpot below; the climb tests expect sizes taken with false.
			EXPECT_FLOAT_EQ(Capsule.Radius, Data().GetRadius(true));
		}
		EXPECT_GT(ResultMarks, 0) << "the last sweep in the result's trace colour";
		EXPECT_GT(TryMarks, 0) << "try 0 in the try's trace colour";

		// A try index equal to the number of tries draws the result and corrections only.
		FMultiTraceResults Probe;
		Probe.bRecord = true;
		bool bOnlyWalkable = false;
		// Runs the standing query directly on the same point and with the same profiles, slope,
		// step height and capsule size as the character's data, to learn how many tries it makes.
		// A fixed number would break as soon as the generation data changed its tries.
		ASSERT_TRUE(SkarnNavGrid::TryFindStandingSpot(Probe, bOnlyWalkable, FVector(250.0, 250.0, FloorZ),
			Data().TraceProfiles->CharacterCapsuleOverlapProfile, Data().MaxWalkableSlopeAngle, Data().MaxStepHeight,
			Data().TraceProfiles->CapsuleTries, Data().GetRadius(true), Data().GetHalfHeight(true), float(Data().TileSize)));
		// Indices run from 0, so with N recorded positions N is the first index that has no try.
		Asset->ShowTraceTestTry = Probe.Positions.Num();
		const TArray<FDebugDrawEntry> NoTry = Draw();
		for (const FDebugDrawEntry& Entry : NoTry)
		{
			EXPECT_NE(Entry.Color, TryColor) << "nothing of a try";
			EXPECT_NE(Entry.Color, FColor::Orange);
		}
		// A default view has its traces off. Going back to try 0 at the same time shows that the
		// switch alone suppresses the try, since try 0 was drawn at the start of this test.
		Asset->SeventhPass_TraceTest = FNavDebugData_TileData();
		Asset->ShowTraceTestTry = 0;
		EXPECT_EQ(Draw().Num(), NoTry.Num()) << "the same as with the try view switched off";
	}

	TEST_F(NavGridStandingTestViewTest, AFailedTestDrawsItsLastSweepRed)
	{
		// A ceiling too low for the capsule over the point.
		Scene->Scene().Ceiling(FVector(250.0, 250.0, FloorZ + 40.0), FVector2D(200.0, 200.0), 200.0);
		// The ceiling's underside lies at Z 50, 40 units above the point, and the failure depends
		// on the standing capsule being taller than that gap.
		const TArray<FDebugDrawEntry> All = Draw();
		EXPECT_TRUE(OfShape(All, EDebugDrawShape::Point).IsEmpty()) << "no standing location";
		const TArray<FDebugDrawEntry> Capsules = OfShape(All, EDebugDrawShape::Capsule);
		ASSERT_FALSE(Capsules.IsEmpty());
		// Only the first capsule is checked, which relies on the result's sweep being drawn before
		// those of the try view, also switched on in this fixture.
		EXPECT_EQ(Capsules[0].Color, FColor::Red) << "red even with the result's trace colour set";
	}

	TEST_F(NavGridStandingTestViewTest, TheReplayLeavesTheRecordsAlone)
	{
		// A copy taken before the draw. Comparing the map size first also catches a replay that
		// adds a record, and the two arrays catch one that writes moved points or a new overlap
		// outcome back into the tile.
		const NavGridDebug::FTileRecordMap Before = Records;
		Draw();
		ASSERT_EQ(Records.Num(), Before.Num());
		EXPECT_EQ(Records[Focus].ImpactPoints, Before[Focus].ImpactPoints);
		EXPECT_EQ(Records[Focus].ImpactPointComplexityType, Before[Focus].ImpactPointComplexityType);
	}

	// ---- Tile complexity ---------------------------------------------------------------------------------

	using NavGridComplexityViewTest = FRecordedViewsTest;

	TEST_F(NavGridComplexityViewTest, TheColourFollowsHowHardThePointsWereToSettle)
	{
		using C = EImpactPointComplexityType;
		struct FRow
		{
			const char* Case;
			std::vector<C> Complexity;
			bool bBox;
			FColor Color;
			int32 Points;
		};
		const FColor TileColor(10, 20, 30, 255);
		// The order inside the rows matters. In the first, the free point comes last and still
		// turns the tile green; in the second, the overlap sits between the other two and still
		// wins with red, so neither the first nor the last point decides by its position. A
		// corrected point alone leaves the view's own tile colour, and points without data give no
		// box at all.
		const FRow Rows[] = {
			{"corrected then free", {C::CorrectedOverlap, C::NoOverlap}, true, FColor::Green, 1},
			{"free, overlap, corrected", {C::NoOverlap, C::Overlap, C::CorrectedOverlap}, true, FColor::Red, 0},
			{"corrected alone", {C::CorrectedOverlap}, true, TileColor, 1},
			{"no data only", {C::NoData, C::NoData}, false, FColor(), 0},
		};
		FNavDebugData_TileData View;
		View.ShowTiles = true;
		View.ShowImpactPoints = true;
		View.TileColor = FNavDebugData_Values(TileColor, 0.6f, 0.5f);
		FNavGenerationData Data;
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Case);
			FKestruneTileData TileRecord;
			for (const C Complexity : Row.Complexity)
			{
				// All points of a row share one place and surface type, so the complexity value is
				// the one thing that differs between them.
				TileRecord.AddTraceResult(FKestruneTile(1, 1, 1), FKestruneTile(1, 1, 1), FKestruneTile(1, 1, 1), FVector(150.0, 150.0, 10.0),
					FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Walkable, FVector(150.0, 150.0, 12.0), Complexity);
			}
			const NavGridDebug::FTileRecordMap Records = {{FKestruneTile(1, 1, 0), TileRecord}};
			// The unset optional means that no tile is focused, so the record is shown wherever
			// its tile lies.
			const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowTileComplexity(Records, View, Data, TOptional<FKestruneTile>()); });
			const TArray<FDebugDrawEntry> Boxes = OfShape(All, EDebugDrawShape::Box);
			ASSERT_EQ(Boxes.Num(), Row.bBox ? 1 : 0);
			if (Row.bBox)
			{
				EXPECT_EQ(Boxes[0].Color, Row.Color);
				EXPECT_EQ(Boxes[0].Thickness, 0.6f);
				// For a box, End holds the half extent: a tile of 100 units times the size
				// multiplier 0.5 is 50 wide, so 25 to each side.
				EXPECT_NEAR(Boxes[0].End.X, 25.0, 1e-4);
			}
			EXPECT_EQ(OfShape(All, EDebugDrawShape::Point).Num(), Row.Points);
			// Not shown, or another tile focused: nothing.
			FNavDebugData_TileData Hidden = View;
			Hidden.ShowTiles = false;
			EXPECT_TRUE(Record([&] { NavGridDebug::ShowTileComplexity(Records, Hidden, Data, TOptional<FKestruneTile>()); }).IsEmpty());
			// The record belongs to tile (1, 1, 0), so focusing (0, 0, 0) filters it out although
			// the view itself is on.
			EXPECT_TRUE(Record([&] { NavGridDebug::ShowTileComplexity(Records, View, Data, FKestruneTile(0, 0, 0)); }).IsEmpty());
		}
	}

	// ---- Climbing pair, capsule traces, climb replay -----------------------------------------------------

	TEST(NavGridClimbingPairTest, TheClosestPairWinsAndTheFirstOfEqualPairsStays)
	{
		using S = ETileSurfaceType;
		// The points lie on the X axis, so the distance of a pair is simply the difference of its
		// X values.
		const auto Point = [](double X, S Surface) {
			return FRecordedPoint{FKestruneTile(0, 0, 0), FVector(X, 0.0, 0.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint, Surface};
		};
		struct FRow
		{
			const char* Case;
			FKestruneTileData Start;
			FKestruneTileData End;
			int32 StartIndex;
			int32 EndIndex;
		};
		// In the first row all four pairs are 10 apart, so a later pair must be strictly closer to
		// replace the one found. In the second the distances are 10 and 2, and start 1 wins. The
		// third and fourth place a point of an unusable type only 1 unit away, and the search has
		// to pass over it for pairs 10 and 30 apart. Indices of -1 stand for no pair.
		const FRow Rows[] = {
			{"equal pairs take the first", MakeRecord({Point(0.0, S::Climbable), Point(20.0, S::Climbable)}),
				MakeRecord({Point(10.0, S::Walkable), Point(10.0, S::Climbable)}), 0, 0},
			{"a strictly closer later pair wins", MakeRecord({Point(0.0, S::Climbable), Point(8.0, S::Climbable)}),
				MakeRecord({Point(10.0, S::Walkable)}), 1, 0},
			{"start points must be climbable", MakeRecord({Point(9.0, S::Walkable), Point(0.0, S::Climbable)}),
				MakeRecord({Point(10.0, S::Walkable)}), 1, 0},
			{"end points must be climbable or walkable", MakeRecord({Point(0.0, S::Climbable)}),
				MakeRecord({Point(1.0, S::Hangable), Point(30.0, S::Climbable)}), 0, 1},
			{"no climbable start point", MakeRecord({Point(0.0, S::Walkable)}), MakeRecord({Point(1.0, S::Climbable)}), -1, -1},
			{"no usable end point", MakeRecord({Point(0.0, S::Climbable)}), MakeRecord({Point(1.0, S::Hangable)}), -1, -1},
		};
		for (const FRow& Row : Rows)
		{
			SCOPED_TRACE(Row.Case);
			const TOptional<NavGridDebug::FClimbingPair> Pair = NavGridDebug::FindClosestClimbingPair(Row.Start, Row.End);
			// The expected start index doubles as the flag for whether a pair should exist, and
			// the assert stops before an unset optional is read.
			ASSERT_EQ(Pair.IsSet(), Row.StartIndex >= 0);
			if (Pair.IsSet())
			{
				EXPECT_EQ(Pair->StartIndex, Row.StartIndex);
				EXPECT_EQ(Pair->EndIndex, Row.EndIndex);
			}
		}
	}

	class NavGridClimbViewsTest : public NavGridReplayViewsTest
	{
	protected:
		void SetUp() override
		{
			NavGridReplayViewsTest::SetUp();
			// A block from X 200 to 300; the start is a climbable point on its -X face in tile (1, 1, 0).
			Scene->Scene().Step(FVector(250.0, 150.0, FloorZ), FVector2D(50.0, 100.0), 200.0);
			// The face is at X 200, so the point lies 1 unit in front of it, with the normal
			// pointing away from the block. Z 60 keeps it in the lowest layer of tiles.
			Records.Add(StartTile, MakeRecord({{FKestruneTile(1, 1, 0), FVector(199.0, 150.0, 60.0), FVector(-1.0, 0.0, 0.0),
				EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable}}));
			View.Show = true;
			View.DebugData = FNavDebugData_Values(FColor::Yellow, 1.5f, 0.5f);
		}

		// Fills both kinds of input: the capsule traces find their tiles through StartLocation and
		// EndLocation, the climb replay through the two actors. The end tile must differ from
		// StartTile, because Add replaces the record under an existing key.
		void SetEnd(const FKestruneTile& Tile, const FVector& Point, const FVector& Normal, ETileSurfaceType Surface)
		{
			Records.Add(Tile, MakeRecord({{Tile, Point, Normal, EImpactPointType::FoundImpactPoint, Surface}}));
			Asset->StartTile = SpawnMarker(FVector(199.0, 150.0, 60.0));
			Asset->EndTile = SpawnMarker(Point);
			Asset->StartLocation = FVector(199.0, 150.0, 60.0);
			Asset->EndLocation = Point;
		}

		const FKestruneTile StartTile = FKestruneTile(1, 1, 0);
		NavGridDebug::FTileRecordMap Records;
		FNavDebugDataSimple_Values View;
	};

	TEST_F(NavGridClimbViewsTest, CapsuleTracesSweepBetweenTheClosestClimbingPoints)
	{
		SetEnd(FKestruneTile(1, 1, 1), FVector(199.0, 150.0, 160.0), FVector(-1.0, 0.0, 0.0), ETileSurfaceType::Climbable);
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowCapsuleTraces(Records, *Asset, Data(), View); });
		const TArray<FDebugDrawEntry> Lines = OfShape(All, EDebugDrawShape::Line);
		ASSERT_EQ(Lines.Num(), 1) << "the neighbour trace of the small character is a line";
		const double Radius = Data().GetRadius(false);
		// The normal is (-1, 0, 0), so moving out along it lowers X. The climb replay below moves
		// its point by the half height instead.
		EXPECT_NEAR(Lines[0].Start.X, 199.0 - Radius, 1e-3) << "moved out along the normal by the radius";
		EXPECT_NEAR(Lines[0].End.Z, 160.0, 1e-3);
		EXPECT_EQ(Lines[0].Color, FColor::Yellow);

		// A start tile without a climbable point draws nothing, even when the end has one.
		Records[StartTile].SurfaceTypes[0] = ETileSurfaceType::Walkable;
		// The surface type at index 0 belongs to the impact point at index 0, so changing it in
		// place turns the tile's one climbable point into a walkable one and leaves no valid pair.
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowCapsuleTraces(Records, *Asset, Data(), View); }).IsEmpty());
		// Hidden, or an end location without a record: nothing.
		Records[StartTile].SurfaceTypes[0] = ETileSurfaceType::Climbable;
		// Each blocking input is put back before the next one is tried; otherwise an earlier one
		// would explain the empty recording.
		View.Show = false;
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowCapsuleTraces(Records, *Asset, Data(), View); }).IsEmpty());
		View.Show = true;
		// X 1950 falls in tile (19, 1, 0), for which the fixture has no record.
		Asset->EndLocation = FVector(1950.0, 150.0, 60.0);
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowCapsuleTraces(Records, *Asset, Data(), View); }).IsEmpty());
	}

	TEST_F(NavGridClimbViewsTest, AClimbStepUpTheFaceDrawsInTheViewsColour)
	{
		SetEnd(FKestruneTile(1, 1, 1), FVector(199.0, 150.0, 160.0), FVector(-1.0, 0.0, 0.0), ETileSurfaceType::Climbable);
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowClimbToAlgorithm(Records, *Asset, View, Data()); });
		const TArray<FDebugDrawEntry> Arrows = OfShape(All, EDebugDrawShape::DirectionalArrow);
		ASSERT_EQ(Arrows.Num(), 1);
		EXPECT_EQ(Arrows[0].Color, FColor::Yellow);
		// An arrow entry keeps its head size in Radius: 20 times the multiplier 0.5 from the
		// view's values gives 10.
		EXPECT_EQ(Arrows[0].Radius, 10.f) << "head 20 x the size multiplier";
		const double HalfHeight = Data().GetHalfHeight(false);
		// The arrow starts from the moved point, not from the recorded one: X goes from 199
		// outwards by the half height, and Z is the recorded 60 raised by 10.
		EXPECT_NEAR(Arrows[0].Start.X, 199.0 - HalfHeight, 1e-3) << "the point as the step moved it";
		EXPECT_NEAR(Arrows[0].Start.Z, 70.0, 1e-3) << "10 above it";
		const TArray<FDebugDrawEntry> Lines = OfShape(All, EDebugDrawShape::Line);
		ASSERT_EQ(Lines.Num(), 1);
		EXPECT_EQ(Lines[0].Color, FColor::Yellow);
	}

	TEST_F(NavGridClimbViewsTest, AFailedClimbStepDrawsArrowAndSweepRed)
	{
		// Through the block to its far face.
		SetEnd(FKestruneTile(3, 1, 0), FVector(301.0, 150.0, 60.0), FVector(1.0, 0.0, 0.0), ETileSurfaceType::Climbable);
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowClimbToAlgorithm(Records, *Asset, View, Data()); });
		// One arrow and one sweep. The exact count matters, since the loop checks colours only and
		// would accept further red marks.
		ASSERT_EQ(All.Num(), 2);
		for (const FDebugDrawEntry& Entry : All)
		{
			EXPECT_EQ(Entry.Color, FColor::Red);
		}
	}

	TEST_F(NavGridClimbViewsTest, MissingActorsOrRecordsStopTheClimbReplay)
	{
		SetEnd(FKestruneTile(1, 1, 1), FVector(199.0, 150.0, 160.0), FVector(-1.0, 0.0, 0.0), ETileSurfaceType::Climbable);
		Asset->EndTile = nullptr;
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowClimbToAlgorithm(Records, *Asset, View, Data()); }).IsEmpty());
		Asset->EndTile = SpawnMarker(FVector(1950.0, 150.0, 60.0));
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowClimbToAlgorithm(Records, *Asset, View, Data()); }).IsEmpty()) << "no record";
		// This marker stands where SetEnd recorded the end point, so its tile does have a record.
		// An empty drawing can then come only from the actor being gone, not from a failed lookup
		// as in the case before.
		AActor* Gone = SpawnMarker(FVector(199.0, 150.0, 160.0));
		Asset->EndTile = Gone;
		Gone->Destroy();
		CollectGarbage();
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowClimbToAlgorithm(Records, *Asset, View, Data()); }).IsEmpty()) << "a destroyed actor";
	}

	// ---- Walk replay -------------------------------------------------------------------------------------

	class NavGridWalkViewTest : public NavGridReplayViewsTest
	{
	protected:
		void SetUp() override
		{
			NavGridReplayViewsTest::SetUp();
			// The recorded walk: the quick test would succeed without recording anything.
			SkarnNavGrid::bOnlyUseDetailedCanWalkTo = true;
			Asset->ShowWalkToAlgorithm.ShowTraces = true;
			Asset->ShowWalkToAlgorithm.TraceColor = FLinearColor(0.f, 0.5f, 1.f, 1.f);
			Asset->ShowSelectedTiles.ShowTiles = true;
			Asset->ShowSelectedTiles.TileColor.Color = FColor::White;
			Asset->UseImpactPointIndexEndTile = 0;
		}

		// A walk between two floor points of the path tiles.
		void SetWalk(const FVector& From, const FVector& To)
		{
			const int32 TileSize = Data().TileSize;
			const auto Add = [&](const FVector& Point)
			{
				// FindOrAdd lets both ends share a record when they fall in the same tile. X 256
				// and 266 are both in tile (2, 4, 0), so the two points go into one record. The
				// index returned by SetLocation is what the asset needs to select the point again.
				return PathTiles.FindOrAdd(UTileFunctionLibrary::GetTileByWorld(Point, TileSize)).SetLocation(Point, FVector(0.0, 0.0, 1.0));
			};
			Asset->UseImpactPointIndexStartTile = Add(From);
			Asset->UseImpactPointIndexEndTile = Add(To);
			Asset->StartTile = SpawnMarker(From);
			Asset->EndTile = SpawnMarker(To);
		}

		// The sweep of the chosen step: capsules, not the red or white of the other marks.
		TArray<FDebugDrawEntry> StepSweeps(const TArray<FDebugDrawEntry>& All) const { return OfShape(All, EDebugDrawShape::Capsule); }

		// Unlike the standing and climb views, this one reads path tile records, a map of another
		// type.
		TArray<FDebugDrawEntry> Draw() const
		{
			return Record([&] { NavGridDebug::ShowWalkToAlgorithm(PathTiles, *Asset, Data()); });
		}

		NavGridDebug::FPathTileRecordMap PathTiles;
	};

	TEST_F(NavGridWalkViewTest, TheLastStepOfASuccessfulWalkIsDrawnInTheTraceColour)
	{
		// Towards a wall (X 290 to 310) whose face the capsule at the target just overlaps: the one step ends
		// on the wall, within reach of the target.
		Scene->Scene().Step(FVector(300.0, 450.0, FloorZ), FVector2D(10.0, 200.0), 200.0);
		// The wall's face at X 290 is 24 units from the target and 34 from the start, so a capsule
		// radius between the two touches the wall at the target but not at the start. Moving the
		// wall or either point can change the number of steps and with it the expected colour.
		SetWalk(FVector(256.0, 450.0, FloorZ), FVector(266.0, 450.0, FloorZ));
		const TArray<FDebugDrawEntry> All = Draw();
		const TArray<FDebugDrawEntry> Sweeps = StepSweeps(All);
		ASSERT_FALSE(Sweeps.IsEmpty()) << "step 0 was recorded";
		for (const FDebugDrawEntry& Sweep : Sweeps)
		{
			EXPECT_EQ(Sweep.Color, NavGridDebug::ToTraceColor(Asset->ShowWalkToAlgorithm.TraceColor));
		}
		// Start and end lie in the same tile here, and the view still draws a box for each of
		// them.
		EXPECT_EQ(OfShape(All, EDebugDrawShape::Box).Num(), 2) << "the selected tiles";
	}

	TEST_F(NavGridWalkViewTest, AnEarlierStepOfALongerWalkIsRed)
	{
		// Three steps of half a radius on open floor.
		SetWalk(FVector(180.0, 450.0, FloorZ), FVector(210.0, 450.0, FloorZ));
		Asset->ShowWalkToAlgorithm.ShowTiles = true;
		Asset->ShowWalkToAlgorithm.TileColor.Color = FColor::Cyan;
		// The chosen step is still the first one. The 30 units must stay longer than one step, or
		// the first would also be the last and take the trace colour.
		const TArray<FDebugDrawEntry> All = Draw();
		const TArray<FDebugDrawEntry> Sweeps = StepSweeps(All);
		ASSERT_FALSE(Sweeps.IsEmpty());
		for (const FDebugDrawEntry& Sweep : Sweeps)
		{
			// Red here does not mean that the walk failed: the sphere below has the colour of an
			// arrival. It marks a step that did not itself reach the target.
			EXPECT_EQ(Sweep.Color, FColor::Red);
		}
		const TArray<FDebugDrawEntry> Spheres = OfShape(All, EDebugDrawShape::Sphere);
		ASSERT_EQ(Spheres.Num(), 1) << "the target's arrival sphere";
		EXPECT_EQ(Spheres[0].Color, FColor::Cyan) << "the walk arrived";
		// The sphere is as large as the distance at which the walk counts as arrived, so the
		// drawing shows the real tolerance.
		EXPECT_EQ(Spheres[0].Radius, Data().TraceProfiles->DistanceToTargetThreshold);
	}

	TEST_F(NavGridWalkViewTest, InputsThatStopTheWalkReplayDrawNothingMore)
	{
		SetWalk(FVector(180.0, 450.0, FloorZ), FVector(210.0, 450.0, FloorZ));
		// An end index equal to the number of the end tile's points: the selected tiles only.
		Asset->UseImpactPointIndexEndTile = 1;
		// X 180 and 210 fall in two different tiles with one point each, so 0 is the only valid
		// index on either side. The total of 2 rules out any mark besides the boxes.
		const TArray<FDebugDrawEntry> Boxes = Draw();
		EXPECT_EQ(Boxes.Num(), 2);
		EXPECT_EQ(OfShape(Boxes, EDebugDrawShape::Box).Num(), 2);
		Asset->UseImpactPointIndexEndTile = 0;
		Asset->UseImpactPointIndexStartTile = -1;
		EXPECT_EQ(Draw().Num(), 2);
		Asset->UseImpactPointIndexStartTile = 0;

		// A step beyond the recorded ones: the sphere, nothing of a step.
		Asset->ShowWalkToAlgorithm.ShowTiles = true;
		Asset->ShowTraceStep = 40;
		// Step 40 is far past the three steps of this walk. The sphere still appears, because it
		// belongs to the walk as a whole and not to the chosen step.
		const TArray<FDebugDrawEntry> NoStep = Draw();
		EXPECT_TRUE(StepSweeps(NoStep).IsEmpty());
		EXPECT_EQ(OfShape(NoStep, EDebugDrawShape::Sphere).Num(), 1);

		// A tile without a path tile record: the boxes only. No start actor: nothing.
		Asset->ShowTraceStep = 0;
		Asset->EndTile = SpawnMarker(FVector(1250.0, 450.0, FloorZ));
		// The boxes need just the two actors, not a path tile record. The sphere's view is still
		// on from the case before, so a total of 2 also shows that no walk was replayed.
		EXPECT_EQ(Draw().Num(), 2);
		Asset->StartTile = nullptr;
		// A missing start actor stops the view before the boxes, unlike a bad index or a missing
		// record.
		EXPECT_TRUE(Draw().IsEmpty());
	}

	// The standing replay over the records of a real analysis: a floor under an overhang whose roof (Z 50 to
	// 130, X 570 to 950) leaves 40 units, too little for the standing capsule. The analysis records the roof's
	// top; a point on the floor under it is added by hand to the tile below.
	TEST(NavGridStandingTestSceneTest, OnTheRoofTheReplayStandsAndUnderItItFails)
	{
		FSurfaceAnalysisScene Scene;
		Scene.Scene().Floor(FVector(800.0, 800.0, FloorZ), FVector2D(1390.0, 1410.0));
		Scene.Scene().Overhang(FVector(610.0, 800.0, FloorZ), 40.0, 300.0, 600.0, 80.0);
		const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(FVector(800.0, 800.0, 800.0));
		// A copy of the pass result, so the point added by hand below does not change the worker's
		// own data.
		NavGridDebug::FTileRecordMap Records = Worker->GetPassData().StandingByOverlap;
		const FKestruneTile RoofTile(7, 8, 1);
		const FKestruneTile FloorTile(7, 8, 0);
		// This pointer leads into the map, and the later Add may move the map's storage. It is
		// therefore read only before that call, and the plain index is what the replays use.
		const FKestruneTileData* Roof = Records.Find(RoofTile);
		ASSERT_NE(Roof, nullptr);
		const int32 RoofIndex = Roof->SurfaceTypes.IndexOfByKey(ETileSurfaceType::Walkable);
		ASSERT_NE(RoofIndex, INDEX_NONE);
		ASSERT_NEAR(Roof->ImpactPoints[RoofIndex].Z, 130.0, 1.0) << "the roof's top";
		// Add replaces whatever the analysis stored for this tile, so index 0 is certain to be
		// this point. It lies in the middle of tile (7, 8, 0), straight below the roof.
		Records.Add(FloorTile, MakeRecord({{FloorTile, FVector(750.0, 850.0, FloorZ)}}));
		UNavDebugData* Asset = NewObject<UNavDebugData>();
		Asset->ShowOnlySpecificTile = true;
		Asset->SeventhPass_ShowResult.ShowImpactPoints = true;
		Asset->SeventhPass_ShowResult.ShowTraces = true;
		Asset->SeventhPass_ShowResult.TraceColor = FLinearColor(0.f, 0.5f, 1.f, 1.f);
		FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();
		// Clears before drawing, so the recorder holds just the latest replay. ExportCounts reads
		// the recorder and not the returned array, so it has to be called before the next replay.
		const auto Replay = [&](const FKestruneTile& Tile, int32 Index)
		{
			Asset->FocusTile = Tile;
			Asset->UseImpactPointIndex = Index;
			Recorder.Clear();
			NavGridDebug::ShowImpactPointTraceTest(Records, *Asset, Scene.Data());
			return Recorder.GetEntries();
		};

		const TArray<FDebugDrawEntry> OnRoof = Replay(RoofTile, RoofIndex);
		const TArray<FDebugDrawEntry> RoofCapsules = OfShape(OnRoof, EDebugDrawShape::Capsule);
		ASSERT_FALSE(RoofCapsules.IsEmpty());
		EXPECT_EQ(RoofCapsules[0].Color, NavGridDebug::ToTraceColor(Asset->SeventhPass_ShowResult.TraceColor));
		EXPECT_EQ(ExportCounts(Recorder).at("points"), 1) << "the standing location on the roof";

		const TArray<FDebugDrawEntry> UnderRoof = Replay(FloorTile, 0);
		const TArray<FDebugDrawEntry> FloorCapsules = OfShape(UnderRoof, EDebugDrawShape::Capsule);
		ASSERT_FALSE(FloorCapsules.IsEmpty());
		EXPECT_EQ(FloorCapsules[0].Color, FColor::Red) << "no room to stand under the roof";
		// The export is expected to leave the group out when nothing of its kind was drawn, so the
		// test looks for a missing key and not for a count of zero.
		EXPECT_EQ(ExportCounts(Recorder).count("points"), 0u);
	}
}
