// The air views on hand-built parts and air cells: what each draws, where, in which colour and size, the
// focus test with its bounds included, parts counted by index past null entries, and that hidden views,
// null parts and unset maps draw nothing.
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugAirViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using namespace NavDebugViewTest;

	// One tile is 100 units wide and a partition 4 tiles, so partition (0, 0, 0) covers 0 to 400
	// on each axis. The literal coordinates and half sizes in the tests follow from these two
	// numbers and must change with them.
	constexpr int32 TileSize = 100;
	constexpr int32 GridSize = 4;

	// X, Y and Z are tile indices, not world units, and Size counts tiles along an edge. Cell(1,
	// 0, 0) has its centre at (150, 50, 50); Cell(0, 0, 0, 2) covers 0 to 200 and has its centre
	// at (100, 100, 100).
	FKestruneOctreeTile Cell(int32 X, int32 Y, int32 Z, int32 Size = 1)
	{
		return FKestruneOctreeTile(FKestruneTile(X, Y, Z), TileSize, Size);
	}

	// A part of the partition at GridTile whose air cells are Cells, without connections between them.
	TSharedPtr<FKestruneGridTilePart> MakeAirPart(const TArray<FKestruneOctreeTile>& Cells, const FKestruneTile& GridTile = FKestruneTile(0, 0, 0))
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
		// The whole map is filled before the first flood fill, because each fill is handed the
		// complete set of cells to look its start up in.
		NavGridDebug::FAirTileMap All;
		for (const FKestruneOctreeTile& Octree : Cells)
		{
			FKestruneAirTileData Data;
			Data.OctreeTile = Octree;
			All.Add(Octree, Data);
		}
		// The cells carry no connections that a fill could follow from one to the next, so each
		// cell is made the start of a fill of its own.
		for (const FKestruneOctreeTile& Octree : Cells)
		{
			Part->FloodFillAirTiles(Octree, All);
		}
		return Part;
	}

	// Sets the connecting point alone and leaves the other fields at their defaults. It suits
	// views whose arrows depend only on where the connection leads.
	FKestruneAirConnection ConnectionTo(const FVector& Point)
	{
		FKestruneAirConnection Connection;
		Connection.ConnectingPoint = Point;
		return Connection;
	}

	class AirViews : public FViewTest
	{
	};

	// Runs the same focus through three views, so that they agree on a point lying exactly on a
	// bound: X = 100 is the upper bound of A (0 to 100) and the lower bound of B (100 to 200),
	// while C covers 300 to 400.
	TEST_F(AirViews, AFocusOnAFaceSharedByTwoCellsPassesBoth)
	{
		// A and B share the face X = 100; C lies apart.
		const FKestruneOctreeTile A = Cell(0, 0, 0);
		const FKestruneOctreeTile B = Cell(1, 0, 0);
		const FKestruneOctreeTile C = Cell(3, 0, 0);
		const TOptional<FVector> OnFace(FVector(100.0, 50.0, 50.0));
		// The multiplier 0.5 shrinks the boxes: half of a 100 tile is 50, times 0.5 gives the half
		// size 25 expected below.
		const FNavDebugDataSimple_Values Values = Shown(FColor::Green, 1.f, 0.5f);

		// The corner view is hidden here, since its corner and partition boxes would otherwise add
		// to the count of cells.
		TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowNavigatableOctreeTiles({A, B, C}, Values, Hidden(), OnFace, GridSize); });
		ASSERT_EQ(Drawn.Num(), 2) << "navigable cells";
		EXPECT_TRUE(HasBox(Drawn, FVector(50.0, 50.0, 50.0), 25.0));
		EXPECT_TRUE(HasBox(Drawn, FVector(150.0, 50.0, 50.0), 25.0));
		EXPECT_EQ(Drawn[0].Color, FColor::Green);

		const TSharedPtr<FKestruneGridTilePart> Part = MakeAirPart({A, B, C});
		for (const FKestruneOctreeTile& Octree : {A, B, C})
		{
			// An empty list of outer cells is enough to make the cell a border cell, as the count
			// of 3 without a focus shows further down.
			Part->AddValidAirBorderTileConnections(Octree, {});
		}
		Drawn = Record([&] { NavGridDebug::ShowAirBorderTiles({Part}, Values, OnFace); });
		EXPECT_EQ(Drawn.Num(), 2) << "air border cells";
		EXPECT_TRUE(HasBox(Drawn, FVector(50.0, 50.0, 50.0), 25.0));
		EXPECT_TRUE(HasBox(Drawn, FVector(150.0, 50.0, 50.0), 25.0));
		// This is the control for the count of 2 above: C is a border cell as well, so only the
		// focus can have kept it out.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowAirBorderTiles({Part}, Values, TOptional<FVector>()); }).Num(), 3) << "no focus: every cell";

		// The connection view tests with the cell's size and the tile size it is given.
		const TSharedPtr<NavGridDebug::FAirTileMap> AirTiles = MakeShared<NavGridDebug::FAirTileMap>();
		for (const FKestruneOctreeTile& Octree : {A, B, C})
		{
			FKestruneAirTileData Data;
			// The connecting point lies 100 above the cell's own centre, so an arrow at multiplier
			// 0.5 ends 50 above it: A's runs from (50, 50, 50) to (50, 50, 100). The three cells
			// share one connection key, which does not matter because the expected end comes from
			// the point.
			Data.AirConnections.Add(Cell(0, 0, 1)).Add(ConnectionTo(Octree.GetLocation() + FVector(0.0, 0.0, 100.0)));
			AirTiles->Add(Octree, Data);
		}
		Drawn = Record([&] { NavGridDebug::ShowNavigatableOctreeTileConnections(AirTiles, Values, TileSize, OnFace); });
		ASSERT_EQ(Drawn.Num(), 2) << "air connections";
		for (const FDebugDrawEntry& Arrow : Drawn)
		{
			EXPECT_EQ(Arrow.Shape, EDebugDrawShape::DirectionalArrow);
			// The arrows are checked without relying on the order of the map: with two drawn and
			// neither starting at C, they belong to A and B.
			EXPECT_NE(Arrow.Start, C.GetLocation());
			EXPECT_EQ(Arrow.End, Arrow.Start + FVector(0.0, 0.0, 50.0)) << "half of the way";
			EXPECT_FLOAT_EQ(Arrow.Radius, 10.f) << "head 10";
		}
	}

	TEST_F(AirViews, FlowFieldArrowsOfEachPartStartTwiceItsIndexAlongX)
	{
		// Parts [null, A, B, C]: A has reached the ground, B and C have not; B's island has a colour, C's not.
		const FKestruneOctreeTile CellA = Cell(0, 0, 2);
		const FKestruneOctreeTile CellB = Cell(1, 0, 2);
		const FKestruneOctreeTile CellC = Cell(2, 0, 2);
		const TSharedPtr<FKestruneGridTilePart> A = MakeAirPart({CellA});
		const TSharedPtr<FKestruneGridTilePart> B = MakeAirPart({CellB});
		const TSharedPtr<FKestruneGridTilePart> C = MakeAirPart({CellC});
		// A and B share island 3 on purpose. Their expected colours differ although the island is
		// the same, so the difference has to come from the ground tile in the record.
		A->SetIslandId(3);
		B->SetIslandId(3);
		C->SetIslandId(4);
		// Builds a flow that leads 200 straight down. For CellA that is from (50, 50, 250) to (50,
		// 50, 50), the centre of tile (0, 0, 0). GroundTile is set only for a flow that has
		// reached the ground and otherwise stays at its default.
		const auto Record200Below = [](const FKestruneOctreeTile& Octree, bool bGround) {
			FFlowFieldRecord Flow;
			Flow.Location = Octree.GetLocation() - FVector(0.0, 0.0, 200.0);
			if (bGround)
			{
				Flow.GroundTile = FKestruneTile(Octree.Tile.X, Octree.Tile.Y, 0);
			}
			return Flow;
		};
		A->SetAirTileFlowField(CellA, Record200Below(CellA, true));
		B->SetAirTileFlowField(CellB, Record200Below(CellB, false));
		C->SetAirTileFlowField(CellC, Record200Below(CellC, false));
		// Island 4 is left out so that C exercises the fallback to the view's own colour.
		const TMap<int32, FColor> IslandColors{{3, FColor::Blue}};

		const TArray<FDebugDrawEntry> Drawn = Record([&] {
			NavGridDebug::ShowAirTileToGroundFlowField({nullptr, A, B, C}, Shown(FColor::Green, 2.f, 0.5f), IslandColors, TOptional<FVector>());
		});
		ASSERT_EQ(Drawn.Num(), 3);
		struct FExpected
		{
			FKestruneOctreeTile Octree;
			double Offset;
			FColor Color;
		};
		// The offset is twice the part's index in the array passed in, and the null entry takes
		// index 0. A is therefore at index 1 and starts at X = 50 + 2 = 52; skipping nulls in the
		// count would put it at 50.
		const FExpected Expected[] = {
			{CellA, 2.0, FColor::Green}, // on the ground: the view's colour even though its island has one
			{CellB, 4.0, FColor::Blue},	 // its island's colour
			{CellC, 6.0, FColor::Green}, // an island without a colour
		};
		for (int32 Index = 0; Index < 3; ++Index)
		{
			const FDebugDrawEntry& Arrow = Drawn[Index];
			const FVector Start = Expected[Index].Octree.GetLocation() + FVector(Expected[Index].Offset, 0.0, 0.0);
			EXPECT_EQ(Arrow.Shape, EDebugDrawShape::DirectionalArrow);
			EXPECT_EQ(Arrow.Start, Start) << Index;
			// The end is measured from the shifted start to the unshifted target. The expected
			// value comes from the same helper the views are built with, so this pins which two
			// points and which multiplier are used, not the helper's arithmetic.
			EXPECT_EQ(Arrow.End, NavGridDebug::GetScaledOffsetLocation(Start, Expected[Index].Octree.GetLocation() - FVector(0.0, 0.0, 200.0), 0.5f))
				<< Index;
			EXPECT_EQ(Arrow.Color, Expected[Index].Color) << Index;
			// Here the head follows the thickness, 2 x 20 = 40, and not the multiplier, which
			// would give 0.5 x 20 = 10. Thickness and multiplier differ in this test so that the
			// two can be told apart.
			EXPECT_FLOAT_EQ(Arrow.Radius, 40.f) << "head: the thickness x 20";
			EXPECT_FLOAT_EQ(Arrow.Thickness, 2.f);
		}

		// The focus keeps the cells holding it.
		const TArray<FDebugDrawEntry> Focused = Record([&] {
			NavGridDebug::ShowAirTileToGroundFlowField({nullptr, A, B, C}, Shown(FColor::Green), IslandColors, CellB.GetLocation());
		});
		ASSERT_EQ(Focused.Num(), 1);
		// The offset stays 4 although B's arrow is the only one drawn: the focus filters cells and
		// does not renumber the parts.
		EXPECT_EQ(Focused[0].Start, CellB.GetLocation() + FVector(4.0, 0.0, 0.0));
	}

	TEST_F(AirViews, NeighbourGridBoxesAreDrawnWhateverTheFocusButArrowsOnlyFromFocusedCells)
	{
		// A corner cell of partition (0, 0, 0) borders the partitions around that corner.
		const FKestruneOctreeTile Corner = Cell(0, 0, 0);
		// Cell(1, 1, 1) covers 100 to 200 on each axis and so touches no face of the partition. It
		// gives the part a cell that is not on the border.
		const TSharedPtr<FKestruneGridTilePart> Part = MakeAirPart({Corner, Cell(1, 1, 1)});
		Part->IdentifyAirBorderTiles(GridSize);
		const TMap<FKestruneTile, TArray<FKestruneOctreeTile>>& Connections = Part->GetTileConnections();
		// With no connections the loops below would run zero times and the counts would compare 0
		// with 0, so the test stops here instead of passing without checking anything.
		ASSERT_FALSE(Connections.IsEmpty());
		const FNavDebugDataSimple_Values Values = Shown(FColor::Green, 1.5f, 0.5f);

		// The focus at 5000 lies far outside the partition's 0 to 400, so no cell can hold it and
		// whatever is recorded was drawn regardless of the focus.
		const TArray<FDebugDrawEntry> Far = Record([&] {
			NavGridDebug::ShowAirGridTileConnections({nullptr, Part}, Values, GridSize, TileSize, FVector(5000.0, 5000.0, 5000.0));
		});
		ASSERT_EQ(Far.Num(), Connections.Num()) << "one box per neighbouring partition, no arrow";
		for (const auto& Pair : Connections)
		{
			const FVector GridCenter = SkarnNavGrid::GetTileCenter(Pair.Key, GridSize * TileSize);
			// The half size is a full tile, 100, whatever the multiplier of 0.5 in the settings.
			EXPECT_TRUE(HasBox(Far, GridCenter, TileSize)) << Pair.Key.ToString().ToStdString();
		}
		for (const FDebugDrawEntry& Box : Far)
		{
			// Colour and thickness are fixed by the view: the settings passed in ask for green and
			// 1.5.
			EXPECT_EQ(Box.Color, FColor::Magenta);
			EXPECT_FLOAT_EQ(Box.Thickness, 4.f);
		}

		const TArray<FDebugDrawEntry> All = Record([&] {
			NavGridDebug::ShowAirGridTileConnections({Part}, Values, GridSize, TileSize, TOptional<FVector>());
		});
		const TArray<FDebugDrawEntry> Arrows = OfShape(All, EDebugDrawShape::DirectionalArrow);
		// Counts pairs of neighbour and cell, not distinct cells. A corner cell listed under
		// several neighbouring partitions is expected to have one arrow toward each of their
		// centres.
		int32 Cells = 0;
		for (const auto& Pair : Connections)
		{
			Cells += Pair.Value.Num();
			const FVector GridCenter = SkarnNavGrid::GetTileCenter(Pair.Key, GridSize * TileSize);
			for (const FKestruneOctreeTile& Octree : Pair.Value)
			{
				const FVector End = NavGridDebug::GetScaledOffsetLocation(Octree.GetLocation(), GridCenter, 0.5f);
				EXPECT_TRUE(Arrows.ContainsByPredicate([&](const FDebugDrawEntry& E) {
					return E.Start == Octree.GetLocation() && E.End == End && E.Radius == 20.f && E.Color == FColor::Green && E.Thickness == 1.5f;
				}));
			}
		}
		// The loop above shows that no expected arrow is missing; this equality shows that there
		// are no extra ones.
		EXPECT_EQ(Arrows.Num(), Cells);
		EXPECT_EQ(OfShape(All, EDebugDrawShape::Box).Num(), Connections.Num());
	}

	TEST_F(AirViews, BorderCellsPointTowardTheCellsTheyTouchInTheNeighbouringPart)
	{
		const FKestruneOctreeTile Border = Cell(3, 0, 0);
		const FKestruneOctreeTile OuterA = Cell(4, 0, 0);
		const FKestruneOctreeTile OuterB = Cell(4, 1, 0);
		const TSharedPtr<FKestruneGridTilePart> Part = MakeAirPart({Border});
		// The outer cells are handed over directly, so no neighbouring part has to exist. Border
		// ends at X = 400, where OuterA and OuterB begin.
		Part->AddValidAirBorderTileConnections(Border, {OuterA, OuterB});

		const TArray<FDebugDrawEntry> Drawn = Record([&] {
			NavGridDebug::ShowAirGridTileAirConnections({nullptr, Part}, Shown(FColor::Yellow, 1.f, 0.5f), TOptional<FVector>());
		});
		ASSERT_EQ(Drawn.Num(), 2);
		const FVector From = Border.GetLocation();
		// The arrows are expected in the order in which the outer cells were listed, OuterA first.
		EXPECT_EQ(Drawn[0].Start, From);
		EXPECT_EQ(Drawn[0].End, NavGridDebug::GetScaledOffsetLocation(From, OuterA.GetLocation(), 0.5f));
		EXPECT_EQ(Drawn[1].End, NavGridDebug::GetScaledOffsetLocation(From, OuterB.GetLocation(), 0.5f));
		EXPECT_FLOAT_EQ(Drawn[0].Radius, 20.f);
		EXPECT_EQ(Drawn[0].Color, FColor::Yellow);

		// Border covers X from 300 to 400, so a focus at X = 50 misses it. The focus is compared
		// with the cell the arrow starts from.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowAirGridTileAirConnections({Part}, Shown(FColor::Yellow), FVector(50.0, 50.0, 50.0)); }).Num(), 0)
			<< "a focus outside the border cell";
	}

	TEST_F(AirViews, AirCellsPointAtTheCentresOfTheGroundTilesBelow)
	{
		NavGridDebug::FAirTileMap AirTiles;
		FKestruneAirTileData& Data = AirTiles.Add(Cell(0, 0, 1));
		// Data refers to an element inside the map, and a later Add may move the elements. It is
		// filled completely before the next cell is added.
		Data.GroundTiles.Add(FKestruneTile(0, 0, 0));
		Data.GroundTiles.Add(FKestruneTile(1, 0, 0));
		// A cell without ground tiles, which must add nothing to the two arrows expected.
		AirTiles.Add(Cell(2, 2, 2));

		const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowAirToGroundTileConnections(AirTiles, Shown(FColor::Red, 1.f, 0.5f)); });
		ASSERT_EQ(Drawn.Num(), 2);
		for (const FDebugDrawEntry& Arrow : Drawn)
		{
			EXPECT_EQ(Arrow.Start, FVector(50.0, 50.0, 150.0));
			// Either end is accepted, so the test does not depend on the order in which the ground
			// tiles are stored. The arrows reach the tile centres in full: the multiplier of 0.5
			// scales the head and leaves the length alone.
			EXPECT_TRUE(Arrow.End == FVector(50.0, 50.0, 50.0) || Arrow.End == FVector(150.0, 50.0, 50.0));
			EXPECT_FLOAT_EQ(Arrow.Radius, 10.f) << "head: the size multiplier x 20";
		}
	}

	TEST_F(AirViews, NavigableCellsShowTheirCornersAndTheNeighbouringPartitionsTheCornersReach)
	{
		// A cell of two tiles in the corner of partition (0, 0, 0).
		const FKestruneOctreeTile Big = Cell(0, 0, 0, 2);
		const TArray<FKestruneTile> Adjacent = Big.GetAdjacentTiles(GridSize);
		// The cell touches three faces of its partition, so on each axis the neighbour index can
		// be -1 or 0. That makes 2 x 2 x 2 = 8 combinations, less the partition itself.
		ASSERT_EQ(Adjacent.Num(), 7);
		const FNavDebugDataSimple_Values CellValues = Shown(FColor::Green, 1.f, 0.9f);
		const FNavDebugDataSimple_Values CornerValues = Shown(FColor::Red, 2.f, 0.5f);

		const TArray<FDebugDrawEntry> Both = Record([&] { NavGridDebug::ShowNavigatableOctreeTiles({Big}, CellValues, CornerValues, TOptional<FVector>(), GridSize); });
		// Eight corner boxes, seven neighbouring partitions and the cell itself. The index checks
		// below rely on the corners coming first, at 0 to 7, and the partitions following from 8.
		ASSERT_EQ(Both.Num(), 8 + 7 + 1);
		for (int32 Index = 0; Index < 8; ++Index)
		{
			// A recorded box keeps its centre in Start and its half size in End, so this compares
			// sizes: 100 / 2 x 0.5 = 25.
			EXPECT_EQ(Both[Index].End, FVector(25.0, 25.0, 25.0)) << "half the tile x the corner multiplier";
			EXPECT_EQ(Both[Index].Color, FColor::Red);
		}
		// The corner boxes sit on the centres of the outermost tiles inside the cell, not on its
		// vertices: for a cell from 0 to 200 these are 50 and 150 on each axis.
		EXPECT_TRUE(HasBox(Both, FVector(50.0, 50.0, 50.0), 25.0));
		EXPECT_TRUE(HasBox(Both, FVector(150.0, 150.0, 150.0), 25.0));
		for (const FKestruneTile& GridTile : Adjacent)
		{
			EXPECT_TRUE(HasBox(Both, SkarnNavGrid::GetTileCenter(GridTile, 400), 200.0)) << "the whole partition, not scaled";
		}
		EXPECT_EQ(Both[8].Color, FColor::Green) << "partitions in the cell colour";
		// The cell is 200 wide, so its half size is 100 x 0.9 = 90, using the cell multiplier and
		// not the corner one.
		EXPECT_TRUE(HasBox(Both, FVector(100.0, 100.0, 100.0), 90.0)) << "the cell itself";

		// Hiding the corners removes the partition boxes too, leaving 1. Hiding the cells instead
		// leaves 8 + 7 = 15, so the partitions belong to the corner view even though they take the
		// cell colour.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowNavigatableOctreeTiles({Big}, CellValues, Hidden(), TOptional<FVector>(), GridSize); }).Num(), 1);
		EXPECT_EQ(Record([&] { NavGridDebug::ShowNavigatableOctreeTiles({Big}, Hidden(), CornerValues, TOptional<FVector>(), GridSize); }).Num(), 15);
	}

	TEST_F(AirViews, GroundToAirArrowsStartAtTheFirstImpactPoint)
	{
		NavGridDebug::FPathTileMap PathTiles;
		FKestrunePathTileData& WithoutPoints = PathTiles.Add(FKestruneTile(0, 0, 0), FKestrunePathTileData(FKestruneTile(0, 0, 0), TileSize));
		// This tile does touch an air cell, so the lack of an impact point is the only reason for
		// it to draw no arrow.
		WithoutPoints.TouchingAirTiles.Add(Cell(0, 0, 1));
		FKestrunePathTileData& WithPoints = PathTiles.Add(FKestruneTile(1, 0, 0), FKestrunePathTileData(FKestruneTile(1, 0, 0), TileSize));
		WithPoints.SetLocation(FVector(150.0, 50.0, 10.0), FVector::UpVector);
		// A second point on the same tile, higher than the first. The arrow is expected to start
		// at Z = 10, which shows that the first point is used and not the last or the highest.
		WithPoints.SetLocation(FVector(150.0, 50.0, 90.0), FVector::UpVector);
		WithPoints.TouchingAirTiles.Add(Cell(1, 0, 1));

		const TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowGroundToAirTileConnections(PathTiles, Shown(FColor::Cyan, 1.f, 0.5f)); });
		ASSERT_EQ(Drawn.Num(), 1) << "the tile without impact points draws nothing";
		EXPECT_EQ(Drawn[0].Start, FVector(150.0, 50.0, 10.0));
		EXPECT_EQ(Drawn[0].End, NavGridDebug::GetScaledOffsetLocation(FVector(150.0, 50.0, 10.0), FVector(150.0, 50.0, 150.0), 0.5f));
		EXPECT_FLOAT_EQ(Drawn[0].Radius, 10.f);
	}

	TEST_F(AirViews, NeighbourBorderCellsAreThoseTheNeighbourPresentsTouchingTheFocusedCell)
	{
		// Q (partition 0) ends at X = 400 with FocusCell; N (partition 1) presents Touching and Apart toward Q.
		const FKestruneOctreeTile FocusCell = Cell(3, 0, 0);
		const FKestruneOctreeTile Touching = Cell(4, 0, 0);
		const FKestruneOctreeTile Apart = Cell(4, 3, 0);
		// Cell(0, 0, 0) is never linked to N, so it must not turn up when N's side draws the cells
		// of Q.
		const TSharedPtr<FKestruneGridTilePart> Q = MakeAirPart({FocusCell, Cell(0, 0, 0)});
		const TSharedPtr<FKestruneGridTilePart> N = MakeAirPart({Touching, Apart}, FKestruneTile(1, 0, 0));
		// The first argument is the neighbouring part and the second the cell the calling part
		// presents to it. Each direction is added separately, and the view needs N's side to find
		// the cells that face Q.
		Q->AddAirGridTilePartConnection(N, FocusCell);
		N->AddAirGridTilePartConnection(Q, Touching);
		N->AddAirGridTilePartConnection(Q, Apart);
		// The merges come after the last connection has been added and before the first drawing,
		// so that the views see the links.
		Q->MergeWorkerThreadIntoMainThread();
		N->MergeWorkerThreadIntoMainThread();
		// Connected parts hold each other: the links go with the test, whichever way it ends.
		struct FUnlink
		{
			TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
			// A failed ASSERT returns from the test body at once. Clearing the links in a
			// destructor also covers that exit, where a call at the end of the test would be
			// skipped and the shared pointers would keep both parts alive.
			~FUnlink()
			{
				for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
				{
					Part->ClearConnections();
				}
			}
		} Unlink{{Q, N}};
		const FNavDebugDataSimple_Values Values = Shown(FColor::Orange, 1.f, 0.5f);

		// Only Q is passed in, yet the boxes are N's cells: the view reaches the neighbour through
		// Q's connections.
		TArray<FDebugDrawEntry> Drawn = Record([&] { NavGridDebug::ShowNeighborBorderAirTiles({Q}, Values, GridSize, TOptional<FVector>()); });
		EXPECT_EQ(Drawn.Num(), 2);
		EXPECT_TRUE(HasBox(Drawn, Touching.GetLocation(), 25.0));
		EXPECT_TRUE(HasBox(Drawn, Apart.GetLocation(), 25.0));

		// The focus picks a cell of Q, not the boxes to draw. (350, 50, 50) lies outside Touching,
		// which starts at X = 400, but Touching is drawn because it meets FocusCell; Apart begins
		// at Y = 300 and does not.
		Drawn = Record([&] { NavGridDebug::ShowNeighborBorderAirTiles({Q}, Values, GridSize, FocusCell.GetLocation()); });
		ASSERT_EQ(Drawn.Num(), 1);
		EXPECT_TRUE(HasBox(Drawn, Touching.GetLocation(), 25.0));

		// The point lies in tile (1, 2, 3), inside partition 0 but where Q has no air cell.
		EXPECT_EQ(Record([&] { NavGridDebug::ShowNeighborBorderAirTiles({Q}, Values, GridSize, FVector(150.0, 250.0, 350.0)); }).Num(), 0)
			<< "no air cell of Q at the focus";
		Drawn = Record([&] { NavGridDebug::ShowNeighborBorderAirTiles({nullptr, Q, N}, Values, GridSize, TOptional<FVector>()); });
		EXPECT_EQ(Drawn.Num(), 3) << "N's cells toward Q, and Q's toward N";
		EXPECT_TRUE(HasBox(Drawn, FocusCell.GetLocation(), 25.0));
	}

	// Hidden views, null parts and an unset air-tile map: nothing drawn, nothing else happens.
	TEST_F(AirViews, BadInputDrawsNothing)
	{
		const TSharedPtr<FKestruneGridTilePart> Part = MakeAirPart({Cell(0, 0, 0)});
		// Gives the part an outer cell across the face X = 0, so that the border connection view
		// has something it could draw when shown.
		Part->AddValidAirBorderTileConnections(Cell(0, 0, 0), {Cell(-1, 0, 0)});
		Part->IdentifyAirBorderTiles(GridSize);
		const NavGridDebug::FGridTileParts Parts{Part};
		const NavGridDebug::FGridTileParts NullParts{nullptr, nullptr};
		// The map is a copy of the part's air cells, held by its own shared pointer, because the
		// connection view takes a pointer and not a reference.
		const TSharedPtr<NavGridDebug::FAirTileMap> AirTiles = MakeShared<NavGridDebug::FAirTileMap>(Part->GetAirTiles());
		const FNavDebugDataSimple_Values On = Shown(FColor::Green);
		const TOptional<FVector> NoFocus;

		// The drawing calls are stored and run later by the loop, capturing by reference, so the
		// values they use are declared before the table and outlive it.
		struct FCase
		{
			const char* Name;
			std::function<void()> Draw;
		};
		// Each view appears hidden with valid input, and those that take parts or a map pointer
		// also shown with null input, so one cause at a time explains an empty result. The
		// navigable cells need both settings hidden, as the corner view draws on its own.
		const FCase Cases[] = {
			{"border cells, hidden", [&] { NavGridDebug::ShowAirBorderTiles(Parts, Hidden(), NoFocus); }},
			{"border cells, null parts", [&] { NavGridDebug::ShowAirBorderTiles(NullParts, On, NoFocus); }},
			{"border connections, hidden", [&] { NavGridDebug::ShowAirGridTileAirConnections(Parts, Hidden(), NoFocus); }},
			{"border connections, null parts", [&] { NavGridDebug::ShowAirGridTileAirConnections(NullParts, On, NoFocus); }},
			{"grid connections, hidden", [&] { NavGridDebug::ShowAirGridTileConnections(Parts, Hidden(), GridSize, TileSize, NoFocus); }},
			{"grid connections, null parts", [&] { NavGridDebug::ShowAirGridTileConnections(NullParts, On, GridSize, TileSize, NoFocus); }},
			{"flow field, hidden", [&] { NavGridDebug::ShowAirTileToGroundFlowField(Parts, Hidden(), {}, NoFocus); }},
			{"flow field, null parts", [&] { NavGridDebug::ShowAirTileToGroundFlowField(NullParts, On, {}, NoFocus); }},
			{"air to ground, hidden", [&] { NavGridDebug::ShowAirToGroundTileConnections(Part->GetAirTiles(), Hidden()); }},
			{"air connections, hidden", [&] { NavGridDebug::ShowNavigatableOctreeTileConnections(AirTiles, Hidden(), TileSize, NoFocus); }},
			{"air connections, unset map", [&] { NavGridDebug::ShowNavigatableOctreeTileConnections(nullptr, On, TileSize, NoFocus); }},
			{"navigable cells, both hidden", [&] { NavGridDebug::ShowNavigatableOctreeTiles({Cell(0, 0, 0)}, Hidden(), Hidden(), NoFocus, GridSize); }},
			{"ground to air, hidden", [&] { NavGridDebug::ShowGroundToAirTileConnections(Part->GetPathTiles(), Hidden()); }},
			{"neighbour border cells, hidden", [&] { NavGridDebug::ShowNeighborBorderAirTiles(Parts, Hidden(), GridSize, NoFocus); }},
			{"neighbour border cells, null parts", [&] { NavGridDebug::ShowNeighborBorderAirTiles(NullParts, On, GridSize, NoFocus); }},
		};
		// The shown forms of the same input do draw, so the rows above test what they say.
		EXPECT_GT(Record([&] { NavGridDebug::ShowAirBorderTiles(Parts, On, NoFocus); }).Num(), 0);
		EXPECT_GT(Record([&] { NavGridDebug::ShowAirGridTileConnections(Parts, On, GridSize, TileSize, NoFocus); }).Num(), 0);
		for (const FCase& Case : Cases)
		{
			// Record clears the recorder before it draws, so one case cannot pass its entries on
			// to the next. EXPECT lets the remaining rows run after a failure, and the name tells
			// which one failed.
			EXPECT_EQ(Record(Case.Draw).Num(), 0) << Case.Name;
		}
	}
}
