// The linking rules of the world grid task worker on hand-made parts: ground and air connections
// between parts of neighbouring partitions, world island numbering with merges and reused ids, the
// removal of a partition's previous parts, and the air flow field toward the ground.
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include <gtest/gtest.h>

#include <cmath>

namespace
{
	constexpr int32 TileSize = 100;
	// Partition (1, 0, 0) therefore starts at tile X = 8, and X = 7 is the last column of
	// partition (0, 0, 0).
	constexpr int32 GridSize = 8;

	using FPartPtr = TSharedPtr<FKestruneGridTilePart>;

	// Builds a part with local island id 0 and the given path tiles. It sets no border tiles or
	// connections; a test adds those it needs. An empty list gives a part without path tiles.
	FPartPtr MakeGroundPart(const FKestruneTile& GridTile, std::initializer_list<FKestruneTile> Tiles)
	{
		FPartPtr Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, 0);
		FKestruneGridTilePart::FPathTileMap PathTiles;
		for (const FKestruneTile& Tile : Tiles)
		{
			PathTiles.Add(Tile, FKestrunePathTileData(Tile, TileSize));
		}
		Part->SetPathTiles(PathTiles);
		return Part;
	}

	FKestruneOctreeTile Cell(int32 X, int32 Y, int32 Z, int32 Size = 1)
	{
		return FKestruneOctreeTile(FKestruneTile(X, Y, Z), TileSize, Size);
	}

	// An air-only part of the given cells, all linked with each other, with its border cells identified.
	FPartPtr MakeAirPart(const FKestruneTile& GridTile, std::initializer_list<FKestruneOctreeTile> Cells)
	{
		FPartPtr Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
		FKestruneGridTilePart::FAirTileMap All;
		for (const FKestruneOctreeTile& OctreeTile : Cells)
		{
			FKestruneAirTileData Data;
			Data.OctreeTile = OctreeTile;
			// Links ignore distance: cells that do not touch are still connected, so one flood
			// fill can collect them all.
			for (const FKestruneOctreeTile& Other : Cells)
			{
				if (Other != OctreeTile)
				{
					Data.AirConnections.Add(Other, {});
				}
			}
			All.Add(OctreeTile, Data);
		}
		// Starts at the first cell, so the list must not be empty. Border identification comes
		// after it, once the part has its cells.
		Part->FloodFillAirTiles(*Cells.begin(), All);
		Part->IdentifyAirBorderTiles(GridSize);
		return Part;
	}

	// Reads the worker's own map, not the id stored in the part, so a test can check that both
	// agree.
	int32 IslandOf(const FWorldGridTaskData& Data, const FPartPtr& Part)
	{
		return Data.GridTilePartToIslandId.FindRef(TWeakPtr<FKestruneGridTilePart>(Part));
	}
}

TEST(WorldGridLinking, GroundConnectionListsTheSharedBorderTiles)
{
	// P's border toward partition (1, 0, 0) holds (7, 1, 0) and (7, 2, 0); Q holds (7, 2, 0) among its
	// path tiles (its island reaches just outside its partition), so they share that tile only.
	const FPartPtr P = MakeGroundPart(FKestruneTile(0, 0, 0), {FKestruneTile(7, 1, 0), FKestruneTile(7, 2, 0)});
	// Set by hand because MakeGroundPart leaves the border lists alone.
	P->SetOuterBorderTilesToGridTile(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0), FKestruneTile(7, 2, 0)});
	const FPartPtr Q = MakeGroundPart(FKestruneTile(1, 0, 0), {FKestruneTile(8, 2, 0), FKestruneTile(7, 2, 0)});
	// In the same partition as Q but without a tile on P's border, so being neighbours is not
	// enough to connect.
	const FPartPtr Far = MakeGroundPart(FKestruneTile(1, 0, 0), {FKestruneTile(9, 5, 0)});

	TArray<FKestruneTile> Shared;
	EXPECT_TRUE(FWorldGridTaskWorker::ShouldConnectGround(Shared, P, Q));
	// ShouldConnectGround hands back P's full border list toward the partition; the narrowing to
	// tiles that Q also holds shows up only in what TryConnect stores.
	EXPECT_EQ(Shared.Num(), 2) << "the whole border list";
	EXPECT_FALSE(FWorldGridTaskWorker::ShouldConnectGround(Shared, P, Far));
	EXPECT_FALSE(FWorldGridTaskWorker::ShouldConnectGround(Shared, P, nullptr));

	TArray<FPartPtr> MergeList;
	FWorldGridTaskWorker::TryConnect(MergeList, {nullptr, Far, Q}, P);
	// Repeats a connection that already exists, to show that neither the connection nor the merge
	// list grows a second entry.
	FWorldGridTaskWorker::TryConnect(MergeList, {Q}, P);
	const FKestruneGridTilePart::FPartConnectionMap Connections = P->GetWorkerGridTilePartConnections();
	ASSERT_EQ(Connections.Num(), 1) << "no connection toward a part that shares no border tile";
	EXPECT_EQ(Connections.FindRef(Q), TArray<FKestruneTile>({FKestruneTile(7, 2, 0)}));
	EXPECT_EQ(MergeList, TArray<FPartPtr>({P})) << "listed once";
	EXPECT_TRUE(Q->GetWorkerGridTilePartConnections().IsEmpty()) << "written into the part passed last only";

	// Dirty parts are skipped on either side.
	const FPartPtr DirtyQ = MakeGroundPart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0)});
	// This part holds (7, 1, 0), which is on P's border, so only the dirty flag keeps it from
	// connecting.
	DirtyQ->SetDirty();
	FWorldGridTaskWorker::TryConnect(MergeList, {DirtyQ}, P);
	EXPECT_FALSE(P->GetWorkerGridTilePartConnections().Contains(DirtyQ));
	P->SetDirty();
	// A fresh list, since MergeList already contains P and could not show whether this call added
	// it.
	TArray<FPartPtr> NoMerge;
	FWorldGridTaskWorker::TryConnect(NoMerge, {Q}, P);
	EXPECT_TRUE(NoMerge.IsEmpty());
}

TEST(WorldGridLinking, AirCubesTouchAcrossFacesEdgesAndCorners)
{
	struct FCase
	{
		const char* Name;
		FKestruneOctreeTile A;
		FKestruneOctreeTile B;
		bool bTouching;
	};
	// Touching counts shared boundaries. The edge case has X ranges 700..800 and 800..900 and Y
	// ranges 0..100 and 100..200, which meet at X = 800, Y = 100. In the apart case the second
	// cube starts at 900, leaving a gap of 100. Coordinates of a larger cube count in steps of its
	// own size, so 4 with size 2 starts at 800.
	const FCase Cases[] = {
		{"face", Cell(7, 0, 0), Cell(8, 0, 0), true},
		{"edge", Cell(7, 0, 0), Cell(8, 1, 0), true},
		{"corner", Cell(7, 0, 0), Cell(8, 1, 1), true},
		{"apart", Cell(7, 0, 0), Cell(9, 0, 0), false},
		// A cube of two tiles at (4, 0, 0) spans 800..1000 on X, touching the unit cube 700..800.
		{"larger cube", Cell(7, 0, 0), Cell(4, 0, 0, 2), true},
		{"larger cube apart", Cell(6, 0, 0), Cell(4, 0, 0, 2), false},
	};
	for (const FCase& Case : Cases)
	{
		EXPECT_EQ(FWorldGridTaskWorker::AreAirTilesTouching(Case.A, Case.B), Case.bTouching) << Case.Name;
		// Both argument orders are tried, because the answer must not depend on which cube comes
		// first.
		EXPECT_EQ(FWorldGridTaskWorker::AreAirTilesTouching(Case.B, Case.A), Case.bTouching) << Case.Name;
	}
}

TEST(WorldGridLinking, AirConnectionRecordsOwnBorderCellsAndTheTouchingCells)
{
	// P's cell (7, 0, 0) lies on the +X face of partition (0, 0, 0); Q, in partition (1, 0, 0), has a
	// cell across that face and one that meets it only at a corner.
	const FPartPtr P = MakeAirPart(FKestruneTile(0, 0, 0), {Cell(7, 0, 0), Cell(6, 0, 0)});
	const FPartPtr Q = MakeAirPart(FKestruneTile(1, 0, 0), {Cell(8, 0, 0), Cell(8, 1, 1), Cell(10, 4, 4)});
	TArray<FPartPtr> MergeList;
	FWorldGridTaskWorker::TryConnectAir(MergeList, {Q}, P);
	const FKestruneGridTilePart::FAirPartConnectionMap Air = P->GetWorkerAirGridTilePartConnections();
	ASSERT_TRUE(Air.Contains(Q));
	// The connection stores P's own border cells toward Q's partition. Q's touching cells are kept
	// elsewhere, in the border entry read next.
	EXPECT_EQ(Air.FindRef(Q), P->GetAirBorderTilesToGridTile(FKestruneTile(1, 0, 0)));
	EXPECT_TRUE(Air.FindRef(Q).Contains(Cell(7, 0, 0)));
	TMap<FKestruneOctreeTile, FKestruneBorderAirTile> Valid;
	P->GetValidBorderTiles(Valid);
	// This reference points into Valid, so it must not be used after Valid is filled again below.
	const TArray<FKestruneOctreeTile>& Touching = Valid.FindChecked(Cell(7, 0, 0)).ConnectedOuterBorderTiles;
	EXPECT_TRUE(Touching.Contains(Cell(8, 0, 0)));
	EXPECT_TRUE(Touching.Contains(Cell(8, 1, 1)));
	EXPECT_FALSE(Touching.Contains(Cell(10, 4, 4)));

	// A neighbour without air border cells toward P: the connection is still recorded, without touching cells.
	const FPartPtr P2 = MakeAirPart(FKestruneTile(0, 0, 0), {Cell(7, 5, 5)});
	// Partition (1, 0, 0) covers X 8..15 and Y and Z 0..7, so (12, 4, 4) lies on none of its
	// faces.
	const FPartPtr Lonely = MakeAirPart(FKestruneTile(1, 0, 0), {Cell(12, 4, 4)});
	FWorldGridTaskWorker::TryConnectAir(MergeList, {Lonely}, P2);
	EXPECT_TRUE(P2->GetWorkerAirGridTilePartConnections().Contains(Lonely));
	P2->GetValidBorderTiles(Valid);
	EXPECT_TRUE(Valid.FindChecked(Cell(7, 5, 5)).ConnectedOuterBorderTiles.IsEmpty());
	// Each call added the part passed last, and P2 is listed although no cells touched.
	EXPECT_EQ(MergeList, TArray<FPartPtr>({P, P2}));
}

TEST(WorldGridIslands, NumberingMergesIntoTheSmallestIdAndReusesFreedIds)
{
	const TSharedPtr<FWorldGridTaskData> Data = MakeShared<FWorldGridTaskData>();
	TArray<FPartPtr> Parts;
	// Each part is numbered as soon as it is made, so the ids run from 0 to 5 and the next unused
	// id is 6.
	for (int32 I = 0; I < 6; ++I)
	{
		Parts.Add(MakeGroundPart(FKestruneTile(I, 0, 0), {FKestruneTile(I * 8, 0, 0)}));
		FWorldGridTaskWorker::FloodFillConnections(Data, Parts.Last());
		EXPECT_EQ(Parts.Last()->GetIslandId(), I) << "a part without connections opens the next island";
	}

	// A new part connected to islands 3, 1 and 5, in that order.
	const FPartPtr Joining = MakeGroundPart(FKestruneTile(9, 0, 0), {FKestruneTile(72, 0, 0)});
	// The smallest id is deliberately not the first connection: taking the first island found
	// would give 3 instead of 1. The links are added on Joining's side only.
	Joining->AddGridTilePartConnection(Parts[3], FKestruneTile(72, 0, 0));
	Joining->AddGridTilePartConnection(Parts[1], FKestruneTile(72, 0, 0));
	Joining->AddGridTilePartConnection(Parts[5], FKestruneTile(72, 0, 0));
	TArray<int32> Found;
	FWorldGridTaskWorker::FindConnectedIslands(Found, Joining, Data->GridTilePartToIslandId);
	EXPECT_EQ(Found, TArray<int32>({3, 1, 5}));
	FWorldGridTaskWorker::FloodFillConnections(Data, Joining);

	// The id in the part and the one in the worker's map are checked separately, since a merge has
	// to update both.
	for (const int32 Index : {1, 3, 5})
	{
		EXPECT_EQ(Parts[Index]->GetIslandId(), 1) << "part " << Index;
		EXPECT_EQ(IslandOf(*Data, Parts[Index]), 1) << "part " << Index;
	}
	EXPECT_EQ(Joining->GetIslandId(), 1);
	// Parts 1, 3 and 5 plus Joining make four. Islands 3 and 5 lose their entries, and their ids
	// go to the free list.
	EXPECT_EQ(Data->IslandIdToGridTileParts.FindChecked(1).Num(), 4);
	EXPECT_FALSE(Data->IslandIdToGridTileParts.Contains(3));
	EXPECT_FALSE(Data->IslandIdToGridTileParts.Contains(5));
	EXPECT_EQ(Data->FreeIslandIds, TArray<int32>({3, 5}));
	EXPECT_EQ(Parts[0]->GetIslandId(), 0);

	// Freed ids come back last in first out; then the counter goes on.
	const FPartPtr Next = MakeGroundPart(FKestruneTile(20, 0, 0), {});
	// The same part is numbered three times, as only the ids handed out matter here. The free list
	// {3, 5} gives 5, then 3, and once it is empty the counter gives 6.
	FWorldGridTaskWorker::CreateNewIsland(*Data, Next);
	EXPECT_EQ(Next->GetIslandId(), 5);
	FWorldGridTaskWorker::CreateNewIsland(*Data, Next);
	EXPECT_EQ(Next->GetIslandId(), 3);
	FWorldGridTaskWorker::CreateNewIsland(*Data, Next);
	EXPECT_EQ(Next->GetIslandId(), 6);

	// Air connections never join islands.
	const FPartPtr AirOnly = MakeAirPart(FKestruneTile(0, 1, 0), {Cell(1, 8, 1)});
	// Parts[0] is in island 0, so this part would get 0 if air connections counted. It gets 7, the
	// id after the 6 just used.
	AirOnly->AddAirGridTilePartConnection(Parts[0], Cell(1, 8, 1));
	FWorldGridTaskWorker::FloodFillConnections(Data, AirOnly);
	EXPECT_EQ(AirOnly->GetIslandId(), 7);
}

TEST(WorldGridIslands, AnExpiredStartPartIsReportedAndSkipped)
{
	const TSharedPtr<FWorldGridTaskData> Data = MakeShared<FWorldGridTaskData>();
	TWeakPtr<FKestruneGridTilePart> Gone;
	{
		// Temporary is the only owner, so the part dies at the end of this block and Gone expires.
		const FPartPtr Temporary = MakeGroundPart(FKestruneTile(0, 0, 0), {});
		Gone = Temporary;
	}
	FWorldGridTaskWorker::FloodFillConnections(Data, Gone);
	EXPECT_TRUE(Data->GridTilePartToIslandId.IsEmpty());
	// No id was used up: the counter is still where a new data object starts.
	EXPECT_EQ(Data->NextIslandId, 0);
}

TEST(WorldGridFlowField, CostsFollowTheStepDirectionsFromTheGroundSeeds)
{
	// A column over ground tile (0, 0, 0): G stands on it; U is above G; L level with U; LD below L;
	// Diag one tile up and across from U.
	const FKestruneOctreeTile G = Cell(0, 0, 1);
	const FKestruneOctreeTile U = Cell(0, 0, 2);
	const FKestruneOctreeTile L = Cell(1, 0, 2);
	const FKestruneOctreeTile LD = Cell(1, 0, 1);
	const FKestruneOctreeTile Diag = Cell(1, 1, 3);
	struct FLink
	{
		FKestruneOctreeTile Key;
		TArray<FKestruneOctreeTile> Value;
	};
	// Every link is written in both directions. G and LD lie side by side but are not linked, so
	// the way from LD to the ground has to go through L and U.
	const FLink Links[] = {
		{G, {U}}, {U, {G, L, Diag}}, {L, {U, LD}}, {LD, {L}}, {Diag, {U}}};
	FKestruneGridTilePart::FAirTileMap All;
	for (const auto& Pair : Links)
	{
		FKestruneAirTileData Data;
		Data.OctreeTile = Pair.Key;
		for (const FKestruneOctreeTile& Linked : Pair.Value)
		{
			Data.AirConnections.Add(Linked, {});
		}
		All.Add(Pair.Key, Data);
	}
	const FPartPtr Part = MakeGroundPart(FKestruneTile(0, 0, 0), {FKestruneTile(0, 0, 0)});
	// The chain of links reaches all five cells from G. The ground tile is added afterwards, on a
	// copy of G's data, and AddGroundAirTile passes that to the part, making G the only seed.
	Part->FloodFillAirTiles(G, All);
	FKestruneAirTileData GroundAir = All.FindChecked(G);
	GroundAir.GroundTiles.Add(FKestruneTile(0, 0, 0));
	Part->AddGroundAirTile(G, GroundAir);

	FWorldGridTaskWorker::ComputeFlowFieldForIsland({Part}, GridSize);

	const FFlowFieldRecord Seed = Part->GetAirTileFlowField(G);
	EXPECT_EQ(Seed.Cost, 0.0f);
	EXPECT_EQ(Seed.NextOctreeTile, G) << "a seed names itself";
	ASSERT_TRUE(Seed.GroundTile.IsSet());
	EXPECT_EQ(Seed.GroundTile.GetValue(), FKestruneTile(0, 0, 0));
	// A seed aims at its ground tile instead of at a cell: (50, 50, 50) is the middle of tile (0,
	// 0, 0), straight below G.
	EXPECT_TRUE(Seed.Location.Equals(FVector(50.0, 50.0, 50.0)));
	EXPECT_TRUE(Seed.Direction.Equals(FVector(0.0, 0.0, -1.0)));

	struct FExpected
	{
		const char* Name;
		FKestruneOctreeTile Tile;
		FKestruneOctreeTile Next;
		float Cost;
	};
	// The step from U to Diag moves one tile on each axis, so its length is the root of 3.
	const float Diagonal = std::sqrt(3.0f);
	// Each cost is the next cell's cost plus a term for the step direction plus the distance in
	// tiles, with directions seen going outward from the seed. U costs 0.5 + 1 = 1.5, L costs 1.5
	// + 8 + 1 = 10.5, and LD costs 10.5 + 16 + 1 = 27.5. Diag costs 1.5 + 4 + 1.732, about 7.232.
	const FExpected Expected[] = {
		{"straight above the seed", U, G, 0.5f + 1.0f},
		{"level", L, U, 1.5f + 8.0f + 1.0f},
		{"lower", LD, L, 10.5f + 16.0f + 1.0f},
		{"slanted upward", Diag, U, 1.5f + 4.0f + Diagonal},
	};
	for (const FExpected& Case : Expected)
	{
		const FFlowFieldRecord Record = Part->GetAirTileFlowField(Case.Tile);
		EXPECT_NEAR(Record.Cost, Case.Cost, 1e-4) << Case.Name;
		EXPECT_EQ(Record.NextOctreeTile, Case.Next) << Case.Name;
		// Only a seed names a ground tile; other cells reach it by following NextOctreeTile.
		EXPECT_FALSE(Record.GroundTile.IsSet()) << Case.Name;
		// Location is that of the next cell, the point to move to, not that of the cell holding
		// the record.
		EXPECT_TRUE(Record.Location.Equals(Case.Next.GetLocation())) << Case.Name;
		EXPECT_TRUE(Record.Direction.Equals((Case.Next.GetLocation() - Case.Tile.GetLocation()).GetSafeNormal())) << Case.Name;
	}
}

TEST(WorldGridFlowField, WithoutGroundCellsEveryCellPointsToItsVerticalNeighbour)
{
	// No cell here has a ground tile, so there is no seed to spread costs from.
	const FPartPtr Part = MakeAirPart(FKestruneTile(0, 0, 0), {Cell(2, 2, 5), Cell(2, 2, 4), Cell(3, 2, 5)});
	FWorldGridTaskWorker::ComputeFlowFieldForIsland({Part}, GridSize);
	for (const auto& Pair : Part->GetAirTiles())
	{
		const FFlowFieldRecord Record = Part->GetAirTileFlowField(Pair.Key);
		// The cost is the same for every cell, so it says nothing about distance in this case.
		EXPECT_EQ(Record.Cost, 1.0f);
		// The expected cell comes from the helper function, so this checks agreement with it; the
		// check after the loop names one result outright.
		EXPECT_EQ(Record.NextOctreeTile, SkarnNavGrid::FindClosestVerticalAirTile(Pair.Value, Pair.Key.GetLocation(), GridSize));
		EXPECT_FALSE(Record.GroundTile.IsSet());
	}
	EXPECT_EQ(Part->GetAirTileFlowField(Cell(2, 2, 5)).NextOctreeTile, Cell(2, 2, 4)) << "the connected cell below";
	// A part without air cells: nothing to do.
	const FPartPtr Ground = MakeGroundPart(FKestruneTile(0, 0, 0), {FKestruneTile(1, 1, 0)});
	// The null entry shows that the list may contain empty pointers.
	FWorldGridTaskWorker::ComputeFlowFieldForIsland({Ground, nullptr}, GridSize);
	EXPECT_TRUE(Ground->GetAirTiles().IsEmpty());
}
