// FKestruneAirTileGraph: a compact, read-only copy of one part's air cells and their air connections,
// laid out for the flow field. Every air cell has a dense index; cells are numbered in the order in
// which a breadth-first flood from the ground-air cells first reaches them (the order in which the flow
// field queues them on a part without records), so that the flow field walks its arrays front to
// back. A cell's links to the connected cells
// that are air cells of the part sit in one flat array, in the order of the cell's connection map,
// each with the cost of the step along it: packed into 32 bits (the target's index and one of at most
// 256 distinct step costs) where the part allows, else as an index and a cost. The ground-air cells
// that stand on ground are listed with the record a seed of the flow field gets.
//
// The part builds it whenever its air cells are filled and replaces it whole; a graph never changes
// once built.
#pragma once

#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Vector.h"
#include "Core/Templates/SharedPointer.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include <vector>

struct FKestruneAirTileData;

struct FKestruneAirTileGraph
{
	// A link from a cell to a connected air cell: the cell's dense index and the step's cost (the step
	// cost of its direction plus its length in tiles of the cell it starts at).
	struct FLink
	{
		int32 Target = 0;
		float Weight = 0.f;
	};

	// A ground-air cell with ground below it that is an air cell of the part: its dense index, the
	// record's ground tile, the ground tile's centre and the direction toward it.
	struct FSeed
	{
		int32 Cell = INDEX_NONE;
		FKestruneTile GroundTile;
		FVector GroundCenter = FVector::ZeroVector;
		FVector Direction = FVector::ZeroVector;
	};

	// A packed link: the target's dense index in the upper 24 bits, its step cost's entry in the cost
	// table in the lower 8.
	static constexpr uint32 PackedCostBits = 8;
	static constexpr uint32 PackedCostMask = (1u << PackedCostBits) - 1;

	// The cost of a step from a cell centred at From (of tile size FromTileSize) to one centred at To.
	[[nodiscard]] static float StepWeight(const FVector& From, const FVector& To, int32 FromTileSize);

	// Builds the graph of a part's air cells; seeds come from its ground-air cells, in their map order.
	static TSharedRef<const FKestruneAirTileGraph> Build(
		const TMap<FKestruneOctreeTile, FKestruneAirTileData>& AirTiles, const TMap<FKestruneOctreeTile, FKestruneAirTileData>& GroundAirTiles);
	// The graph without cells.
	static const TSharedRef<const FKestruneAirTileGraph>& Empty();

	[[nodiscard]] int32 Num() const { return int32(Cells.size()); }
	[[nodiscard]] const FKestruneOctreeTile& GetCell(int32 Index) const { return Cells[size_t(Index)]; }
	[[nodiscard]] const FVector& GetCenter(int32 Index) const { return Centers[size_t(Index)]; }
	// The dense index of the cell at a position of the part's air-cell map.
	[[nodiscard]] int32 DenseIndexOfMapPosition(int32 Position) const { return DenseOfMapPosition[size_t(Position)]; }

	// Links of cell Index: [FirstLinks()[Index], FirstLinks()[Index + 1]) of the packed or the wide array.
	[[nodiscard]] const int32* FirstLinks() const { return First.data(); }
	[[nodiscard]] bool IsPacked() const { return bPacked; }
	[[nodiscard]] const uint32* PackedLinks() const { return Packed.data(); }
	[[nodiscard]] const float* CostTable() const { return Costs.data(); }
	[[nodiscard]] const FLink* WideLinks() const { return Wide.data(); }
	[[nodiscard]] int32 NumLinks() const { return First.back(); }
	[[nodiscard]] int32 NumLinks(int32 Index) const { return First[size_t(Index) + 1] - First[size_t(Index)]; }
	// Link J of cell Index, in either layout.
	[[nodiscard]] FLink GetLink(int32 Index, int32 J) const
	{
		const size_t At = size_t(First[size_t(Index)] + J);
		return bPacked ? FLink{int32(Packed[At] >> PackedCostBits), Costs[Packed[At] & PackedCostMask]} : Wide[At];
	}

	// The seeds that are air cells of the part, in ground-air map order.
	[[nodiscard]] const std::vector<FSeed>& GetSeeds() const { return Seeds; }
	// Whether any ground-air cell has ground below it, an air cell of the part or not.
	[[nodiscard]] bool HasGround() const { return bHasGround; }
	// Whether every cell's flow-field record had the unreached cost when the graph was built.
	[[nodiscard]] bool AllCostsUnreached() const { return bAllCostsUnreached; }

private:
	std::vector<FKestruneOctreeTile> Cells;
	std::vector<FVector> Centers;
	std::vector<int32> DenseOfMapPosition;
	std::vector<int32> First = std::vector<int32>(1, 0);
	std::vector<uint32> Packed;
	std::vector<float> Costs;
	std::vector<FLink> Wide;
	std::vector<FSeed> Seeds;
	bool bPacked = true;
	bool bHasGround = false;
	bool bAllCostsUnreached = true;
};
