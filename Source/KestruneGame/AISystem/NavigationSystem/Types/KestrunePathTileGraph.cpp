/*
 * Flattens a map of path tiles into contiguous arrays in three passes. The first assigns local
 * indices and fills the hash table and bounds, the second appends neighbours and connections, and
 * the third copies each known neighbour's links next to it. Each pass needs the finished result of
 * the one before. The graph is handed out as a reference to const, so readers share it without
 * changing it.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileGraph.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"

namespace
{
	void Widen(FKestrunePathTileGraph::FBounds& Bounds, const FKestruneTile& Tile, bool bFirst)
	{
		// The default box cannot be widened: its Min of 1 and Max of 0 would stay in the result,
		// and a first tile (5, 5, 5) would give 1 to 5 instead of 5 to 5.
		if (bFirst)
		{
			Bounds.Min = Tile;
			Bounds.Max = Tile;
			return;
		}
		const FKestruneTile& Min = Bounds.Min;
		const FKestruneTile& Max = Bounds.Max;
		Bounds.Min = FKestruneTile(FMath::Min(Min.X, Tile.X), FMath::Min(Min.Y, Tile.Y), FMath::Min(Min.Z, Tile.Z));
		Bounds.Max = FKestruneTile(FMath::Max(Max.X, Tile.X), FMath::Max(Max.Y, Tile.Y), FMath::Max(Max.Z, Tile.Z));
	}
}

TSharedRef<const FKestrunePathTileGraph> FKestrunePathTileGraph::Build(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles)
{
	TSharedRef<FKestrunePathTileGraph> Graph = MakeShared<FKestrunePathTileGraph>();
	FKestrunePathTileGraph& G = *Graph;
	const size_t Count = size_t(PathTiles.Num());
	G.Tiles.reserve(Count);
	size_t Capacity = 2;
	// Capacity stays a power of two so that Mask can replace a modulo, and at least twice Count so
	// that probing always meets an empty slot. Five tiles give 16 slots and a mask of 15.
	while (Capacity < Count * 2)
	{
		Capacity *= 2;
	}
	G.Slots.assign(Capacity, INDEX_NONE);
	G.Mask = uint32(Capacity - 1);

	// First the tiles, so that every neighbour can be given its local index.
	bool bFirstInner = true;
	for (const auto& Pair : PathTiles)
	{
		const int32 Local = int32(G.Tiles.size());
		FTileEntry& Entry = G.Tiles.emplace_back();
		Entry.Tile = Pair.Key;
		Entry.Links.bIsBorderTile = Pair.Value.IsBorderTile;
		Widen(G.AllBounds, Pair.Key, Local == 0);
		if (!Entry.Links.bIsBorderTile)
		{
			Widen(G.InnerBounds, Pair.Key, bFirstInner);
			bFirstInner = false;
		}
		uint32 Position = Hash(Pair.Key) & G.Mask;
		// Linear probing with wrap-around; map keys are unique, so no comparison with stored tiles
		// is needed.
		while (G.Slots[Position] != INDEX_NONE)
		{
			Position = (Position + 1) & G.Mask;
		}
		G.Slots[Position] = Local;
	}

	// Then each tile's neighbours and connections, in the order of its connection map.
	size_t Local = 0;
	for (const auto& Pair : PathTiles)
	{
		// The map is unchanged between the loops, so the same iteration order pairs each entry
		// with its local index.
		FTileEntry& Entry = G.Tiles[Local++];
		checkf(Pair.Value.Connections.Num() <= 0xFFFF, TEXT("A path tile links to more tiles than the graph can hold"));
		// The starts are taken before anything is appended. If the first tile has two neighbours
		// with 3 and 1 connections, the second tile starts at neighbour 2 and connection 4.
		Entry.Links.FirstNeighbor = int32(G.Neighbors.size());
		Entry.Links.FirstConnection = int32(G.Connections.size());
		Entry.Links.NumNeighbors = uint16(Pair.Value.Connections.Num());
		for (const auto& Neighbor : Pair.Value.Connections)
		{
			FNeighbor& Out = G.Neighbors.emplace_back();
			Out.Tile = Neighbor.Key;
			// Find relies on the complete table and bounds, which is why this cannot happen in the
			// first loop.
			Out.LocalIndex = G.Find(Neighbor.Key);
			Out.NumConnections = Neighbor.Value.Num();
			for (const FKestrunePathConnection& Connection : Neighbor.Value)
			{
				G.Connections.push_back(FConnection{Connection.ConnectionCost, Connection.ConnectionDistance});
				// Must stay parallel to Connections, because GetConnectingPoint uses a
				// connection's position there as the index here.
				G.ConnectingPoints.push_back(Connection.ConnectingPoint);
			}
		}
	}
	// Each neighbour that is a tile of the graph carries that tile's links.
	for (FNeighbor& Neighbor : G.Neighbors)
	{
		if (Neighbor.LocalIndex != INDEX_NONE)
		{
			// Copied only now because a neighbour may come later in the map, with its links still
			// unset during the second loop.
			Neighbor.Links = G.Tiles[size_t(Neighbor.LocalIndex)].Links;
		}
	}
	G.Neighbors.shrink_to_fit();
	G.Connections.shrink_to_fit();
	G.ConnectingPoints.shrink_to_fit();
	return Graph;
}

const TSharedRef<const FKestrunePathTileGraph>& FKestrunePathTileGraph::Empty()
{
	// Created once and shared; its default bounds contain no tile, so Find returns INDEX_NONE
	// without probing.
	static const TSharedRef<const FKestrunePathTileGraph> Graph = MakeShared<FKestrunePathTileGraph>();
	return Graph;
}
