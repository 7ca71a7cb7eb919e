// The path-tile graph the tile search reads: built from a part's path tiles in the order of each tile's
// connection map, and rebuilt by the part whenever its path tiles change.
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileGraph.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
	FKestrunePathConnection Link(float Cost, float Distance, const FVector& Point)
	{
		FKestrunePathConnection Connection;
		Connection.ConnectionCost = Cost;
		Connection.ConnectionDistance = Distance;
		Connection.ConnectingPoint = Point;
		return Connection;
	}

	// Three tiles in a row, A - B - C, C a border tile; A also links to a tile that is not in the map,
	// B reaches A two ways, and B's map has a hole where a removed link was.
	const FKestruneTile A(0, 0, 0), B(1, 0, 0), C(2, 0, 1), Outside(-1, 0, 0), Gone(1, 1, 0);

	FKestruneGridTilePart::FPathTileMap RowOfThree()
	{
		FKestrunePathTileData DataA(A, 100), DataB(B, 100), DataC(C, 100);
		DataA.AddConnection(B, Link(1.f, 100.f, FVector(150.0, 50.0, 0.0)));
		DataA.AddConnection(Outside, Link(2.f, 100.f, FVector(-50.0, 50.0, 0.0)));
		DataB.AddConnection(Gone, Link(9.f, 100.f, FVector::ZeroVector));
		DataB.AddConnection(C, Link(3.f, 141.f, FVector(250.0, 50.0, 100.0)));
		DataB.RemoveConnection(Gone);
		DataB.AddConnection(A, Link(1.f, 100.f, FVector(50.0, 50.0, 0.0)));
		DataB.AddConnection(A, Link(0.5f, 90.f, FVector(50.0, 60.0, 0.0)));
		DataC.AddConnection(B, Link(1.f, 141.f, FVector(150.0, 50.0, 0.0)));
		DataC.IsBorderTile = true;
		FKestruneGridTilePart::FPathTileMap Map;
		Map.Add(A, DataA);
		Map.Add(B, DataB);
		Map.Add(C, DataC);
		return Map;
	}

	// The graph's neighbours and connections of one tile, flattened, to compare with its map.
	struct FFlatLink
	{
		FKestruneTile Tile;
		int32 LocalIndex;
		float Cost;
		float Distance;
		FVector Point;
	};
	std::vector<FFlatLink> LinksOf(const FKestrunePathTileGraph& Graph, const FKestruneTile& Tile)
	{
		std::vector<FFlatLink> Links;
		const int32 Local = Graph.Find(Tile);
		if (Local == INDEX_NONE)
		{
			ADD_FAILURE() << "no tile " << *Tile.ToString();
			return Links;
		}
		const FKestrunePathTileGraph::FTileLinks& TileLinks = Graph.GetTile(Local).Links;
		const FKestrunePathTileGraph::FConnection* Connection = Graph.ConnectionsBegin(TileLinks);
		for (const auto* Neighbor = Graph.NeighborsBegin(TileLinks); Neighbor != Graph.NeighborsEnd(TileLinks); ++Neighbor)
		{
			// A neighbour held by the part carries that tile's own links.
			if (Neighbor->LocalIndex != INDEX_NONE)
			{
				const FKestrunePathTileGraph::FTileLinks& Own = Graph.GetTile(Neighbor->LocalIndex).Links;
				EXPECT_EQ(Neighbor->Links.FirstNeighbor, Own.FirstNeighbor);
				EXPECT_EQ(Neighbor->Links.FirstConnection, Own.FirstConnection);
				EXPECT_EQ(Neighbor->Links.NumNeighbors, Own.NumNeighbors);
				EXPECT_EQ(Neighbor->Links.bIsBorderTile, Own.bIsBorderTile);
			}
			for (int32 Index = 0; Index < Neighbor->NumConnections; ++Index, ++Connection)
			{
				Links.push_back({Neighbor->Tile, Neighbor->LocalIndex, Connection->ConnectionCost, Connection->ConnectionDistance,
					Graph.GetConnectingPoint(Connection)});
			}
		}
		return Links;
	}

	// Every tile of the map is in the graph with its border flag, and its links are the map's, in order.
	void ExpectGraphMatches(const FKestrunePathTileGraph& Graph, const FKestruneGridTilePart::FPathTileMap& Map)
	{
		ASSERT_EQ(Graph.Num(), Map.Num());
		for (const auto& Pair : Map)
		{
			const int32 Local = Graph.Find(Pair.Key);
			ASSERT_NE(Local, INDEX_NONE) << *Pair.Key.ToString();
			EXPECT_EQ(Graph.GetTile(Local).Tile, Pair.Key);
			EXPECT_EQ(Graph.GetTile(Local).Links.bIsBorderTile, Pair.Value.IsBorderTile);
			std::vector<FFlatLink> Expected;
			for (const auto& Neighbor : Pair.Value.Connections)
			{
				for (const FKestrunePathConnection& Connection : Neighbor.Value)
				{
					Expected.push_back({Neighbor.Key, Graph.Find(Neighbor.Key), Connection.ConnectionCost, Connection.ConnectionDistance,
						Connection.ConnectingPoint});
				}
			}
			const std::vector<FFlatLink> Found = LinksOf(Graph, Pair.Key);
			ASSERT_EQ(Found.size(), Expected.size()) << *Pair.Key.ToString();
			for (size_t Index = 0; Index < Found.size(); ++Index)
			{
				EXPECT_EQ(Found[Index].Tile, Expected[Index].Tile) << *Pair.Key.ToString() << " link " << Index;
				EXPECT_EQ(Found[Index].LocalIndex, Expected[Index].LocalIndex) << *Pair.Key.ToString() << " link " << Index;
				EXPECT_EQ(Found[Index].Cost, Expected[Index].Cost) << *Pair.Key.ToString() << " link " << Index;
				EXPECT_EQ(Found[Index].Distance, Expected[Index].Distance) << *Pair.Key.ToString() << " link " << Index;
				EXPECT_EQ(Found[Index].Point, Expected[Index].Point) << *Pair.Key.ToString() << " link " << Index;
			}
		}
	}
}

TEST(PathTileGraph, HoldsEachTilesLinksInTheOrderOfItsConnectionMap)
{
	const FKestruneGridTilePart::FPathTileMap Map = RowOfThree();
	const TSharedRef<const FKestrunePathTileGraph> Graph = FKestrunePathTileGraph::Build(Map);
	ExpectGraphMatches(*Graph, Map);

	// B: A twice first (A took the place the removed link left in B's map), then C.
	const std::vector<FFlatLink> LinksB = LinksOf(*Graph, B);
	ASSERT_EQ(LinksB.size(), 3u);
	EXPECT_EQ(LinksB[0].Tile, A);
	EXPECT_EQ(LinksB[1].Tile, A);
	EXPECT_EQ(LinksB[1].Cost, 0.5f);
	EXPECT_EQ(LinksB[1].Point, FVector(50.0, 60.0, 0.0));
	EXPECT_EQ(LinksB[2].Tile, C);
	// A link toward a tile the part does not hold has no local index.
	const std::vector<FFlatLink> LinksA = LinksOf(*Graph, A);
	ASSERT_EQ(LinksA.size(), 2u);
	EXPECT_EQ(LinksA[1].Tile, Outside);
	EXPECT_EQ(LinksA[1].LocalIndex, INDEX_NONE);

	EXPECT_EQ(Graph->Find(Outside), INDEX_NONE);
	EXPECT_EQ(Graph->Find(Gone), INDEX_NONE);
	// Only A and B are inner tiles: C (a border tile) lies outside their bounds, A and B inside.
	EXPECT_TRUE(Graph->GetInnerBounds().Contains(A));
	EXPECT_TRUE(Graph->GetInnerBounds().Contains(B));
	EXPECT_FALSE(Graph->GetInnerBounds().Contains(C));
	EXPECT_TRUE(Graph->GetBounds().Contains(C));
	EXPECT_FALSE(Graph->GetBounds().Contains(Outside));
	EXPECT_EQ(FKestrunePathTileGraph::Empty()->Num(), 0);
	EXPECT_EQ(FKestrunePathTileGraph::Empty()->Find(FKestruneTile(0, 0, 0)), INDEX_NONE);
	EXPECT_FALSE(FKestrunePathTileGraph::Empty()->GetBounds().Contains(FKestruneTile(0, 0, 0)));
}

TEST(PathTileGraph, FindsEveryTileOfALargeMapAndNoOther)
{
	FKestruneGridTilePart::FPathTileMap Map;
	for (int32 X = -20; X < 20; ++X)
	{
		for (int32 Y = -20; Y < 20; ++Y)
		{
			if ((X * 31 + Y * 17) % 5 != 0)
			{
				Map.Add(FKestruneTile(X, Y, (X + Y) % 3), FKestrunePathTileData(FKestruneTile(X, Y, (X + Y) % 3), 100));
			}
		}
	}
	const TSharedRef<const FKestrunePathTileGraph> Graph = FKestrunePathTileGraph::Build(Map);
	ASSERT_EQ(Graph->Num(), Map.Num());
	for (int32 X = -21; X <= 21; ++X)
	{
		for (int32 Y = -21; Y <= 21; ++Y)
		{
			for (int32 Z = -3; Z <= 3; ++Z)
			{
				const FKestruneTile Tile(X, Y, Z);
				const int32 Local = Graph->Find(Tile);
				ASSERT_EQ(Local != INDEX_NONE, Map.Contains(Tile)) << *Tile.ToString();
				if (Local != INDEX_NONE)
				{
					EXPECT_EQ(Graph->GetTile(Local).Tile, Tile);
				}
			}
		}
	}
}

TEST(PathTileGraph, ThePartRebuildsItWheneverItsPathTilesChange)
{
	FKestruneGridTilePart Part(FKestruneTile(0, 0, 0), 100, 0);
	EXPECT_EQ(Part.GetPathTileGraph()->Num(), 0);
	Part.SetPathTiles(RowOfThree());
	ExpectGraphMatches(*Part.GetPathTileGraph(), Part.GetPathTiles());

	// A copy holds the same tiles and links.
	const FKestruneGridTilePart Copy(Part);
	ExpectGraphMatches(*Copy.GetPathTileGraph(), Copy.GetPathTiles());

	// A search that holds the old graph keeps it whole while the part publishes the next one.
	const TSharedRef<const FKestrunePathTileGraph> Held = Part.GetPathTileGraph();
	Part.RemoveTileFromSet(B);
	EXPECT_EQ(Held->Num(), 3);
	EXPECT_NE(Held->Find(B), INDEX_NONE);
	ExpectGraphMatches(*Part.GetPathTileGraph(), Part.GetPathTiles());
	EXPECT_EQ(Part.GetPathTileGraph()->Find(B), INDEX_NONE);
	// The links of A and C toward B went with it.
	const std::vector<FFlatLink> LinksA = LinksOf(*Part.GetPathTileGraph(), A);
	ASSERT_EQ(LinksA.size(), 1u);
	EXPECT_EQ(LinksA[0].Tile, Outside);
	EXPECT_TRUE(LinksOf(*Part.GetPathTileGraph(), C).empty());

	// Moving a part takes its graph along and leaves the source without tiles or graph.
	FKestruneGridTilePart Source(Copy);
	const FKestruneGridTilePart Moved(std::move(Source));
	ExpectGraphMatches(*Moved.GetPathTileGraph(), Moved.GetPathTiles());
	EXPECT_EQ(Moved.GetPathTileGraph()->Num(), 3);
}
