// The node records of the tile-level and grid-level path searches: search keys (a tile within a grid tile
// part), nodes with their costs and predecessors, and open-list entries.
//
// Grid tile parts are shared with the analyser threads; the records hold them by shared pointer and compare
// them by identity.
#pragma once

#include "Core/Containers/Optional.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "Core/Templates/TypeHash.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"
#include "Object/UObject/Object.h"

#include <limits>

struct FKestruneGridTilePart;

// A tile together with the grid tile part that holds it: the key of the tile search.
struct FTilePartRef
{
	KSTRUCT(FTilePartRef)

	FKestruneTile Tile;
	TSharedPtr<FKestruneGridTilePart> GridTilePart;

	FTilePartRef() = default;
	FTilePartRef(const FKestruneTile& InTile, const TSharedPtr<FKestruneGridTilePart>& InGridTilePart)
		: Tile(InTile), GridTilePart(InGridTilePart)
	{
	}

	// Equal when the tiles are equal and both point at the same part.
	bool operator==(const FTilePartRef& Other) const { return Tile == Other.Tile && GridTilePart.Get() == Other.GridTilePart.Get(); }
	bool operator!=(const FTilePartRef& Other) const { return !(*this == Other); }
};

// The tile hash chain continued with the part's pointer hash.
[[nodiscard]] inline uint32 GetTypeHash(const FTilePartRef& Ref)
{
	return HashCombine(GetTypeHash(Ref.Tile), PointerHash(Ref.GridTilePart.Get()));
}

struct FKestruneNode
{
	KSTRUCT(FKestruneNode, KPROPERTY(Tile), KPROPERTY(GCost), KPROPERTY(HCost), KPROPERTY(ExactPosition))

	FKestruneTile Tile;
	// Cost from the start; the largest finite float until reached.
	float GCost = std::numeric_limits<float>::max();
	// Heuristic to the goal.
	float HCost = 0.f;
	// Key of the predecessor; a default tile and an empty part until one is known.
	FTilePartRef CameFrom;
	// The world point assigned to the tile.
	FVector ExactPosition = FVector::ZeroVector;
};

// An entry of the tile search's open list: a key and its F value at the time of the push.
struct FOpenNode
{
	KSTRUCT(FOpenNode)

	FTilePartRef Node;
	float F = 0.f;

	FOpenNode() = default;
	FOpenNode(const FTilePartRef& InNode, float InF) : Node(InNode), F(InF) {}

	// Heap order: the smaller F first.
	bool operator<(const FOpenNode& Other) const { return F < Other.F; }
};

// One grid-tile-part step of the grid search.
struct FNodeDetail
{
	KSTRUCT(FNodeDetail, KPROPERTY(InnerBorderTile), KPROPERTY(OuterBorderTile))

	FKestruneTile InnerBorderTile;
	FKestruneTile OuterBorderTile;
	TSharedPtr<FKestruneGridTilePart> GridTilePart;
};

struct FKestruneGridNode
{
	KSTRUCT(FKestruneGridNode, KPROPERTY(Tile), KPROPERTY(GCost), KPROPERTY(HCost))

	FNodeDetail Tile;
	float GCost = std::numeric_limits<float>::max();
	float HCost = 0.f;
	// The detail of the node the step came from.
	TOptional<FNodeDetail> CameFrom;
};
