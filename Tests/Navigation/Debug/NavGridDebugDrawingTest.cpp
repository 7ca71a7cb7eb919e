// The asset-driven drawing of the navigation grid: each partition drawn through a debug asset (its
// debug capture switch, its box, the flood-fill colours, the timer log), the world grid controller's
// own views (borders, part connections, islands, missing partitions) and the memory estimate, on
// partitions analysed and linked as the game does it.
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/FileHelper.h"
#include "Engine/EngineTestHelpers.h"
#include "Object/UObject/Package.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Engine/Assets/ContentLoader.h"
#include "Navigation/Debug/NavDebugViewTestSupport.h"
#include "Navigation/Linking/LinkingTestSupport.h"

#include <gtest/gtest.h>

namespace
{
	using namespace NavDebugViewTest;

	// Partitions of 8 tiles of 100 units.
	const FVector West(400.0, 400.0, 400.0);
	// 800 units, or 8 tiles of 100, east of West, so the two partitions share the border at X =
	// 800.
	const FVector Middle(1200.0, 400.0, 400.0);
	constexpr double FloorZ = 10.0;

	// Each test builds its own scene and points the shared debug world at it. Drawings are then
	// read back from that world's recorder, so a test states what was drawn and not how.
	class NavGridDrawingTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			NavGridDebug::DebugWorld = Scene.World();
			Recorder().Clear();
		}
		void TearDown() override
		{
			// Tests install generators that capture their own locals by reference. One left in
			// place would be called by a later test after those locals are gone.
			UGX_WorldGridController::Debug_SetIslandColorRandom(nullptr);
			NavGridDebug::DebugWorld.Reset();
			// Drawing through the controller applies the asset's duration to the shared variable,
			// so it is put back for the next test.
			NavGridDebug::DrawDuration = 0.f;
		}

		FDebugDrawRecorder& Recorder() const { return Scene.World()->GetDebugDrawRecorder(); }
		TArray<FDebugDrawEntry> Record(const std::function<void()>& Draw) const
		{
			Recorder().Clear();
			Draw();
			return Recorder().GetEntries();
		}

		// A floor across the two partitions, both analysed and linked.
		void GenerateFloor()
		{
			// The floor covers X from 50 to 1550 and Y from 50 to 750. It crosses the border at
			// 800, which is what lets the two partitions link.
			Scene.Scene().Floor(FVector(800.0, 400.0, FloorZ), FVector2D(750.0, 350.0));
			ASSERT_TRUE(Scene.Generate({West, Middle}));
		}

		// Leaves the other settings at the asset's defaults, so each test switches on just the
		// views it checks. The 0.3 differs from the shared duration of zero, which shows whether a
		// drawing applied it.
		UNavDebugData* Asset(const FKestruneTile& Focus = FKestruneTile(0, 0, 0)) const
		{
			UNavDebugData* Data = NewObject<UNavDebugData>();
			Data->FocusGridTile = Focus;
			Data->DrawDuration = 0.3f;
			return Data;
		}

		// An analysed-never partition of the controller at GridTile.
		UKestruneNavGrid* EmptyGrid(const FKestruneTile& GridTile) const
		{
			const FNavGenerationData& Data = Scene.Controller()->GetNavGenerationData();
			const FVector Center = Scene.Controller()->GetGridTileCenter(GridTile);
			UKestruneNavGrid* Grid = NewObject<UKestruneNavGrid>(Scene.Controller());
			// The centre is cut to whole units, as Initialize takes an integer origin. No analysis
			// is run, so the partition has no path tiles.
			Grid->Initialize(Scene.Controller(), FIntVector(int32(Center.X), int32(Center.Y), int32(Center.Z)), Data, FString());
			return Grid;
		}

		// The edge of a partition in world units: 8 tiles of 100 give 800. The box sizes below are
		// worked out from it.
		double GridLength() const
		{
			const FNavGenerationData& Data = Scene.Controller()->GetNavGenerationData();
			return double(Data.GridSize) * double(Data.TileSize);
		}

		// Mutable so that the const helpers above can work on the scene without restriction.
		mutable FLinkingScene Scene;
	};

	// Adds up the tile maps that an analysis fills while debug capture is on. The memory estimate
	// weighs each of these entries with 156 bytes.
	int32 RecordingEntries(const UKestruneNavGrid& Grid)
	{
		int32 Count = 0;
		for (const UKestruneNavGrid::FDebugTileDataMap* Records : {&Grid.DebugConnectivityTiles, &Grid.DebugNeighborTraceTiles,
				 &Grid.DebugSurfaceTraceTiles, &Grid.DebugStandingByOverlapTiles, &Grid.DebugStandingByTraceTiles, &Grid.DebugCombinedSurfaceTiles,
				 &Grid.DebugSecondNeighborTraceTiles, &Grid.DebugSecondSurfaceTraceTiles, &Grid.DebugSecondFilteredSurfaceTiles,
				 &Grid.DebugSecondCombinedSurfaceTiles, &Grid.DebugSecondStandingByOverlapTiles, &Grid.DebugSecondStandingByTraceTiles})
		{
			Count += Records->Num();
		}
		return Count;
	}

	// Counts the tiles kept outside those maps. They weigh 12 bytes each in the estimate, so the
	// two totals have to stay separate.
	int32 RecordedTiles(const UKestruneNavGrid& Grid)
	{
		return Grid.DebugOverlappingFromTiles.Num() + Grid.DebugNoImpactPointTiles.Num() + Grid.DebugOppositeNormalTiles.Num();
	}
}

// ---- The partition's debug capture switch and the memory estimate -------------------------------------

TEST_F(NavGridDrawingTest, TheAssetsUseDebugValuesDecidesWhatTheNextAnalysisRecords)
{
	// Drawing a partition has a side effect: it copies the asset's UseDebugValues into the
	// partition. The switch acts on the next analysis, so the order here is draw, regenerate, then
	// look at the records.
	GenerateFloor();
	UKestruneNavGrid* Grid = Scene.Partition(West);
	ASSERT_NE(Grid, nullptr);
	EXPECT_FALSE(Grid->GetUseDebugValues()) << "off until a drawing turns it on";
	EXPECT_EQ(RecordingEntries(*Grid), 0);

	// The asset is left at its defaults, which have the switch on.
	Grid->Debug_ShowDebugData(*Asset());
	EXPECT_TRUE(Grid->GetUseDebugValues());
	ASSERT_TRUE(Scene.Regenerate(West));
	// Counted while the records are fresh, because the expected drop in the estimate is worked out
	// from these numbers.
	const int32 Entries = RecordingEntries(*Grid);
	const int32 Tiles = RecordedTiles(*Grid);
	ASSERT_GT(Entries, 0);
	ASSERT_FALSE(Grid->DebugOctreeLevels.IsEmpty());
	// Both estimates come from the same analysis, so they differ only by the share of the records.
	// With 100 entries and 10 tiles that would be (15600 + 120) / 1024, about 15.35.
	const float Recording = Grid->Debug_GetSize();

	UNavDebugData* Off = Asset();
	Off->UseDebugValues = false;
	Grid->Debug_ShowDebugData(*Off);
	EXPECT_FALSE(Grid->GetUseDebugValues());
	// The records stay where they are, but the estimate no longer counts them.
	EXPECT_NEAR(Recording - Grid->Debug_GetSize(), float(156.0 * Entries + 12.0 * Tiles) / 1024.f, 1e-3f);

	// A partition drawn with that asset before its analysis keeps no records of it.
	UKestruneNavGrid* Other = Scene.Partition(Middle);
	ASSERT_NE(Other, nullptr);
	// The drawing must come before Regenerate. Done afterwards, it could not influence what that
	// analysis records.
	Other->Debug_ShowDebugData(*Off);
	ASSERT_TRUE(Scene.Regenerate(Middle));
	EXPECT_EQ(RecordingEntries(*Other), 0);
	EXPECT_EQ(RecordedTiles(*Other), 0);
	EXPECT_TRUE(Other->DebugOctreeLevels.IsEmpty());
}

TEST_F(NavGridDrawingTest, TheEstimateIsZeroWithoutPartitionsAndTheFixedPartForAnEmptyOne)
{
	// Has to run before GenerateFloor, while the controller has no partitions to add up.
	EXPECT_EQ(Scene.Controller()->Debug_GetSize(), 0.f);
	UKestruneNavGrid* Grid = EmptyGrid(FKestruneTile(0, 0, 0));
	// The fixed part is 1975 bytes. The estimate is given in units of 1024 bytes, so this is about
	// 1.93.
	EXPECT_FLOAT_EQ(Grid->Debug_GetSize(), 1975.f / 1024.f);

	// Analysed partitions add their maps; the controller's estimate is the sum of its partitions'.
	GenerateFloor();
	const UKestruneNavGrid* A = Scene.Partition(West);
	const UKestruneNavGrid* B = Scene.Partition(Middle);
	ASSERT_TRUE(A != nullptr && B != nullptr);
	// A lower bound only: 1975 + 80 + 80 is 2135 bytes, or about 2.08. The exact size depends on
	// what the analysis finds.
	EXPECT_GT(A->Debug_GetSize(), (1975.f + 80.f + 80.f) / 1024.f);
	float Sum = 0.f;
	for (const auto& Pair : Scene.Controller()->GetGrids())
	{
		Sum += Pair.Value->Debug_GetSize();
	}
	// The sum includes whatever partitions the controller holds, so this stays true if the floor
	// ever needs more of them.
	EXPECT_FLOAT_EQ(Scene.Controller()->Debug_GetSize(), Sum);
}

// ---- The partition's box --------------------------------------------------------------------------------

TEST_F(NavGridDrawingTest, APartitionsBoxFollowsTheRangeItsStateAndTheLoadedGridsStyle)
{
	// One asset is changed step by step through the test, and each step builds on the settings
	// left by the one before.
	const double Length = GridLength();
	UKestruneNavGrid* Far = EmptyGrid(FKestruneTile(2, 0, 0));
	UNavDebugData* Data = Asset();
	Data->ShowGridTiles = true;
	// Data is captured by reference, so every call draws with the settings as they are at that
	// moment.
	const auto Boxes = [&](UKestruneNavGrid* Grid) { return OfShape(Record([&] { Grid->Debug_ShowDebugData(*Data); }), EDebugDrawShape::Box); };

	EXPECT_TRUE(Boxes(Far).IsEmpty()) << "two partitions away with a range of 1";
	// The partition at (2, 0, 0) is two steps from the focus, so a range of 2 just reaches it.
	Data->ShowGridTileRange = FIntVector(2, 2, 2);
	const TArray<FDebugDrawEntry> Red = Boxes(Far);
	ASSERT_EQ(Red.Num(), 1);
	// Not analysed: red, 0.4 of the edge on each side, times the size multiplier.
	EXPECT_EQ(Red[0].Color, FColor::Red);
	EXPECT_TRUE(Red[0].Start.Equals(Far->GetOrigin(), 1e-3));
	// 800 x 0.4 is 320, cut to a whole number before the multiplier is applied: 320 x 0.98 gives
	// 313.6.
	EXPECT_NEAR(Red[0].End.X, double(int32(Length * 0.4)) * 0.98, 1e-3);
	EXPECT_FLOAT_EQ(Red[0].Thickness, 2.f);
	// The asset asks for 0.3, but a partition drawn directly does not apply that. Only the
	// controller's drawing does, as the extents test checks.
	EXPECT_FLOAT_EQ(Red[0].LifeTime, 0.f) << "the partition alone leaves the shared duration alone";

	// The loaded-grids style takes over, but an unanalysed partition stays red at 0.4.
	Data->ShowLoadedGrids = Shown(FColor::Purple, 3.f, 0.9f);
	const TArray<FDebugDrawEntry> Loaded = Boxes(Far);
	ASSERT_EQ(Loaded.Num(), 1);
	EXPECT_EQ(Loaded[0].Color, FColor::Red);
	// Colour and base size still come from the unanalysed state, while multiplier and thickness
	// come from the style: 320 x 0.9 gives 288.
	EXPECT_NEAR(Loaded[0].End.X, double(int32(Length * 0.4)) * 0.9, 1e-3);
	EXPECT_FLOAT_EQ(Loaded[0].Thickness, 3.f);

	// An analysed partition with path tiles takes the style's colour at half the edge.
	GenerateFloor();
	UKestruneNavGrid* Floor = Scene.Partition(West);
	// Filtered by centre, so that only the box around the partition's own origin is looked at.
	const TArray<FDebugDrawEntry> Walkable = OfShape(Record([&] { Floor->Debug_ShowDebugData(*Data); }), EDebugDrawShape::Box).FilterByPredicate(
		[&](const FDebugDrawEntry& Entry) { return Entry.Start.Equals(Floor->GetOrigin(), 1e-3); });
	ASSERT_EQ(Walkable.Num(), 1);
	EXPECT_EQ(Walkable[0].Color, FColor::Purple);
	// Half of 800 is 400, and the multiplier of 0.9 makes it 360.
	EXPECT_NEAR(Walkable[0].End.X, Length * 0.5 * 0.9, 1e-3);

	// Neither switch: no box.
	Data->ShowLoadedGrids.Show = false;
	// Both switches have to be off, since either one alone is enough to draw the box, as the steps
	// above show.
	Data->ShowGridTiles = false;
	EXPECT_TRUE(Boxes(Far).IsEmpty());
}

// ---- Flood fill and the timer log -------------------------------------------------------------------------

TEST_F(NavGridDrawingTest, TheFirstDrawingOfTheFocusFillsTenFloodFillColoursAUserMapIsKept)
{
	// The colour map is filled in the asset itself, and only when the focus partition is drawn
	// with an empty map. The test checks that a neighbour leaves it empty and that a map with
	// entries is left as it is.
	GenerateFloor();
	UKestruneNavGrid* Grid = Scene.Partition(West);
	UNavDebugData* Data = Asset(Grid->GetGridTile());
	// A colour that is in no fixed list, so finding it at island 0 shows that it came from the
	// view's own setting.
	Data->NinthPass_ShowFloodFill.TileColor.Color = FColor(9, 8, 7, 255);
	// A neighbour partition fills nothing.
	Scene.Partition(Middle)->Debug_ShowDebugData(*Data);
	EXPECT_TRUE(Data->FloodFillColors.IsEmpty());

	Grid->Debug_ShowDebugData(*Data);
	// The position in this array is the island id: 0 takes the view's colour, and 1 to 9 take the
	// fixed ones.
	const FColor Expected[] = {FColor(9, 8, 7, 255), FColor::Blue, FColor::Red, FColor::White, FColor::Yellow, FColor::Purple, FColor::Orange,
		FColor::Emerald, FColor::Turquoise, FColor::Magenta};
	ASSERT_EQ(Data->FloodFillColors.Num(), 10);
	for (int32 Island = 0; Island < 10; ++Island)
	{
		// Checked first because the subscript below requires the key to exist.
		ASSERT_NE(Data->FloodFillColors.Find(Island), nullptr) << Island;
		EXPECT_EQ(Data->FloodFillColors[Island], Expected[Island]) << Island;
	}
	Grid->Debug_ShowDebugData(*Data);
	EXPECT_EQ(Data->FloodFillColors.Num(), 10);

	UNavDebugData* User = Asset(Grid->GetGridTile());
	// A single entry under id 4 is enough to make the map count as the user's own, so the ten
	// colours must not be added.
	User->FloodFillColors.Add(4, FColor::Black);
	User->NinthPass_ShowFloodFill.ShowTiles = true;
	const TArray<FDebugDrawEntry> Boxes = OfShape(Record([&] { Grid->Debug_ShowDebugData(*User); }), EDebugDrawShape::Box);
	EXPECT_EQ(User->FloodFillColors.Num(), 1);
	// Each path tile gets a box, although the map holds a single colour.
	EXPECT_EQ(Boxes.Num(), Grid->GetPathTiles().Pin()->Num()) << "every path tile drawn in its island's colour";
}

TEST_F(NavGridDrawingTest, TheTimerLogPrintsEachDurationOnceAndNothingWithoutOne)
{
	// A duration is taken during an analysis while its timer is on, and printing it uses it up.
	// Each part of the test therefore depends on whether an analysis ran since the last print.
	GenerateFloor();
	UGX_WorldGridController* Controller = Scene.Controller();
	TMap<FName, bool> Timers;
	// This first call only serves to learn the names of the timers. The loop then switches each of
	// them on.
	Controller->GetRuntimePerformance(Timers);
	ASSERT_FALSE(Timers.IsEmpty());
	for (const auto& Timer : Timers)
	{
		Controller->SetRuntimePerformance(Timer.Key, true);
	}
	// The analysis again, with every timer on.
	ASSERT_TRUE(Scene.Regenerate(West));
	UKestruneNavGrid* Grid = Scene.Partition(West);
	UNavDebugData* Data = Asset(Grid->GetGridTile());
	Data->WorldGridController = Controller;

	{
		FScopedLogCapture Capture(false);
		Grid->Debug_ShowDebugData(*Data);
		const TArray<FCapturedLogLine> Lines = Capture.GetLines().FilterByPredicate([](const FCapturedLogLine& Line) { return Line.Category == FName(TEXT("LogTemp")); });
		// At least one duration and the closing line. Fewer would mean that no timer was measured,
		// and the loop below would check nothing.
		ASSERT_GE(Lines.Num(), 2) << *Capture.ToString();
		// Stops one short of the end, because the last line is the separator and has a different
		// form.
		for (int32 Index = 0; Index + 1 < Lines.Num(); ++Index)
		{
			EXPECT_TRUE(Lines[Index].Message.EndsWith(TEXT(" ms."))) << *Lines[Index].Message;
			EXPECT_TRUE(Lines[Index].Message.Contains(TEXT(" took "))) << *Lines[Index].Message;
		}
		EXPECT_EQ(Lines.Last().Message, FString(TEXT("-----")));
	}
	{
		// Each duration is reported once: a second drawing has none left, and logs nothing at all.
		FScopedLogCapture Capture(false);
		Grid->Debug_ShowDebugData(*Data);
		// Not even the separator is printed when there are no durations.
		EXPECT_EQ(Capture.Count(FName(TEXT("LogTemp")), ELogVerbosity::NoLogging), 0) << *Capture.ToString();
	}
	{
		// Without the asset's controller nothing is asked.
		ASSERT_TRUE(Scene.Regenerate(West));
		Data->WorldGridController.Reset();
		FScopedLogCapture Capture(false);
		Grid->Debug_ShowDebugData(*Data);
		EXPECT_EQ(Capture.Count(FName(TEXT("LogTemp")), ELogVerbosity::NoLogging), 0) << *Capture.ToString();
		// The partition's own form asks its own controller.
		Grid->Debug_ShowAlgorithmPerformance();
		// The drawing without a controller used up nothing, so the durations are still there for
		// this call to print.
		EXPECT_TRUE(Capture.Contains(TEXT("-----")));
	}
}

// ---- The controller's views ------------------------------------------------------------------------------

TEST_F(NavGridDrawingTest, TheExtentsViewExaminesTheRangeAndBoxesOnlyMissingPartitions)
{
	// The range of 1 around the focus covers 3 x 3 x 3 = 27 grid tiles. West and Middle fill two
	// of them, which leaves 25 to be marked as missing.
	GenerateFloor();
	UNavDebugData* Data = Asset(FKestruneTile(0, 0, 0));
	Data->ShowGridTiles = true;
	const TArray<FDebugDrawEntry> Entries = Record([&] { Scene.Controller()->Debug_ShowDebugData(*Data); });
	// Colour and thickness together pick out the markers of missing partitions from the other
	// boxes of the same drawing.
	const TArray<FDebugDrawEntry> Missing = Entries.FilterByPredicate(
		[](const FDebugDrawEntry& Entry) { return Entry.Shape == EDebugDrawShape::Box && Entry.Color == FColor::Blue && Entry.Thickness == 8.f; });
	ASSERT_EQ(Missing.Num(), 27 - 2);
	const double Length = GridLength();
	for (int32 X = -1; X <= 1; ++X)
	{
		for (int32 Y = -1; Y <= 1; ++Y)
		{
			for (int32 Z = -1; Z <= 1; ++Z)
			{
				const FKestruneTile GridTile(X, Y, Z);
				const bool bExists = Scene.Controller()->GetGrids().Contains(GridTile);
				// Checks both directions: a missing partition must have its box of half size 400,
				// and an existing one must have none.
				EXPECT_EQ(HasBox(Missing, Scene.Controller()->GetGridTileCenter(GridTile), Length / 2.0), !bExists) << X << " " << Y << " " << Z;
			}
		}
	}
	for (const FDebugDrawEntry& Entry : Entries)
	{
		// Drawn through the controller, so the 0.3 reaches all entries, unlike the partition drawn
		// on its own, which leaves the shared duration as it was.
		EXPECT_FLOAT_EQ(Entry.LifeTime, 0.3f) << "the asset's duration";
	}
}

TEST_F(NavGridDrawingTest, BorderTilesOfTheFocusFaceTheNeighboursTiles)
{
	// The expected tiles are taken from the controller's own border query. The test then checks
	// that the view draws exactly one box for each of them, in the right colour and place.
	GenerateFloor();
	UKestruneNavGrid* Grid = Scene.Partition(West);
	UNavDebugData* Data = Asset(Grid->GetGridTile());
	Data->ShowValidBorderTiles.ShowTiles = true;
	Data->ShowValidBorderTiles.ShowTraces = true;
	TSet<FKestruneTile> Facing, Own;
	// The first set receives the neighbours' tiles and the second those of the given partition.
	// Swapping them would swap the expected colours.
	Scene.Controller()->GetBorderTilesForGrid(Facing, Own, Grid);
	ASSERT_FALSE(Own.IsEmpty());
	const int32 TileSize = Scene.Controller()->GetTileSize();
	const TArray<FDebugDrawEntry> Boxes = OfShape(Record([&] { Scene.Controller()->Debug_ShowDebugData(*Data); }), EDebugDrawShape::Box);
	const FNavDebugData_TileData& View = Data->ShowValidBorderTiles;
	const double Half = TileSize * 0.5 * View.TileColor.SizeMultiplier;
	const TArray<FDebugDrawEntry> OwnBoxes = Boxes.FilterByPredicate([&](const FDebugDrawEntry& Entry) { return Entry.Color == View.TileColor.Color; });
	// The facing tiles are drawn in the view's trace colour, which the asset leaves at its
	// default. Only the colour separates the two groups, so they must not be set to the same
	// value.
	const FColor TraceColor(0, 255, 204, 204);
	const TArray<FDebugDrawEntry> FacingBoxes = Boxes.FilterByPredicate([&](const FDebugDrawEntry& Entry) { return Entry.Color == TraceColor; });
	EXPECT_EQ(OwnBoxes.Num(), Own.Num());
	EXPECT_EQ(FacingBoxes.Num(), Facing.Num());
	for (const FKestruneTile& Tile : Own)
	{
		EXPECT_TRUE(HasBox(OwnBoxes, UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true), Half));
		// Converts each tile back to its partition, to make sure that the second set really
		// belongs to the focus.
		EXPECT_EQ(Scene.Controller()->GetGridTileOfLocation(UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true)), Grid->GetGridTile());
	}
	for (const FKestruneTile& Tile : Facing)
	{
		EXPECT_TRUE(HasBox(FacingBoxes, UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true), Half));
	}

	// A focus without a partition draws no border.
	UNavDebugData* Nowhere = Asset(FKestruneTile(5, 5, 5));
	// The same view settings as before, so the missing partition at the focus is the only reason
	// for an empty result.
	Nowhere->ShowValidBorderTiles = Data->ShowValidBorderTiles;
	EXPECT_TRUE(OfShape(Record([&] { Scene.Controller()->Debug_ShowDebugData(*Nowhere); }), EDebugDrawShape::Box).IsEmpty());
}

TEST_F(NavGridDrawingTest, AConnectedPartDrawsItsBoxTwoTilesUpAndTheNeighboursOneUp)
{
	// The boxes are raised by different amounts so that both ends stay apart and the arrow between
	// them can be seen: two tiles for the part and one for each neighbour.
	GenerateFloor();
	const TArray<TSharedPtr<FKestruneGridTilePart>> WestParts = Scene.GroundParts(West);
	// The floor has no gaps, so West has a single part on the ground and the choice of index 0 is
	// clear.
	ASSERT_EQ(WestParts.Num(), 1);
	const TSharedPtr<FKestruneGridTilePart> Part = WestParts[0];
	const FKestruneGridTilePart::FPartConnectionMap Connections = Part->GetGridTilePartConnections();
	ASSERT_FALSE(Connections.IsEmpty());
	UNavDebugData* Data = Asset();
	FNavDebugData_TileData& View = Data->ShowGridTilePartConnections;
	View.ShowTiles = true;
	View.ShowImpactPointArrows = true;
	// The values are colour, thickness and size multiplier. Red 10 is low enough for the
	// neighbour's shade to wrap: 10 - 25 becomes 241, while green goes plainly from 200 to 175.
	View.TileColor = FNavDebugData_Values(FColor(10, 200, 240, 255), 1.5f, 0.5f);
	View.ImpactPointArrowColor = FNavDebugData_Values(FColor::Yellow, 2.f, 1.f);
	const TArray<FDebugDrawEntry> Entries = Record([&] { Scene.Controller()->Debug_ShowDebugData(*Data); });

	const int32 TileSize = Scene.Controller()->GetTileSize();
	const FVector Up(0.0, 0.0, double(TileSize));
	const FVector Own = UTileFunctionLibrary::GetWorldByTile(Part->GetCenterTile(), TileSize, true) + Up * 2.0;
	// Half a tile is 50, and the multiplier of 0.5 makes it 25. The neighbours' boxes use the same
	// size.
	const double Half = TileSize * 0.5 * 0.5;
	EXPECT_TRUE(HasBox(OfShape(Entries, EDebugDrawShape::Box).FilterByPredicate([](const FDebugDrawEntry& E) { return E.Color == FColor(10, 200, 240, 255); }),
		Own, Half));
	for (const auto& Connection : Connections)
	{
		const FVector Neighbour = UTileFunctionLibrary::GetWorldByTile(Connection.Key->GetCenterTile(), TileSize, true) + Up;
		// The neighbour's colour: 25 less red and green, 25 more blue, wrapping as 8 bits (240 + 25 = 9).
		EXPECT_TRUE(HasBox(OfShape(Entries, EDebugDrawShape::Box).FilterByPredicate([](const FDebugDrawEntry& E) { return E.Color == FColor(241, 175, 9, 255); }),
			Neighbour, Half));
		// The arrow runs from the raised centre of the part to that of the neighbour. Its head is
		// 20 units times the multiplier of 1.
		EXPECT_TRUE(OfShape(Entries, EDebugDrawShape::DirectionalArrow).ContainsByPredicate([&](const FDebugDrawEntry& E) {
			return E.Start.Equals(Own, 1e-3) && E.End.Equals(Neighbour, 1e-3) && E.Color == FColor::Yellow && E.Radius == 20.f;
		}));
	}
}

TEST_F(NavGridDrawingTest, IslandColoursComeFromTheGeneratorAndStayAcrossDrawingsAndASave)
{
	// Two floors across both partitions with a gap between them: two islands.
	Scene.Scene().Floor(FVector(800.0, 200.0, FloorZ), FVector2D(750.0, 150.0)).Floor(FVector(800.0, 625.0, FloorZ), FVector2D(750.0, 125.0));
	// The floors cover Y from 50 to 350 and from 500 to 750. The strip of 150 units between them
	// keeps the two islands from linking.
	ASSERT_TRUE(Scene.Generate({West, Middle}));
	const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Islands = Scene.Controller()->GetIslandIdToGridTileParts();
	ASSERT_TRUE(Islands.IsValid());
	ASSERT_GE(Islands->Num(), 2);

	// Draws of 1000, 2000, 3000, ... give B = 7, G = 15, R = 23 for the first island.
	int32 Draw = 0;
	// Replaces the random source with a counter, which makes the colours predictable and also
	// tells how often the generator was asked. Draw is captured by reference, and TearDown removes
	// the lambda again.
	UGX_WorldGridController::Debug_SetIslandColorRandom([&Draw]() { return (++Draw) * 1000; });
	// Has to exist before the asset is saved, since the copy below is written into its content
	// folder and loaded from there.
	EngineTest::FTempProject Project;
	UPackage* Package = CreatePackage(TEXT("/Game/Debug/DA_IslandColours"));
	// Unlike the other assets here, this one lives in a named package, from which the name of the
	// saved file follows.
	UNavDebugData* Data = NewObject<UNavDebugData>(Package, FName(TEXT("DA_IslandColours")));
	Data->ShowGridTilePartIslands.ShowTiles = true;
	Data->ShowGridTilePartIslands.ShowImpactPointArrows = true;
	// Returns the box colours in drawing order, so comparing two results also compares the order.
	const auto IslandBoxes = [&](UNavDebugData* With)
	{
		TArray<FColor> Colors;
		for (const FDebugDrawEntry& Entry : OfShape(Record([&] { Scene.Controller()->Debug_ShowDebugData(*With); }), EDebugDrawShape::Box))
		{
			Colors.Add(Entry.Color);
		}
		return Colors;
	};
	const TArray<FColor> First = IslandBoxes(Data);
	EXPECT_EQ(Data->GridTilePartIslandColors.Num(), Islands->Num());
	EXPECT_EQ(Draw, 3 * Islands->Num()) << "three draws per new island";
	TArray<FColor> Made;
	for (int32 Island = 0; Island < Islands->Num(); ++Island)
	{
		const int32 Base = Island * 3;
		// The draws come in the order blue, green, red, and fractions are cut off. The second
		// island uses draws 4 to 6: 4000, 5000 and 6000 give 31, 39 and 46, that is FColor(46, 39,
		// 31).
		Made.Add(FColor(uint8(int32((Base + 3) * 1000 * 0.007812738)), uint8(int32((Base + 2) * 1000 * 0.007812738)),
			uint8(int32((Base + 1) * 1000 * 0.007812738)), 255));
	}
	for (const auto& Pair : Data->GridTilePartIslandColors)
	{
		// Only membership is checked, because which island draws first is not part of what is
		// promised.
		EXPECT_TRUE(Made.Contains(Pair.Value)) << Pair.Key;
	}
	EXPECT_TRUE(Made.Contains(FColor(23, 15, 7, 255)));
	for (const FColor& Color : First)
	{
		EXPECT_TRUE(Made.Contains(Color));
	}

	// A copy, so the later comparison does not depend on the asset that is drawn again in between.
	const TMap<int32, FColor> Stored = Data->GridTilePartIslandColors;
	EXPECT_EQ(IslandBoxes(Data), First) << "the same colours on the next drawing";
	// The counter has not moved, so the second drawing took its colours from the asset's map and
	// did not ask the generator.
	EXPECT_EQ(Draw, 3 * Islands->Num()) << "no new draws for known islands";
	FString Error;
	ASSERT_TRUE(Data->SaveAsset(&Error)) << *Error;
	// The saved file read back as another asset.
	FString Text;
	ASSERT_TRUE(FFileHelper::LoadFileToString(Text, *FPaths::Combine(FPaths::ProjectContentDir(), TEXT("Debug/DA_IslandColours.json"))));
	// Written under a second name, because loading the first would find the asset that is still in
	// memory instead of reading the file.
	Project.Write("Content/Debug/DA_IslandColoursCopy.json", std::string(*Text));
	// LoadObject below depends on these hooks to read the content files, so they have to be
	// installed first.
	ContentLoader::InstallLoaderHooks();
	UNavDebugData* Loaded = LoadObject<UNavDebugData>(nullptr, TEXT("/Game/Debug/DA_IslandColoursCopy"));
	ASSERT_NE(Loaded, nullptr);
	EXPECT_EQ(Loaded->GridTilePartIslandColors.Num(), Stored.Num());
	for (const auto& Pair : Stored)
	{
		ASSERT_NE(Loaded->GridTilePartIslandColors.Find(Pair.Key), nullptr);
		EXPECT_EQ(Loaded->GridTilePartIslandColors[Pair.Key], Pair.Value);
	}
	EXPECT_EQ(IslandBoxes(Loaded), First) << "the saved colours draw the same";
	// The loaded map already knows each island, so drawing with it asks for no new colours either.
	EXPECT_EQ(Draw, 3 * Islands->Num());
}

TEST_F(NavGridDrawingTest, AnIslandColourIsCappedAndTakesLow15Bits)
{
	int32 Draw = 0;
	// Used up in the order blue, green, red. There is one value for each channel, so a fourth draw
	// would read past the end of the array.
	const int32 Values[] = {0x7FFF, 0x18000 | 100, 0};
	UGX_WorldGridController::Debug_SetIslandColorRandom([&]() { return Values[Draw++]; });
	// 32767 x 0.007812738 = 255.99 (255); only 100 of 0x18064 counts (0.78, so 0); 0.
	EXPECT_EQ(UGX_WorldGridController::Debug_MakeIslandColor(), FColor(0, 0, 255, 255));
}

TEST_F(NavGridDrawingTest, TheHeavyViewsDrawOnTheFocusOnlyAndNothingWithoutTraceProfiles)
{
	GenerateFloor();
	UKestruneNavGrid* Focus = Scene.Partition(West);
	UKestruneNavGrid* Neighbour = Scene.Partition(Middle);
	for (UKestruneNavGrid* Grid : {Focus, Neighbour})
	{
		// Drawn once only to switch debug capture on. The views below read the records, which the
		// analysis that follows has to fill first.
		Grid->Debug_ShowDebugData(*Asset());
	}
	ASSERT_TRUE(Scene.Regenerate(West));
	ASSERT_TRUE(Scene.Regenerate(Middle));
	ASSERT_FALSE(Focus->DebugCombinedSurfaceTiles.IsEmpty());
	ASSERT_FALSE(Neighbour->DebugCombinedSurfaceTiles.IsEmpty());

	// A pass view: the focus partition only.
	UNavDebugData* Data = Asset(Focus->GetGridTile());
	Data->FifthPass_ShowWalkableTiles.ShowTiles = true;
	// Middle does have records, as asserted above, so it stays empty only because it is not the
	// focus.
	EXPECT_TRUE(Record([&] { Neighbour->Debug_ShowDebugData(*Data); }).IsEmpty());
	EXPECT_FALSE(OfShape(Record([&] { Focus->Debug_ShowDebugData(*Data); }), EDebugDrawShape::Box).IsEmpty());

	// The fifth-pass tiles of the focus and its neighbours with ShowMainGridNeighborTiles: a box per record.
	UNavDebugData* Neighbours = Asset(Focus->GetGridTile());
	Neighbours->ShowMainGridNeighborTiles = true;
	Neighbours->FifthPass_ShowImpactPoints.ShowTiles = true;
	Neighbours->FifthPass_NeighborGrid_ShowImpactPoints.ShowTiles = true;
	const TArray<FDebugDrawEntry> NeighbourBoxes = OfShape(Record([&] { Neighbour->Debug_ShowDebugData(*Neighbours); }), EDebugDrawShape::Box);
	// The first and the second set of combined surface records each have their own view, and both
	// are on, so the box count is the sum of the two.
	EXPECT_EQ(NeighbourBoxes.Num(), Neighbour->DebugCombinedSurfaceTiles.Num() + Neighbour->DebugSecondCombinedSurfaceTiles.Num());
	// Middle is at (1, 0, 0), three steps from this focus, and so is not one of its neighbours.
	UNavDebugData* Far = Asset(FKestruneTile(4, 0, 0));
	Far->ShowMainGridNeighborTiles = true;
	Far->FifthPass_ShowImpactPoints.ShowTiles = true;
	EXPECT_TRUE(Record([&] { Neighbour->Debug_ShowDebugData(*Far); }).IsEmpty()) << "neither the focus nor one of its neighbours";

	// Generation data without trace profiles: nothing is drawn, the switch still follows the asset.
	FNavGenerationData Bare = Scene.Controller()->GetNavGenerationData();
	// Changes a local copy, so the controller and its partitions keep their trace profiles.
	Bare.TraceProfiles = nullptr;
	UKestruneNavGrid* Unprofiled = NewObject<UKestruneNavGrid>(Scene.Controller());
	Unprofiled->Initialize(Scene.Controller(), FIntVector(400, 400, 400), Bare, FString());
	UNavDebugData* Boxes = Asset();
	Boxes->ShowGridTiles = true;
	// The origin at 400 lies in the focus tile and the box switch is on, so the missing profiles
	// alone keep this empty.
	EXPECT_TRUE(Record([&] { Unprofiled->Debug_ShowDebugData(*Boxes); }).IsEmpty());
	// The switch is therefore copied from the asset before the drawing gives up.
	EXPECT_TRUE(Unprofiled->GetUseDebugValues());
}

TEST_F(NavGridDrawingTest, TheGridTileNumbersDrawOnlyBehindTheirSwitch)
{
	GenerateFloor();
	ASSERT_FALSE(UGX_WorldGridController::bDebugDrawGridTileNumbers) << "nothing in the game turns it on";
	EXPECT_TRUE(Record([&] { Scene.Controller()->Debug_DrawDebugRuntime(); }).IsEmpty());
	UGX_WorldGridController::bDebugDrawGridTileNumbers = true;
	// This view takes no asset, so its life time comes from the shared variable, which is set by
	// hand here.
	NavGridDebug::DrawDuration = 0.2f;
	const TArray<FDebugDrawEntry> Strings = OfShape(Record([&] { Scene.Controller()->Debug_DrawDebugRuntime(); }), EDebugDrawShape::String);
	// Put back before the first assertion that could end the test, because the switch is static
	// and would otherwise stay on for later tests.
	UGX_WorldGridController::bDebugDrawGridTileNumbers = false;
	// One label for each active partition.
	ASSERT_EQ(Strings.Num(), Scene.Controller()->GetNumActiveGrids());
	const UKestruneNavGrid* Grid = Scene.Partition(Middle);
	// Middle is one step along X from the origin tile, which gives the text X=1 Y=0 Z=0, placed at
	// the centre of the partition.
	EXPECT_TRUE(Strings.ContainsByPredicate([&](const FDebugDrawEntry& Entry) {
		return Entry.Text == FString(TEXT("X=1 Y=0 Z=0")) && Entry.Start.Equals(Grid->GetOrigin(), 1e-3) && Entry.Color == FColor::Yellow
			&& Entry.bDrawShadow && Entry.LifeTime == 0.2f;
	}));
}
