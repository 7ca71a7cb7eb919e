// The world grid controller's scheduling: partitions around registered characters, the priority
// queue, the analysis slots, the world grid task queue, resets, and the runtime performance flags.
#include "Core/HAL/PlatformProcess.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Actor.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "Navigation/Machinery/NavMachineryTestTypes.h"
#include "TestSupport/TestWorld.h"

#include <gtest/gtest.h>

namespace
{
	// A game world with a gated navigation subsystem and one controller of 400-unit partitions.
	class WorldGridControllerTest : public ::testing::Test
	{
	protected:
		void SetUp() override
		{
			// Current is static and outlives the test, so TearDown has to clear it again. It is
			// set before the subsystem is added, so the gates are in place before any navigation
			// work can start.
			FNavWorkerGates::Current = GatesPtr;
			SkarnNavigationDebug::bGenerate = true;
			Subsystem = World->AddSubsystem<UGatedNavigationSubsystem>();
		}
		// Some tests end with a gate still closed. gtest calls this before it destroys the
		// fixture's members, so both gates are open by the time World goes away and held work can
		// finish.
		void TearDown() override
		{
			Gates.bAnalysisOpen = true;
			Gates.bTaskOpen = true;
			FNavWorkerGates::Current = nullptr;
		}

		// A coverage of (1, 1, 1) gives a character 3 x 3 x 3 = 27 partitions, and (0, 0, 0) only
		// its own. Controller is null until this has run, so a test has to call it first.
		void MakeController(const FIntVector& Coverage)
		{
			Controller = CreateController(World, MakeTestNavGenerationData(Coverage));
		}

		// The grid tiles whose partitions are being analysed, in the order their analyses started.
		TArray<FKestruneTile> AnalysedTiles()
		{
			// The gates hold weak pointers, so an analyser that is gone, or whose grid is gone,
			// drops out of the list. The result is a full record only while the analyses are held.
			TArray<FKestruneTile> Tiles;
			std::lock_guard Guard(Gates.Mutex);
			for (const TWeakPtr<FNavGridSurfaceAnalyzerWorker>& Weak : Gates.Analyzers)
			{
				if (TSharedPtr<FNavGridSurfaceAnalyzerWorker> Worker = Weak.Pin())
				{
					if (const UKestruneNavGrid* Grid = Worker->GetGrid().Get())
					{
						Tiles.Add(Grid->GetGridTile());
					}
				}
			}
			return Tiles;
		}

		// The order of these members matters: Gates binds to what GatesPtr has just created, and
		// World, declared later, is destroyed before the gates.
		std::shared_ptr<FNavWorkerGates> GatesPtr = std::make_shared<FNavWorkerGates>();
		FNavWorkerGates& Gates = *GatesPtr;
		FTestWorld World{EWorldType::Game};
		UGatedNavigationSubsystem* Subsystem = nullptr;
		UGX_WorldGridController* Controller = nullptr;
	};
}

TEST_F(WorldGridControllerTest, GridTileOfLocationRoundsThenFloors)
{
	MakeController(FIntVector(1, 1, 1));
	struct FCase
	{
		FVector Location;
		FKestruneTile Expected;
	};
	// With an extent of 400, 399.4 rounds to 399 and stays in tile 0, while 399.5 rounds to 400
	// and moves to tile 1. Negative values need the floor: -1 / 400 gives -1, where cutting the
	// fraction would give 0, and -401 gives -2.
	const FCase Cases[] = {
		{FVector(0.0, 0.0, 0.0), FKestruneTile(0, 0, 0)},
		{FVector(399.4, 0.0, 0.0), FKestruneTile(0, 0, 0)},
		{FVector(399.5, 0.0, 0.0), FKestruneTile(1, 0, 0)},
		{FVector(-1.0, 0.0, 0.0), FKestruneTile(-1, 0, 0)},
		{FVector(-400.0, -401.0, 800.0), FKestruneTile(-1, -2, 2)},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(Controller->GetGridTileOfLocation(Case.Location), Case.Expected) << *Case.Location.ToString();
	}
	// The centre is index * 400 + 200 on each axis: -400 + 200 = -200, 0 + 200 = 200, 800 + 200 =
	// 1000.
	const FVector Center = Controller->GetGridTileCenter(FKestruneTile(-1, 0, 2));
	EXPECT_EQ(Center, FVector(-200.0, 200.0, 1000.0));

	// With an extent of 0 every location lies in grid tile (0, 0, 0).
	FNavGenerationData Flat = MakeTestNavGenerationData();
	Flat.GridSize = 0;
	UGX_WorldGridController* ZeroExtent = CreateController(World, Flat);
	EXPECT_EQ(ZeroExtent->GetGridTileOfLocation(FVector(-5000.0, 123.0, 9000.0)), FKestruneTile(0, 0, 0));
}

TEST_F(WorldGridControllerTest, LoneCharacterGetsTheBlockAroundItWithItsOwnPartitionFirst)
{
	// With the gate closed no analysis ends, so slots and queue hold still and their counts can be
	// compared exactly.
	Gates.bAnalysisOpen = false;
	MakeController(FIntVector(1, 1, 1));
	ACharacter* Character = SpawnCharacterAt(World, FVector(150.0, 150.0, 100.0));
	Controller->RegisterCharacter(Character);
	Controller->Tick(0.f);

	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
	// The numbers below rest on three slots: of 27 partitions three are in analysis and 27 - 3 =
	// 24 wait.
	ASSERT_EQ(UGX_WorldGridController::GetMaxGridsInAnalysis(), 3);
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 3);
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 24);
	// The character's own partition at priority 0, then the first two at priority 2 (dx = -1).
	EXPECT_EQ(AnalysedTiles(), TArray<FKestruneTile>({FKestruneTile(0, 0, 0), FKestruneTile(-1, -1, -1), FKestruneTile(-1, -1, 0)}));
	// The probes lie at y = z = 1, away from the tiles that took the slots, so they are still
	// queued. A lower number is served first.
	for (int32 DX = -1; DX <= 1; ++DX)
	{
		const FKestruneTile Probe(DX, 1, 1);
		ASSERT_TRUE(Controller->GetQueuedPriority(Probe).IsSet()) << DX;
		EXPECT_EQ(Controller->GetQueuedPriority(Probe).GetValue(), DX == 1 ? 3 : 2) << "priority of dx " << DX;
	}
	const TArray<FKestruneTile> Order = Controller->GetQueuedGridTilesInOrder();
	ASSERT_EQ(Order.Num(), 24);
	EXPECT_EQ(Order[0], FKestruneTile(-1, -1, 1));
	EXPECT_EQ(Order.Last(), FKestruneTile(1, 1, 1)) << "the nine partitions at dx = +1 come last";

	// A second tick on the same grid tile asks for nothing new.
	Controller->Tick(0.f);
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 3);
}

TEST_F(WorldGridControllerTest, LoneCharacterWithoutCoverageStartsItsOwnPartition)
{
	Gates.bAnalysisOpen = false;
	MakeController(FIntVector(0, 0, 0));
	// The x of -10 floors to -1, so the character's own partition is (-1, 0, 0) and not (0, 0, 0).
	ACharacter* Character = SpawnCharacterAt(World, FVector(-10.0, 10.0, 10.0));
	Controller->RegisterCharacter(Character);
	Controller->Tick(0.f);
	EXPECT_EQ(Controller->GetNumActiveGrids(), 1);
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 1);
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 0);
	EXPECT_EQ(AnalysedTiles(), TArray<FKestruneTile>({FKestruneTile(-1, 0, 0)}));
}

TEST_F(WorldGridControllerTest, RecordedPriorityRules)
{
	Gates.bAnalysisOpen = false;
	MakeController(FIntVector(0, 0, 0));
	// Three partitions fill the slots; the next ones stay queued.
	for (int32 X = 0; X < 3; ++X)
	{
		// No tick is needed: the request itself creates the partition and starts its analysis as
		// long as a slot is free.
		Controller->GetOrCreateNavGridByTile(FKestruneTile(X, 0, 0), 1);
	}
	ASSERT_EQ(Controller->GetNumGridsInAnalysis(), 3);
	const FKestruneTile First(10, 0, 0);
	const FKestruneTile Second(11, 0, 0);
	Controller->GetOrCreateNavGridByTile(First, 0);
	Controller->GetOrCreateNavGridByTile(Second, 5);
	const TArray<FKestruneTile> OrderBefore = Controller->GetQueuedGridTilesInOrder();

	struct FCase
	{
		FKestruneTile Tile;
		int32 Request;
		int32 Expected;
	};
	// The rows build on each other, since a request changes the state the next one meets: Second
	// goes from 5 to 7 and then to 3.
	const FCase Cases[] = {
		{First, 5, 0},  // a recorded 0 is kept
		{First, 0, 0},
		{Second, 7, 7}, // otherwise the newer request wins
		{Second, 3, 3},
	};
	for (const FCase& Case : Cases)
	{
		Controller->GetOrCreateNavGridByTile(Case.Tile, Case.Request);
		EXPECT_EQ(Controller->GetQueuedPriority(Case.Tile).Get(-1), Case.Expected) << *Case.Tile.ToString() << " asked with " << Case.Request;
	}
	// Second is now recorded with 3 but still sits where the request with 5 put it. The recorded
	// priority and the place in the queue are kept apart.
	EXPECT_EQ(Controller->GetQueuedGridTilesInOrder(), OrderBefore) << "a new priority does not move a queued tile";
	EXPECT_EQ(Controller->GetNumActiveGrids(), 5);

	// A grid tile in analysis is not queued again.
	Controller->AnalyzeGrid(FKestruneTile(0, 0, 0), 0);
	EXPECT_FALSE(Controller->GetQueuedPriority(FKestruneTile(0, 0, 0)).IsSet());
	// An explicit request re-queues a queued tile into the bucket of its new priority.
	Controller->AnalyzeGrid(Second, 0);
	// Second joins First in bucket 0, behind it, and is listed once, so its old entry is gone.
	EXPECT_EQ(Controller->GetQueuedGridTilesInOrder(), TArray<FKestruneTile>({First, Second}));
}

TEST_F(WorldGridControllerTest, FinishedAnalysisFreesItsSlotAndQueuesOneGridTaskAtATime)
{
	Gates.bAnalysisOpen = false;
	// The two gates split the pipeline: first the analyses run through while the grid tasks are
	// held, then the tasks are let go.
	Gates.bTaskOpen = false;
	MakeController(FIntVector(0, 0, 0));
	for (int32 X = 0; X < 5; ++X)
	{
		Controller->GetOrCreateNavGridByTile(FKestruneTile(X, 0, 0), 1);
	}
	ASSERT_EQ(Controller->GetNumGridsInAnalysis(), 3);
	ASSERT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 2);

	Gates.bAnalysisOpen = true;
	// Both counts are needed, since the queue is empty as soon as the last partition gets a slot,
	// while its analysis still runs.
	ASSERT_TRUE(TickSubsystemUntil(Subsystem, [this]()
	{
		return Controller->GetNumQueuedGridsToAnalyze() == 0 && Controller->GetNumGridsInAnalysis() == 0;
	}));
	for (int32 X = 0; X < 5; ++X)
	{
		const UKestruneNavGrid* Grid = Controller->FindNavGrid(FKestruneTile(X, 0, 0));
		ASSERT_NE(Grid, nullptr);
		EXPECT_TRUE(Grid->HasGeneratedGrid()) << X;
	}
	// One grid task runs (held by its gate); the other four partitions wait for theirs.
	EXPECT_TRUE(Controller->IsWorldGridTaskWorkerWorking());
	EXPECT_EQ(Controller->GetNumQueuedWorldGridTasks(), 4);
	EXPECT_EQ(Subsystem->GetNumWorldGridTaskWorkers(), 1);
	// No map is published until a grid task has finished, and the closed gate still holds the
	// first one.
	EXPECT_FALSE(Controller->GetGridTilesToGridTileParts().IsValid());

	Gates.bTaskOpen = true;
	ASSERT_TRUE(TickSubsystemUntil(Subsystem, [this]()
	{
		return Controller->GetNumQueuedWorldGridTasks() == 0 && !Controller->IsWorldGridTaskWorkerWorking();
	}));
	// Every partition went through its world grid task; the controller holds the published maps.
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Published = Controller->GetGridTilesToGridTileParts();
	ASSERT_TRUE(Published.IsValid());
	EXPECT_EQ(Published->Num(), 5);
	{
		std::lock_guard Guard(Gates.Mutex);
		EXPECT_EQ(Gates.TaskWorkers.Num(), 5);
	}
}

TEST_F(WorldGridControllerTest, ResetWithAnalysesInFlightDoesNotStopGenerationForGood)
{
	Gates.bAnalysisOpen = false;
	MakeController(FIntVector(1, 1, 1));
	ACharacter* Character = SpawnCharacterAt(World, FVector(150.0, 150.0, 100.0));
	Controller->RegisterCharacter(Character);
	Controller->Tick(0.f);
	ASSERT_EQ(Controller->GetNumGridsInAnalysis(), 3);

	// Reset runs while three analyses are held by the closed gate. It drops the registrations
	// along with the partitions and the queue, so the character has to be registered again before
	// a tick can ask for anything.
	Controller->Reset();
	EXPECT_EQ(Controller->GetNumActiveGrids(), 0);
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 0);
	EXPECT_FALSE(Controller->IsCharacterRegistered(Character));

	// The destroyed partitions never report back; their slots must still come free.
	Controller->RegisterCharacter(Character);
	Controller->Tick(0.f);
	EXPECT_EQ(Controller->GetNumActiveGrids(), 27);
	EXPECT_EQ(Controller->GetNumGridsInAnalysis(), 3);
	// This number shows that the slots came free. Had the three old analyses kept theirs, none of
	// the new partitions could start and all 27 would be queued.
	EXPECT_EQ(Controller->GetNumQueuedGridsToAnalyze(), 24);

	// The old analyses end without a merge; the new ones are handed over.
	Gates.bAnalysisOpen = true;
	ASSERT_TRUE(TickSubsystemUntil(Subsystem, [this]() { return Controller->GetNumQueuedGridsToAnalyze() == 0 && Controller->GetNumGridsInAnalysis() == 0; }));
	const UKestruneNavGrid* Own = Controller->FindNavGrid(FKestruneTile(0, 0, 0));
	ASSERT_NE(Own, nullptr);
	EXPECT_TRUE(Own->HasGeneratedGrid());
}

TEST_F(WorldGridControllerTest, MovingCharacterRequestsItsNewPartitionAtPriorityZero)
{
	Gates.bAnalysisOpen = false;
	MakeController(FIntVector(0, 0, 0));
	ACharacter* Character = SpawnCharacterAt(World, FVector(150.0, 150.0, 100.0));
	Controller->RegisterCharacter(Character);
	Controller->Tick(0.f);
	// Fill the slots so that the next partitions queue.
	Controller->GetOrCreateNavGridByTile(FKestruneTile(5, 5, 5), 4);
	// The character's own partition holds one slot, and this request and the one before it take
	// the other two. The partition asked for after the move therefore stays queued, where its
	// priority can be read.
	Controller->GetOrCreateNavGridByTile(FKestruneTile(6, 5, 5), 4);
	ASSERT_EQ(Controller->GetNumGridsInAnalysis(), 3);

	Character->SetActorLocation(FVector(950.0, 150.0, 150.0));
	Controller->Tick(0.f);
	EXPECT_EQ(Controller->GetQueuedPriority(FKestruneTile(2, 0, 0)).Get(-1), 0);

	// Unregistered characters are no longer followed; invalid ones are skipped but kept.
	Controller->UnregisterCharacter(Character);
	Character->SetActorLocation(FVector(5000.0, 150.0, 150.0));
	Controller->Tick(0.f);
	// 5000 / 400 = 12.5, so a followed character would have asked for (12, 0, 0). The slots are
	// still full, so such a request would show in the queue.
	EXPECT_FALSE(Controller->GetQueuedPriority(FKestruneTile(12, 0, 0)).IsSet());
	TSet<ACharacter*> Registered;
	Controller->GetRegisteredCharacters(Registered);
	EXPECT_TRUE(Registered.IsEmpty());
}

TEST_F(WorldGridControllerTest, RuntimePerformanceFlags)
{
	MakeController(FIntVector(0, 0, 0));
	const FName Known(TEXT("FloodFillPerformance"));
	Controller->AddPerformanceTimer(Known);
	EXPECT_TRUE(Controller->HasPerformanceTimer(Known));
	Controller->SetRuntimePerformance(Known, true);
	Controller->AddPerformanceTimer(Known);
	TMap<FName, bool> Flags;
	Controller->GetRuntimePerformance(Flags);
	EXPECT_EQ(Flags.FindRef(Known), true) << "announcing a known timer keeps its flag";

	const FName Fresh(TEXT("SortSurfaceTraceResult"));
	EXPECT_FALSE(Controller->HasPerformanceTimer(Fresh));
	// Even a flag of false adds the name: HasPerformanceTimer tells whether the name is known, not
	// what its flag is.
	Controller->SetRuntimePerformance(Fresh, false);
	EXPECT_TRUE(Controller->HasPerformanceTimer(Fresh)) << "setting a flag adds the name";
}

TEST_F(WorldGridControllerTest, NewPartitionsAreNamedAfterTheKindRegisteredLast)
{
	Gates.bAnalysisOpen = false;
	MakeController(FIntVector(0, 0, 0));
	const FGameplayTag GnomeTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Gnome.Vezav")));
	const FGameplayTag MooseTag = UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
	// Spawns a character with its feet at FeetLocation by lifting the actor by the capsule's half
	// height. An invalid tag leaves it without a data asset and so without a kind. The movement
	// component does not tick, so it will not move the character away.
	auto SpawnKind = [this](const FGameplayTag& Tag, const FVector& FeetLocation)
	{
		AGX_CharacterBase* Character = World->SpawnActor<AGX_CharacterBase>();
		Character->GetCharacterMovement()->SetComponentTickEnabled(false);
		Character->SetActorLocation(FeetLocation + FVector(0.0, 0.0, double(Character->GetCapsuleComponent()->GetScaledCapsuleHalfHeight())));
		if (Tag.IsValid())
		{
			UCharacterPrimaryDataAsset* Data = NewObject<UCharacterPrimaryDataAsset>();
			Data->CharacterTag = Tag;
			Character->CharacterDataAsset = Data;
		}
		return Character;
	};
	// The name is fixed when a partition is created, so a naming rule is tested only by a tile
	// that was not asked for before. The placeholder text keeps a null partition apart from one
	// with an empty name.
	auto NameOf = [this](const FKestruneTile& GridTile)
	{
		const UKestruneNavGrid* Grid = Controller->GetOrCreateNavGridByTile(GridTile, 4);
		return Grid ? Grid->GetNavNameForCharacter() : FString(TEXT("<no partition>"));
	};

	EXPECT_EQ(NameOf(FKestruneTile(9, 9, 9)), FString()) << "no character registered";

	AGX_CharacterBase* Moose = SpawnKind(MooseTag, FVector(150.0, 150.0, 100.0));
	AGX_CharacterBase* Gnome = SpawnKind(GnomeTag, FVector(950.0, 150.0, 100.0));
	Controller->RegisterCharacter(Moose);
	Controller->RegisterCharacter(Gnome);
	EXPECT_EQ(NameOf(FKestruneTile(10, 9, 9)), FString(TEXT("Character.Gnome.Vezav")));
	// The tick creates the characters' own partitions under the same rule.
	Controller->Tick(0.f);
	ASSERT_NE(Controller->FindNavGrid(FKestruneTile(0, 0, 0)), nullptr);
	// The moose stands in this partition, but the gnome, registered last, gives the name.
	EXPECT_EQ(Controller->FindNavGrid(FKestruneTile(0, 0, 0))->GetNavNameForCharacter(), FString(TEXT("Character.Gnome.Vezav")));

	Controller->UnregisterCharacter(Gnome);
	EXPECT_EQ(NameOf(FKestruneTile(11, 9, 9)), FString(TEXT("Character.Animal.Moose")));
	// An existing partition keeps its name.
	EXPECT_EQ(NameOf(FKestruneTile(10, 9, 9)), FString(TEXT("Character.Gnome.Vezav")));

	// A character without a kind registered last gives no name, not the other kinds'.
	ACharacter* Plain = SpawnCharacterAt(World, FVector(-950.0, 150.0, 100.0));
	AGX_CharacterBase* Untagged = SpawnKind(FGameplayTag(), FVector(-1950.0, 150.0, 100.0));
	Controller->RegisterCharacter(Plain);
	EXPECT_EQ(NameOf(FKestruneTile(12, 9, 9)), FString());
	Controller->UnregisterCharacter(Plain);
	Controller->RegisterCharacter(Untagged);
	EXPECT_EQ(NameOf(FKestruneTile(13, 9, 9)), FString());
}
