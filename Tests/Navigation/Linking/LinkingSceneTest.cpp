// Linking of analysed partitions on real scenes, through the navigation subsystem's pools as the game
// runs it: partitions joined across their border share one island, a gap keeps two, a removed bridge
// leaves the islands as they were until the partitions around it are analysed again, old parts are
// released, a character boxed in has no path out, the air around a tower flows to the ground, the
// game thread may read and edit parts while the linking runs, island ids that callers hold stay as
// they are while other partitions are linked or analysed again, and the islands (which parts share
// one) and flow fields depend neither on the number of threads nor on the order in which the
// partitions finish, while the ids are the same for the same order of linking runs.
#include "Core/Async/ThreadingTestSettings.h"
#include "Core/Math/RandomStream.h"
#include "Core/Misc/AssertionMacros.h"
#include "Engine/GameFramework/Actor.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Linking/LinkingTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <thread>

namespace
{
	// Partitions of 8 tiles of 100 units: (0, 0, 0), (1, 0, 0) and (2, 0, 0) along X.
	const FVector West(400.0, 400.0, 400.0);
	const FVector Middle(1200.0, 400.0, 400.0);
	const FVector East(2000.0, 400.0, 400.0);
	constexpr double FloorZ = 10.0;
	// The floors reach well past the partitions on Y (and on X where no neighbour is asked for): an
	// island gets a part only when it reaches out of its partition. Not square: the physics layer's box
	// overlap misses a box placed exactly on another's diagonal.
	constexpr double FloorHalfY = 560.0;

	TSet<int32> IslandsOf(const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts)
	{
		TSet<int32> Islands;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			Islands.Add(Part->GetIslandId());
		}
		return Islands;
	}

	bool IsGroundConnected(const TSharedPtr<FKestruneGridTilePart>& From, const TArray<TSharedPtr<FKestruneGridTilePart>>& To)
	{
		for (const auto& Pair : From->GetGridTilePartConnections())
		{
			if (To.Contains(Pair.Key) && !Pair.Value.IsEmpty())
			{
				return true;
			}
		}
		return false;
	}

	FKestruneMoveRequest RequestTo(const FVector& Goal)
	{
		FKestruneMoveRequest Request;
		Request.GoalLocation = Goal;
		Request.AcceptanceRadius = 5.f;
		Request.UseFunnelSmoothing = false;
		return Request;
	}

	void DestroyPiece(const FTestScenePiece& Piece)
	{
		for (AActor* Actor : Piece.Actors)
		{
			Actor->Destroy();
		}
	}
}

TEST(LinkingScenes, PartitionsJoinedAcrossTheirBorderShareOneIsland)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(800.0, 400.0, FloorZ), FVector2D(950.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle}));

	const TArray<TSharedPtr<FKestruneGridTilePart>> WestGround = Scene.GroundParts(West);
	const TArray<TSharedPtr<FKestruneGridTilePart>> MiddleGround = Scene.GroundParts(Middle);
	ASSERT_EQ(WestGround.Num(), 1);
	ASSERT_EQ(MiddleGround.Num(), 1);
	EXPECT_TRUE(IsGroundConnected(WestGround[0], MiddleGround)) << "linked toward the neighbour (task 4 of one run, task 5 of the other)";
	EXPECT_TRUE(IsGroundConnected(MiddleGround[0], WestGround));
	EXPECT_EQ(WestGround[0]->GetIslandId(), MiddleGround[0]->GetIslandId());
	EXPECT_GE(WestGround[0]->GetIslandId(), 0);

	// The shared tiles are the west part's border tiles on its +X face that the middle part also holds.
	for (const FKestruneTile& Tile : WestGround[0]->GetGridTilePartConnection(MiddleGround[0]))
	{
		EXPECT_TRUE(WestGround[0]->IsPathTile(Tile));
		EXPECT_TRUE(MiddleGround[0]->IsPathTile(Tile));
	}
	// The border search finds a tile toward the neighbour from anywhere in the part.
	const TOptional<FKestruneTile> Toward = WestGround[0]->GetClosestValidGridTilePartBorderTile(MiddleGround[0], FKestruneTile(1, 4, 0));
	ASSERT_TRUE(Toward.IsSet());
	EXPECT_TRUE(WestGround[0]->GetGridTilePartConnection(MiddleGround[0]).Contains(Toward.GetValue()));

	// The air above the floor is linked too, and both partitions' parts are published.
	EXPECT_FALSE(WestGround[0]->GetAirBorderTiles().IsEmpty());
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Published = Scene.Controller()->GetGridTilesToGridTileParts();
	ASSERT_TRUE(Published.IsValid());
	EXPECT_EQ(Published->Num(), 2);
	const TSharedPtr<FWorldGridTaskData::FGridTilePartToIslandIdMap> Islands = Scene.Controller()->GetGridTilePartToIslandId();
	ASSERT_TRUE(Islands.IsValid());
	EXPECT_EQ(Islands->FindRef(TWeakPtr<FKestruneGridTilePart>(WestGround[0])), WestGround[0]->GetIslandId());
}

TEST(LinkingScenes, PartitionsSeparatedByAGapKeepTwoIslands)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(250.0, 400.0, FloorZ), FVector2D(400.0, FloorHalfY)).Floor(FVector(1350.0, 400.0, FloorZ), FVector2D(400.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle}));

	const TArray<TSharedPtr<FKestruneGridTilePart>> WestGround = Scene.GroundParts(West);
	const TArray<TSharedPtr<FKestruneGridTilePart>> MiddleGround = Scene.GroundParts(Middle);
	ASSERT_FALSE(WestGround.IsEmpty());
	ASSERT_FALSE(MiddleGround.IsEmpty());
	for (const TSharedPtr<FKestruneGridTilePart>& Part : WestGround)
	{
		EXPECT_FALSE(IsGroundConnected(Part, MiddleGround));
	}
	EXPECT_TRUE(IslandsOf(WestGround).Intersect(IslandsOf(MiddleGround)).IsEmpty());
	// The air over the gap still joins the two partitions.
	EXPECT_FALSE(WestGround[0]->GetAirBorderTiles().IsEmpty());
}

TEST(LinkingScenes, IslandIdsStayWhileOtherPartitionsAreLinkedOrAnalysedAgain)
{
	// Two floors two partitions apart: nothing connects them.
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(325.0, 400.0, FloorZ), FVector2D(475.0, FloorHalfY)).Floor(FVector(2075.0, 400.0, FloorZ), FVector2D(475.0, FloorHalfY));
	const auto IdsOf = [](const TArray<TSharedPtr<FKestruneGridTilePart>>& Parts)
	{
		TArray<int32> Ids;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			Ids.Add(Part->GetIslandId());
		}
		return Ids;
	};
	ASSERT_TRUE(Scene.Generate({East}));
	const TArray<TSharedPtr<FKestruneGridTilePart>> EastParts = Scene.Parts(East);
	ASSERT_FALSE(Scene.GroundParts(East).IsEmpty());
	const TArray<int32> EastIds = IdsOf(EastParts);
	TArray<int32> Expected;
	for (int32 Id = 0; Id < EastParts.Num(); ++Id)
	{
		Expected.Add(Id);
	}
	EXPECT_EQ(EastIds, Expected) << "the first islands take 0, 1, ... in the order the parts are numbered";

	// A partition linked later, even one that comes first in grid tile order, opens new islands and
	// leaves the ids of the others alone.
	ASSERT_TRUE(Scene.Generate({West}));
	const TArray<TSharedPtr<FKestruneGridTilePart>> WestParts = Scene.Parts(West);
	ASSERT_FALSE(Scene.GroundParts(West).IsEmpty());
	EXPECT_EQ(IdsOf(EastParts), EastIds);
	for (const int32 Id : IdsOf(WestParts))
	{
		EXPECT_GE(Id, EastParts.Num()) << "new ids";
	}

	// Analysed again, the east partition's old parts leave their islands, whose ids stay taken with an
	// empty entry; its new parts open islands with ids never used before.
	ASSERT_TRUE(Scene.Regenerate(East));
	EXPECT_EQ(IdsOf(EastParts), EastIds) << "the old parts keep the ids on their own objects";
	const TArray<int32> WestIds = IdsOf(WestParts);
	const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Islands = Scene.Controller()->GetIslandIdToGridTileParts();
	ASSERT_TRUE(Islands.IsValid());
	for (const int32 Id : EastIds)
	{
		ASSERT_TRUE(Islands->Contains(Id)) << Id;
		EXPECT_TRUE(Islands->FindChecked(Id).IsEmpty()) << Id;
	}
	const int32 Used = EastParts.Num() + WestParts.Num();
	TSet<int32> NewIds;
	for (const int32 Id : IdsOf(Scene.Parts(East)))
	{
		EXPECT_GE(Id, Used) << "a new id, not one of the emptied islands";
		NewIds.Add(Id);
	}
	EXPECT_EQ(NewIds.Num(), Scene.Parts(East).Num());
	EXPECT_EQ(IdsOf(WestParts), WestIds);
	EXPECT_EQ(Islands->Num(), Used + NewIds.Num());
}

TEST(LinkingScenes, ARemovedBridgeKeepsTheIslandUntilThePartitionsAroundItAreAnalysedAgain)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(325.0, 400.0, FloorZ), FVector2D(475.0, FloorHalfY));
	Scene.Scene().Floor(FVector(1200.0, 400.0, FloorZ), FVector2D(410.0, FloorHalfY));
	const FTestScenePiece Bridge = Scene.Scene().Last();
	Scene.Scene().Floor(FVector(2075.0, 400.0, FloorZ), FVector2D(475.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle, East}));

	const TArray<TSharedPtr<FKestruneGridTilePart>> WestGround = Scene.GroundParts(West);
	const TArray<TSharedPtr<FKestruneGridTilePart>> EastGround = Scene.GroundParts(East);
	ASSERT_EQ(WestGround.Num(), 1);
	ASSERT_EQ(EastGround.Num(), 1);
	const int32 Island = WestGround[0]->GetIslandId();
	EXPECT_EQ(EastGround[0]->GetIslandId(), Island) << "joined through the bridge";

	TArray<TWeakPtr<FKestruneGridTilePart>> OldMiddleParts;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene.Parts(Middle))
	{
		OldMiddleParts.Add(Part);
	}
	ASSERT_FALSE(OldMiddleParts.IsEmpty());

	DestroyPiece(Bridge);
	ASSERT_TRUE(Scene.Regenerate(Middle));
	EXPECT_TRUE(Scene.GroundParts(Middle).IsEmpty()) << "no ground left in the middle";
	// The neighbours dropped their connections toward the old parts and link only to the new ones.
	for (const TSharedPtr<FKestruneGridTilePart>& Part : {WestGround[0], EastGround[0]})
	{
		for (const auto& Pair : Part->GetGridTilePartConnections())
		{
			EXPECT_FALSE(Pair.Key->IsDirty());
		}
		for (const auto& Pair : Part->GetAirBorderTiles())
		{
			EXPECT_FALSE(Pair.Key->IsDirty());
			EXPECT_EQ(Pair.Key->GetGridTile(), Scene.Partition(Middle)->GetGridTile());
		}
	}
	// Island ids are never split: west and east keep the id they shared.
	EXPECT_EQ(WestGround[0]->GetIslandId(), Island);
	EXPECT_EQ(EastGround[0]->GetIslandId(), Island);
	// The old middle parts are released: nothing holds them in a cycle.
	EXPECT_TRUE(Scene.RunFramesUntil([&]()
	{
		return !OldMiddleParts.ContainsByPredicate([](const TWeakPtr<FKestruneGridTilePart>& Old) { return Old.IsValid(); });
	}, 2000));

	// Analysing the west partition again numbers its new part on its own: the island splits.
	ASSERT_TRUE(Scene.Regenerate(West));
	const TArray<TSharedPtr<FKestruneGridTilePart>> NewWest = Scene.GroundParts(West);
	ASSERT_EQ(NewWest.Num(), 1);
	EXPECT_NE(NewWest[0]->GetIslandId(), EastGround[0]->GetIslandId());
	EXPECT_TRUE(WestGround[0]->IsDirty());
}

TEST(LinkingScenes, EveryAirCellAroundATowerFlowsToTheGround)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(400.0, 400.0, FloorZ), FVector2D(550.0, FloorHalfY)).Step(FVector(400.0, 400.0, FloorZ), FVector2D(150.0, 150.0), 520.0);
	ASSERT_TRUE(Scene.Generate({West}));

	int32 Cells = 0;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene.GroundParts(West))
	{
		for (const auto& Pair : Part->GetAirTiles())
		{
			++Cells;
			// Follow the steps: each is one connected cell cheaper, and the walk ends on a seed over ground.
			FKestruneOctreeTile Current = Pair.Key;
			FFlowFieldRecord Record = Part->GetAirTileFlowField(Current);
			int32 Steps = 0;
			while (!Record.GroundTile.IsSet() && Steps <= Part->GetAirTiles().Num())
			{
				ASSERT_LT(Record.Cost, 1e30f) << "a cell without a way to the ground";
				ASSERT_TRUE(Part->GetAirTileConnections(Current).Contains(Record.NextOctreeTile));
				const FFlowFieldRecord Next = Part->GetAirTileFlowField(Record.NextOctreeTile);
				ASSERT_LT(Next.Cost, Record.Cost);
				Current = Record.NextOctreeTile;
				Record = Next;
				++Steps;
			}
			ASSERT_TRUE(Record.GroundTile.IsSet());
			EXPECT_EQ(Record.Cost, 0.0f);
			EXPECT_TRUE(Part->IsPathTile(Record.GroundTile.GetValue())) << "the seed stands on a path tile of the part";
		}
	}
	EXPECT_GT(Cells, 20);

	// A partition without neighbours: nothing to reset or connect, and still every part gets its island.
	const TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
	const TSharedPtr<FWorldGridTaskWorker> Worker = MakeShared<FWorldGridTaskWorker>();
	Worker->Initialize(Scene.Controller(), TaskData, Scene.Partition(West));
	Worker->DoThreadedWork();
	EXPECT_FALSE(Worker->IsWorking());
	EXPECT_TRUE(Worker->GetNeighborNavGrids().IsEmpty());
	EXPECT_TRUE(Worker->GetGridTilePartsToMerge().IsEmpty());
	const TArray<TSharedPtr<FKestruneGridTilePart>> Parts = Scene.Parts(West);
	ASSERT_FALSE(Parts.IsEmpty());
	TSet<int32> Ids;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
	{
		EXPECT_GE(Part->GetIslandId(), 0);
		Ids.Add(Part->GetIslandId());
	}
	EXPECT_EQ(Ids.Num(), Parts.Num()) << "unconnected parts open islands of their own";
	ASSERT_TRUE(TaskData->GetSharedGridTilesToGridTileParts().IsValid());
	EXPECT_EQ(TaskData->GetSharedGridTilesToGridTileParts()->FindRef(Scene.Partition(West)->GetGridTile()), Parts);
}

TEST(LinkingScenes, TheGameThreadMayReadAndEditPartsWhileTheLinkingRuns)
{
	FLinkingScene Scene;
	Scene.Scene().Floor(FVector(1200.0, 400.0, FloorZ), FVector2D(1350.0, FloorHalfY));
	ASSERT_TRUE(Scene.Generate({West, Middle, East}));
	const TArray<TSharedPtr<FKestruneGridTilePart>> WestGround = Scene.GroundParts(West);
	ASSERT_EQ(WestGround.Num(), 1);
	TArray<FKestruneTile> ToBlock = WestGround[0]->GetPathTileArray();
	UKestruneNavGrid* MiddleGrid = Scene.Partition(Middle);

	// The middle partition is linked again on a thread of its own, round after round, while the game
	// thread reads the neighbours' islands, connections and flow fields, blocks tiles of the west part
	// (whose path tiles the worker reads) and asks for new partitions far away (the controller's
	// partition map changes under the running worker).
	const TSharedPtr<FWorldGridTaskData> TaskData = MakeShared<FWorldGridTaskData>();
	int32 Reads = 0;
	int32 NewPartitions = 0;
	for (int32 Round = 0; Round < 30; ++Round)
	{
		const TSharedPtr<FWorldGridTaskWorker> Worker = MakeShared<FWorldGridTaskWorker>();
		Worker->Initialize(Scene.Controller(), TaskData, MiddleGrid);
		ASSERT_TRUE(Worker->IsWorking());
		std::thread Pool([Worker]() { Worker->DoThreadedWork(); });
		while (Worker->IsWorking())
		{
			for (const FVector& Location : {West, East})
			{
				for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene.Parts(Location))
				{
					Reads += Part->GetIslandId() >= 0 ? 1 : 0;
					Reads += Part->GetGridTilePartConnections().Num();
					for (const FKestruneOctreeTile& Cell : Part->GetValidBorderTiles())
					{
						Reads += int32(Part->GetAirTileData(Cell).FlowField.Cost > 0.0f);
					}
				}
			}
			if (ToBlock.Num() > 10)
			{
				WestGround[0]->RemoveTileFromSet(ToBlock.Pop());
			}
			if (NewPartitions < 200)
			{
				Scene.Controller()->GetOrCreateNavGridByWorld(FVector(400.0 + 800.0 * NewPartitions++, 8400.0, 40400.0), 50);
			}
		}
		Pool.join();
		Worker->NotifyMerge();
	}
	EXPECT_GT(Reads, 0);
	for (const FKestruneTile& Tile : WestGround[0]->GetPathTileArray())
	{
		EXPECT_TRUE(ToBlock.Contains(Tile)) << "blocked tiles stay out";
	}
	const TArray<TSharedPtr<FKestruneGridTilePart>> MiddleGround = Scene.GroundParts(Middle);
	ASSERT_EQ(MiddleGround.Num(), 1);
	EXPECT_TRUE(IsGroundConnected(MiddleGround[0], Scene.GroundParts(East)));
	EXPECT_TRUE(IsGroundConnected(Scene.GroundParts(East)[0], MiddleGround));
}

TEST(LinkingScenes, ACharacterBoxedInIsOnAnIslandOfItsOwnWithNoPathOut)
{
	// A box on the floor straddling the border of the west and middle partitions, so that its inside
	// reaches out of either partition and gets parts of its own. Walls are climbable (vertical faces
	// lie below the hanging angle): without a roof the character climbs out. The roof's underside can
	// only be hung from. Walls and roof are two tiles thick: a climbable tile connects to a walkable
	// neighbour tile whenever a line between them hits anything, the wall or roof in between included,
	// so across a thinner wall or roof the inside would join the outside.
	const FVector InsideFeet(750.0, 400.0, FloorZ + 5.0);
	const FVector InsideAcross(850.0, 450.0, FloorZ + 5.0);
	const FVector OutsideFeet(150.0, 350.0, FloorZ + 5.0);
	constexpr double WallHeight = 300.0;
	// The tiles that hold the inner faces of the walls (at X 700 and 900, Y 290 and 510) and what lies
	// between them, up to the roof.
	const auto IsInsideTheBox = [](const FKestruneTile& Tile)
	{
		return Tile.X >= 7 && Tile.X <= 9 && Tile.Y >= 2 && Tile.Y <= 5 && Tile.Z >= 0 && Tile.Z <= 3;
	};
	struct FCase
	{
		const char* Label;
		bool bRoof;
		bool bBoxedIn;
	};
	for (const FCase& Case : {FCase{"sealed box", true, true}, FCase{"open box", false, false}})
	{
		SCOPED_TRACE(Case.Label);
		FLinkingScene Scene;
		Scene.Scene()
			.Floor(FVector(800.0, 400.0, FloorZ), FVector2D(950.0, FloorHalfY))
			.Step(FVector(600.0, 400.0, FloorZ), FVector2D(100.0, 310.0), WallHeight)
			.Step(FVector(1000.0, 400.0, FloorZ), FVector2D(100.0, 310.0), WallHeight)
			.Step(FVector(800.0, 190.0, FloorZ), FVector2D(100.0, 100.0), WallHeight)
			.Step(FVector(800.0, 610.0, FloorZ), FVector2D(100.0, 100.0), WallHeight);
		if (Case.bRoof)
		{
			Scene.Scene().Step(FVector(800.0, 400.0, FloorZ + WallHeight), FVector2D(300.0, 310.0), 200.0);
		}
		ASSERT_TRUE(Scene.Generate({West, Middle}));
		UGX_WorldGridController& Controller = *Scene.Controller();
		const auto PartAt = [&Controller](const FVector& Feet)
		{
			return Controller.GetGridTilePartByTile(UTileFunctionLibrary::GetTileByWorld(Feet, Controller.GetTileSize()));
		};
		const TSharedPtr<FKestruneGridTilePart> Inside = PartAt(InsideFeet);
		const TSharedPtr<FKestruneGridTilePart> Across = PartAt(InsideAcross);
		const TSharedPtr<FKestruneGridTilePart> Outside = PartAt(OutsideFeet);
		ASSERT_TRUE(Inside.IsValid()) << "the inside reaches into the neighbouring partition and has a part";
		ASSERT_TRUE(Across.IsValid());
		ASSERT_TRUE(Outside.IsValid());
		EXPECT_NE(Inside->GetGridTile(), Across->GetGridTile());
		EXPECT_EQ(Inside->GetIslandId(), Across->GetIslandId()) << "the inside is one island across the border";
		EXPECT_EQ(Inside->GetIslandId() != Outside->GetIslandId(), Case.bBoxedIn);

		FDebug::ResetEnsures();
		const TSharedPtr<FGX_PathPlan> Plan = MakeShared<FGX_PathPlan>();
		EXPECT_EQ(Controller.TryFindGridTilePath(Plan, RequestTo(OutsideFeet), InsideFeet),
			Case.bBoxedIn ? EPathPlanRequestResult::Failed_InvalidGridTilePart : EPathPlanRequestResult::Success_PathFound);
		EXPECT_EQ(Controller.TryFindGridTilePath(Plan, RequestTo(InsideFeet), OutsideFeet),
			Case.bBoxedIn ? EPathPlanRequestResult::Failed_InvalidGridTilePart : EPathPlanRequestResult::Success_PathFound);
		EXPECT_EQ(Controller.TryFindGridTilePath(Plan, RequestTo(InsideAcross), InsideFeet), EPathPlanRequestResult::Success_PathFound)
			<< "inside the box the character still walks";
		EXPECT_EQ(FDebug::GetNumEnsuresFired(), 0);
		if (!Case.bBoxedIn)
		{
			continue;
		}
		// Every part of the inside's island holds only tiles between the walls, under the roof.
		const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Islands = Controller.GetIslandIdToGridTileParts();
		ASSERT_TRUE(Islands.IsValid());
		for (const TWeakPtr<FKestruneGridTilePart>& Member : Islands->FindChecked(Inside->GetIslandId()))
		{
			for (const FKestruneTile& Tile : Member.Pin()->GetPathTileArray())
			{
				EXPECT_TRUE(IsInsideTheBox(Tile)) << *Tile.ToString();
			}
		}
		// Random destinations from inside never leave the box.
		for (int32 Try = 0; Try < 20; ++Try)
		{
			const TOptional<FKestruneTile> Tile = Controller.GetPathingTileWithinRange(InsideFeet, 0.f, 3000.f, false, false);
			ASSERT_TRUE(Tile.IsSet());
			EXPECT_TRUE(IsInsideTheBox(Tile.GetValue())) << *Tile->ToString();
		}
	}
}

TEST(LinkingScenes, LinkingGivesTheSameIslandsWithAnyThreadCountAndFinishOrder)
{
	// Twelve partitions, three by two on the ground and as many above: a seeded terrain with a seeded
	// box field on it, a platform floating over two partitions (one island of two parts), and air-only
	// partitions above, each an island of its own.
	TArray<FVector> Locations;
	for (int32 Z = 0; Z < 2; ++Z)
	{
		for (int32 Y = 0; Y < 2; ++Y)
		{
			for (int32 X = 0; X < 3; ++X)
			{
				Locations.Add(FVector(400.0 + 800.0 * X, 400.0 + 800.0 * Y, 400.0 + 800.0 * Z));
			}
		}
	}
	struct FRun
	{
		// Without the island ids, and with them.
		std::string Description;
		std::string DescriptionWithIds;
		TArray<FKestruneTile> LinkOrder;
		TSet<int32> Islands;
	};
	// The analyses finish in request order when the pools run inline; with threads, in whatever order
	// the pool threads finish them.
	const auto Run = [&Locations](bool bInline, const TArray<int32>& Order)
	{
		FScopedThreadingInlineMode Inline(bInline);
		FLinkingScene Scene;
		EXPECT_NE(SpawnSeededVoxelTerrain(Scene.World(), 20261227, FVector2D(-400.0, -400.0), FVector2D(2800.0, 2000.0), 250.0, 200.0, 1500.0),
			nullptr);
		Scene.Scene()
			.BoxField(FVector(1200.0, 800.0, 150.0), FVector2D(1000.0, 600.0), 12, 7, 30.0, 90.0)
			.Floor(FVector(800.0, 400.0, 1200.0), FVector2D(300.0, 200.0));
		TArray<FVector> Requests;
		for (const int32 Index : Order)
		{
			Requests.Add(Locations[Index]);
		}
		EXPECT_TRUE(Scene.Generate(Requests));
		FRun Result;
		Result.Description = DescribeLinking(Scene, Locations);
		Result.DescriptionWithIds = DescribeLinking(Scene, Locations, EIslandIds::Shown);
		if (const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Published = Scene.Controller()->GetGridTilesToGridTileParts())
		{
			Published->GenerateKeyArray(Result.LinkOrder);
		}
		for (const FVector& Location : Locations)
		{
			for (const TSharedPtr<FKestruneGridTilePart>& Part : Scene.Parts(Location))
			{
				Result.Islands.Add(Part->GetIslandId());
			}
		}
		return Result;
	};
	const auto Shuffled = [&Locations](int32 Seed)
	{
		TArray<int32> Order;
		for (int32 Index = 0; Index < Locations.Num(); ++Index)
		{
			Order.Add(Index);
		}
		FRandomStream Random(Seed);
		for (int32 Index = Order.Num() - 1; Index > 0; --Index)
		{
			Order.Swap(Index, Random.RandRange(0, Index));
		}
		return Order;
	};
	TArray<int32> Forward = Shuffled(0);
	Forward.Sort();
	TArray<int32> Reversed = Forward;
	std::reverse(Reversed.begin(), Reversed.end());

	const FRun Reference = Run(true, Forward);
	EXPECT_GT(Reference.Description.size(), 1000u);
	EXPECT_NE(Reference.Description.find(" ground "), std::string::npos) << "the scene links parts on the ground";
	EXPECT_NE(Reference.Description.find(" air "), std::string::npos) << "and in the air";
	EXPECT_GE(Reference.Islands.Num(), 5) << "several islands, so that their numbering matters";
	EXPECT_EQ(Reference.LinkOrder.Num(), Locations.Num());
	EXPECT_FALSE(Reference.Islands.Contains(-1)) << "every part is numbered";
	// The same order of linking runs gives the same ids.
	const FRun Again = Run(true, Forward);
	EXPECT_EQ(Again.LinkOrder, Reference.LinkOrder);
	EXPECT_EQ(Again.DescriptionWithIds, Reference.DescriptionWithIds);

	const TArray<std::pair<const char*, FRun>> Others = {
		{"inline, shuffled", Run(true, Shuffled(11))},
		{"inline, shuffled again", Run(true, Shuffled(23))},
		{"threads", Run(false, Forward)},
		{"threads, reversed", Run(false, Reversed)},
	};
	int32 DifferentOrders = 0;
	int32 DifferentIds = 0;
	for (const auto& [Label, Other] : Others)
	{
		// Ids follow the order of the runs: equal whenever the partitions were linked in the same order.
		if (Other.LinkOrder == Reference.LinkOrder)
		{
			EXPECT_EQ(Other.DescriptionWithIds, Reference.DescriptionWithIds) << Label;
		}
		DifferentIds += Other.DescriptionWithIds != Reference.DescriptionWithIds ? 1 : 0;
		EXPECT_EQ(std::hash<std::string>()(Other.Description), std::hash<std::string>()(Reference.Description)) << Label;
		if (Other.Description != Reference.Description)
		{
			// The first line that differs, to tell what moved.
			std::istringstream A(Reference.Description);
			std::istringstream B(Other.Description);
			std::string LineA;
			std::string LineB;
			while (std::getline(A, LineA) && std::getline(B, LineB) && LineA == LineB)
			{
			}
			ADD_FAILURE() << Label << ": expected \"" << LineA << "\", got \"" << LineB << "\"";
		}
		DifferentOrders += Other.LinkOrder != Reference.LinkOrder ? 1 : 0;
	}
	EXPECT_GE(DifferentOrders, 2) << "the runs linked the partitions in other orders";
	EXPECT_GE(DifferentIds, 1) << "and some of those orders numbered the islands otherwise, so the ids are not compared blindly";
}
