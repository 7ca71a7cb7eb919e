// Grid tile parts: the closest-tile searches, path tiles and their centre, copies, the two copies of
// the connections and their merge, removal of a blocked tile, the links released with a partition,
// and the air-cell helpers (ground below a cell, vertical neighbour, partition faces).
#include "KestruneGame/AISystem/KestruneAIFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <gtest/gtest.h>

namespace
{
	// Builds grid tile parts by hand from small tile maps, without a scene, and checks what they
	// answer. The helpers produce bare tiles, cells and parts, and a test then adds the
	// connections, ground or directions it is about. Links between parts take two steps: they are
	// written to worker-side maps and reach the game-thread getters through
	// MergeWorkerThreadIntoMainThread, so tests add, merge and then read. Nothing is shared
	// between tests but the tile size of 100 units, by which tile (2, 0, 0) has its centre at X
	// 250.
	constexpr int32 TileSize = 100;

	FKestrunePathTileData PathTile(const FKestruneTile& Tile)
	{
		return FKestrunePathTileData(Tile, TileSize);
	}

	// The tiles get no connections to each other, and they need not lie inside GridTile's own
	// range. Several tests use this to give tile (7, 1, 0) to parts of both partition (0, 0, 0)
	// and partition (1, 0, 0), as two linked parts hold the same border tile.
	TSharedPtr<FKestruneGridTilePart> MakePart(const FKestruneTile& GridTile, std::initializer_list<FKestruneTile> Tiles)
	{
		TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(GridTile, TileSize, 0);
		FKestruneGridTilePart::FPathTileMap PathTiles;
		for (const FKestruneTile& Tile : Tiles)
		{
			PathTiles.Add(Tile, PathTile(Tile));
		}
		// Handed over as one complete map, because the part works out its centre from the whole
		// set and ignores an empty map.
		Part->SetPathTiles(PathTiles);
		return Part;
	}

	FVector CenterOf(const FKestruneTile& Tile)
	{
		return UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true);
	}

	// Only the octree tile is filled in. Connections, ground tiles and the flow field record keep
	// their defaults, so a test that needs them must add them before it hands the data to a part.
	FKestruneAirTileData AirTile(const FKestruneOctreeTile& OctreeTile)
	{
		FKestruneAirTileData Data;
		Data.OctreeTile = OctreeTile;
		return Data;
	}
}

TEST(ClosestValidTileHelper, PicksTheClosestCandidateByTheSearchRules)
{
	// The order matters, because ties go to the earlier entry. Seen from (1, 0, 0), the first two
	// tiles are 100 units away and (1, 2, 0) is 200 away, so refusing the first leaves (2, 0, 0)
	// as the closest.
	const TArray<FKestruneTile> Tiles = {FKestruneTile(0, 0, 0), FKestruneTile(2, 0, 0), FKestruneTile(20, 0, 0), FKestruneTile(1, 2, 0)};
	struct FCase
	{
		const char* Name;
		FVector Location;
		bool bRejectFirst;
		bool bNoFallback;
		// Unset means that the search must come back empty.
		TOptional<FKestruneTile> Expected;
	};
	// The search range in the loop below is 3 tiles. From tile 15, (20, 0, 0) is 5 tiles off and
	// (2, 0, 0) is 13 off, so both lie out of range and the result depends on the fallback alone.
	const FCase Cases[] = {
		// The tile holding the location wins even when the predicate would refuse it.
		{"start tile in the array", CenterOf(FKestruneTile(2, 0, 0)), true, false, FKestruneTile(2, 0, 0)},
		// (1, 0, 0) lies between (0, 0, 0) and (2, 0, 0) at the same distance: the earlier one wins.
		{"tie keeps the earlier tile", CenterOf(FKestruneTile(1, 0, 0)), false, false, FKestruneTile(0, 0, 0)},
		{"rejected tile is skipped", CenterOf(FKestruneTile(1, 0, 0)), true, false, FKestruneTile(2, 0, 0)},
		// Nothing within three tiles of (12, 0, 0): every tile is compared, and (20, 0, 0) is closest.
		{"fallback compares every tile", CenterOf(FKestruneTile(15, 0, 0)), false, false, FKestruneTile(20, 0, 0)},
		{"no fallback finds nothing", CenterOf(FKestruneTile(15, 0, 0)), false, true, TOptional<FKestruneTile>()},
		// Positions are truncated: x = 150.6 counts as 150, level between the centres 50 and 250, so the
		// earlier tile wins, though the exact location lies nearer to (2, 0, 0).
		{"truncated positions", FVector(150.6, 50.0, 50.0), false, false, FKestruneTile(0, 0, 0)},
	};
	for (const FCase& Case : Cases)
	{
		const FKestruneTile First = Tiles[0];
		// Returning true refuses a tile. Only the first tile can be refused, and only in the cases
		// that ask for it.
		const auto Reject = [&Case, First](const FKestruneTile& Tile) { return Case.bRejectFirst && Tile == First; };
		const TOptional<FKestruneTile> Result = SkarnNavGrid::GetClosestValidTile(Case.Location, 3, TileSize, Tiles, Reject, 1, Case.bNoFallback);
		// ASSERT leaves the whole test at the first mismatch, so later cases do not run. It comes
		// before GetValue because an unset optional has no value to compare.
		ASSERT_EQ(Result.IsSet(), Case.Expected.IsSet()) << Case.Name;
		if (Result.IsSet())
		{
			EXPECT_EQ(Result.GetValue(), Case.Expected.GetValue()) << Case.Name;
		}
	}
}

TEST(GridTilePart, SearchesOnAPartWithoutPathTilesFindNothing)
{
	const FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), TileSize, 0);
	EXPECT_FALSE(Part.GetClosestValidTile(FVector(50.0, 50.0, 50.0)).IsSet());
	EXPECT_FALSE(Part.GetClosestValidBorderTile(FVector(50.0, 50.0, 50.0)).IsSet());
	EXPECT_FALSE(Part.GetRandomTileFromPathTiles().IsSet());
	// -1 stands for a part that has not been given an island; the linking hands out ids from 0
	// upward.
	EXPECT_EQ(Part.GetIslandId(), -1);
	EXPECT_FALSE(Part.IsDirty());
}

TEST(GridTilePart, ClosestTileAndBorderTileSearches)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(1, 1, 0), FKestruneTile(2, 1, 0), FKestruneTile(7, 1, 0)});
	// Of the three path tiles only (7, 1, 0) is registered as a border tile, which is what lets
	// the two searches give different answers below.
	Part->AddBorderTile(FKestruneTile(7, 1, 0), FKestruneBorderTile());

	// Inside a path tile: that tile, for both searches (the border search too, though it is no border tile).
	EXPECT_EQ(Part->GetClosestValidTile(CenterOf(FKestruneTile(2, 1, 0))).GetValue(), FKestruneTile(2, 1, 0));
	EXPECT_EQ(Part->GetClosestValidBorderTile(CenterOf(FKestruneTile(2, 1, 0))).GetValue(), FKestruneTile(2, 1, 0));
	// Outside: the closest path tile / the closest border tile.
	EXPECT_EQ(Part->GetClosestValidTile(FKestruneTile(3, 1, 0)).GetValue(), FKestruneTile(2, 1, 0));
	// Path tile (2, 1, 0) is one step from the start and (7, 1, 0) is four, so the border search
	// has to pass over nearer tiles that are not on the border.
	EXPECT_EQ(Part->GetClosestValidBorderTile(FKestruneTile(3, 1, 0)).GetValue(), FKestruneTile(7, 1, 0));
	// A random tile is always one of the path tiles.
	for (int32 I = 0; I < 20; ++I)
	{
		// The draw is not seeded, so the check is one that holds for whichever tile comes out.
		EXPECT_TRUE(Part->IsPathTile(Part->GetRandomTileFromPathTiles().GetValue()));
	}
}

TEST(GridTilePart, SetPathTilesKeepsThePreviousTilesForAnEmptyMapAndTruncatesTheCentre)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(-1, 3, 1), FKestruneTile(0, 4, 2)});
	// The midpoint of the two tiles is (-0.5, 3.5, 1.5). Truncation goes toward zero, so X becomes
	// 0, where rounding down would give -1.
	EXPECT_EQ(Part->GetCenterTile(), FKestruneTile(0, 3, 1));
	// An empty map is ignored rather than stored, so this call cannot be used to clear a part.
	Part->SetPathTiles(FKestruneGridTilePart::FPathTileMap());
	EXPECT_EQ(Part->GetPathTiles().Num(), 2);
	EXPECT_EQ(Part->GetCenterTile(), FKestruneTile(0, 3, 1));
}

TEST(GridTilePart, ConnectionsAreWrittenWorkerSideAndShownAfterTheMerge)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(7, 1, 0)});
	const TSharedPtr<FKestruneGridTilePart> Other = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0), FKestruneTile(8, 1, 0)});
	Part->AddGridTilePartConnection(Other, FKestruneTile(7, 1, 0));
	// The same tile is added for the same neighbour a second time, to show that the list under
	// that key still holds it once.
	Part->AddGridTilePartConnection(Other, FKestruneTile(7, 1, 0));
	Part->AddAirGridTilePartConnection(Other, FKestruneOctreeTile(FKestruneTile(7, 1, 2), TileSize, 1));
	EXPECT_TRUE(Part->GetGridTilePartConnections().IsEmpty()) << "the game-thread copy changes only with the merge";
	ASSERT_EQ(Part->GetWorkerGridTilePartConnections().FindRef(Other).Num(), 1) << "no duplicates per key";

	// Brings over the ground and the air connections together; the getters checked next read the
	// merged copy.
	Part->MergeWorkerThreadIntoMainThread();
	EXPECT_EQ(Part->GetGridTilePartConnection(Other), TArray<FKestruneTile>({FKestruneTile(7, 1, 0)}));
	EXPECT_EQ(Part->GetAirBorderTileConnections(Other).Num(), 1);
	TArray<TSharedPtr<FKestruneGridTilePart>> Neighbors;
	EXPECT_EQ(Part->GetGridTilePartNeighbors(Neighbors), 1);
	EXPECT_EQ(Part->GetClosestValidGridTilePartBorderTile(Other, FKestruneTile(5, 1, 0)).GetValue(), FKestruneTile(7, 1, 0));

	// The id is set after the merge and no second merge follows, so the island filter has to read
	// the neighbour's current id, not one stored along with the connection.
	Other->SetIslandId(4);
	EXPECT_EQ(Part->GetGridTilePartNeighborsOnIsland(4).Num(), 1) << "listed once though it is connected on the ground and in the air";
	EXPECT_TRUE(Part->GetGridTilePartNeighborsOnIsland(5).IsEmpty());

	// A rebuilt neighbour that is not connected yet finds the list of its predecessor in the same partition.
	const TSharedPtr<FKestruneGridTilePart> Rebuilt = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0)});
	EXPECT_EQ(Part->GetGridTilePartConnection(Rebuilt), TArray<FKestruneTile>({FKestruneTile(7, 1, 0)}));
	// The closest-tile search does not fall back to the predecessor. It needs an entry for this
	// very part, so callers get nothing until the rebuilt part has been linked.
	EXPECT_FALSE(Part->GetClosestValidGridTilePartBorderTile(Rebuilt, FKestruneTile(5, 1, 0)).IsSet());

	// One call takes the neighbour out of both worker-side maps, ground and air.
	Part->RemoveGridTilePartConnection(Other);
	EXPECT_TRUE(Part->GetWorkerGridTilePartConnections().IsEmpty());
	EXPECT_TRUE(Part->GetWorkerAirGridTilePartConnections().IsEmpty());
	EXPECT_EQ(Part->GetGridTilePartConnections().Num(), 1) << "until the next merge";

	// A gone part gives nothing.
	TWeakPtr<FKestruneGridTilePart> Gone;
	{
		// The only owner dies at the end of the block, so Gone expires. The part had the same grid
		// tile as Other, whose entry is still in the game-thread copy, and yet the expired pointer
		// must not be answered with that entry.
		const TSharedPtr<FKestruneGridTilePart> Temporary = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0)});
		Gone = Temporary;
	}
	EXPECT_TRUE(Part->GetGridTilePartConnection(Gone).IsEmpty());
	EXPECT_FALSE(Part->GetClosestValidGridTilePartBorderTile(Gone, FKestruneTile(7, 1, 0)).IsSet());
	EXPECT_FALSE(SkarnNavGrid::GetClosestValidGridTilePartBorderTile(Part, Gone, FKestruneTile(7, 1, 0)).IsSet());
}

TEST(GridTilePart, ADirtyPartTakesNoNewConnection)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(7, 1, 0)});
	const TSharedPtr<FKestruneGridTilePart> Other = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0)});
	// Set before the two calls, since a connection is refused at the moment it is added.
	// Partitions analysed again leave their old parts dirty, and a new link on such a part would
	// tie it to neighbours after its replacement.
	Part->SetDirty();
	Part->AddGridTilePartConnection(Other, FKestruneTile(7, 1, 0));
	Part->AddAirGridTilePartConnection(Other, FKestruneOctreeTile(FKestruneTile(7, 1, 2), TileSize, 1));
	EXPECT_TRUE(Part->GetWorkerGridTilePartConnections().IsEmpty());
	EXPECT_TRUE(Part->GetWorkerAirGridTilePartConnections().IsEmpty());
}

TEST(GridTilePart, CopyKeepsTheGameThreadStateButNotTheWorkerSide)
{
	const TSharedPtr<FKestruneGridTilePart> Part = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(7, 1, 0)});
	const TSharedPtr<FKestruneGridTilePart> Other = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0)});
	Part->AddGridTilePartConnection(Other, FKestruneTile(7, 1, 0));
	// Needed before the copy is made: only the game-thread side is carried over, so an unmerged
	// connection would be missing from the copy.
	Part->MergeWorkerThreadIntoMainThread();
	Part->SetIslandId(3);
	Part->SetDirty();
	const FKestruneGridTilePart Copy(*Part);
	EXPECT_EQ(Copy.GetIslandId(), 3);
	// The dirty mark belongs to the original object. The copy starts without it and can therefore
	// take new connections.
	EXPECT_FALSE(Copy.IsDirty());
	EXPECT_EQ(Copy.GetCenterTile(), Part->GetCenterTile());
	EXPECT_EQ(Copy.GetGridTilePartConnections().Num(), 1);
	EXPECT_TRUE(Copy.GetWorkerGridTilePartConnections().IsEmpty());
}

TEST(GridTilePart, RemoveTileFromSetDropsTheTileEverywhere)
{
	const FKestruneTile A(1, 1, 0);
	const FKestruneTile B(2, 1, 0);
	const FKestruneTile C(7, 1, 0);
	FKestruneGridTilePart::FPathTileMap PathTiles;
	FKestrunePathTileData DataA = PathTile(A);
	FKestrunePathTileData DataB = PathTile(B);
	// A and B point at each other, while B points at C without a link back. Removing B thus meets
	// one neighbour that has to drop a connection and one that has nothing to drop.
	DataA.AddConnection(B, FKestrunePathConnection());
	DataB.AddConnection(A, FKestrunePathConnection());
	DataB.AddConnection(C, FKestrunePathConnection());
	PathTiles.Add(A, DataA);
	PathTiles.Add(B, DataB);
	PathTiles.Add(C, PathTile(C));
	const TSharedPtr<FKestruneGridTilePart> Part = MakeShared<FKestruneGridTilePart>(FKestruneTile(0, 0, 0), TileSize, 0);
	// MakePart is not used here because it creates tiles without connections. The data is
	// completed before this call hands it to the part.
	Part->SetPathTiles(PathTiles);
	Part->AddBorderTile(B, FKestruneBorderTile());
	const TSharedPtr<FKestruneGridTilePart> Other = MakePart(FKestruneTile(1, 0, 0), {A, B, C});
	Part->AddGridTilePartConnection(Other, A);
	Part->AddGridTilePartConnection(Other, B);
	Part->AddGridTilePartConnection(Other, C);
	Part->MergeWorkerThreadIntoMainThread();

	// No merge follows, so the shortened list read below shows that the removal edits the
	// game-thread copy directly.
	Part->RemoveTileFromSet(B);
	EXPECT_FALSE(Part->IsPathTile(B));
	EXPECT_FALSE(Part->GetPathTileData(A)->Connections.Contains(B));
	EXPECT_TRUE(Part->GetBorderTiles().IsEmpty());
	EXPECT_EQ(Part->GetGridTilePartConnection(Other), TArray<FKestruneTile>({A, C})) << "order kept";
	// A tile that is not in the part changes nothing.
	Part->RemoveTileFromSet(FKestruneTile(40, 0, 0));
	EXPECT_EQ(Part->GetPathTiles().Num(), 2);
}

// Connected parts own each other through shared pointers, so two linked parts would stay alive for
// good once their partitions let go of them. The weak pointers observe this without adding an
// owner.
TEST(GridTilePart, ClearedConnectionsReleaseConnectedParts)
{
	TWeakPtr<FKestruneGridTilePart> WeakA;
	TWeakPtr<FKestruneGridTilePart> WeakB;
	{
		const TSharedPtr<FKestruneGridTilePart> A = MakePart(FKestruneTile(0, 0, 0), {FKestruneTile(7, 1, 0)});
		const TSharedPtr<FKestruneGridTilePart> B = MakePart(FKestruneTile(1, 0, 0), {FKestruneTile(7, 1, 0)});
		A->AddGridTilePartConnection(B, FKestruneTile(7, 1, 0));
		B->AddGridTilePartConnection(A, FKestruneTile(7, 1, 0));
		// After both merges each part is referenced from the worker-side and the game-thread maps
		// of the other, so clearing just one of the two copies would not be enough.
		A->MergeWorkerThreadIntoMainThread();
		B->MergeWorkerThreadIntoMainThread();
		WeakA = A;
		WeakB = B;
		// Clearing one side breaks the cycle. At the end of the block B loses its last owner and
		// is destroyed, which drops its references to A, and then A goes with its own local
		// pointer.
		A->ClearConnections();
	}
	EXPECT_FALSE(WeakA.IsValid());
	EXPECT_FALSE(WeakB.IsValid());
}

TEST(GridTilePart, ValidAirBorderTilesListEachTouchingCellOnce)
{
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
	// With partitions of 8 tiles, X 7 is the last column of partition (0, 0, 0) and X 8 the first
	// of the next, so the two cells touch across the shared face.
	const FKestruneOctreeTile Own(FKestruneTile(7, 0, 0), TileSize, 1);
	const FKestruneOctreeTile Touching(FKestruneTile(8, 0, 0), TileSize, 1);
	// A neighbouring partition linked twice (it was analysed again) offers the same cell twice.
	Part.AddValidAirBorderTileConnections(Own, {Touching});
	Part.AddValidAirBorderTileConnections(Own, {Touching});
	Part.AddValidAirBorderTileConnections(FKestruneOctreeTile(FKestruneTile(7, 1, 0), TileSize, 1), {});
	TMap<FKestruneOctreeTile, FKestruneBorderAirTile> Valid;
	Part.GetValidBorderTiles(Valid);
	ASSERT_EQ(Valid.Num(), 2) << "an entry is made even without touching cells";
	EXPECT_EQ(Valid.FindChecked(Own).ConnectedOuterBorderTiles.Num(), 1);
	EXPECT_EQ(Part.GetValidBorderTiles().Num(), 2);
}

TEST(GridTilePart, AirCellLookupsAndFlowFieldRecords)
{
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), TileSize, FKestruneGridTilePart::AirOnlyLocalIslandId);
	const FKestruneOctreeTile Big(FKestruneTile(0, 0, 0), TileSize, 2);
	const FKestruneOctreeTile Small(FKestruneTile(4, 4, 4), TileSize, 1);
	FKestruneAirTileData BigData = AirTile(Big);
	// The fill follows this list and not the geometry: the two cells do not touch, yet Small is
	// reached from Big. The cell at (6, 6, 6) is in the map but in no list, so it stays out of the
	// part.
	BigData.AirConnections.Add(Small, {});
	FKestruneGridTilePart::FAirTileMap All;
	All.Add(Big, BigData);
	All.Add(Small, AirTile(Small));
	All.Add(FKestruneOctreeTile(FKestruneTile(6, 6, 6), TileSize, 1), AirTile(FKestruneOctreeTile(FKestruneTile(6, 6, 6), TileSize, 1)));
	Part.FloodFillAirTiles(Big, All);
	EXPECT_EQ(Part.GetAirTiles().Num(), 2) << "the connected region only";

	EXPECT_EQ(Part.GetAirTileAtLocation(FVector(450.0, 450.0, 450.0), 8), Small);
	// 650 / 100 falls in tile 6, the cell the fill left out. A miss is reported by an invalid
	// octree tile, either returned itself or inside the returned data, so callers must test
	// IsValid first.
	EXPECT_FALSE(Part.GetAirTileAtLocation(FVector(650.0, 650.0, 650.0), 8).IsValid());
	EXPECT_FALSE(Part.GetAirTileFromLocation(FVector(650.0, 650.0, 650.0), 8).OctreeTile.IsValid());
	EXPECT_FALSE(Part.GetAirTileData(FKestruneOctreeTile(FKestruneTile(6, 6, 6), TileSize, 1)).OctreeTile.IsValid());
	EXPECT_EQ(Part.GetAirTileConnections(Big), TArray<FKestruneOctreeTile>({Small}));
	EXPECT_TRUE(Part.GetAirTileConnections(FKestruneOctreeTile(FKestruneTile(6, 6, 6), TileSize, 1)).IsEmpty());

	FFlowFieldRecord Record;
	Record.Cost = 2.5f;
	Record.NextOctreeTile = Big;
	Part.SetAirTileFlowField(Small, Record);
	Part.SetAirTileFlowField(FKestruneOctreeTile(FKestruneTile(6, 6, 6), TileSize, 1), Record);
	EXPECT_FLOAT_EQ(Part.GetAirTileFlowField(Small).Cost, 2.5f);
	EXPECT_EQ(Part.GetAirTileFlowField(Small).NextOctreeTile, Big);
	EXPECT_EQ(Part.GetAirTileFlowField(Big).Cost, std::numeric_limits<float>::max()) << "untouched record keeps its default";
	// The cell's own getters read the same record.
	const FKestruneAirTileData SmallData = Part.GetAirTileData(Small);
	EXPECT_EQ(SmallData.GetGroundFlowField().NextOctreeTile, Big);
	EXPECT_FLOAT_EQ(SmallData.GetGroundFlowFieldCost(), 2.5f);
	FKestruneAirTileData Writable = AirTile(Small);
	Writable.GetGroundFlowField().Cost = 7.f;
	EXPECT_FLOAT_EQ(Writable.GetGroundFlowFieldCost(), 7.f) << "the record is handed out by reference";
}

TEST(GridTilePart, OpenAreaTilesFollowTheOpenDirectionsOfThePathTiles)
{
	// Five open directions are the least that count as an open area.
	EXPECT_FALSE(UKestruneAIFunctionLibrary::IsConsideredOpenArea(4));
	EXPECT_TRUE(UKestruneAIFunctionLibrary::IsConsideredOpenArea(5));
	EXPECT_TRUE(UKestruneAIFunctionLibrary::IsConsideredOpenArea(8));

	FKestruneGridTilePart Empty(FKestruneTile(0, 0, 0), TileSize, 0);
	EXPECT_FALSE(Empty.HasPathTiles());
	EXPECT_FALSE(Empty.HasOpenAreaPathTiles());
	EXPECT_FALSE(Empty.GetOpenAreaPathTile(0).IsSet());

	FKestruneGridTilePart::FPathTileMap Tiles;
	for (int32 X = 0; X < 4; ++X)
	{
		FKestrunePathTileData Data = PathTile(FKestruneTile(X, 0, 0));
		// Gives 3, 4, 5 and 6 directions for X 0 to 3, so the limit falls between the second and
		// the third tile.
		Data.NumberOfDirections = X + 3;
		Tiles.Add(FKestruneTile(X, 0, 0), Data);
	}
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), TileSize, 0);
	Part.SetPathTiles(Tiles);
	// Has to come after SetPathTiles, because the open tiles are picked from the path tiles the
	// part holds at that time.
	Part.SetOpenAreaPathTiles();
	EXPECT_TRUE(Part.HasPathTiles());
	EXPECT_TRUE(Part.HasOpenAreaPathTiles());
	EXPECT_EQ(Part.GetOpenAreaPathTiles(), TArray<FKestruneTile>({FKestruneTile(2, 0, 0), FKestruneTile(3, 0, 0)})) << "5 and 6 directions";
	EXPECT_EQ(Part.GetOpenAreaPathTile(1), TOptional<FKestruneTile>(FKestruneTile(3, 0, 0)));
	// With two open tiles the valid indices are 0 and 1. One past the end and a negative index
	// both give an unset result instead of failing.
	EXPECT_FALSE(Part.GetOpenAreaPathTile(2).IsSet());
	EXPECT_FALSE(Part.GetOpenAreaPathTile(-1).IsSet());
}

TEST(AirTileHelpers, GroundBelowAVerticalNeighbourAndPartitionFaces)
{
	// A unit cell standing on ground tile (3, 3, 0): the ground is the tile directly below its centre.
	FKestruneAirTileData Unit = AirTile(FKestruneOctreeTile(FKestruneTile(3, 3, 1), TileSize, 1));
	Unit.GroundTiles.Add(FKestruneTile(3, 3, 0));
	EXPECT_EQ(SkarnNavGrid::FindGroundTile(Unit, Unit.OctreeTile.GetLocation()).GetValue(), FKestruneTile(3, 3, 0));
	EXPECT_FALSE(SkarnNavGrid::FindGroundTile(AirTile(Unit.OctreeTile), Unit.OctreeTile.GetLocation()).IsSet()) << "no ground set";
	// Ground directly below and no connected cell under it: the all-zero octree tile.
	EXPECT_FALSE(SkarnNavGrid::FindClosestVerticalAirTile(Unit, Unit.OctreeTile.GetLocation(), 8).IsValid());
	// With a connected cell below, that cell.
	FKestruneAirTileData High = AirTile(FKestruneOctreeTile(FKestruneTile(3, 3, 5), TileSize, 1));
	// Both searches from High expect this cell, first as a connected one and then with no
	// connections at all. A returned cell is therefore no proof that the two are connected.
	const FKestruneOctreeTile Below(FKestruneTile(3, 3, 4), TileSize, 1);
	High.AirConnections.Add(Below, {});
	EXPECT_EQ(SkarnNavGrid::FindClosestVerticalAirTile(High, High.OctreeTile.GetLocation(), 8), Below);
	// Without either, the unit cell below.
	EXPECT_EQ(SkarnNavGrid::FindClosestVerticalAirTile(AirTile(High.OctreeTile), High.OctreeTile.GetLocation(), 8), Below);

	// A part's ground-air cell: its ground tile is found through the part.
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), TileSize, 0);
	// The ground lookup uses the ground tiles stored with this data. High is not added to the
	// part, so the same lookup finds nothing for it.
	Part.AddGroundAirTile(Unit.OctreeTile, Unit);
	EXPECT_EQ(Part.FindGroundTileBelowAirTile(Unit.OctreeTile).GetValue(), FKestruneTile(3, 3, 0));
	EXPECT_FALSE(Part.FindGroundTileBelowAirTile(High.OctreeTile).IsSet());

	// Faces of partition (0, 0, 0) of 8 tiles: a cube on the lower X face, one on the upper Z face, one inside.
	EXPECT_TRUE(Part.IsAirTileOnGridBorder(FKestruneOctreeTile(FKestruneTile(0, 3, 3), TileSize, 1), 8));
	// A cube of side 2 starting at Z 6 ends at 8, exactly on the upper face. The side length has
	// to be counted in, since the cube's own tile at Z 6 is not in the last layer.
	EXPECT_TRUE(Part.IsAirTileOnGridBorder(FKestruneOctreeTile(FKestruneTile(3, 3, 6), TileSize, 2), 8));
	EXPECT_FALSE(Part.IsAirTileOnGridBorder(FKestruneOctreeTile(FKestruneTile(3, 3, 3), TileSize, 1), 8));
}
