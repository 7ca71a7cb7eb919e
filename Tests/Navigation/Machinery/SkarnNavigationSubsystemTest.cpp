// The navigation world subsystem: its creation path, client worlds, the hand-off of finished workers,
// their destruction off the game thread, and shutdown with work in flight.
#include "Core/Async/GameThreadQueue.h"
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/HAL/PlatformProcess.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
	// Each test gets fresh gates, no leftover counters and the hand-off switched on.
	class SkarnNavigationSubsystemTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// The gated workers reach their gates through this static pointer, so it has to be set
			// before a test queues any work.
			FNavWorkerGates::Current = GatesPtr;
			SkarnNavigationDebug::bGenerate = true;
		}
		void TearDown() override
		{
			// The gates are opened again so that a worker still held by one can run on. A test
			// that closed them and stopped early would otherwise leave a thread waiting.
			Gates.bAnalysisOpen = true;
			Gates.bTaskOpen = true;
			FNavWorkerGates::Current = nullptr;
			SkarnNavigationDebug::bGenerate = true;
		}

		// Adds the subsystem directly, past CreateForWorld. The derived class lets a test hold its
		// workers at the gates and inspect them.
		UGatedNavigationSubsystem* AddGatedSubsystem(UWorld* World)
		{
			return World->AddSubsystem<UGatedNavigationSubsystem>();
		}

		// A partition owned by a controller of the world (the partition finds the world through it).
		UKestruneNavGrid* MakeGrid(UGX_WorldGridController* Controller, const FIntVector& Origin)
		{
			UKestruneNavGrid* Grid = NewObject<UKestruneNavGrid>(Controller);
			Grid->Initialize(Controller, Origin, Controller->GetNavGenerationData(), FString());
			return Grid;
		}

		// Must stay declared before Gates, because members are initialised in the order of their
		// declaration and the reference is bound to the object created here.
		std::shared_ptr<FNavWorkerGates> GatesPtr = std::make_shared<FNavWorkerGates>();
		FNavWorkerGates& Gates = *GatesPtr;
	};
}

TEST_F(SkarnNavigationSubsystemTest, CreationPathOnlyForGameWorldsThatAreNotClients)
{
	{
		FTestWorld World(EWorldType::Game);
		EXPECT_EQ(World->GetSubsystem<UKestruneSkarnNavigationSubsystem>(), nullptr) << "the engine must not create it by itself";
		// This call is the one that creates the subsystem, and it looks for an existing instance
		// first. The second call below therefore does not start a second set of worker pools.
		UKestruneSkarnNavigationSubsystem* Created = UKestruneSkarnNavigationSubsystem::CreateForWorld(World);
		ASSERT_NE(Created, nullptr);
		EXPECT_TRUE(Created->HasWorkerPools());
		EXPECT_TRUE(Created->IsSkarnNavEnabled());
		EXPECT_EQ(UKestruneSkarnNavigationSubsystem::CreateForWorld(World), Created) << "a second call finds the first instance";
		EXPECT_EQ(World->GetSubsystem<UKestruneSkarnNavigationSubsystem>(), Created);
	}
	{
		FTestWorld World(EWorldType::Game);
		// The lookup also has to accept a derived class, or the world would end up with two
		// navigation subsystems side by side.
		UGatedNavigationSubsystem* Derived = AddGatedSubsystem(World);
		EXPECT_EQ(UKestruneSkarnNavigationSubsystem::CreateForWorld(World), Derived) << "a derived instance is used instead";
	}
	{
		FTestWorld World(EWorldType::Game);
		World->SetNetMode(NM_Client);
		EXPECT_EQ(UKestruneSkarnNavigationSubsystem::CreateForWorld(World), nullptr);
		EXPECT_EQ(World->GetSubsystem<UKestruneSkarnNavigationSubsystem>(), nullptr);
	}
	{
		// An editor world is refused for its type, not for its net mode.
		FTestWorld World(EWorldType::Editor);
		EXPECT_EQ(UKestruneSkarnNavigationSubsystem::CreateForWorld(World), nullptr);
	}
}

TEST_F(SkarnNavigationSubsystemTest, ClientWorldDoesNoWork)
{
	FTestWorld World(EWorldType::Game);
	World->SetNetMode(NM_Client);
	// CreateForWorld would refuse this world, so the subsystem is added directly. This tests the
	// subsystem's own checks, which have to hold even when it exists on a client.
	UKestruneSkarnNavigationSubsystem* Subsystem = World->AddSubsystem<UKestruneSkarnNavigationSubsystem>();
	ASSERT_NE(Subsystem, nullptr);
	EXPECT_FALSE(Subsystem->HasWorkerPools());

	// The count covers all workers of the process, so it is compared with an earlier reading and
	// not with zero.
	const uint32 AliveBefore = FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount();
	UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData());
	UKestruneNavGrid* Grid = MakeGrid(Controller, FIntVector(200, 200, 200));
	// A refused request returns false, which tells the caller that no worker will ever hand this
	// partition back.
	EXPECT_FALSE(Subsystem->QueueSurfaceAnalyzerTask(Grid, Controller->GetNavGenerationData()));
	TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
	EXPECT_FALSE(Subsystem->QueueWorldGridTask(Controller, Grid, TaskData));

	// A registered character's partitions are created and queued, but none is analysed.
	ACharacter* Character = SpawnCharacterAt(World, FVector(150.0, 150.0, 100.0));
	Controller->RegisterCharacter(Character);
	// The controller ticks first and offers its partitions, then the subsystem gets its chance to
	// work on them. All 27 have to stay in the queue: taking them out without an analysis would
	// lose them.
	Controller->Tick(0.f);
	Subsystem->Tick(0.f);
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 27);
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 0);
	EXPECT_EQ(Controller->GetNumQueuedWorldGridTasks(), 0) << "nothing may count as analysed";
	EXPECT_EQ(Subsystem->GetNumSurfaceAnalyzerWorkers(), 0);
	EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount(), AliveBefore);
	// None of the partitions may look generated or be left in the generating state, since either
	// would keep it from being analysed later.
	for (const FKestruneTile& GridTile : Controller->GetQueuedGridTilesInOrder())
	{
		const UKestruneNavGrid* Partition = Controller->FindNavGrid(GridTile);
		ASSERT_NE(Partition, nullptr);
		EXPECT_FALSE(Partition->HasGeneratedGrid());
		EXPECT_FALSE(Partition->IsGenerating());
	}
}

TEST_F(SkarnNavigationSubsystemTest, RefusedGenerationEndsAtOnceWithoutResultsAndCanBeAskedAgain)
{
	FTestWorld World(EWorldType::Game);
	World->SetNetMode(NM_Client);
	World->AddSubsystem<UKestruneSkarnNavigationSubsystem>();
	UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData());
	UKestruneNavGrid* Grid = MakeGrid(Controller, FIntVector(200, 200, 200));

	int32 Completions = 0;
	// Bound before the request, because a refusal completes inside GenerateGrid itself.
	Grid->OnGenerateGridCompleted.BindLambda([&Completions](UKestruneNavGrid*) { ++Completions; });
	// The count is 1 after the first request and 2 after the second. A partition still marked as
	// generating would ignore the second request, and the count would stay at 1.
	for (int32 Request = 1; Request <= 2; ++Request)
	{
		Grid->GenerateGrid(Controller->GetNavGenerationData());
		EXPECT_EQ(Completions, Request);
		EXPECT_FALSE(Grid->IsGenerating()) << "a refused request must not leave the partition generating for good";
		EXPECT_FALSE(Grid->HasGeneratedGrid());
		EXPECT_FALSE(Grid->WasLastGenerationAnalysed());
		EXPECT_FALSE(Grid->HasPathTiles());
	}
}

TEST_F(SkarnNavigationSubsystemTest, FinishedAnalysesAreHandedOverBeforeFinishedGridTasks)
{
	// Declared before the world, so the inline mode is still in force while the world is destroyed
	// at the end of the test.
	FScopedThreadingInlineMode Inline;
	FTestWorld World(EWorldType::Game);
	UGatedNavigationSubsystem* Subsystem = AddGatedSubsystem(World);
	UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData());
	UKestruneNavGrid* GridA = MakeGrid(Controller, FIntVector(200, 200, 200));
	UKestruneNavGrid* GridB = MakeGrid(Controller, FIntVector(600, 200, 200));
	UKestruneNavGrid* GridC = MakeGrid(Controller, FIntVector(1000, 200, 200));

	// In the inline mode every worker has finished when its queue call returns.
	ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(GridA, Controller->GetNavGenerationData()));
	TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
	ASSERT_TRUE(Subsystem->QueueWorldGridTask(Controller, GridC, TaskData));
	ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(GridB, Controller->GetNavGenerationData()));
	ASSERT_EQ(Gates.TaskWorkers.Num(), 1);
	// The gates keep weak references, so the worker is pinned here. Otherwise it could be gone by
	// the time its state is read after the hand-off.
	TSharedPtr<FWorldGridTaskWorker> TaskWorker = Gates.TaskWorkers[0].Pin();
	ASSERT_TRUE(TaskWorker.IsValid());
	// The worker has stopped working, but it does not count as done until the subsystem's tick has
	// handed it back. The rest of the test relies on that difference.
	EXPECT_FALSE(TaskWorker->IsWorking());

	TArray<UKestruneNavGrid*> Merged;
	TArray<bool> TaskHandedBackAtMerge;
	for (UKestruneNavGrid* Grid : {GridA, GridB})
	{
		// The worker is captured by copy and the arrays by reference. The callback runs in the
		// middle of the tick, which is the one moment when the order of merge and hand-off can be
		// observed.
		Grid->OnGenerateGridCompleted.BindLambda([&, TaskWorker](UKestruneNavGrid* Done)
		{
			Merged.Add(Done);
			TaskHandedBackAtMerge.Add(TaskWorker->IsDone());
		});
	}

	Subsystem->Tick(0.f);
	ASSERT_EQ(Merged.Num(), 2);
	EXPECT_EQ(Merged[0], GridA) << "analyses are handed over in queue order";
	EXPECT_EQ(Merged[1], GridB);
	EXPECT_EQ(TaskHandedBackAtMerge, TArray<bool>({false, false})) << "both merges run before the task's hand-off";
	// The same tick that merged the analyses hands back the task, after both merges.
	EXPECT_TRUE(TaskWorker->IsDone());
	EXPECT_EQ(TaskWorker->GetNavGrid(), nullptr) << "the hand-off releases the task's partition";
	EXPECT_TRUE(GridA->HasGeneratedGrid());
	EXPECT_TRUE(GridA->WasLastGenerationAnalysed());
	EXPECT_TRUE(GridB->HasGeneratedGrid());
	EXPECT_EQ(Subsystem->GetNumSurfaceAnalyzerWorkers(), 0);
	EXPECT_EQ(Subsystem->GetNumWorldGridTaskWorkers(), 0);
	// Two analysers and one task worker. The tick that hands them over just moves them to this
	// list; a later tick sends them off to be destroyed.
	EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 3);
}

TEST_F(SkarnNavigationSubsystemTest, WorkersWaitWhileGenerateIsOffAndVanishedPartitionsGetNoMerge)
{
	FScopedThreadingInlineMode Inline;
	FTestWorld World(EWorldType::Game);
	UGatedNavigationSubsystem* Subsystem = AddGatedSubsystem(World);
	UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData());
	UKestruneNavGrid* Kept = MakeGrid(Controller, FIntVector(200, 200, 200));
	UKestruneNavGrid* Vanished = MakeGrid(Controller, FIntVector(600, 200, 200));
	int32 VanishedMerges = 0;
	Vanished->OnGenerateGridCompleted.BindLambda([&VanishedMerges](UKestruneNavGrid*) { ++VanishedMerges; });
	// In the inline mode both analyses are finished here, so from now on nothing but the switch
	// holds back their results.
	ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(Kept, Controller->GetNavGenerationData()));
	ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(Vanished, Controller->GetNavGenerationData()));

	SkarnNavigationDebug::bGenerate = false;
	Subsystem->Tick(0.f);
	// The workers stay in the subsystem and lose nothing: the tick after switching on again merges
	// the one for Kept.
	EXPECT_EQ(Subsystem->GetNumSurfaceAnalyzerWorkers(), 2) << "finished workers wait while Generate is off";
	EXPECT_FALSE(Kept->HasGeneratedGrid());

	// The partition vanishes after its analysis has finished but before the hand-off. Its callback
	// must not run then, while its worker still has to leave the list.
	Vanished->MarkAsGarbage();
	SkarnNavigationDebug::bGenerate = true;
	Subsystem->Tick(0.f);
	EXPECT_TRUE(Kept->HasGeneratedGrid());
	EXPECT_EQ(VanishedMerges, 0);
	EXPECT_EQ(Subsystem->GetNumSurfaceAnalyzerWorkers(), 0);
	EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 2) << "the vanished partition's worker is destroyed as usual";
}

TEST_F(SkarnNavigationSubsystemTest, FinishedWorkersAreDestroyedInBatchesOffTheGameThread)
{
	// No inline mode here: the workers need real threads, because the test compares the threads on
	// which they are destroyed.
	FTestWorld World(EWorldType::Game);
	UGatedNavigationSubsystem* Subsystem = AddGatedSubsystem(World);
	UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData());
	const std::thread::id GameThread = std::this_thread::get_id();
	// Read before any work is queued, so the wait further down can tell when all workers of this
	// test are gone.
	const uint32 AliveBefore = FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount();

	// An ASSERT inside a lambda leaves just the lambda, so the test goes on after a failure here
	// and the checks that follow report it as well.
	auto QueueAndFinish = [&](const FIntVector& Origin)
	{
		UKestruneNavGrid* Grid = MakeGrid(Controller, Origin);
		ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(Grid, Controller->GetNavGenerationData()));
		ASSERT_TRUE(TickSubsystemUntil(Subsystem, [Grid]() { return Grid->HasGeneratedGrid(); }));
	};

	QueueAndFinish(FIntVector(200, 200, 200));
	// The helper stops at the tick that merged the result. That tick has put the worker on the
	// list but has not yet sent it off, which leaves exactly one.
	EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 1);
	// The next tick sends the batch off; it stays in flight until its game-thread step has run.
	Subsystem->Tick(0.f);
	EXPECT_TRUE(Subsystem->IsDestroyingWorkers());
	EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 0);

	// Workers finished while a batch is in flight wait for the next batch. The analyses are handed over
	// by direct ticks, without running the game-thread queue that would end the batch.
	for (const FIntVector& Origin : {FIntVector(600, 200, 200), FIntVector(1000, 200, 200)})
	{
		UKestruneNavGrid* Grid = MakeGrid(Controller, Origin);
		ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(Grid, Controller->GetNavGenerationData()));
		// The limit is 20000 rounds of at least half a millisecond, about ten seconds, so a stuck
		// analysis fails the test and does not hang it.
		for (int32 Frame = 0; Frame < 20000 && !Grid->HasGeneratedGrid(); ++Frame)
		{
			Subsystem->Tick(0.f);
			FPlatformProcess::Sleep(0.0005f);
		}
		ASSERT_TRUE(Grid->HasGeneratedGrid());
	}
	EXPECT_TRUE(Subsystem->IsDestroyingWorkers());
	// The first batch is still in flight, so both new workers have to wait here. One batch at a
	// time is the rule the subsystem keeps.
	EXPECT_EQ(Subsystem->GetNumWorkersToDestroy(), 2);

	// Empty lists are not enough, since the destructors run on another thread. The alive count is
	// back at its old value when they have really run.
	ASSERT_TRUE(TickSubsystemUntil(Subsystem, [&]()
	{
		return !Subsystem->IsDestroyingWorkers() && Subsystem->GetNumWorkersToDestroy() == 0
			&& FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount() == AliveBefore;
	}));
	ASSERT_TRUE(TickSubsystemUntil(Subsystem, [&]() { return !Subsystem->IsDestroyingWorkers(); }));

	// The destructors write to this list from other threads, so reading it takes the same mutex.
	std::lock_guard Guard(Gates.Mutex);
	// One worker from the first batch and two from the second.
	ASSERT_EQ(Gates.DestructorThreads.size(), 3u);
	for (const std::thread::id& Thread : Gates.DestructorThreads)
	{
		EXPECT_NE(Thread, GameThread) << "worker destructors must not run on the game thread";
	}
}

TEST_F(SkarnNavigationSubsystemTest, ShutdownWithRunningWorkStopsItAndZeroesTheCounters)
{
	// The gates are closed before the workers are queued, so that neither can finish before the
	// world is torn down.
	Gates.bAnalysisOpen = false;
	Gates.bTaskOpen = false;
	{
		FTestWorld World(EWorldType::Game);
		UGatedNavigationSubsystem* Subsystem = AddGatedSubsystem(World);
		UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData());
		UKestruneNavGrid* Analysed = MakeGrid(Controller, FIntVector(200, 200, 200));
		UKestruneNavGrid* Linked = MakeGrid(Controller, FIntVector(600, 200, 200));
		ASSERT_TRUE(Subsystem->QueueSurfaceAnalyzerTask(Analysed, Controller->GetNavGenerationData()));
		TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
		ASSERT_TRUE(Subsystem->QueueWorldGridTask(Controller, Linked, TaskData));

		// Both workers are inside their loops, held by the closed gates.
		for (int32 Wait = 0; Wait < 20000 && (FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount() == 0
			|| FWorldGridTaskWorker::GetNumWorkingWorkers() == 0); ++Wait)
		{
			FPlatformProcess::Sleep(0.0005f);
		}
		EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount(), 1u);
		EXPECT_EQ(FWorldGridTaskWorker::GetNumWorkingWorkers(), 1);
		EXPECT_GE(FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount(), 1u);
		EXPECT_GE(FWorldGridTaskWorker::GetNumWorkers(), 1);
		// The tick has to leave the running analysis alone, as its results are still being written
		// on the worker's thread.
		Subsystem->Tick(0.f);
		EXPECT_FALSE(Analysed->HasGeneratedGrid()) << "a running analysis is not handed over";
		// The world's clean-up deinitialises the subsystem with the gates still closed.
	}
	// The gates are still closed, so the shutdown must have stopped the workers itself and waited
	// for them. Zero is expected here, not an earlier reading: no worker may survive its world,
	// and a count left over would also upset later tests.
	EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkerAliveCount(), 0u);
	EXPECT_EQ(FNavGridSurfaceAnalyzerWorker::GetWorkersWorkingCount(), 0u);
	EXPECT_EQ(FWorldGridTaskWorker::GetNumWorkers(), 0);
	EXPECT_EQ(FWorldGridTaskWorker::GetNumWorkingWorkers(), 0);
	std::lock_guard Guard(Gates.Mutex);
	for (const TWeakPtr<FNavGridSurfaceAnalyzerWorker>& Worker : Gates.Analyzers)
	{
		// The gates hold weak references, so they do not keep a worker alive and an expired one
		// proves that it was destroyed.
		EXPECT_FALSE(Worker.IsValid()) << "stopped workers are released with the pools";
	}
}

TEST_F(SkarnNavigationSubsystemTest, NavigationSwitchedOffCreatesNoWorker)
{
	FTestWorld World(EWorldType::Game);
	UGatedNavigationSubsystem* Subsystem = AddGatedSubsystem(World);
	UKestruneNavigationDeveloperSettings* Settings = GetMutableDefault<UKestruneNavigationDeveloperSettings>();
	// The settings object is shared by the whole process, so the old value is kept and put back
	// below.
	const bool bWasEnabled = Settings->EnableSkarnNav;
	Settings->EnableSkarnNav = false;
	// The subsystem ticks before the controller, so the changed setting has reached it when the
	// partition is offered for analysis.
	Subsystem->Tick(0.f);
	EXPECT_FALSE(Subsystem->IsSkarnNavEnabled());

	// The zero vector reduces the neighbourhood to the character's own partition, so there is 1 to
	// follow and not 27.
	UGX_WorldGridController* Controller = CreateController(World, MakeTestNavGenerationData(FIntVector(0, 0, 0)));
	ACharacter* Character = SpawnCharacterAt(World, FVector(150.0, 150.0, 100.0));
	Controller->RegisterCharacter(Character);
	Controller->Tick(0.f);
	EXPECT_EQ(Controller->GetNumActiveGrids(), 1);
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 1) << "the partition waits in the queue";
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 0);
	// No worker was even created. A worker that was created and then refused would have been
	// recorded here.
	EXPECT_TRUE(Gates.Analyzers.IsEmpty());

	// Switched on again, the waiting partition starts at the next tick.
	Settings->EnableSkarnNav = true;
	Subsystem->Tick(0.f);
	Controller->Tick(0.f);
	// Restored before the last checks. There is no ASSERT between the change and this line, so a
	// failed check cannot skip it.
	Settings->EnableSkarnNav = bWasEnabled;
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 0);
	// The partition stays in analysis because the subsystem does not tick again, and its tick is
	// what hands finished workers over.
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 1);
	EXPECT_EQ(Gates.Analyzers.Num(), 1);
}
