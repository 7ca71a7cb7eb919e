// The impact point and pass-record views: the marks of one impact point, which tiles and points each pass
// view draws from hand-built records, the focus, short records, and the views of a recorded step scene as
// the export shows them.
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"

#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugClimbWalkViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugStandingViews.h"

#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataTraceProfiles.h"
#include "Navigation/Debug/RecordedViewsTestSupport.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridWalkability.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	constexpr int32 TileSize = 100;

	// Switches on every mark of an impact point and the tile box, but not ShowTraces, so no sweep
	// shapes are asked for. Colours and sizes stay at their defaults.
	FNavDebugData_TileData AllMarks()
	{
		FNavDebugData_TileData View;
		View.ShowTiles = View.ShowImpactPoints = View.ShowImpactPointArrows = View.ShowNormals = View.ShowNormalArrows = true;
		return View;
	}

	// Size multiplies half the tile edge: the default 0.9 gives a half extent of 100 / 2 x 0.9 =
	// 45.
	FNavDebugData_TileData TilesOnly(const FColor& Color, float Thickness = 0.5f, float Size = 0.9f)
	{
		FNavDebugData_TileData View;
		View.ShowTiles = true;
		View.TileColor = FNavDebugData_Values(Color, Thickness, Size);
		return View;
	}

	// Replaces only the colour; the point's other values keep their defaults. With ShowTiles left
	// off, such a view adds no box of its own.
	FNavDebugData_TileData PointsOnly(const FColor& Color)
	{
		FNavDebugData_TileData View;
		View.ShowImpactPoints = true;
		View.ImpactPointsColor.Color = Color;
		return View;
	}

	// Compares each axis with a small tolerance, because the expected positions come out of
	// normalised directions and need not be exact to the last bit.
	void ExpectNear(const FVector& Actual, const FVector& Expected, const char* What = "")
	{
		EXPECT_NEAR(Actual.X, Expected.X, 1e-4) << What;
		EXPECT_NEAR(Actual.Y, Expected.Y, 1e-4) << What;
		EXPECT_NEAR(Actual.Z, Expected.Z, 1e-4) << What;
	}

	using NavGridPassViewsTest = FRecordedViewsTest;

	TEST_F(NavGridPassViewsTest, AnImpactPointShowsItsPointArrowsAndNormal)
	{
		// From (0, 0, 100) down to P = (0, 0, 0): D = +Z, T = (0, 0, 95).
		const FVector From(0.0, 0.0, 100.0);
		const FVector P(0.0, 0.0, 0.0);
		const FVector N(1.0, 0.0, 0.0);
		FNavDebugData_TileData View = AllMarks();
		// The third value means something else for each mark: for the two arrows it is the length
		// cut off at the tip, for the normal it is the line's length. Different numbers are used
		// so that a mix-up between the views changes a checked position.
		View.ImpactPointsColor = FNavDebugData_Values(FColor::Red, 6.f, 1.f);
		View.ImpactPointArrowColor = FNavDebugData_Values(FColor::Green, 0.5f, 5.f);
		View.NormalColor = FNavDebugData_Values(FColor::Blue, 0.2f, 10.f);
		View.NormalArrowColor = FNavDebugData_Values(FColor::Yellow, 0.7f, 3.f);

		// The checks below rely on the drawing order: point, impact arrow, normal line, normal
		// arrow.
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowImpactPoint(From, P, N, View); });
		ASSERT_EQ(All.Num(), 4);
		ASSERT_EQ(All[0].Shape, EDebugDrawShape::Point);
		ExpectNear(All[0].Start, P);
		EXPECT_EQ(All[0].Radius, 6.f) << "the point's size is the style's thickness";
		EXPECT_EQ(All[0].Color, FColor::Red);
		ASSERT_EQ(All[1].Shape, EDebugDrawShape::DirectionalArrow);
		ExpectNear(All[1].Start, P);
		// The trace starts at Z = 100; 5 short of it is 95, and the arrow's multiplier of 5 takes
		// it down to 90.
		ExpectNear(All[1].End, FVector(0.0, 0.0, 90.0), "5 short of From, less the arrow's size multiplier");
		EXPECT_EQ(All[1].Radius, 20.f);
		ASSERT_EQ(All[2].Shape, EDebugDrawShape::Line);
		// +Y is at right angles to both the trace direction (+Z) and the normal (+X), so the
		// shifted line doesn't lie on top of the impact arrow.
		ExpectNear(All[2].Start, FVector(0.0, 1.0, 0.0), "points and arrows shown: the normal moves one unit along +Y");
		// The normal's length is its multiplier, 10, measured from the shifted start.
		ExpectNear(All[2].End, FVector(10.0, 1.0, 0.0));
		EXPECT_EQ(All[2].Color, FColor::Blue);
		ASSERT_EQ(All[3].Shape, EDebugDrawShape::DirectionalArrow);
		ExpectNear(All[3].Start, FVector(10.0, 1.0, 0.0));
		// The target is the impact arrow's end moved along with the normal, (0, 1, 90), lowered by
		// 3 to Z = 87. The cut runs along the trace direction, not along this slanted arrow, so X
		// stays 0.
		ExpectNear(All[3].End, FVector(0.0, 1.0, 87.0), "to the moved point, less the normal arrow's size multiplier");
		EXPECT_EQ(All[3].Thickness, 0.7f);

		// Without the impact points the normal stays on the point.
		View.ShowImpactPoints = false;
		// Only the impact points are off; the arrows are still on. The shift needs both, so the
		// normal starts at P again.
		const TArray<FDebugDrawEntry> NoPoints = Record([&] { NavGridDebug::ShowImpactPoint(From, P, N, View); });
		const TArray<FDebugDrawEntry> Lines = OfShape(NoPoints, EDebugDrawShape::Line);
		ASSERT_EQ(Lines.Num(), 1);
		ExpectNear(Lines[0].Start, P);
		EXPECT_TRUE(OfShape(NoPoints, EDebugDrawShape::Point).IsEmpty());

		// A point at its own trace start: zero direction, nothing fails.
		const TArray<FDebugDrawEntry> Coincident = Record([&] { NavGridDebug::ShowImpactPoint(P, P, N, AllMarks()); });
		// With From equal to P there is no direction to normalise. Only the count is checked, as
		// the positions of the arrows mean little here.
		EXPECT_EQ(Coincident.Num(), 4);
	}

	TEST_F(NavGridPassViewsTest, EveryMarkUsesTheSharedDurationAndNothingIsDrawnWithoutAWorld)
	{
		const TArray<FDebugDrawEntry> All =
			Record([&] { NavGridDebug::ShowImpactPoint(FVector(0.0, 0.0, 100.0), FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 1.0), AllMarks()); });
		ASSERT_FALSE(All.IsEmpty());
		for (const FDebugDrawEntry& Entry : All)
		{
			EXPECT_EQ(Entry.LifeTime, 0.5f);
			EXPECT_FALSE(Entry.bPersistent);
			EXPECT_EQ(Entry.DepthPriority, 0);
		}
		// From here there is no world to draw into. The record below would otherwise give a box
		// and a point, so the empty result comes from the missing world and not from missing data.
		NavGridDebug::DebugWorld.Reset();
		const NavGridDebug::FTileRecordMap Records = {{FKestruneTile(1, 1, 0), MakeRecord({{FKestruneTile(1, 1, 1)}})}};
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowAllTilesAndImpactPoints(Records, AllMarks(), TileSize); }).IsEmpty());
	}

	TEST_F(NavGridPassViewsTest, EmptyRecordsOrEmptyTablesDrawNothing)
	{
		const NavGridDebug::FTileRecordMap NoRecords;
		const NavGridDebug::FTileRecordMap Records = {{FKestruneTile(1, 1, 0), MakeRecord({{FKestruneTile(1, 1, 1)}})}};
		// Both tables fit the type and surface that MakeRecord gives by default. Each call below
		// therefore lacks exactly one thing, either the records or the table.
		UNavDebugData::FImpactPointViews ByType = {{EImpactPointType::FoundImpactPoint, AllMarks()}};
		UNavDebugData::FSurfaceTypeViews BySurface = {{ETileSurfaceType::Walkable, AllMarks()}};
		const TOptional<FKestruneTile> NoFocus;
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowImpactPointPass(NoRecords, ByType, TileSize, NoFocus); }).IsEmpty());
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowImpactPointPass(Records, {}, TileSize, NoFocus); }).IsEmpty());
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowSurfaceTypePass(NoRecords, BySurface, TileSize, NoFocus); }).IsEmpty());
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowSurfaceTypePass(Records, {}, TileSize, NoFocus); }).IsEmpty());
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowAllTilesAndImpactPoints(NoRecords, AllMarks(), TileSize); }).IsEmpty());
	}

	TEST_F(NavGridPassViewsTest, AllTilesAndImpactPointsBoxEveryRecordAndDrawEveryPoint)
	{
		// The second point of the first record was traced from a neighbouring tile, (3, 0, 0).
		// This view must still box the record's own tile and ignore where the trace came from.
		const NavGridDebug::FTileRecordMap Records = {
			{FKestruneTile(2, 0, 0), MakeRecord({{FKestruneTile(2, 0, 1), FVector(250.0, 50.0, 10.0)}, {FKestruneTile(3, 0, 0), FVector(299.0, 50.0, 40.0)}})},
			{FKestruneTile(5, 0, 0), MakeRecord({{FKestruneTile(5, 0, 1), FVector(550.0, 50.0, 10.0)}})},
		};
		FNavDebugData_TileData View = TilesOnly(FColor::White, 0.3f, 0.5f);
		View.ShowImpactPoints = true;
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowAllTilesAndImpactPoints(Records, View, TileSize); });
		const TArray<FDebugDrawEntry> Boxes = OfShape(All, EDebugDrawShape::Box);
		ASSERT_EQ(Boxes.Num(), 2);
		// A tile's centre is its coordinate x 100 + 50, so tile (2, 0, 0) sits at X = 250. The
		// boxes come in the order of the records.
		ExpectNear(Boxes[0].Start, FVector(250.0, 50.0, 50.0));
		ExpectNear(Boxes[0].End, FVector(25.0, 25.0, 25.0), "tile size / 2 x the size multiplier");
		EXPECT_EQ(Boxes[0].Thickness, 0.3f);
		// Two points from the first record and one from the second; nothing is dropped for sharing
		// a tile.
		EXPECT_EQ(OfShape(All, EDebugDrawShape::Point).Num(), 3);
	}

	TEST_F(NavGridPassViewsTest, SurfaceTypePassDrawsTheFirstPointOfEachSurfaceType)
	{
		const FKestruneTile Tile(4, 4, 0);
		const FKestruneTile From(4, 4, 1);
		const NavGridDebug::FTileRecordMap Records = {{Tile, MakeRecord({
			{From, FVector(410.0, 450.0, 10.0)}, {From, FVector(420.0, 450.0, 10.0)}, {From, FVector(430.0, 450.0, 10.0)},
			{From, FVector(440.0, 450.0, 10.0), FVector(1.0, 0.0, 0.0), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Climbable},
			{From, FVector(445.0, 450.0, 10.0), FVector(0.0, 0.0, -1.0), EImpactPointType::FoundImpactPoint, ETileSurfaceType::Hangable}})}};
		FNavDebugData_TileData Walkable = TilesOnly(FColor::Green);
		Walkable.ShowImpactPoints = true;
		// Points without a box, so the single box counted below can only come from the walkable
		// view.
		FNavDebugData_TileData Climbable = PointsOnly(FColor::Orange);
		const UNavDebugData::FSurfaceTypeViews Views = {{ETileSurfaceType::Walkable, Walkable}, {ETileSurfaceType::Climbable, Climbable}};

		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowSurfaceTypePass(Records, Views, TileSize, TOptional<FKestruneTile>()); });
		const TArray<FDebugDrawEntry> Boxes = OfShape(All, EDebugDrawShape::Box);
		ASSERT_EQ(Boxes.Num(), 1) << "three walkable points give one box";
		EXPECT_EQ(Boxes[0].Color, FColor::Green);
		const TArray<FDebugDrawEntry> Points = OfShape(All, EDebugDrawShape::Point);
		ASSERT_EQ(Points.Num(), 2) << "the first walkable point and the climbable one; the hangable type has no view";
		// X = 410 is the first of the three walkable points; 420 or 430 here would mean that a
		// later one had been taken.
		ExpectNear(Points[0].Start, FVector(410.0, 450.0, 10.0));
		ExpectNear(Points[1].Start, FVector(440.0, 450.0, 10.0));
		EXPECT_EQ(Points[1].Color, FColor::Orange);

		// A focus on another tile keeps the box and drops the points.
		const TArray<FDebugDrawEntry> Unfocused =
			Record([&] { NavGridDebug::ShowSurfaceTypePass(Records, Views, TileSize, FKestruneTile(0, 0, 0)); });
		// The focus limits only the point marks. The boxes still show the whole grid, which gives
		// the focused tile its surroundings.
		EXPECT_EQ(OfShape(Unfocused, EDebugDrawShape::Box).Num(), 1);
		EXPECT_TRUE(OfShape(Unfocused, EDebugDrawShape::Point).IsEmpty());
	}

	TEST_F(NavGridPassViewsTest, ImpactPointPassDrawsASharedTraceFromTileOnce)
	{
		const FKestruneTile Shared(1, 1, 1);
		const NavGridDebug::FTileRecordMap Records = {
			{FKestruneTile(1, 1, 0), MakeRecord({{Shared, FVector(150.0, 150.0, 20.0), FVector(0.0, 0.0, 1.0), EImpactPointType::IsOverlapping}})},
			{FKestruneTile(2, 1, 0), MakeRecord({{Shared, FVector(250.0, 150.0, 20.0), FVector(0.0, 0.0, 1.0), EImpactPointType::IsOverlappingOutsideGrid}})},
		};
		// Used for both overlap types, so neither record lacks a view. If the second one draws
		// nothing, the shared trace-from tile is the cause.
		FNavDebugData_TileData Overlap = TilesOnly(FColor::Red);
		Overlap.ShowImpactPoints = true;
		const UNavDebugData::FImpactPointViews Views = {{EImpactPointType::IsOverlapping, Overlap}, {EImpactPointType::IsOverlappingOutsideGrid, Overlap}};
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowImpactPointPass(Records, Views, TileSize, TOptional<FKestruneTile>()); });
		const TArray<FDebugDrawEntry> Boxes = OfShape(All, EDebugDrawShape::Box);
		ASSERT_EQ(Boxes.Num(), 1) << "the trace-from tile once";
		// The box stands on the tile the trace started from, at Z = 150, and not on the records'
		// own tiles, whose centres are at Z = 50.
		ExpectNear(Boxes[0].Start, FVector(150.0, 150.0, 150.0));
		const TArray<FDebugDrawEntry> Points = OfShape(All, EDebugDrawShape::Point);
		// The trace-from tile counts as drawn after the first record, and the second point is then
		// skipped together with its box. Which of the two points survives depends on the order of
		// the records.
		ASSERT_EQ(Points.Num(), 1) << "the second point draws nothing at all";
		ExpectNear(Points[0].Start, FVector(150.0, 150.0, 20.0));
	}

	TEST_F(NavGridPassViewsTest, ImpactPointPassCarriesTheBoxFromPointToPoint)
	{
		const FKestruneTile Tile(3, 3, 0);
		const FKestruneTile From(3, 3, 1);
		const NavGridDebug::FTileRecordMap Records = {{Tile, MakeRecord({
			{From, FVector(350.0, 350.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint},
			{From, FVector(351.0, 350.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPointWrongTile},
			{From, FVector(352.0, 350.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::NoImpactPoint}})}};
		FNavDebugData_TileData NoTiles;
		// Black, 9 and 0.1 appear nowhere in the expected boxes. If they showed up, a view with
		// ShowTiles off would have replaced the values carried along.
		NoTiles.TileColor = FNavDebugData_Values(FColor::Black, 9.f, 0.1f);
		const UNavDebugData::FImpactPointViews Views = {
			{EImpactPointType::FoundImpactPoint, TilesOnly(FColor::Green, 0.7f, 0.8f)}, {EImpactPointType::NoImpactPoint, NoTiles}};
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowImpactPointPass(Records, Views, TileSize, TOptional<FKestruneTile>()); });
		// Traced through: FoundImpactPoint sets the green values and draws;
		// FoundImpactPointWrongTile has no view and is passed over; NoImpactPoint has a view
		// without tiles, so the box is drawn again with the values still held from the first
		// point.
		ASSERT_EQ(All.Num(), 2) << "drawn after the first point, skipped for the second, drawn again after the third";
		for (const FDebugDrawEntry& Box : All)
		{
			EXPECT_EQ(Box.Shape, EDebugDrawShape::Box);
			EXPECT_EQ(Box.Color, FColor::Green) << "the earlier values";
			EXPECT_EQ(Box.Thickness, 0.7f);
			// 100 / 2 x 0.8 = 40, from the first point's view; the third point's 0.1 would give 5.
			ExpectNear(Box.End, FVector(40.0, 40.0, 40.0));
		}

		// An overlapping point takes over the colour and size, not the thickness.
		const NavGridDebug::FTileRecordMap Mixed = {{Tile, MakeRecord({
			{From, FVector(350.0, 350.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint},
			{FKestruneTile(4, 3, 0), FVector(351.0, 350.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::IsOverlapping}})}};
		// The two views differ in colour, thickness and size, so each value of the last box can be
		// traced back to the view it came from.
		const UNavDebugData::FImpactPointViews MixedViews = {
			{EImpactPointType::FoundImpactPoint, TilesOnly(FColor::Green, 0.7f, 0.8f)}, {EImpactPointType::IsOverlapping, TilesOnly(FColor::Red, 3.f, 0.5f)}};
		const TArray<FDebugDrawEntry> Boxes = Record([&] { NavGridDebug::ShowImpactPointPass(Mixed, MixedViews, TileSize, TOptional<FKestruneTile>()); });
		ASSERT_EQ(Boxes.Num(), 3) << "own box, the trace-from tile, own box again";
		// Trace-from tile (4, 3, 0) is centred at (450, 350, 50), next to the record's own tile at
		// X = 350.
		ExpectNear(Boxes[1].Start, FVector(450.0, 350.0, 50.0));
		EXPECT_EQ(Boxes[2].Color, FColor::Red);
		ExpectNear(Boxes[2].End, FVector(25.0, 25.0, 25.0));
		// Colour and size are now those of the overlapping view (100 / 2 x 0.5 = 25), but the
		// thickness stays 0.7 from the first point instead of becoming 3.
		EXPECT_EQ(Boxes[2].Thickness, 0.7f);
	}

	TEST_F(NavGridPassViewsTest, ImpactPointPassDrawsPointsOnlyOnTheFocusTile)
	{
		const NavGridDebug::FTileRecordMap Records = {
			{FKestruneTile(0, 0, 0), MakeRecord({{FKestruneTile(0, 0, 1), FVector(50.0, 50.0, 10.0)}})},
			{FKestruneTile(1, 0, 0), MakeRecord({{FKestruneTile(1, 0, 1), FVector(150.0, 50.0, 10.0)}})},
		};
		FNavDebugData_TileData View = TilesOnly(FColor::Green);
		View.ShowImpactPoints = true;
		const UNavDebugData::FImpactPointViews Views = {{EImpactPointType::FoundImpactPoint, View}};
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowImpactPointPass(Records, Views, TileSize, FKestruneTile(1, 0, 0)); });
		// Both tiles keep their box although only one of them has the focus.
		EXPECT_EQ(OfShape(All, EDebugDrawShape::Box).Num(), 2);
		const TArray<FDebugDrawEntry> Points = OfShape(All, EDebugDrawShape::Point);
		ASSERT_EQ(Points.Num(), 1);
		ExpectNear(Points[0].Start, FVector(150.0, 50.0, 10.0));
	}

	TEST_F(NavGridPassViewsTest, AShortArrayEndsItsRecord)
	{
		FKestruneTileData Short = MakeRecord({{FKestruneTile(0, 0, 1), FVector(50.0, 50.0, 10.0)}, {FKestruneTile(0, 0, 1), FVector(60.0, 50.0, 10.0)}});
		// Normals and traced-from points now hold one entry each while the other arrays still hold
		// two. The second point is incomplete, and reading it by the length of the impact points
		// would run past the end.
		Short.ImpactNormals.Pop();
		Short.TracedFromPoints.Pop();
		const NavGridDebug::FTileRecordMap Records = {{FKestruneTile(0, 0, 0), Short}};
		FNavDebugData_TileData View = PointsOnly(FColor::Green);
		// The NotSet entry matters only to the ground evaluation, which applies it to each point
		// on top of the view for the point's own type. The impact point pass looks up the type
		// alone, hence one point there and two below.
		const UNavDebugData::FImpactPointViews Views = {{EImpactPointType::FoundImpactPoint, View}, {EImpactPointType::NotSet, View}};
		const UNavDebugData::FSurfaceTypeViews Surfaces = {{ETileSurfaceType::Walkable, View}};
		const TOptional<FKestruneTile> NoFocus;
		EXPECT_EQ(OfShape(Record([&] { NavGridDebug::ShowImpactPointPass(Records, Views, TileSize, NoFocus); }), EDebugDrawShape::Point).Num(), 1);
		EXPECT_EQ(OfShape(Record([&] { NavGridDebug::ShowAllTilesAndImpactPoints(Records, View, TileSize); }), EDebugDrawShape::Point).Num(), 1);
		FNavGenerationData Data;
		// The ground evaluation draws nothing without trace profiles, so they must be set before
		// the count below means anything.
		Data.TraceProfiles = MakeSmallCharacterTraceProfiles(World->Get());
		EXPECT_EQ(OfShape(Record([&] { NavGridDebug::ShowGroundEvaluationPass(Records, Views, Data, NoFocus, ETileSurfaceType::Walkable); }),
					  EDebugDrawShape::Point)
					  .Num(),
			2)
			<< "the NotSet and FoundImpactPoint views of the first point; nothing of the second";
	}

	TEST_F(NavGridPassViewsTest, GroundEvaluationBoxesEveryTileAndShowsPointsAndShapesOnTheFocus)
	{
		FNavGenerationData Data;
		Data.TraceProfiles = MakeSmallCharacterTraceProfiles(World->Get());
		const FKestruneTile Focus(2, 2, 0);
		const FKestruneTile Other(3, 2, 0);
		const NavGridDebug::FTileRecordMap Records = {
			{Focus, MakeRecord({{FKestruneTile(2, 2, 1), FVector(250.0, 250.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint,
						 ETileSurfaceType::Walkable, FVector(250.0, 250.0, 12.0)},
						{FKestruneTile(2, 2, 1), FVector(260.0, 250.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::IsOverlapping,
							ETileSurfaceType::Walkable, FVector(260.0, 250.0, 12.0)},
						{FKestruneTile(2, 2, 1), FVector(270.0, 250.0, 10.0), FVector(1.0, 0.0, 0.0), EImpactPointType::FoundImpactPoint,
							ETileSurfaceType::Climbable, FVector(270.0, 250.0, 12.0)}})},
			{Other, MakeRecord({{FKestruneTile(3, 2, 1), FVector(350.0, 250.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint,
						ETileSurfaceType::Walkable, FVector(350.0, 250.0, 12.0)}})},
		};
		// This view draws all three kinds of mark: box, point and trace shape. The focus decides
		// which of them remain on each tile.
		FNavDebugData_TileData Walkable = TilesOnly(FColor::Green);
		Walkable.ShowImpactPoints = true;
		Walkable.ShowTraces = true;
		Walkable.TraceColor = FLinearColor(0.f, 0.5f, 1.f, 1.f);
		FNavDebugData_TileData Overlapping = TilesOnly(FColor::Red);
		// The wrong-tile view has every mark switched on, but no recorded point has that type. Any
		// extra point or arrow would show that it was applied to another type.
		const UNavDebugData::FImpactPointViews Views = {{EImpactPointType::FoundImpactPoint, Walkable}, {EImpactPointType::IsOverlapping, Overlapping},
			{EImpactPointType::FoundImpactPointWrongTile, AllMarks()}};

		const TArray<FDebugDrawEntry> All =
			Record([&] { NavGridDebug::ShowGroundEvaluationPass(Records, Views, Data, Focus, ETileSurfaceType::Walkable); });
		const TArray<FDebugDrawEntry> Boxes = OfShape(All, EDebugDrawShape::Box);
		// The focus tile gives a green and a red box for its two walkable points, the other tile a
		// green one. Its climbable point at X = 270 fails the surface filter before any view is
		// looked up for drawing.
		ASSERT_EQ(Boxes.Num(), 3) << "walkable and overlapping on the focus, walkable on the other tile; the climbable point is filtered";
		EXPECT_EQ(Boxes[1].Color, FColor::Red);
		ExpectNear(Boxes[2].Start, FVector(350.0, 250.0, 50.0));
		const TArray<FDebugDrawEntry> Points = OfShape(All, EDebugDrawShape::Point);
		// The overlapping point adds none, because its view shows tiles only, and the other tile's
		// point is outside the focus.
		ASSERT_EQ(Points.Num(), 1) << "impact points on the focus tile only; the wrong-tile view never applies";
		ExpectNear(Points[0].Start, FVector(250.0, 250.0, 10.0));
		const TArray<FDebugDrawEntry> Capsules = OfShape(All, EDebugDrawShape::Capsule);
		// ShowTraces is set in the walkable view alone, and shapes follow the focus like the
		// points do.
		ASSERT_EQ(Capsules.Num(), 1);
		const float HalfHeight = Data.GetHalfHeight(true);
		// The shape stands on the traced-from point at Z = 12, not on the impact point at Z = 10.
		// A capsule is placed by its centre, so the half height is added to put its lower end
		// there.
		ExpectNear(Capsules[0].Start, FVector(250.0, 250.0, 12.0 + HalfHeight), "raised by the half height with tolerance");
		EXPECT_EQ(Capsules[0].Radius, Data.GetRadius(true));
		EXPECT_EQ(Capsules[0].HalfHeight, HalfHeight);
		// Each channel is scaled directly: 0.5 x 255 = 127.5, rounded to 128. A conversion to sRGB
		// would give about 188 instead.
		EXPECT_EQ(Capsules[0].Color, FColor(0, 128, 255, 255)) << "the trace colour as 8 bits";
		EXPECT_EQ(Capsules[0].Thickness, 0.25f);

		// The climbable filter draws the climbable point.
		const TArray<FDebugDrawEntry> Climb =
			Record([&] { NavGridDebug::ShowGroundEvaluationPass(Records, Views, Data, Focus, ETileSurfaceType::Climbable); });
		// The focus tile holds the only climbable point; the three walkable ones are now the ones
		// filtered out.
		EXPECT_EQ(OfShape(Climb, EDebugDrawShape::Box).Num(), 1);

		// A NotSet view applies to every point of the filter.
		const UNavDebugData::FImpactPointViews All2 = {{EImpactPointType::NotSet, TilesOnly(FColor::Cyan)}};
		// Two walkable points on the first tile and one on the second, the overlapping one
		// included, since NotSet does not look at the point's type. The climbable point is still
		// filtered out.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowGroundEvaluationPass(Records, All2, Data, TOptional<FKestruneTile>(), ETileSurfaceType::Walkable); }).Num(), 3);

		// Without trace profiles the grid is not drawn.
		Data.TraceProfiles = nullptr;
		// The same call drew boxes above, so only the missing profiles can empty it. The boxes go
		// too, not just the capsules that need the sizes.
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowGroundEvaluationPass(Records, Views, Data, Focus, ETileSurfaceType::Walkable); }).IsEmpty());
	}

	TEST_F(NavGridPassViewsTest, ImpactPointsByTypeSweepTowardsTheTileAndMarkMissingSurfaces)
	{
		FNavGenerationData Data;
		FTraceProfile Profile;
		// Only the shape is chosen; the profile's other values stay at their defaults, so the
		// sweep is checked by its count and not by its size.
		Profile.ShapeType = ETraceShape::Sphere;
		const NavGridDebug::FTileRecordMap Records = {{FKestruneTile(1, 0, 0), MakeRecord({
			{FKestruneTile(1, 0, 1), FVector(150.0, 50.0, 10.0), FVector(0.0, 0.0, 1.0), EImpactPointType::FoundImpactPoint},
			{FKestruneTile(0, 0, 0), FVector(0.0, 0.0, 0.0), FVector(0.0, 0.0, 0.0), EImpactPointType::NoImpactPoint}})}};
		// Only the found point's view asks for traces; the NoImpactPoint view shows a point alone,
		// which leaves one sweep to count.
		FNavDebugData_TileData Found = PointsOnly(FColor::Green);
		Found.ShowTraces = true;
		const UNavDebugData::FImpactPointViews Views = {{EImpactPointType::FoundImpactPoint, Found}, {EImpactPointType::NoImpactPoint, PointsOnly(FColor::Red)}};
		const TArray<FDebugDrawEntry> All = Record([&] { NavGridDebug::ShowImpactPointsByType(Views, Records, Profile, Data, TOptional<FKestruneTile>()); });
		const TArray<FDebugDrawEntry> Points = OfShape(All, EDebugDrawShape::Point);
		ASSERT_EQ(Points.Num(), 2);
		ExpectNear(Points[0].Start, FVector(150.0, 50.0, 10.0));
		// The record holds a zero position for a trace that hit nothing. Drawn as it is, the mark
		// would land on the world origin, so the centre of tile (1, 0, 0) is used.
		ExpectNear(Points[1].Start, FVector(150.0, 50.0, 50.0), "no surface: a point at the tile's centre");
		EXPECT_EQ(Points[1].Color, FColor::Red);
		// The recorder holds this sphere sweep as one entry of the capsule shape, so it is looked
		// up under Capsule.
		EXPECT_EQ(OfShape(All, EDebugDrawShape::Capsule).Num(), 1) << "the sphere sweep of the found point";

		// The focus names a tile without a record, so both the points and the sweep disappear.
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowImpactPointsByType(Views, Records, Profile, Data, FKestruneTile(9, 9, 9)); }).IsEmpty());
	}

	TEST_F(NavGridPassViewsTest, TileSetsBoxEveryTile)
	{
		const TArray<FKestruneTile> Tiles = {FKestruneTile(0, 0, 0), FKestruneTile(1, 2, 3)};
		FNavDebugDataSimple_Values View;
		View.DebugData = FNavDebugData_Values(FColor::Purple, 1.5f, 0.5f);
		// The values are already set; the Show flag alone keeps the tiles from being drawn.
		EXPECT_TRUE(Record([&] { NavGridDebug::ShowTileSet(Tiles, View, TileSize); }).IsEmpty()) << "hidden view";
		View.Show = true;
		const TArray<FDebugDrawEntry> Shown = Record([&] { NavGridDebug::ShowTileSet(Tiles, View, TileSize); });
		ASSERT_EQ(Shown.Num(), 2);
		// Tile (1, 2, 3) has a different coordinate on each axis, so swapped axes would be
		// noticed.
		ExpectNear(Shown[1].Start, FVector(150.0, 250.0, 350.0));
		ExpectNear(Shown[1].End, FVector(25.0, 25.0, 25.0));
		EXPECT_EQ(Shown[1].Color, FColor::Purple);
		// This overload takes the bare values, which have no Show flag, and so it draws whenever
		// it is called. Its tile size comes before the values, unlike in the call above.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowTileSet(Tiles, TileSize, View.DebugData); }).Num(), 2);
	}

	// The pass views over the records of a real analysis: a floor with a 30-unit step.
	class NavGridPassViewsSceneTest : public ::testing::Test
	{
	protected:
		static constexpr double FloorZ = 10.0;

		// The geometry must be in place before Analyze runs, as the worker's records come from it.
		// The recorder is cleared last, so that marks left by the analysis don't enter the counts
		// of the tests.
		void SetUp() override
		{
			Scene = std::make_unique<FSurfaceAnalysisScene>();
			Scene->Scene().Floor(FVector(800.0, 800.0, FloorZ), FVector2D(1390.0, 1410.0));
			Scene->Scene().Step(FVector(1000.0, 800.0, FloorZ), FVector2D(200.0, 400.0), 30.0);
			Worker = Scene->Analyze(FVector(800.0, 800.0, 800.0));
			Scene->World()->GetDebugDrawRecorder().Clear();
		}

		// Counts the recorded entries by kind. A kind with no entries has no key, so comparing the
		// whole map also proves that no other kind of shape was drawn.
		FExportCounts Export() const { return ExportCounts(Scene->World()->GetDebugDrawRecorder()); }

		std::unique_ptr<FSurfaceAnalysisScene> Scene;
		// Declared after Scene and therefore released before it, so this reference to the worker
		// is gone when the scene is torn down.
		TSharedPtr<FInspectableAnalyzerWorker> Worker;
	};

	TEST_F(NavGridPassViewsSceneTest, TheStepSceneExportsWhatEachPassViewDrew)
	{
		const FSurfaceAnalysisPassData& Pass = Worker->GetPassData();
		const FNavGenerationData& Data = Scene->Data();
		// On empty records the expected counts would be zero and the comparisons would pass
		// without testing anything.
		ASSERT_FALSE(Pass.CombinedSurfaces.IsEmpty());
		ASSERT_FALSE(Pass.StandingByOverlap.IsEmpty());

		// Fifth pass: one box per tile and surface type, and the first point of each.
		int32 SurfaceKinds = 0;
		for (const auto& Pair : Pass.CombinedSurfaces)
		{
			// A set for each tile, because the pass draws a type once however many points have it:
			// a tile with three walkable points and one climbable adds 2.
			TSet<ETileSurfaceType> Kinds;
			for (const ETileSurfaceType Type : Pair.Value.SurfaceTypes)
			{
				// Only these two types get a view below; a hangable point must not raise the
				// expected count.
				if (Type == ETileSurfaceType::Walkable || Type == ETileSurfaceType::Climbable)
				{
					Kinds.Add(Type);
				}
			}
			SurfaceKinds += Kinds.Num();
		}
		FNavDebugData_TileData Shown = TilesOnly(FColor::Green);
		Shown.ShowImpactPoints = true;
		NavGridDebug::ShowSurfaceTypePass(Pass.CombinedSurfaces, {{ETileSurfaceType::Walkable, Shown}, {ETileSurfaceType::Climbable, Shown}},
			Data.TileSize, TOptional<FKestruneTile>());
		// The extra parentheses keep the commas inside the braces from being read as separate
		// macro arguments.
		EXPECT_EQ(Export(), (FExportCounts{{"boxes", SurfaceKinds}, {"points", SurfaceKinds}}));

		// Sixth pass over the walkable points, focused on a tile on top of the step.
		Scene->World()->GetDebugDrawRecorder().Clear();
		// Covers X 900 to 1000, Y 700 to 800 and Z 0 to 100. The step's top at 10 + 30 = 40 falls
		// within that height.
		const FKestruneTile Focus(9, 7, 0);
		int32 Walkable = 0;
		int32 FocusWalkable = 0;
		for (const auto& Pair : Pass.StandingByOverlap)
		{
			for (const ETileSurfaceType Type : Pair.Value.SurfaceTypes)
			{
				// Counts points and not tiles, since this pass draws a box for each point that
				// passes the filter, even when several share a tile.
				Walkable += Type == ETileSurfaceType::Walkable ? 1 : 0;
				FocusWalkable += Type == ETileSurfaceType::Walkable && Pair.Key == Focus ? 1 : 0;
			}
		}
		ASSERT_GT(FocusWalkable, 0) << "the focus tile on the step has a walkable point";
		FNavDebugData_TileData All = Shown;
		All.ShowTraces = true;
		// A single NotSet view is enough to reach each walkable point whatever its impact type,
		// which is what makes the plain count above the right expectation.
		NavGridDebug::ShowGroundEvaluationPass(Pass.StandingByOverlap, {{EImpactPointType::NotSet, All}}, Data, Focus, ETileSurfaceType::Walkable);
		EXPECT_EQ(Export(), (FExportCounts{{"boxes", Walkable}, {"points", FocusWalkable}, {"capsules", FocusWalkable}}));
		for (const FDebugDrawEntry& Entry : Scene->World()->GetDebugDrawRecorder().GetEntries())
		{
			if (Entry.Shape == EDebugDrawShape::Point)
			{
				// Points are drawn for the focus tile only, so each of them has to be near Z = 40.
				// One at Z = 10 would belong to the floor.
				EXPECT_NEAR(Entry.Start.Z, FloorZ + 30.0, 1.0) << "the point lies on the step's top";
			}
		}
	}

	TEST_F(NavGridPassViewsSceneTest, TheStepSceneExportsWhatTheReplayViewsDrew)
	{
		const FSurfaceAnalysisPassData& Pass = Worker->GetPassData();
		const FNavGenerationData& Data = Scene->Data();
		FDebugDrawRecorder& Recorder = Scene->World()->GetDebugDrawRecorder();
		UNavDebugData* Asset = NewObject<UNavDebugData>();
		// Below and Top are neighbours along X, 700 to 800 and 800 to 900, with the edge of the
		// step between them.
		const FKestruneTile Below(7, 7, 0);
		const FKestruneTile Top(8, 7, 0);

		// Tile complexity: one box per record whose points were settled.
		int32 Settled = 0;
		for (const auto& Pair : Pass.StandingSurfaces)
		{
			// One settled point is enough for a record to count, and further ones add nothing,
			// because the view draws one box for each record.
			Settled += Pair.Value.ImpactPointComplexityType.ContainsByPredicate(
						   [](EImpactPointComplexityType C) { return C != EImpactPointComplexityType::NoData; })
				? 1
				: 0;
		}
		ASSERT_GT(Settled, 0);
		FNavDebugData_TileData Complexity = TilesOnly(FColor::Yellow);
		NavGridDebug::ShowTileComplexity(Pass.StandingSurfaces, Complexity, Data, TOptional<FKestruneTile>());
		EXPECT_EQ(Export(), (FExportCounts{{"boxes", Settled}}));

		// The standing replay on the step's top: the standing point and the result's sweep.
		Recorder.Clear();
		// Limits the replay to Top. Without it the standing points of other tiles would be drawn
		// too and the exact counts below would not hold.
		Asset->ShowOnlySpecificTile = true;
		Asset->FocusTile = Top;
		// Only the result view is switched on; the asset's other views stay as they were created,
		// so the marks counted are those of the final result.
		Asset->SeventhPass_ShowResult.ShowImpactPoints = true;
		Asset->SeventhPass_ShowResult.ShowTraces = true;
		NavGridDebug::ShowImpactPointTraceTest(Pass.StandingByOverlap, *Asset, Data);
		// A swept capsule is drawn as its two end capsules joined by two lines.
		EXPECT_EQ(Export(), (FExportCounts{{"points", 1}, {"capsules", 2}, {"lines", 2}}));

		// The walk replay from the floor up onto the step: the selected tiles, the arrival sphere and the
		// sweep of step 0.
		Recorder.Clear();
		// The start and end of a walk are given to the asset as actors, so each location needs a
		// spawned marker.
		const auto Marker = [&](const FVector& Location) { return SpawnMarker(Scene->World(), Location); };
		const FKestrunePathTileData* BelowTile = Worker->GetPathTiles().Find(Below);
		const FKestrunePathTileData* TopTile = Worker->GetPathTiles().Find(Top);
		// Both lookups return a pointer that may be null, and the markers below read through them
		// at once.
		ASSERT_TRUE(BelowTile != nullptr && TopTile != nullptr);
		Asset->StartTile = Marker(BelowTile->GetImpactPointLocations()[0]);
		Asset->EndTile = Marker(TopTile->GetImpactPointLocations()[0]);
		// Index 0 fits the end marker, which is placed on the first impact point of the same tile.
		Asset->UseImpactPointIndexEndTile = 0;
		Asset->ShowSelectedTiles.ShowTiles = true;
		Asset->ShowWalkToAlgorithm.ShowTiles = true;
		Asset->ShowWalkToAlgorithm.ShowTraces = true;
		// This flag is global and outlives the test, so it is set just for this one call and put
		// back right after it. Keep ASSERT lines out of the gap: a failing one returns from the
		// test and would leave the flag on for the tests that follow.
		SkarnNavGrid::bOnlyUseDetailedCanWalkTo = true;
		NavGridDebug::ShowWalkToAlgorithm(Worker->GetPathTiles(), *Asset, Data);
		SkarnNavGrid::bOnlyUseDetailedCanWalkTo = false;
		// A copy that can be changed, because reading with [] adds a missing key as 0. A kind that
		// wasn't drawn then fails its check as 0.
		FExportCounts Walk = Export();
		EXPECT_EQ(Walk["boxes"], 2);
		EXPECT_EQ(Walk["spheres"], 1);
		// How many capsules a sweep leaves depends on the path it takes, so only their presence is
		// checked.
		EXPECT_GT(Walk["capsules"], 0);

		// No climbable surface in the scene: the climbing views draw nothing.
		Recorder.Clear();
		// Shown on purpose: an empty export then means that no climbable point was found, not that
		// the view was hidden.
		FNavDebugDataSimple_Values Climb;
		Climb.Show = true;
		Asset->StartLocation = BelowTile->GetImpactPointLocations()[0];
		Asset->EndLocation = TopTile->GetImpactPointLocations()[0];
		NavGridDebug::ShowCapsuleTraces(Pass.StandingByOverlap, *Asset, Data, Climb);
		NavGridDebug::ShowClimbToAlgorithm(Pass.StandingByOverlap, *Asset, Climb, Data);
		EXPECT_TRUE(Export().empty());
	}

	// The climbing views over the records of a real analysis: a floor with a climbable wall along X at Y 800
	// to 820, 400 high.
	TEST(NavGridClimbViewsSceneTest, TheClimbableWallSceneExportsTheClimbingSweepAndStep)
	{
		FSurfaceAnalysisScene Scene;
		Scene.Scene().Floor(FVector(800.0, 800.0, 10.0), FVector2D(1390.0, 1410.0));
		// Centred at Y = 810 and 20 thick, which puts the faces at Y = 800 and Y = 820. It stands
		// on the floor and reaches up to Z = 410.
		Scene.Scene().ClimbableWall(FVector(800.0, 810.0, 10.0), 600.0, 400.0, 20.0);
		const TSharedPtr<FInspectableAnalyzerWorker> Worker = Scene.Analyze(FVector(800.0, 800.0, 800.0));
		// A reference into the worker's own data, so Worker has to stay alive for as long as
		// Records is used.
		const NavGridDebug::FTileRecordMap& Records = Worker->GetPassData().StandingByOverlap;
		const FNavGenerationData& Data = Scene.Data();

		// Two climbable points on the wall's face, one tile above the other.
		TOptional<FVector> Low;
		TOptional<FVector> High;
		for (const auto& Pair : Records)
		{
			const FKestruneTileData& Record = Pair.Value;
			for (int32 Index = 0; Index < Record.SurfaceTypes.Num(); ++Index)
			{
				// X = 8 keeps both points in one column. A normal with Y below -0.9 selects the
				// face at Y = 800, which looks towards -Y; the points of the opposite face have a
				// normal along +Y and are left out.
				if (Record.SurfaceTypes[Index] == ETileSurfaceType::Climbable && Pair.Key.X == 8 && Record.ImpactNormals[Index].Y < -0.9)
				{
					// Tile Z = 1 covers heights 100 to 200 and Z = 2 covers 200 to 300, both well
					// within the wall. The first point found in each is kept, and later ones do
					// not replace it.
					if (Pair.Key.Z == 1 && !Low.IsSet())
					{
						Low = Record.ImpactPoints[Index];
					}
					if (Pair.Key.Z == 2 && !High.IsSet())
					{
						High = Record.ImpactPoints[Index];
					}
				}
			}
		}
		// Must come before GetValue, which needs a value to be set.
		ASSERT_TRUE(Low.IsSet() && High.IsSet()) << "the analysis found the wall's face climbable";

		UNavDebugData* Asset = NewObject<UNavDebugData>();
		// The same two points are given both as plain locations and as marker actors, so the two
		// views below work on one and the same step whichever form they read.
		Asset->StartLocation = Low.GetValue();
		Asset->EndLocation = High.GetValue();
		Asset->StartTile = SpawnMarker(Scene.World(), Low.GetValue());
		Asset->EndTile = SpawnMarker(Scene.World(), High.GetValue());
		FNavDebugDataSimple_Values View;
		// Needed for both calls below; a hidden view would draw nothing and the counts would fail.
		View.Show = true;
		View.DebugData = FNavDebugData_Values(FColor::Yellow, 1.f, 1.f);
		FDebugDrawRecorder& Recorder = Scene.World()->GetDebugDrawRecorder();

		Recorder.Clear();
		NavGridDebug::ShowCapsuleTraces(Records, *Asset, Data, View);
		EXPECT_EQ(ExportCounts(Recorder), (FExportCounts{{"lines", 1}})) << "the neighbour trace of the small character is a line";

		// Cleared again so that the line of the previous view is not counted with this one.
		Recorder.Clear();
		NavGridDebug::ShowClimbToAlgorithm(Records, *Asset, View, Data);
		EXPECT_EQ(ExportCounts(Recorder), (FExportCounts{{"arrows", 1}, {"lines", 1}}));
		for (const FDebugDrawEntry& Entry : Recorder.GetEntries())
		{
			EXPECT_EQ(Entry.Color, FColor::Yellow) << "the step up the face is free";
			// The face is at Y = 800 and its normal points to -Y, so moving a start off by the
			// half height lowers Y by that much. With a half height of 50 the start would be at
			// 750 and the limit at 751; the extra 1 allows for small offsets in the recorded
			// point.
			EXPECT_LT(Entry.Start.Y, 800.0 - Data.GetHalfHeight(false) + 1.0) << "moved off the face along its normal";
		}
	}
}
