// FKestrunePathTileGraph: a compact, read-only copy of one part's path tiles and their connections, laid
// out for the tile search. Every path tile has a dense local index; its neighbours and their connections
// sit in flat arrays in the order of the tile's connection map, and each neighbour that is itself a path
// tile of the part carries its local index and where its own neighbours and connections start, so that a
// search which reached a tile through a neighbour reads the tile's two ranges at once instead of a map
// entry, a map of arrays and one array per neighbour.
//
// The part builds it from its path tiles whenever they are set or changed and replaces it whole; a
// graph never changes once built, so a search may hold one while the part publishes the next.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include <vector>

struct FKestrunePathTileData;

struct FKestrunePathTileGraph
{
	// What the search reads of one connection for every step it weighs; the point the connection
	// reaches, read only when the step improves a tile, is kept apart (GetConnectingPoint).
	struct FConnection
	{
		float ConnectionCost = 0.f;
		float ConnectionDistance = 0.f;
	};

	// Where a tile's neighbours and their connections start, and whether it is a border tile. The
	// connections of the tile's neighbours follow each other in neighbour order.
	struct FTileLinks
	{
		int32 FirstNeighbor = 0;
		int32 FirstConnection = 0;
		uint16 NumNeighbors = 0;
		bool bIsBorderTile = false;
	};

	struct FTileEntry
	{
		FKestruneTile Tile;
		FTileLinks Links;
	};

	// One neighbouring tile and the number of its connections.
	struct FNeighbor
	{
		FKestruneTile Tile;
		// Local index of the neighbour in this graph, INDEX_NONE when it is not a path tile of the part.
		int32 LocalIndex = INDEX_NONE;
		int32 NumConnections = 0;
		// The neighbour's own links (default when it is not a path tile of the part).
		FTileLinks Links;
	};

	// A box of tiles, bounds inclusive; the default box holds nothing.
	struct FBounds
	{
		FKestruneTile Min{1, 1, 1};
		FKestruneTile Max{0, 0, 0};

		[[nodiscard]] bool Contains(const FKestruneTile& Tile) const
		{
			return Tile.X >= Min.X && Tile.X <= Max.X && Tile.Y >= Min.Y && Tile.Y <= Max.Y && Tile.Z >= Min.Z && Tile.Z <= Max.Z;
		}
	};

	// Builds the graph of a part's path tiles.
	static TSharedRef<const FKestrunePathTileGraph> Build(const TMap<FKestruneTile, FKestrunePathTileData>& PathTiles);
	// The graph without tiles.
	static const TSharedRef<const FKestrunePathTileGraph>& Empty();

	[[nodiscard]] int32 Num() const { return int32(Tiles.size()); }
	[[nodiscard]] const FTileEntry& GetTile(int32 LocalIndex) const { return Tiles[size_t(LocalIndex)]; }
	[[nodiscard]] const FNeighbor* NeighborsBegin(const FTileLinks& Links) const { return Neighbors.data() + Links.FirstNeighbor; }
	[[nodiscard]] const FNeighbor* NeighborsEnd(const FTileLinks& Links) const { return Neighbors.data() + Links.FirstNeighbor + Links.NumNeighbors; }
	// The connections of the first neighbour; those of each further neighbour follow.
	[[nodiscard]] const FConnection* ConnectionsBegin(const FTileLinks& Links) const { return Connections.data() + Links.FirstConnection; }
	// The point a connection of this graph reaches.
	[[nodiscard]] const FVector& GetConnectingPoint(const FConnection* Connection) const
	{
		return ConnectingPoints[size_t(Connection - Connections.data())];
	}

	// The local index of Tile, INDEX_NONE when it is not a path tile of the part.
	[[nodiscard]] int32 Find(const FKestruneTile& Tile) const
	{
		if (!AllBounds.Contains(Tile))
		{
			return INDEX_NONE;
		}
		for (uint32 Position = Hash(Tile) & Mask;; Position = (Position + 1) & Mask)
		{
			const int32 Slot = Slots[Position];
			if (Slot == INDEX_NONE)
			{
				return INDEX_NONE;
			}
			if (Tiles[size_t(Slot)].Tile == Tile)
			{
				return Slot;
			}
		}
	}
	// The bounds of all path tiles and of the inner (non-border) ones: a tile outside them is no such tile.
	[[nodiscard]] const FBounds& GetBounds() const { return AllBounds; }
	[[nodiscard]] const FBounds& GetInnerBounds() const { return InnerBounds; }

private:
	static uint32 Hash(const FKestruneTile& Tile)
	{
		uint64 Value = uint64(uint32(Tile.X)) * 0x9E3779B97F4A7C15ull;
		Value ^= uint64(uint32(Tile.Y)) * 0xC2B2AE3D27D4EB4Full;
		Value ^= uint64(uint32(Tile.Z)) * 0x165667B19E3779F9ull;
		return uint32(Value ^ (Value >> 29));
	}

	std::vector<FTileEntry> Tiles;
	std::vector<FNeighbor> Neighbors;
	std::vector<FConnection> Connections;
	std::vector<FVector> ConnectingPoints;
	// Open-addressing table of local indices, at most half full.
	std::vector<int32> Slots = std::vector<int32>(1, INDEX_NONE);
	uint32 Mask = 0;
	FBounds AllBounds;
	FBounds InnerBounds;
};
