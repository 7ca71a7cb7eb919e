// The navigation test actor in an editor world that the editor's viewports tick, on two floors it analyses
// itself (its own controller, the navigation subsystem ticked from its tick): the reachability test, the
// timed test path and its drawing, and the probes: the closest part and tile, the random tile in a ring,
// the nearby partitions, the octree cells of a point and the ground tile a point in the air leads to.
//
// Floor A spans X 0 to 3200 and Y 0 to 1600 (partitions (0, 0, 0) and (1, 0, 0)); floor B lies beyond a
// gap of 200, Y 1800 to 3200; both have their top at Z 10.
#include "Core/Math/MathUtility.h"
#include "Core/HAL/PlatformProcess.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGridSystemController.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridGround.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Editor/EditorNavTestSupport.h"
#include "Object/Reflection/PropertyEditing.h"
#include "Physics/Debug/DebugDrawRecorder.h"
#include "TestSupport/TestSceneBuilder.h"

#include <gtest/gtest.h>

using namespace EditorNavTest;

namespace
{
	// Z of both floor tops, passed to the scene builder as the height of each floor.
	constexpr double FloorZ = 10.0;
	// The tool stands over tile (8, 8, 0) of floor A.
	const FVector ToolLocation(850.0, 850.0, 60.0);
	// A point 40 above floor B, level with the centre of its tile (8, 24, 0) and straight across
	// the gap from the tool.
	const FVector OnB(850.0, 2450.0, 50.0);

	// The analysis is slow, so one world, tool and controller serve the whole suite. A value that
	// a test writes to Tool therefore stays for the tests after it, which is why several of them
	// put the probe settings back at their end.
	class EditorNavSceneTest : public ::testing::Test
	{
	protected:
		static void SetUpTestSuite()
		{
			SkarnNavigationDebug::bGenerate = true;
			Asset = LoadSmallCharacterAsset();
			// Returning early leaves bReady false, so SetUp fails each test instead of letting it
			// use null pointers.
			if (Asset == nullptr)
			{
				return;
			}
			World = new FTestWorld(EWorldType::Editor, false);
			(*World)->AddSubsystem<UKestruneSkarnNavigationSubsystem>();
			// The second argument is the half extent: centre Y 800 with 800 gives Y 0 to 1600, and
			// centre Y 2500 with 700 gives 1800 to 3200.
			FTestSceneBuilder(*World)
				.Floor(FVector(1600.0, 800.0, FloorZ), FVector2D(1600.0, 800.0))
				.Floor(FVector(1600.0, 2500.0, FloorZ), FVector2D(1600.0, 700.0));
			Tool = SpawnTool(*World, ToolLocation, Asset);
			// One request of the partition and its neighbours; the viewport ticks hand the results over.
			Tool->RunOnce();
			// The limit keeps a stuck analysis from hanging the suite. Each pass advances the
			// editor by 0.02 s and sleeps for a real millisecond, which gives work on other
			// threads time to finish.
			for (int32 Frame = 0; Frame < 3000; ++Frame)
			{
				TickViewports(*World, 0.02f);
				// Asked again in each pass, because the tool may not have a controller yet.
				Controller = OwnGridController(*Tool);
				// The 27 grids are the tool's partition and its neighbours, 3 * 3 * 3. The count
				// alone is reached before the work is done, so the queues must also have settled
				// and each active grid must be generated.
				if (Controller != nullptr && Controller->GetNumActiveGrids() >= 27 && IsSettled(*Controller)
					&& Controller->GetNumGeneratedGrids() == Controller->GetNumActiveGrids())
				{
					bReady = true;
					break;
				}
				FPlatformProcess::Sleep(0.001f);
			}
			// Reports how far the analysis got; the tests themselves then fail in SetUp.
			if (!bReady && Controller != nullptr)
			{
				ADD_FAILURE() << "grids " << Controller->GetNumActiveGrids() << " generated " << Controller->GetNumGeneratedGrids() << " queued "
							  << Controller->GetNumQueuedGridsToAnalyze() << " in analysis " << Controller->GetNumGridsInAnalysis() << " tasks "
							  << Controller->GetNumQueuedWorldGridTasks();
			}
		}
		static void TearDownTestSuite()
		{
			// The tool and the controller belong to this world, so their pointers are cleared with
			// it. Resetting bReady makes a repeated run of the suite wait for its own analysis.
			delete World;
			World = nullptr;
			Tool = nullptr;
			Controller = nullptr;
			bReady = false;
			NavGridDebug::DebugWorld.Reset();
		}
		void SetUp() override
		{
			ASSERT_TRUE(bReady) << "the tool analysed its 27 partitions in the editor";
			// Set anew for each test, since drawing goes through these globals. The duration of
			// 0.5 is also the value the ring test expects to find restored.
			NavGridDebug::DebugWorld = World->Get();
			NavGridDebug::DrawDuration = 0.5f;
			// The recorder belongs to the shared world, so entries of the previous test would
			// otherwise be counted here.
			Recorder().Clear();
		}

		static FDebugDrawRecorder& Recorder() { return (*World)->GetDebugDrawRecorder(); }
		static TArray<FDebugDrawEntry> Entries(EDebugDrawShape Shape, const FColor& Color)
		{
			return Recorder().GetEntries().FilterByPredicate(
				[Shape, Color](const FDebugDrawEntry& Entry) { return Entry.Shape == Shape && Entry.Color == Color; });
		}
		// One viewport tick with only the given switches of the tool on; they are switched off after it.
		static void TickWith(std::initializer_list<bool*> Switches)
		{
			// The pointers lead to bool properties of the tool, which it reads during the viewport
			// tick. Switching them off again keeps a probe from drawing in the next tick.
			for (bool* Switch : Switches)
			{
				*Switch = true;
			}
			TickViewports(*World, 0.02f);
			for (bool* Switch : Switches)
			{
				*Switch = false;
			}
		}

		static inline FTestWorld* World = nullptr;
		static inline UNavGenerationDataAsset* Asset = nullptr;
		static inline AKestruneEditorNavSystem* Tool = nullptr;
		static inline UGX_WorldGridController* Controller = nullptr;
		static inline bool bReady = false;
	};
}

// Runs the test three times on one tool, so a result left from the case before would show up as a
// wrong answer.
TEST_F(EditorNavSceneTest, TheReachabilityTestAnswersByTheDistanceToThePlannedTargetTile)
{
	struct FCase
	{
		const char* Label;
		FVector End;
		const TCHAR* Expected;
	};
	// End points are relative to the tool at (850, 850, 60). The first is (2450, 850, 50) in the
	// world, the centre of tile (24, 8, 0) in partition (1, 0, 0); the second is at Z 1000, far
	// above any floor tile; the third is OnB, beyond the gap.
	const FCase Cases[] = {
		{"a tile centre in the next partition", FVector(1600.0, 0.0, -10.0), TEXT("Has path!")},
		{"high above the floor", FVector(0.0, 0.0, 940.0), TEXT("Has no path")},
		{"on the other floor", OnB - ToolLocation, TEXT("Has no path")},
	};
	for (const FCase& Case : Cases)
	{
		Tool->EndPathLocation = Case.End;
		Tool->TestPath = true;
		Recorder().Clear();
		// Writing the property directly triggers nothing, so the test sends the change notice that
		// an edit would. The tool answers within the call and sets TestPath back to false, like a
		// button.
		EXPECT_TRUE(PropertyEditing::NotifyPropertyChanged(Tool, FName(TEXT("TestPath"))));
		EXPECT_FALSE(Tool->TestPath);
		EXPECT_EQ(Tool->TestPathResult, FString(Case.Expected)) << Case.Label;
		// One box and one sphere are drawn whether or not a path exists.
		EXPECT_EQ(Entries(EDebugDrawShape::Box, FColor::White).Num(), 1) << Case.Label;
		EXPECT_EQ(Entries(EDebugDrawShape::Sphere, FColor::White).Num(), 1) << Case.Label;
	}
}

TEST_F(EditorNavSceneTest, TheTestPathDrawsTheFirstTileOfEachNewPartitionBlueAndKeepsItsPartColours)
{
	Tool->StartPathLocation = FVector(0.0, 0.0, -10.0);
	Tool->EndPathLocation = FVector(1600.0, 0.0, -10.0);
	TickWith({&Tool->TryCalculatePath});
	const TArray<FDebugDrawEntry> Points = Recorder().GetEntries().FilterByPredicate([](const FDebugDrawEntry& Entry) {
		return Entry.Shape == EDebugDrawShape::Point && (Entry.Color == FColor::Cyan || Entry.Color == FColor::Blue);
	});
	ASSERT_GT(Points.Num(), 10);
	// A partition is 16 tiles of 100, so 1600 units wide. The walk starts in the tool's partition
	// (0, 0, 0), which means that points there are not new and stay cyan.
	FKestruneTile Current = UTileFunctionLibrary::GetGridTileByWorld(ToolLocation, 16, 100);
	int32 Blue = 0;
	for (const FDebugDrawEntry& Point : Points)
	{
		const FKestruneTile Grid = UTileFunctionLibrary::GetGridTileByWorld(Point.Start, 16, 100);
		EXPECT_EQ(Point.Color == FColor::Blue, Grid != Current) << *Point.Start.ToString();
		Blue += Point.Color == FColor::Blue ? 1 : 0;
		// Moving on after each point makes only the first tile behind a border differ. The path
		// runs from X 850 to 2450 and crosses the border at 1600 once, hence one blue point.
		Current = Grid;
		EXPECT_FLOAT_EQ(Point.Radius, 2.f);
	}
	EXPECT_EQ(Blue, 1) << "the path enters one new partition";

	// A box per part on the path, in the colour kept for its index; an edited colour stays.
	ASSERT_GE(Tool->PathColors.Num(), 2);
	// A copy taken before the edit, to show that planning again leaves the other colours alone.
	const TMap<int32, FColor> Colors = Tool->PathColors;
	// Add on a key that exists replaces its value, so the map keeps its size.
	Tool->PathColors.Add(0, FColor::Black);
	Recorder().Clear();
	TickWith({&Tool->TryCalculatePath});
	EXPECT_EQ(Tool->PathColors.Num(), Colors.Num());
	EXPECT_EQ(Tool->PathColors.FindChecked(0), FColor::Black);
	EXPECT_EQ(Tool->PathColors.FindChecked(1), Colors.FindChecked(1));
	EXPECT_EQ(Entries(EDebugDrawShape::Box, FColor::Black).Num(), 1);
	EXPECT_FALSE(Tool->GetIsRequestingPath()) << "only while planning";
}

TEST_F(EditorNavSceneTest, TheClosestGroundTileOfAPathTileIsItselfAndOfAPointInTheAirTheFloorBelow)
{
	const FKestruneTile Floor(8, 8, 0);
	// Makes sure the point lies on a path tile; otherwise the next check would test the search
	// through the air instead.
	ASSERT_EQ(Controller->GetPathingTile(FVector(850.0, 850.0, 50.0)), TOptional<FKestruneTile>(Floor));
	EXPECT_EQ(SkarnNavGrid::FindClosestGroundTile(FVector(850.0, 850.0, 50.0), *Controller, -1), TOptional<FKestruneTile>(Floor));
	// The same column six tiles higher, at Z 650, so the answer has to come from a search down
	// through the air.
	EXPECT_EQ(SkarnNavGrid::FindClosestGroundTile(FVector(850.0, 850.0, 650.0), *Controller, -1), TOptional<FKestruneTile>(Floor));

	// The island filter: floor B's point has a ground tile on B's island only.
	const TSharedPtr<FKestruneGridTilePart> PartA = Controller->GetGridTilePartByTile(Floor);
	const TOptional<FKestruneTile> TileB = Controller->GetPathingTile(OnB);
	ASSERT_TRUE(PartA.IsValid());
	ASSERT_TRUE(TileB.IsSet());
	const TSharedPtr<FKestruneGridTilePart> PartB = Controller->GetGridTilePartByTile(*TileB);
	ASSERT_TRUE(PartB.IsValid());
	// The filter checks below mean something only if the two floors really are different islands.
	ASSERT_NE(PartA->GetIslandId(), PartB->GetIslandId()) << "the gap parts the floors";
	const FVector AboveB = OnB + FVector(0.0, 0.0, 600.0);
	// An island id of -1 accepts any island. With B's id the answer is the same, and with A's id
	// the search gives no tile rather than one from the wrong island.
	EXPECT_EQ(SkarnNavGrid::FindClosestGroundTile(AboveB, *Controller, -1), TileB);
	EXPECT_EQ(SkarnNavGrid::FindClosestGroundTile(AboveB, *Controller, PartB->GetIslandId()), TileB);
	EXPECT_FALSE(SkarnNavGrid::FindClosestGroundTile(AboveB, *Controller, PartA->GetIslandId()).IsSet());

	// Far from every partition there is nothing to search.
	EXPECT_FALSE(SkarnNavGrid::FindClosestGroundTile(FVector(90000.0, 0.0, 500.0), *Controller, -1).IsSet());

	// The probe draws the found tile white at the focus point.
	Tool->FocusLocation = FVector(0.0, 0.0, 590.0);
	// The focus is relative to the tool: 60 + 590 puts it at Z 650, the point searched directly
	// above, so the same tile is expected.
	TickWith({&Tool->FindClosestGroundDirection});
	const TArray<FDebugDrawEntry> Boxes = Entries(EDebugDrawShape::Box, FColor::White);
	ASSERT_EQ(Boxes.Num(), 1);
	EXPECT_TRUE(Boxes[0].Start.Equals(FVector(850.0, 850.0, 50.0), 1e-3));
	Tool->FocusLocation = FVector(-25.0, 0.0, 0.0);
}

TEST_F(EditorNavSceneTest, TheClosestPartProbeShowsThePartsTilesAndTheFoundTile)
{
	// Relative to the tool, the start is the centre of tile (8, 8, 0) and the end lies at X 90850,
	// far outside the analysed partitions.
	Tool->StartPathLocation = FVector(0.0, 0.0, -10.0);
	Tool->EndPathLocation = FVector(90000.0, 0.0, 0.0);
	TickWith({&Tool->FindClosestGridTilePartAndTile, &Tool->ShowStart, &Tool->ShowPathTiles, &Tool->ShowOnlyFoundTile});
	const TArray<FDebugDrawEntry> Found = Entries(EDebugDrawShape::Box, FColor::Purple);
	ASSERT_EQ(Found.Num(), 1);
	EXPECT_TRUE(Found[0].Start.Equals(FVector(850.0, 850.0, 50.0), 1e-3));
	const TSharedPtr<FKestruneGridTilePart> Part = Controller->GetGridTilePartByTile(FKestruneTile(8, 8, 0));
	ASSERT_TRUE(Part.IsValid());
	// The part's tiles are drawn in cyan besides the purple box, one box for each path tile.
	EXPECT_EQ(Entries(EDebugDrawShape::Box, FColor::Cyan).Num(), Part->GetPathTiles().Num());

	// A point far from every part: red.
	Recorder().Clear();
	TickWith({&Tool->FindClosestGridTilePartAndTile, &Tool->ShowEnd});
	EXPECT_EQ(Entries(EDebugDrawShape::Box, FColor::Red).Num(), 1);
}

TEST_F(EditorNavSceneTest, TheRingProbeDrawsItsCirclesAndASampledTileOrOnlyTheCircles)
{
	Tool->MinRange = 500.f;
	Tool->MaxRange = 1500.f;
	TickWith({&Tool->VisualizeRange});
	EXPECT_EQ(Entries(EDebugDrawShape::Circle, FColor::Purple).Num(), 1);
	EXPECT_EQ(Entries(EDebugDrawShape::Circle, FColor::Magenta).Num(), 1);
	// The sampled tile is random, so its box is recognised by its thickness and not by its
	// position.
	const TArray<FDebugDrawEntry> Sampled = Recorder().GetEntries().FilterByPredicate([](const FDebugDrawEntry& Entry) {
		return Entry.Shape == EDebugDrawShape::Box && Entry.Thickness == 14.f;
	});
	ASSERT_EQ(Sampled.Num(), 1);
	// The probe draws this box with its own shorter duration and must then put the global one back
	// to the 0.5 from SetUp.
	EXPECT_FLOAT_EQ(Sampled[0].LifeTime, 0.25f);
	EXPECT_FLOAT_EQ(NavGridDebug::DrawDuration.load(), 0.5f) << "restored";
	const double Horizontal = FVector::Dist2D(Sampled[0].Start, ToolLocation);
	// The limits are the ring of 500 to 1500 widened by one tile of 100 on each side, since the
	// centre of a tile can lie a little outside the ring.
	EXPECT_GE(Horizontal, 400.0);
	EXPECT_LE(Horizontal, 1600.0);

	// A ring beyond both floors holds no tile: only the circles.
	Recorder().Clear();
	// The farthest floor corner, (3200, 3200), is about 3323 from the tool, well inside the inner
	// radius of 20000.
	Tool->MinRange = 20000.f;
	Tool->MaxRange = 30000.f;
	TickWith({&Tool->VisualizeRange});
	EXPECT_EQ(Recorder().CountShape(EDebugDrawShape::Circle), 2);
	EXPECT_EQ(Recorder().CountShape(EDebugDrawShape::Box), 0);
	Tool->MinRange = 500.f;
	Tool->MaxRange = 2000.f;
}

TEST_F(EditorNavSceneTest, TheNearbyGridsAndOctreeCellProbes)
{
	TickWith({&Tool->ShowFindNearbyGridsThreshold});
	EXPECT_EQ(Entries(EDebugDrawShape::Sphere, FColor::Silver).Num(), 1);
	// Called with the tool's location and the same sizes, so the expected number follows the
	// search itself. Each entry of the map accounts for one white and one green box.
	const TMap<FKestruneTile, FKestruneTile> Nearby = UGX_WorldGridController::FindNearbyGrids(ToolLocation, 16, 100);
	EXPECT_EQ(Entries(EDebugDrawShape::Box, FColor::White).Num(), Nearby.Num());
	EXPECT_EQ(Entries(EDebugDrawShape::Box, FColor::Green).Num(), Nearby.Num());

	// At most six cells, coloured by their index in the result.
	Recorder().Clear();
	// A zero focus puts the probed point exactly at the tool, which is the point handed to the
	// direct call below.
	Tool->FocusLocation = FVector(0.0, 0.0, 0.0);
	TickWith({&Tool->GetAllOctreeTileSizesByLocation});
	const TArray<FKestruneOctreeTile> Cells = SkarnNavGrid::GetAllOctreeTilesByLocation(ToolLocation, 16, 100);
	const TArray<FDebugDrawEntry> Boxes = Recorder().GetEntries().FilterByPredicate([](const FDebugDrawEntry& Entry) {
		return Entry.Shape == EDebugDrawShape::Box && Entry.Thickness == 2.5f;
	});
	// Fatal on a mismatch, because the loop pairs each box with the cell of the same index.
	ASSERT_EQ(Boxes.Num(), Cells.Num());
	EXPECT_LE(Boxes.Num(), 6);
	const FColor ByIndex[] = {FColor::Red, FColor::Orange, FColor::Yellow, FColor::Green, FColor::Cyan, FColor::Cyan};
	for (int32 Index = 0; Index < Boxes.Num(); ++Index)
	{
		EXPECT_EQ(Boxes[Index].Color, ByIndex[Index]) << Index;
		// End holds the half extent, slightly under half the cell: a size of 100 gives 49.5 and a
		// size of 1600 gives 792.
		EXPECT_NEAR(Boxes[Index].End.X, 0.495 * Cells[Index].GetOctreeSize(), 1e-3) << Index;
	}
	Tool->FocusLocation = FVector(-25.0, 0.0, 0.0);
}
