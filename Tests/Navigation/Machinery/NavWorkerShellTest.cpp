// The two worker shells: the analyser's pass pipeline and step results, its stop flag and counters;
// the grid task worker's set-up and published maps. Workers run on the test thread here, as a pool
// thread would run them.
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/Logging/LogCapture.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <thread>

namespace
{
	using EStep = ESurfaceAnalyzerStepResult;

	// Each pass answers from its own script (NextTask once the script is used up) and records its runs.
	// Pass 0 can also fill the walkable tiles that the merge hands to the partition.
	class FScriptedAnalyzerWorker : public FNavGridSurfaceAnalyzerWorker
	{
	public:
		// Indexed by the pass numbers that the overrides below hand to Answer. The flood fill and
		// the outside connections have no number, so they are neither scripted nor recorded.
		TArray<int32> Scripts[5];
		TArray<int32> Runs;
		TMap<FKestruneTile, FKestrunePathTileData> TilesToFind;
		TMap<FKestruneTile, FKestruneBorderTile> BorderTilesToFind;
		TArray<TSharedPtr<FKestruneGridTilePart>> PartsToMake;
		// Atomic because a test may poll it while the worker runs on another thread. Runs is a
		// plain array and may be read only once that thread has been joined.
		std::atomic<int32> Steps{0};

	protected:
		// Takes the front entry off the pass's script. With {RepeatTask, RepeatTask} the first two
		// runs repeat and the third finds the script empty and moves on, so the pass is recorded
		// three times.
		int32 Answer(int32 Pass)
		{
			Runs.Add(Pass);
			++Steps;
			TArray<int32>& Script = Scripts[Pass];
			if (Script.IsEmpty())
			{
				return int32(EStep::NextTask);
			}
			const int32 Result = Script[0];
			Script.RemoveAt(0);
			return Result;
		}
		int32 AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* InGrid, const FNavGenerationData& InData) override
		{
			// Assigned rather than added to, so a repeated pass 0 starts from the same maps. They
			// are set before the answer is given, so they are in place even if the script ends the
			// pipeline here.
			PathTiles = TilesToFind;
			BorderTiles = BorderTilesToFind;
			SharedGridTileParts = PartsToMake;
			return Answer(0);
		}
		int32 AnalyzeNeighboringTiles(UKestruneNavGrid*, const FNavGenerationData&) override { return Answer(1); }
		int32 TraceToSurfaces(UKestruneNavGrid*, const FNavGenerationData&) override { return Answer(2); }
		int32 FindAndConnectNeighbors(UKestruneNavGrid*, const FNavGenerationData&) override { return Answer(3); }
		int32 FloodFillNavigableIslands(UKestruneNavGrid*, const FNavGenerationData&) override { return int32(EStep::NextTask); }
		int32 DetermineOutsideGridConnections(UKestruneNavGrid*, const FNavGenerationData&) override { return int32(EStep::NextTask); }
		int32 CreateGridTileParts(UKestruneNavGrid* InGrid, const FNavGenerationData& InData) override
		{
			const int32 Result = Answer(4);
			// Only GridInvalid gets through. Any other scripted answer becomes NextTask, so pass 4
			// cannot be made to repeat.
			return Result == int32(EStep::GridInvalid) ? Result : int32(EStep::NextTask);
		}
	};

	class NavWorkerShellTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			Controller = CreateController(World, MakeTestNavGenerationData());
			Grid = NewObject<UKestruneNavGrid>(Controller);
			// A partition of 4 tiles of 100 units is 400 units wide, so this location is the
			// centre of grid tile (0, 0, 0). Tile coordinates in the tests below rely on that.
			Grid->Initialize(Controller, FIntVector(200, 200, 200), Controller->GetNavGenerationData(), FString(TEXT("Gnome")));
		}

		FTestWorld World{EWorldType::Game};
		// Neither object is deleted here: the controller has the world as its outer, and the
		// partition has the controller.
		UGX_WorldGridController* Controller = nullptr;
		UKestruneNavGrid* Grid = nullptr;
	};
}

TEST_F(NavWorkerShellTest, StepResultsDrivePipeline)
{
	// Not one of the step results used here; the pipeline has to treat it like RepeatTask. In its
	// case pass 3 answers 7, runs again with an empty script and then moves on, which gives 3, 3,
	// 4.
	const int32 Unknown = 7;
	struct FCase
	{
		const char* Label;
		int32 Pass;
		TArray<int32> Script;
		TArray<int32> ExpectedRuns;
	};
	const FCase Cases[] = {
		{"every pass once", 0, {}, {0, 1, 2, 3, 4}},
		{"repeat runs the same pass again", 1, {int32(EStep::RepeatTask), int32(EStep::RepeatTask)}, {0, 1, 1, 1, 2, 3, 4}},
		{"done ends after the pass", 0, {int32(EStep::Done)}, {0}},
		{"an invalid grid ends the pipeline", 2, {int32(EStep::GridInvalid)}, {0, 1, 2}},
		{"an unknown answer repeats", 3, {Unknown}, {0, 1, 2, 3, 3, 4}},
		{"parts reporting an invalid grid end pass 4", 4, {int32(EStep::GridInvalid)}, {0, 1, 2, 3, 4}},
	};
	for (const FCase& Case : Cases)
	{
		// Each case needs a new worker, since a script is used up as it runs and Runs keeps
		// growing.
		TSharedPtr<FScriptedAnalyzerWorker> Worker = MakeShared<FScriptedAnalyzerWorker>();
		Worker->Scripts[Case.Pass] = Case.Script;
		Worker->Analyze(Grid, Controller->GetNavGenerationData());
		// A worker counts as working from Analyze on, before any thread has picked it up.
		ASSERT_TRUE(Worker->IsWorking()) << Case.Label;
		Worker->DoThreadedWork();
		EXPECT_EQ(Worker->Runs, Case.ExpectedRuns) << Case.Label;
		EXPECT_FALSE(Worker->IsWorking()) << Case.Label;
		EXPECT_EQ(Worker->GetCurrentTask(), FNavGridSurfaceAnalyzerWorker::NoTask) << Case.Label;
	}
}

TEST_F(NavWorkerShellTest, VanishedPartitionFinishesAtOnceAndCountersFollowTheWorkers)
{
	// The counters are static and cover every worker in the process, so the test compares against
	// their starting values instead of zero.
	const uint32 AliveBefore = FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount();
	const uint32 WorkingBefore = FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount();
	{
		TSharedPtr<FScriptedAnalyzerWorker> Worker = MakeShared<FScriptedAnalyzerWorker>();
		EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount(), AliveBefore + 1);
		Worker->Analyze(Grid, Controller->GetNavGenerationData());
		// The partition goes away between the request and the work, as it can while a worker waits
		// for a thread. The empty Runs below shows that this is noticed before pass 0.
		Grid->MarkAsGarbage();
		Worker->DoThreadedWork();
		EXPECT_TRUE(Worker->Runs.IsEmpty());
		EXPECT_FALSE(Worker->IsWorking());
		EXPECT_FALSE(Worker->IsRunning());
		EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount(), WorkingBefore);
		// The two counters fall at different times: the working count when the work ends, the
		// alive count only when the worker is destroyed.
		EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount(), AliveBefore + 1);

		// A worker given no partition never runs.
		FScriptedAnalyzerWorker Idle;
		Idle.Analyze(nullptr, Controller->GetNavGenerationData());
		EXPECT_FALSE(Idle.IsWorking());
		EXPECT_FALSE(Idle.IsRunning());
	}
	EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount(), AliveBefore);
}

TEST_F(NavWorkerShellTest, StopEndsTheLoopAtTheNextStep)
{
	TSharedPtr<FScriptedAnalyzerWorker> Worker = MakeShared<FScriptedAnalyzerWorker>();
	// Enough repeats to keep pass 3 busy until Stop is called. If the stop were ignored, the pass
	// would run through all of them and the count below would exceed the limit.
	for (int32 Step = 0; Step < 1000000; ++Step)
	{
		Worker->Scripts[3].Add(int32(EStep::RepeatTask));
	}
	Worker->Analyze(Grid, Controller->GetNavGenerationData());
	// The lambda copies the shared pointer, so the thread holds its own reference to the worker.
	std::thread PoolThread([Worker]() { Worker->DoThreadedWork(); });
	// Passes 0 to 2 take the first three steps, so at ten steps pass 3 has already been entered
	// seven times and the stop arrives in the middle of its repeats.
	while (Worker->Steps.load() < 10)
	{
		FPlatformProcess::Sleep(0.0001f);
	}
	EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount() >= 1u, true);
	Worker->Stop();
	// Runs is written by the pool thread without a lock, so it must not be read before this join.
	PoolThread.join();
	EXPECT_FALSE(Worker->IsWorking());
	EXPECT_LT(Worker->Runs.Num(), 1000000) << "the stop must end the repeated pass early";
	// No later pass may start after the stop, so the last run recorded is still the repeated one.
	EXPECT_EQ(Worker->Runs.Last(), 3);
}

TEST_F(NavWorkerShellTest, MergeSharesTheWorkersTileMapsWithThePartition)
{
	FScopedThreadingInlineMode Inline;
	UGatedNavigationSubsystem* Subsystem = World->AddSubsystem<UGatedNavigationSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	const FKestruneTile Connected(2, 2, 2);
	const FKestruneTile Lonely(3, 2, 2);
	TSharedPtr<FScriptedAnalyzerWorker> Worker = MakeShared<FScriptedAnalyzerWorker>();
	Worker->TilesToFind.Add(Lonely, FKestrunePathTileData());
	// FindOrAdd creates the tile's data in place and gives it one connection. Lonely has none, and
	// that is the difference the validity checks below look for.
	Worker->TilesToFind.FindOrAdd(Connected).AddConnection(FKestruneTile(2, 3, 2), FKestrunePathConnection());
	Worker->Analyze(Grid, Controller->GetNavGenerationData());
	Worker->DoThreadedWork();

	bool bTold = false;
	Grid->OnGenerateGridCompleted.BindLambda([&bTold](UKestruneNavGrid*) { bTold = true; });
	// The merge is a step of its own: DoThreadedWork leaves the results in the worker, and the
	// partition has none of them until this call.
	Grid->SurfaceAnalyzeWorkerIsFinished(Worker);
	EXPECT_TRUE(bTold);
	EXPECT_TRUE(Grid->HasGeneratedGrid());
	EXPECT_FALSE(Grid->IsGenerating());
	EXPECT_TRUE(Grid->HasPathTiles());
	// Comparing the pointers compares addresses, so a copy with equal contents would fail here.
	EXPECT_EQ(Grid->GetPathTiles().Pin(), Worker->GetSharedPathTiles()) << "the map is shared, not copied";
	EXPECT_TRUE(Grid->GetArTiles().Pin().IsValid());
	EXPECT_EQ(Grid->GetArTiles().Pin(), Worker->GetSharedAirTiles()) << "so is the air-tile map";
	EXPECT_TRUE(Grid->IsTileValid(Connected));
	EXPECT_FALSE(Grid->IsTileValid(Lonely)) << "a path tile without connections is not valid";
	EXPECT_FALSE(Grid->IsTileValid(FKestruneTile(9, 9, 9)));
	const int32 TileSize = Controller->GetNavGenerationData().TileSize;
	// The fallback tile is never a right answer, so an unset result fails the comparison instead
	// of being read.
	EXPECT_EQ(Grid->GetPathingTile(UTileFunctionLibrary::GetWorldByTile(Connected, TileSize)).Get(FKestruneTile(-1, -1, -1)), Connected);
	EXPECT_FALSE(Grid->GetPathingTile(UTileFunctionLibrary::GetWorldByTile(Lonely, TileSize)).IsSet());

	// Merging an empty worker pointer changes nothing and tells nobody.
	bTold = false;
	// Clears earlier ensures so that the count of 1 belongs to the null merge alone. The second
	// reset keeps that expected ensure from being counted later.
	FDebug::ResetEnsures();
	{
		FScopedLogCapture Quiet(false);
		Grid->SurfaceAnalyzeWorkerIsFinished(nullptr);
	}
	EXPECT_EQ(FDebug::GetNumEnsuresFired(), 1);
	FDebug::ResetEnsures();
	EXPECT_FALSE(bTold);
	EXPECT_TRUE(Grid->HasPathTiles());
}

TEST_F(NavWorkerShellTest, MergeReplacesThePartsAndAnswersPartAndBorderQueries)
{
	const int32 TileSize = Controller->GetNavGenerationData().TileSize;
	// Makes a part of local island 0 that holds a single path tile, so a location lookup can match
	// it through that tile only.
	auto MakePart = [&](const FKestruneTile& PathTile)
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(Grid->GetGridTile(), TileSize, 0);
		TMap<FKestruneTile, FKestrunePathTileData> Tiles;
		Tiles.Add(PathTile, FKestrunePathTileData());
		Part->SetPathTiles(Tiles);
		return Part;
	};
	const FKestruneTile First(1, 1, 1);
	const FKestruneTile Second(2, 1, 1);
	// Runs a whole analysis with a new worker and merges it into the same partition, so a second
	// call replaces what the first one left there.
	auto Merge = [&](const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts, const TArray<FKestruneTile>& Borders)
	{
		TSharedPtr<FScriptedAnalyzerWorker> Worker = MakeShared<FScriptedAnalyzerWorker>();
		Worker->PartsToMake = Parts;
		Worker->TilesToFind.Add(First, FKestrunePathTileData());
		for (const FKestruneTile& Border : Borders)
		{
			Worker->BorderTilesToFind.Add(Border, FKestruneBorderTile());
		}
		Worker->Analyze(Grid, Controller->GetNavGenerationData());
		Worker->DoThreadedWork();
		Grid->SurfaceAnalyzeWorkerIsFinished(Worker);
	};

	TSharedPtr<FKestruneGridTilePart> OldA = MakePart(First);
	TSharedPtr<FKestruneGridTilePart> OldB = MakePart(Second);
	// The partition of grid tile (0, 0, 0) spans tiles 0 to 3: tile 3 lies on its forward face.
	Merge({OldA, OldB}, {FKestruneTile(3, 1, 1), FKestruneTile(1, 1, 1), FKestruneTile(0, 2, 2)});

	// An island id of -1 accepts a part of any island. Both parts belong to island 0, so asking
	// for island 5 below finds nothing although the location matches.
	EXPECT_EQ(Grid->GetGridTilePartAtLocation(UTileFunctionLibrary::GetWorldByTile(Second, TileSize), -1), OldB);
	EXPECT_EQ(Grid->GetGridTilePartAtLocation(UTileFunctionLibrary::GetWorldByTile(First, TileSize), -1), OldA);
	EXPECT_FALSE(Grid->GetGridTilePartAtLocation(UTileFunctionLibrary::GetWorldByTile(First, TileSize), 5).IsValid())
		<< "parts of other islands are skipped";
	// Tile (3, 3, 3) lies inside the partition, but no part holds it.
	EXPECT_FALSE(Grid->GetGridTilePartAtLocation(UTileFunctionLibrary::GetWorldByTile(FKestruneTile(3, 3, 3), TileSize), -1).IsValid());

	TSet<FKestruneTile> Forward;
	Grid->IdentifyBorderTiles(Forward, ETileDirection::Forward);
	// Only X decides for these two directions: 3 is the last tile forward and 0 the last one
	// backward. Tile (1, 1, 1) was handed over as a border tile too, but lies on neither face and
	// must not turn up.
	EXPECT_EQ(Forward.Array(), TArray<FKestruneTile>({FKestruneTile(3, 1, 1)}));
	TSet<FKestruneTile> Backward;
	Backward.Add(FKestruneTile(9, 9, 9));
	Grid->IdentifyBorderTiles(Backward, ETileDirection::Backward);
	EXPECT_EQ(Backward.Num(), 2) << "the output keeps what it held and gains the backward-face tile";
	EXPECT_TRUE(Backward.Contains(FKestruneTile(0, 2, 2)));

	TSharedPtr<FKestruneGridTilePart> New = MakePart(First);
	Merge({New}, {});
	// Old parts may still be held elsewhere, as they are by this test. The dirty flag tells such a
	// holder that its part has been replaced.
	EXPECT_TRUE(OldA->IsDirty());
	EXPECT_TRUE(OldB->IsDirty());
	EXPECT_FALSE(New->IsDirty());
	TArray<TSharedPtr<FKestruneGridTilePart>> Current;
	Grid->GetAllGridTileParts(Current);
	EXPECT_EQ(Current, TArray<TSharedPtr<FKestruneGridTilePart>>({New})) << "only the new parts remain";
	// OldA holds this tile as well, so the answer shows that the lookup no longer reaches replaced
	// parts.
	EXPECT_EQ(Grid->GetGridTilePartAtLocation(UTileFunctionLibrary::GetWorldByTile(First, TileSize), -1), New);
}

TEST_F(NavWorkerShellTest, AnAirPartHoldsALocationAsItsCellsHoldTiles)
{
	// Two air parts side by side: A's cell spans X 0 to 100, B's X 100 to 200 (one tile each). A point on
	// the face they share lies in B's cell, as a tile index holds its lower bound and not its upper one.
	const int32 TileSize = Controller->GetNavGenerationData().TileSize;
	const int32 GridSize = Controller->GetNavGenerationData().GridSize;
	auto MakeAirPart = [&](const FKestruneTile& CellTile)
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(Grid->GetGridTile(), TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
		const FKestruneOctreeTile Cell(CellTile, TileSize, 1);
		FKestruneGridTilePart::FAirTileMap All;
		FKestruneAirTileData Data;
		Data.OctreeTile = Cell;
		All.Add(Cell, Data);
		// The fill starts at Cell and can only take cells found in All. That map holds Cell alone,
		// so the part ends up with exactly one cell.
		Part->FloodFillAirTiles(Cell, All);
		return Part;
	};
	const TSharedPtr<FKestruneGridTilePart> A = MakeAirPart(FKestruneTile(0, 1, 1));
	const TSharedPtr<FKestruneGridTilePart> B = MakeAirPart(FKestruneTile(1, 1, 1));
	TSharedPtr<FScriptedAnalyzerWorker> Worker = MakeShared<FScriptedAnalyzerWorker>();
	Worker->PartsToMake = {A, B};
	Worker->Analyze(Grid, Controller->GetNavGenerationData());
	Worker->DoThreadedWork();
	Grid->SurfaceAnalyzeWorkerIsFinished(Worker);

	struct FCase
	{
		const char* Label;
		double X;
		TSharedPtr<FKestruneGridTilePart> Expected;
	};
	const FCase Cases[] = {
		{"inside A", 50.0, A},
		{"A's lower face", 0.0, A},
		{"the shared face", 100.0, B},
		{"just short of the shared face", 99.0, A},
		{"inside B", 150.0, B},
		{"B's upper face", 200.0, nullptr},
	};
	for (const FCase& Case : Cases)
	{
		// Y and Z of 150 are in the middle of tile 1, which both cells cover, so X alone picks the
		// part. X 99 falls in tile 0 and gives A, 100 in tile 1 and gives B, and 200 in tile 2,
		// which no part holds.
		const FVector Location(Case.X, 150.0, 150.0);
		EXPECT_EQ(Grid->GetGridTilePartAtLocation(Location, -1), Case.Expected) << Case.Label;
		// The same cell as the part's own lookup names.
		if (Case.Expected.IsValid())
		{
			EXPECT_TRUE(Case.Expected->GetAirTileFromLocation(Location, GridSize).OctreeTile.IsValid()) << Case.Label;
		}
	}
}

TEST_F(NavWorkerShellTest, DebugCaptureTakesThePassViewsOnlyWhenSwitchedOn)
{
	// Fills the debug views during pass 0 and then answers like its base. Marker becomes the X of
	// the recorded tiles, so a test can tell which merge a captured view came from.
	struct FTracingWorker : public FScriptedAnalyzerWorker
	{
		int32 Marker = 0;
		int32 AnalyzeOverlappingOctreeGrid(UKestruneNavGrid* InGrid, const FNavGenerationData& InData) override
		{
			PassData.OctreeLevels.FindOrAdd(-1);
			PassData.OctreeLevels.FindOrAdd(0);
			PassData.OctreeLevels.FindOrAdd(1);
			PassData.NoSurfaceTiles.Add(FKestruneTile(Marker, 0, 0));
			PassData.StandingSurfaces.Add(FKestruneTile(Marker, 1, 0), FKestruneTileData());
			return FScriptedAnalyzerWorker::AnalyzeOverlappingOctreeGrid(InGrid, InData);
		}
	};
	auto Merge = [&](int32 Marker)
	{
		TSharedPtr<FTracingWorker> Worker = MakeShared<FTracingWorker>();
		Worker->Marker = Marker;
		Worker->Analyze(Grid, Controller->GetNavGenerationData());
		Worker->DoThreadedWork();
		Grid->SurfaceAnalyzeWorkerIsFinished(Worker);
		return Worker;
	};

	Merge(1);
	EXPECT_TRUE(Grid->DebugNoImpactPointTiles.IsEmpty()) << "nothing is captured while the switch is off";
	// The value from before any capture: the first merge brought three octree levels, yet the
	// depth has not moved.
	EXPECT_EQ(Grid->DebugDeepestOctreeDepth, -1);

	// Drawing the partition with a debug asset sets its switch to the asset's UseDebugValues.
	UNavDebugData* Recording = NewObject<UNavDebugData>();
	// Called here for its effect on the switch. The asset is left at its defaults, which have
	// UseDebugValues on, as the assertion after it confirms.
	Grid->Debug_ShowDebugData(*Recording);
	ASSERT_TRUE(Grid->GetUseDebugValues());
	TSharedPtr<FTracingWorker> Captured = Merge(2);
	EXPECT_EQ(Grid->DebugDeepestOctreeDepth, 1) << "three levels keyed -1, 0 and 1";
	EXPECT_EQ(Grid->DebugOctreeLevels.Num(), 3);
	EXPECT_EQ(Grid->DebugNoImpactPointTiles, TArray<FKestruneTile>({FKestruneTile(2, 0, 0)}));
	EXPECT_TRUE(Grid->DebugStandingByTraceTiles.Contains(FKestruneTile(2, 1, 0)));
	EXPECT_TRUE(Captured->GetPassData().NoSurfaceTiles.IsEmpty()) << "the views are moved, not copied";

	UNavDebugData* NotRecording = NewObject<UNavDebugData>();
	NotRecording->UseDebugValues = false;
	Grid->Debug_ShowDebugData(*NotRecording);
	ASSERT_FALSE(Grid->GetUseDebugValues());
	Merge(3);
	// The third merge recorded tile (3, 0, 0). Finding (2, 0, 0) shows that a merge with the
	// switch off neither overwrites nor clears the views.
	EXPECT_EQ(Grid->DebugNoImpactPointTiles, TArray<FKestruneTile>({FKestruneTile(2, 0, 0)})) << "an earlier capture stays";
}

TEST_F(NavWorkerShellTest, GridTimersReportEachMeasurementOnce)
{
	const FName Timer(TEXT("FloodFillPerformance"));
	EXPECT_FALSE(Grid->GetPerformance(Timer).IsSet());
	for (int32 Round = 0; Round < 31; ++Round)
	{
		UKestruneNavGrid::TryStartTimer(Timer, Grid);
		// Makes sure that some time passes between start and stop, so there is a duration to
		// measure.
		FPlatformProcess::Sleep(0.0002f);
		UKestruneNavGrid::TryStopTimer(Timer, Grid);
	}
	EXPECT_TRUE(Controller->HasPerformanceTimer(Timer)) << "starting a grid timer announces it to the controller";
	const TOptional<FString> Reported = Grid->GetPerformance(Timer);
	// Fatal on purpose, since the next line dereferences the optional.
	ASSERT_TRUE(Reported.IsSet());
	// Asks for digits, a point and at least two decimals: 0.25 would match, 0.2 would not. The
	// first star opens the optional, the second gives the string's characters.
	EXPECT_TRUE(std::regex_match(std::string(**Reported), std::regex(R"(\d+\.\d{2,})"))) << **Reported;
	EXPECT_FALSE(Grid->GetPerformance(Timer).IsSet()) << "reported once until the next stop";

	UKestruneNavGrid::TryStartTimer(Timer, Grid);
	// Starting again does not bring the old value back; only the next stop makes a report
	// available.
	EXPECT_FALSE(Grid->GetPerformance(Timer).IsSet()) << "a running timer reports nothing";
	UKestruneNavGrid::TryStopTimer(Timer, Grid);
	EXPECT_TRUE(Grid->GetPerformance(Timer).IsSet());

	// A name the controller does not know is ignored when stopped; a dead grid is left alone.
	UKestruneNavGrid::TryStopTimer(FName(TEXT("NeverStarted")), Grid);
	EXPECT_FALSE(Grid->GetPerformance(FName(TEXT("NeverStarted"))).IsSet());
	// There is nothing to check afterwards: the call only has to return without touching the
	// missing partition.
	UKestruneNavGrid::TryStartTimer(Timer, nullptr);
}

TEST_F(NavWorkerShellTest, GridTaskWorkerRunsOnlyWithTaskDataPartitionAndLiveController)
{
	// Shared by the worker without a partition and the complete one below, so its maps must still
	// be unset after the first has run.
	TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
	{
		FWorldGridTaskWorker NoData;
		NoData.Initialize(Controller, nullptr, Grid);
		EXPECT_FALSE(NoData.IsWorking());
		EXPECT_EQ(NoData.GetNavGrid(), nullptr) << "nothing is stored without task data";
		FWorldGridTaskWorker NoGrid;
		NoGrid.Initialize(Controller, TaskData, nullptr);
		EXPECT_FALSE(NoGrid.IsWorking());
		// Called although set-up failed, to show that the worker checks its own validity before it
		// starts a task.
		NoGrid.DoThreadedWork();
		EXPECT_FALSE(TaskData->SharedGridTilesToGridTileParts.IsValid()) << "a worker that is not valid runs no task";
	}

	FWorldGridTaskWorker Worker;
	Worker.Initialize(Controller, TaskData, Grid);
	ASSERT_TRUE(Worker.IsWorking());
	EXPECT_EQ(Worker.GetNavGrid(), Grid);
	Worker.DoThreadedWork();
	EXPECT_FALSE(Worker.IsWorking());
	// Fatal because the next line reads through this pointer.
	ASSERT_TRUE(TaskData->SharedGridTilesToGridTileParts.IsValid());
	EXPECT_TRUE(TaskData->SharedGridTilesToGridTileParts->Contains(Grid->GetGridTile()));
	EXPECT_TRUE(TaskData->SharedGridTilePartToIslandId.IsValid());
	EXPECT_TRUE(TaskData->SharedIslandIdToGridTileParts.IsValid());

	// The published copy stays as it was when the worker's maps change later.
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Published = TaskData->SharedGridTilesToGridTileParts;
	// Changes the working map after publishing. The published one still counts only the
	// partition's own grid tile, so readers holding it are not affected by later tasks.
	TaskData->GridTilesToGridTileParts.Add(FKestruneTile(7, 7, 7), {});
	EXPECT_EQ(Published->Num(), 1);

	// Finishing the work and being done are separate states: the worker kept its partition after
	// DoThreadedWork, and this call is what lets go of it.
	Worker.MarkDone();
	EXPECT_TRUE(Worker.IsDone());
	EXPECT_EQ(Worker.GetNavGrid(), nullptr);
}
