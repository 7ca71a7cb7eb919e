// The ground views on hand-built path tiles, border tiles and parts: connections of one type with their
// length divided by the size multiplier (and none at a multiplier of 0), one-way connections, border tiles,
// island colours stable from call to call, the extent box, the lines between partitions and the tiles and
// cells of grid tile parts; hidden views and null parts draw nothing.
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugConnectionViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using namespace NavDebugViewTest;

	// Center below writes the same 100 into its formula, so the two have to change together.
	constexpr int32 TileSize = 100;
	using FPathTiles = TMap<FKestruneTile, FKestrunePathTileData>;

	// The distance is computed from the two points, so a connection built here cannot contradict
	// its own length.
	FKestrunePathConnection Connection(const FVector& From, const FVector& To, EPathConnectionType Type)
	{
		FKestrunePathConnection Result;
		Result.FromPoint = From;
		Result.ConnectingPoint = To;
		Result.ConnectionDistance = float(FVector::Dist(From, To));
		Result.PathConnection = Type;
		return Result;
	}

	// The tile serves as the key and as the tile inside the data, which keeps the two equal. The
	// reference returned points into the map and holds only until the next tile is added, so
	// callers finish with one tile before adding another.
	FKestrunePathTileData& AddTile(FPathTiles& Tiles, const FKestruneTile& Tile)
	{
		return Tiles.Add(Tile, FKestrunePathTileData(Tile, TileSize));
	}

	// Gives the middle of a tile in world units, also for negative indices: X = -1 gives -1 x 100
	// + 50 = -50.
	FVector Center(const FKestruneTile& Tile)
	{
		return FVector(Tile.X * 100.0 + 50.0, Tile.Y * 100.0 + 50.0, Tile.Z * 100.0 + 50.0);
	}

	class ConnectionViews : public FViewTest
	{
	};

	TEST_F(ConnectionViews, EachCallDrawsTheConnectionsOfItsOwnTypeOnly)
	{
		// One tile with a walkable, a climbable and a slope connection, each 100 long.
		FPathTiles Tiles;
		FKestrunePathTileData& Tile = AddTile(Tiles, FKestruneTile(0, 0, 0));
		Tile.AddConnection(FKestruneTile(1, 0, 0), Connection(FVector(50.0, 50.0, 0.0), FVector(150.0, 50.0, 0.0), EPathConnectionType::Walkable));
		Tile.AddConnection(FKestruneTile(0, 0, 1), Connection(FVector(50.0, 50.0, 0.0), FVector(50.0, 50.0, 100.0), EPathConnectionType::Climbable));
		Tile.AddConnection(FKestruneTile(0, 1, 0), Connection(FVector(50.0, 50.0, 0.0), FVector(50.0, 150.0, 0.0), EPathConnectionType::Slope));
		// The two settings differ in colour and multiplier, so an arrow drawn with the point
		// settings, or the other way round, would show.
		const FNavDebugDataSimple_Values Arrows = Shown(FColor::Green, 1.f, 0.5f);
		const FNavDebugDataSimple_Values Points = Shown(FColor::Red, 1.f, 1.5f);

		// The walkable connection starts at X = 50 and is 100 long; 100 / 0.5 = 200 puts the end
		// at X = 250, with Z = 0 + 30. The climbable one rises by 200 from Z = 0 and is raised by
		// 30, which gives 230.
		struct FCase
		{
			EPathConnectionType Type;
			FVector End;
		};
		// A multiplier of 0.5 makes the arrow twice as long as the connection; raised by the offset 30.
		const FCase Cases[] = {
			{EPathConnectionType::Walkable, FVector(250.0, 50.0, 30.0)},
			{EPathConnectionType::Climbable, FVector(50.0, 50.0, 230.0)},
		};
		for (const FCase& Case : Cases)
		{
			const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowTileConnections(Tiles, Arrows, Points, 30.f, Case.Type); });
			// One connection of the type gives two entries, the arrow first and then its point.
			// The index checks below depend on that order.
			ASSERT_EQ(Drawn.Num(), 2);
			EXPECT_EQ(Drawn[0].Shape, EDebugDrawShape::DirectionalArrow);
			EXPECT_EQ(Drawn[0].Start, FVector(50.0, 50.0, 30.0));
			EXPECT_TRUE(Drawn[0].End.Equals(Case.End, 1e-4));
			EXPECT_FLOAT_EQ(Drawn[0].Radius, 20.f);
			EXPECT_EQ(Drawn[0].Color, FColor::Green);
			EXPECT_EQ(Drawn[1].Shape, EDebugDrawShape::Point);
			// The point marks the raised start of the connection, the same position the arrow
			// leaves from.
			EXPECT_EQ(Drawn[1].Start, FVector(50.0, 50.0, 30.0));
			EXPECT_FLOAT_EQ(Drawn[1].Radius, 12.f) << "size multiplier x 8";
			EXPECT_EQ(Drawn[1].Color, FColor::Red);
		}
		// The slope connection belongs to neither call.
		const TArray<FDebugDrawEntry> Ground = Record([&] { NavGridDebug::ShowTileConnections(Tiles, Arrows, Points, 30.f, EPathConnectionType::Walkable); });
		const TArray<FDebugDrawEntry> Climbing = Record([&] { NavGridDebug::ShowTileConnections(Tiles, Arrows, Points, 30.f, EPathConnectionType::Climbable); });
		for (const TArray<FDebugDrawEntry>* Drawn : {&Ground, &Climbing})
		{
			// The slope connection runs toward +Y from Y = 50, and at this multiplier its arrow
			// would end at Y = 250. The other two stay at Y = 50, so a limit of 60 separates them.
			EXPECT_FALSE(Drawn->ContainsByPredicate([](const FDebugDrawEntry& E) { return E.End.Y > 60.0; })) << "nothing toward +Y";
		}

		// A multiplier of 0 draws no arrow (its end would lie at infinity); the points still draw.
		const TArray<FDebugDrawEntry> Zero = Record([&] {
			NavGridDebug::ShowTileConnections(Tiles, Shown(FColor::Green, 1.f, 0.f), Points, 30.f, EPathConnectionType::Walkable);
		});
		// Only the arrow is given up at a multiplier of 0. The point has its own settings and does
		// not depend on the arrow's length.
		ASSERT_EQ(Zero.Num(), 1);
		EXPECT_EQ(Zero[0].Shape, EDebugDrawShape::Point);
		EXPECT_EQ(Record([&] { NavGridDebug::ShowTileConnections(Tiles, Shown(FColor::Green, 1.f, 0.f), Hidden(), 30.f, EPathConnectionType::Walkable); }).Num(), 0);
		EXPECT_EQ(Record([&] { NavGridDebug::ShowTileConnections(Tiles, Hidden(), Hidden(), 30.f, EPathConnectionType::Walkable); }).Num(), 0);
		const TArray<FDebugDrawEntry> ArrowsOnly = Record([&] { NavGridDebug::ShowTileConnections(Tiles, Arrows, Hidden(), 0.f, EPathConnectionType::Walkable); });
		ASSERT_EQ(ArrowsOnly.Num(), 1);
		EXPECT_EQ(ArrowsOnly[0].Shape, EDebugDrawShape::DirectionalArrow);
	}

	TEST_F(ConnectionViews, OneWalkForTwoTypesDrawsWhatTheTwoCallsDrawInTheirOrder)
	{
		// Two tiles whose walkable and climbable connections interleave in their lists, and a slope.
		FPathTiles Tiles;
		// A's list reads climbable, walkable, climbable. Drawing straight from the list would mix
		// the types, so the single walk has to hold the second type back until the first is
		// finished.
		FKestrunePathTileData& A = AddTile(Tiles, FKestruneTile(0, 0, 0));
		A.AddConnection(FKestruneTile(0, 0, 1), Connection(FVector(50.0, 50.0, 0.0), FVector(50.0, 50.0, 100.0), EPathConnectionType::Climbable));
		A.AddConnection(FKestruneTile(1, 0, 0), Connection(FVector(50.0, 50.0, 0.0), FVector(150.0, 50.0, 0.0), EPathConnectionType::Walkable));
		// This leads to the same tile as the walkable connection before it. Both have to be kept,
		// or the total of 5 at the end would not be reached.
		A.AddConnection(FKestruneTile(1, 0, 0), Connection(FVector(60.0, 50.0, 0.0), FVector(150.0, 60.0, 0.0), EPathConnectionType::Climbable));
		FKestrunePathTileData& B = AddTile(Tiles, FKestruneTile(1, 0, 0));
		B.AddConnection(FKestruneTile(0, 0, 0), Connection(FVector(150.0, 50.0, 0.0), FVector(50.0, 50.0, 0.0), EPathConnectionType::Walkable));
		B.AddConnection(FKestruneTile(1, 1, 0), Connection(FVector(150.0, 50.0, 0.0), FVector(150.0, 150.0, 0.0), EPathConnectionType::Slope));
		B.AddConnection(FKestruneTile(1, 0, 1), Connection(FVector(150.0, 50.0, 0.0), FVector(150.0, 50.0, 90.0), EPathConnectionType::Climbable));

		// Compares entry by entry, so the order counts as well as the content. ASSERT returns from
		// this lambda only: lists of different length are reported without indexing past the
		// shorter one, and the remaining cases still run.
		const auto SameEntries = [](const TArray<FDebugDrawEntry>& Left, const TArray<FDebugDrawEntry>& Right)
		{
			ASSERT_EQ(Left.Num(), Right.Num());
			for (int32 Index = 0; Index < Left.Num(); ++Index)
			{
				EXPECT_EQ(Left[Index].Shape, Right[Index].Shape) << Index;
				EXPECT_EQ(Left[Index].Start, Right[Index].Start) << Index;
				EXPECT_EQ(Left[Index].End, Right[Index].End) << Index;
				EXPECT_EQ(Left[Index].Color, Right[Index].Color) << Index;
				EXPECT_EQ(Left[Index].Radius, Right[Index].Radius) << Index;
				EXPECT_EQ(Left[Index].Thickness, Right[Index].Thickness) << Index;
			}
		};
		struct FCase
		{
			FNavDebugDataSimple_Values GroundArrows, GroundPoints, ClimbArrows, ClimbPoints;
		};
		// The first row gives the four settings different colours and thicknesses, so a mix-up
		// between them shows. The other rows hide some, including one row that shows only the
		// points of one type and the arrows of the other.
		const FCase Cases[] = {
			{Shown(FColor::Green, 1.f, 0.5f), Shown(FColor::Red, 2.f, 1.5f), Shown(FColor::Blue, 3.f, 2.f), Shown(FColor::Yellow, 4.f, 1.f)},
			{Shown(FColor::Green), Hidden(), Hidden(), Shown(FColor::Yellow)},
			{Hidden(), Hidden(), Shown(FColor::Blue), Hidden()},
			{Shown(FColor::Green), Shown(FColor::Red), Hidden(), Hidden()},
		};
		for (const FCase& Case : Cases)
		{
			// Both calls run inside one Record, so the recorder holds the second call's entries
			// after the first's. Two Records would clear the first result.
			const TArray<FDebugDrawEntry> TwoCalls = Record([&] {
				NavGridDebug::ShowTileConnections(Tiles, Case.GroundArrows, Case.GroundPoints, 30.f, EPathConnectionType::Walkable);
				NavGridDebug::ShowTileConnections(Tiles, Case.ClimbArrows, Case.ClimbPoints, 30.f, EPathConnectionType::Climbable);
			});
			const TArray<FDebugDrawEntry> OneWalk = Record([&] {
				NavGridDebug::ShowTileConnections(Tiles, {Case.GroundArrows, Case.GroundPoints, EPathConnectionType::Walkable},
					{Case.ClimbArrows, Case.ClimbPoints, EPathConnectionType::Climbable}, 30.f);
			});
			SameEntries(TwoCalls, OneWalk);
		}
		// All of the first type comes before any of the second.
		const TArray<FDebugDrawEntry> Both = Record([&] {
			NavGridDebug::ShowTileConnections(Tiles, {Shown(FColor::Green), Hidden(), EPathConnectionType::Walkable},
				{Shown(FColor::Blue), Hidden(), EPathConnectionType::Climbable}, 0.f);
		});
		// Two walkable connections (one in A, one in B) and three climbable (two in A, one in B).
		// The slope is not counted, and the points are hidden, so each entry is an arrow.
		ASSERT_EQ(Both.Num(), 5);
		for (int32 Index = 0; Index < Both.Num(); ++Index)
		{
			// Indices 0 and 1 are the walkable arrows in green, 2 to 4 the climbable ones in blue,
			// even though A's list starts with a climbable connection.
			EXPECT_EQ(Both[Index].Color, Index < 2 ? FColor::Green : FColor::Blue) << Index;
		}
	}

	TEST_F(ConnectionViews, OneWayConnectionsPointFromTheConnectingPointBackTowardTheStart)
	{
		FPathTiles Tiles;
		const FKestruneTile A(0, 0, 0);
		const FKestruneTile B(1, 0, 0);
		// Each tile is added and linked in one statement, so the reference into the map is not
		// used again after the next tile is added.
		AddTile(Tiles, A).AddConnection(B, Connection(Center(A), Center(B), EPathConnectionType::Walkable));
		AddTile(Tiles, B).AddConnection(A, Connection(Center(B), Center(A), EPathConnectionType::Walkable));
		// A connection toward a tile that is no path tile has no partner to compare with.
		Tiles[A].AddConnection(FKestruneTile(0, 5, 0), Connection(Center(A), Center(FKestruneTile(0, 5, 0)), EPathConnectionType::Walkable));
		FNavDebugData_TileData Values;
		Values.ShowImpactPointArrows = true;
		Values.ImpactPointArrowColor = FNavDebugData_Values{FColor::Orange, 2.f, 0.25f};

		// This also covers A's link to (0, 5, 0), which has no way back but whose target is not in
		// the map: it must not count as one-way.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowOneWayConnections(Tiles, Values); }).Num(), 0) << "connected both ways";

		// Removing B's link leaves A to B without a way back, and this is the only change from the
		// case above that drew nothing.
		Tiles[B].RemoveConnection(A);
		const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowOneWayConnections(Tiles, Values); });
		ASSERT_EQ(Drawn.Num(), 1);
		EXPECT_EQ(Drawn[0].Start, Center(B)) << "at the connecting point";
		// The arrow runs against the connection: from X = 150 toward X = 50 is 100 units, and a
		// quarter of that ends it at 125.
		EXPECT_EQ(Drawn[0].End, FVector(125.0, 50.0, 50.0)) << "a quarter of the way back";
		EXPECT_FLOAT_EQ(Drawn[0].Radius, 5.f) << "head: the multiplier x 20";
		EXPECT_EQ(Drawn[0].Color, FColor::Orange);
		EXPECT_FLOAT_EQ(Drawn[0].Thickness, 2.f);

		// The link from A to B is still one-way here, so the empty result comes from the switch.
		Values.ShowImpactPointArrows = false;
		EXPECT_EQ(Record([&] { NavGridDebug::ShowOneWayConnections(Tiles, Values); }).Num(), 0) << "arrows off";
	}

	TEST_F(ConnectionViews, AOneWayConnectionIsOneWhoseTargetTileNamesNoConnectionBackNearOrFar)
	{
		// A has a negative index, C lies two tiles from B and D lies off every axis, so the search
		// for a way back cannot assume neighbouring or non-negative tiles.
		const FKestruneTile A(-1, 0, 0), B(0, 0, 0), C(0, 0, 2), D(5, 5, 5), E(1, 0, 0);
		FNavDebugData_TileData Values;
		Values.ShowImpactPointArrows = true;
		Values.ImpactPointArrowColor = FNavDebugData_Values{FColor::Orange, 2.f, 0.5f};
		// Without and with a tile so far off that the tiles span more than the dense box takes.
		for (const bool bSpread : {false, true})
		{
			// The map is built anew in each pass, so the pass without the far tile and the one
			// with it start from the same tiles and links.
			FPathTiles Tiles;
			// From has to be in the map already, because its entry is looked up and not created.
			// To may name any tile, which the last two links use.
			const auto Link = [&Tiles](const FKestruneTile& From, const FKestruneTile& To) {
				Tiles[From].AddConnection(To, Connection(Center(From), Center(To), EPathConnectionType::Walkable));
			};
			for (const FKestruneTile& Tile : {A, B, C, D, E})
			{
				AddTile(Tiles, Tile);
			}
			if (bSpread)
			{
				// The tile is 1048576 tiles away on each axis. It has no links, so it stretches
				// the span of the map without adding an arrow, and both passes must give the same
				// three.
				AddTile(Tiles, FKestruneTile(1 << 20, 1 << 20, -(1 << 20)));
			}
			// Of the nine links, four pair up into two-way connections and two end where there is
			// no path tile. B to E, C to D and D to B remain as the one-way ones.
			Link(A, B); // both ways: neighbours
			Link(B, A);
			Link(B, C); // both ways: two tiles apart
			Link(C, B);
			Link(B, E); // E names nothing
			Link(C, D); // D names a far tile, but not C
			Link(D, B);
			Link(A, FKestruneTile(-1, 1, 0)); // no path tile, inside the tiles' span
			Link(E, FKestruneTile(9, 9, 9)); // no path tile, outside it

			const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowOneWayConnections(Tiles, Values); });
			// In map order of the tiles and their connections: B to E, C to D, D to B.
			ASSERT_EQ(Drawn.Num(), 3) << (bSpread ? "spread" : "dense");
			// For the link from B to E the arrow starts at E's centre, (150, 50, 50), and at
			// multiplier 0.5 ends halfway to B, at (100, 50, 50).
			EXPECT_EQ(Drawn[0].Start, Center(E));
			EXPECT_EQ(Drawn[0].End, (Center(E) + Center(B)) / 2.0);
			EXPECT_EQ(Drawn[1].Start, Center(D));
			EXPECT_EQ(Drawn[2].Start, Center(B));
			// B and D are 500 apart on each axis, so the distance between them is not a whole
			// number and the end is compared with a tolerance. The middle is (300, 300, 300).
			EXPECT_TRUE(Drawn[2].End.Equals((Center(B) + Center(D)) / 2.0, 1e-3));
		}
	}

	TEST_F(ConnectionViews, BorderTilesPointAtTheOuterTilesTheyReach)
	{
		TMap<FKestruneTile, FKestruneBorderTile> Border;
		FKestruneBorderTile& Record0 = Border.Add(FKestruneTile(3, 0, 0));
		// Filled before the next Add, which may move the entries of the map and leave Record0
		// pointing at the wrong place.
		Record0.ConnectedOuterBorderTiles = {FKestruneTile(4, 0, 0), FKestruneTile(4, 1, 0)};
		// A border tile that reaches no outer tile. It still gets its own box, and nothing more.
		Border.Add(FKestruneTile(3, 2, 0));

		const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowBorderTileConnections(Border, Shown(FColor::Purple, 1.5f, 0.5f), TileSize); });
		// Two border tiles with a box each, and for each of the two outer tiles an arrow and a
		// box, which makes 6.
		ASSERT_EQ(Drawn.Num(), 2 + 2 * 2);
		EXPECT_TRUE(HasBox(Drawn, Center(FKestruneTile(3, 0, 0)), 25.0));
		EXPECT_TRUE(HasBox(Drawn, Center(FKestruneTile(3, 2, 0)), 25.0));
		const TArray<FDebugDrawEntry> Arrows = OfShape(Drawn, EDebugDrawShape::DirectionalArrow);
		ASSERT_EQ(Arrows.Num(), 2);
		EXPECT_EQ(Arrows[0].Start, Center(FKestruneTile(3, 0, 0)));
		// The arrow reaches the outer tile's centre in full. The multiplier of 0.5 goes into the
		// boxes, 50 x 0.5 = 25, and the head, 0.5 x 20 = 10.
		EXPECT_EQ(Arrows[0].End, Center(FKestruneTile(4, 0, 0)));
		EXPECT_FLOAT_EQ(Arrows[0].Radius, 10.f);
		// White separates the boxes of the outer tiles from the purple ones of the border tiles.
		// The colour is fixed by the view, while the thickness still comes from the settings.
		const TArray<FDebugDrawEntry> White = Drawn.FilterByPredicate([](const FDebugDrawEntry& E) { return E.Color == FColor::White; });
		ASSERT_EQ(White.Num(), 2);
		EXPECT_TRUE(HasBox(White, Center(FKestruneTile(4, 1, 0)), 25.0));
		EXPECT_FLOAT_EQ(White[0].Thickness, 1.5f);

		EXPECT_EQ(Record([&] { NavGridDebug::ShowBorderTileConnections(Border, Hidden(), TileSize); }).Num(), 0);
	}

	TEST_F(ConnectionViews, IslandsKeepTheirStoredOrSeededColourFromFrameToFrame)
	{
		FPathTiles Tiles;
		AddTile(Tiles, FKestruneTile(0, 0, 0)).SetIslandId(3);
		AddTile(Tiles, FKestruneTile(1, 0, 0)).SetIslandId(12);
		// Island 12 has no entry, so its tile has to take the seeded colour.
		const TMap<int32, FColor> Colors{{3, FColor::Blue}};
		FNavDebugData_TileData Values;
		Values.ShowTiles = true;
		Values.TileColor = FNavDebugData_Values{FColor::Emerald, 0.75f, 0.5f};

		TArray<FColor> IslandTwelve;
		for (int32 Frame = 0; Frame < 2; ++Frame)
		{
			// Moves the world on between the drawings, so that a colour depending on the frame or
			// the time would differ in the second round.
			World->Tick();
			const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowFloodFill(Tiles, Colors, Values, TileSize); });
			ASSERT_EQ(Drawn.Num(), 2);
			for (const FDebugDrawEntry& Box : Drawn)
			{
				EXPECT_EQ(Box.End, FVector(25.0, 25.0, 25.0));
				EXPECT_FLOAT_EQ(Box.Thickness, 0.75f);
				// The tile is recognised by its position, so the test does not depend on the order
				// in which the map is walked.
				if (Box.Start == Center(FKestruneTile(0, 0, 0)))
				{
					EXPECT_EQ(Box.Color, FColor::Blue);
				}
				else
				{
					IslandTwelve.Add(Box.Color);
				}
			}
		}
		// One colour from each of the two frames; the index checks below need both.
		ASSERT_EQ(IslandTwelve.Num(), 2);
		EXPECT_EQ(IslandTwelve[0], FColor::MakeRandomSeededColor(12));
		EXPECT_EQ(IslandTwelve[1], IslandTwelve[0]);
		// Rules out a generator that returns the same colour for different seeds, in which case
		// the comparison with seed 12 would prove little.
		EXPECT_NE(IslandTwelve[0], FColor::MakeRandomSeededColor(3)) << "seeded by the island";

		Values.ShowTiles = false;
		EXPECT_EQ(Record([&] { NavGridDebug::ShowFloodFill(Tiles, Colors, Values, TileSize); }).Num(), 0);
	}

	TEST_F(ConnectionViews, ValuesBoxAndGridConnectionLines)
	{
		TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::DrawValuesBox(FVector(800.0, 800.0, 800.0), 800, Shown(FColor::Yellow, 3.f, 0.5f)); });
		ASSERT_EQ(Drawn.Num(), 1);
		EXPECT_TRUE(HasBox(Drawn, FVector(800.0, 800.0, 800.0), 400.0));
		EXPECT_FLOAT_EQ(Drawn[0].Thickness, 3.f);
		EXPECT_EQ(Record([&] { NavGridDebug::DrawValuesBox(FVector(800.0, 800.0, 800.0), 800, Hidden()); }).Num(), 0);

		// Partition (1, 1, 0) of 1600 units: half a partition toward each connected one.
		const FVector Origin(1600.0, 1600.0, 0.0);
		Drawn = Record([&] {
			// The tiles are partition indices, not offsets. Origin / 1600 is (1, 1, 0), so these
			// lie one step along X, one along Z and one along both X and Y.
			NavGridDebug::ShowGridConnections(Origin, 1600, {FKestruneTile(2, 1, 0), FKestruneTile(1, 1, 1), FKestruneTile(2, 2, 0)}, FColor::Yellow);
		});
		ASSERT_EQ(Drawn.Num(), 3);
		for (const FDebugDrawEntry& Line : Drawn)
		{
			EXPECT_EQ(Line.Shape, EDebugDrawShape::Line);
			EXPECT_EQ(Line.Start, Origin);
			EXPECT_FLOAT_EQ(Line.Thickness, 2.f);
			EXPECT_EQ(Line.Color, FColor::Yellow);
		}
		EXPECT_EQ(Drawn[0].End, Origin + FVector(800.0, 0.0, 0.0));
		EXPECT_EQ(Drawn[1].End, Origin + FVector(0.0, 0.0, 800.0));
		// The diagonal line is 800 long like the others, not 800 on each axis: the direction (1,
		// 1, 0) is brought to length 1 first, which gives about 565.7 along X and along Y.
		EXPECT_TRUE(Drawn[2].End.Equals(Origin + FVector(800.0, 800.0, 0.0) / FMath::Sqrt(2.0), 1e-3));

		// A grid length of 0 counts the origin as partition (0, 0, 0) and draws lines of no length.
		Drawn = Record([&] { NavGridDebug::ShowGridConnections(Origin, 0, {FKestruneTile(1, 0, 0)}, FColor::Yellow); });
		ASSERT_EQ(Drawn.Num(), 1);
		EXPECT_EQ(Drawn[0].End, Origin);
	}

	TEST_F(ConnectionViews, GridTilePartsShowGroundAirCellsOncePathTilesAndAirOnlyCells)
	{
		// Both cells begin at tile (0, 0, 1) and differ only in size, so the map and the part have
		// to tell them apart by size as well as position.
		const FKestruneOctreeTile GroundAir(FKestruneTile(0, 0, 1), TileSize, 1);
		const FKestruneOctreeTile AirOnly(FKestruneTile(0, 0, 1), TileSize, 2);
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
		FPathTiles Tiles;
		AddTile(Tiles, FKestruneTile(0, 0, 0)).SetLocation(FVector(50.0, 50.0, 10.0), FVector::UpVector);
		AddTile(Tiles, FKestruneTile(1, 0, 0)).SetLocation(FVector(150.0, 50.0, 10.0), FVector::UpVector);
		Part->SetPathTiles(Tiles);
		TMap<FKestruneOctreeTile, FKestruneAirTileData> Air;
		Air.Add(GroundAir).OctreeTile = GroundAir;
		Air.Add(AirOnly).OctreeTile = AirOnly;
		// Both cells go into the part's air cells and GroundAir is then registered a second time
		// as a ground-air cell. The view finds it in two places and must draw it once.
		Part->FloodFillAirTiles(GroundAir, Air);
		Part->FloodFillAirTiles(AirOnly, Air);
		Part->AddGroundAirTile(GroundAir, Air[GroundAir]);

		const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowGridTilePart({nullptr, Part}, Shown(FColor::Green, 1.25f, 0.5f), TileSize); });
		// One ground-air cell, two path tiles and one air cell without ground. A fifth entry would
		// mean that GroundAir was drawn again among the air cells.
		ASSERT_EQ(Drawn.Num(), 4);
		EXPECT_EQ(Drawn[0].Color, FColor::Cyan) << "ground-air cells first";
		// Wrapping a single entry in an array ties the check to that entry, where searching the
		// whole result would accept a match at any index.
		EXPECT_TRUE(HasBox({Drawn[0]}, GroundAir.GetLocation(), 25.0));
		EXPECT_EQ(Drawn[1].Color, FColor::Green);
		EXPECT_EQ(Drawn[2].Color, FColor::Green);
		EXPECT_TRUE(HasBox(Drawn, Center(FKestruneTile(1, 0, 0)), 25.0));
		EXPECT_EQ(Drawn[3].Color, FColor(0, 0, 185, 0)) << "air cells without ground last";
		// The cell is two tiles wide, so its half size is 100 x 0.5 = 50, around the centre (100,
		// 100, 200).
		EXPECT_TRUE(HasBox({Drawn[3]}, AirOnly.GetLocation(), 50.0));
		for (const FDebugDrawEntry& Box : Drawn)
		{
			EXPECT_FLOAT_EQ(Box.Thickness, 1.25f);
		}

		EXPECT_EQ(Record([&] { NavGridDebug::ShowGridTilePart({Part}, Hidden(), TileSize); }).Num(), 0);
		EXPECT_EQ(Record([&] { NavGridDebug::ShowGridTilePart({nullptr}, Shown(FColor::Green), TileSize); }).Num(), 0);
	}
}
