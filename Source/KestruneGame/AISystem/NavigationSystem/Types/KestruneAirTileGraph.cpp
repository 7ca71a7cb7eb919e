#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileGraph.h"

#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

#include <algorithm>
#include <bit>
#include <limits>

namespace
{
	// Dense index of the cells while the graph is built: open addressing over a cheap hash of the
	// cell's fields (the octree tile's own hash goes through its centre in doubles).
	class FCellIndex
	{
	public:
		explicit FCellIndex(size_t Count)
		{
			size_t Capacity = 2;
			while (Capacity < Count * 2)
			{
				Capacity *= 2;
			}
			Slots.assign(Capacity, INDEX_NONE);
			Mask = uint32(Capacity - 1);
		}

		void Add(const std::vector<FKestruneOctreeTile>& Cells, int32 Index)
		{
			uint32 Position = Hash(Cells[size_t(Index)]) & Mask;
			while (Slots[Position] != INDEX_NONE)
			{
				Position = (Position + 1) & Mask;
			}
			Slots[Position] = Index;
		}

		[[nodiscard]] int32 Find(const std::vector<FKestruneOctreeTile>& Cells, const FKestruneOctreeTile& Cell) const
		{
			for (uint32 Position = Hash(Cell) & Mask;; Position = (Position + 1) & Mask)
			{
				const int32 Slot = Slots[Position];
				if (Slot == INDEX_NONE || Cells[size_t(Slot)] == Cell)
				{
					return Slot;
				}
			}
		}

	private:
		static uint32 Hash(const FKestruneOctreeTile& Cell)
		{
			uint64 Value = uint64(uint32(Cell.Tile.X)) * 0x9E3779B97F4A7C15ull;
			Value ^= uint64(uint32(Cell.Tile.Y)) * 0xC2B2AE3D27D4EB4Full;
			Value ^= uint64(uint32(Cell.Tile.Z)) * 0x165667B19E3779F9ull;
			Value ^= uint64(uint32(Cell.Size) | (uint64(uint32(Cell.TileSize)) << 32)) * 0xD6E8FEB86659FD93ull;
			return uint32(Value ^ (Value >> 29));
		}

		std::vector<int32> Slots;
		uint32 Mask = 0;
	};
}

float FKestruneAirTileGraph::StepWeight(const FVector& From, const FVector& To, int32 FromTileSize)
{
	const FVector Delta = To - From;
	const FVector Direction = Delta.GetSafeNormal(1e-8);
	const float Dot = float(Direction | FVector(0.0, 0.0, -1.0));
	float StepCost;
	if (Dot < -0.9f)
	{
		StepCost = 0.5f;
	}
	else if (Dot < 0.0f)
	{
		StepCost = 4.0f;
	}
	else if (Dot == 0.0f)
	{
		StepCost = 8.0f;
	}
	else
	{
		StepCost = 16.0f;
	}
	// The flow field adds the cost so far to this sum, in this order.
	return StepCost + float(Delta.Size()) / float(FromTileSize);
}

TSharedRef<const FKestruneAirTileGraph> FKestruneAirTileGraph::Build(
	const TMap<FKestruneOctreeTile, FKestruneAirTileData>& AirTiles, const TMap<FKestruneOctreeTile, FKestruneAirTileData>& GroundAirTiles)
{
	TSharedRef<FKestruneAirTileGraph> Graph = MakeShared<FKestruneAirTileGraph>();
	FKestruneAirTileGraph& G = *Graph;
	const size_t Count = size_t(AirTiles.Num());

	// The map's entries and an index of them by map position.
	std::vector<const TPair<FKestruneOctreeTile, FKestruneAirTileData>*> Entries;
	std::vector<FKestruneOctreeTile> Keys;
	Entries.reserve(Count);
	Keys.reserve(Count);
	FCellIndex Index(Count);
	for (const auto& Pair : AirTiles)
	{
		Entries.push_back(&Pair);
		Keys.push_back(Pair.Key);
		Index.Add(Keys, int32(Keys.size()) - 1);
		G.bAllCostsUnreached = G.bAllCostsUnreached && Pair.Value.FlowField.Cost == std::numeric_limits<float>::max();
	}

	// The seeds: ground-air cells with ground below them, in ground-air map order.
	struct FFoundSeed
	{
		int32 Position;
		FKestruneOctreeTile GroundAirTile;
		FKestruneTile GroundTile;
	};
	std::vector<FFoundSeed> Found;
	for (const auto& Pair : GroundAirTiles)
	{
		if (Pair.Value.GroundTiles.IsEmpty())
		{
			continue;
		}
		const TOptional<FKestruneTile> Ground = SkarnNavGrid::FindGroundTile(Pair.Value, Pair.Key.GetLocation());
		if (!Ground.IsSet())
		{
			continue;
		}
		G.bHasGround = true;
		// A seed that is no air cell of the part gets no record and passes nothing on.
		const int32 Position = Index.Find(Keys, Pair.Key);
		if (Position != INDEX_NONE)
		{
			Found.push_back({Position, Pair.Key, Ground.GetValue()});
		}
	}

	// Dense order: the order in which a breadth-first flood from the seeds (in their order, each cell's
	// links in connection order) first reaches the cells, then the cells it does not reach in map
	// order. A flow field over cells without records queues them in exactly this order, so it reads
	// its arrays front to back.
	std::vector<int32> MapPositionOfDense;
	MapPositionOfDense.reserve(Count);
	std::vector<uint8> Reached(Count, 0);
	for (const FFoundSeed& Seed : Found)
	{
		if (!Reached[size_t(Seed.Position)])
		{
			Reached[size_t(Seed.Position)] = 1;
			MapPositionOfDense.push_back(Seed.Position);
		}
	}
	for (size_t Head = 0; Head < MapPositionOfDense.size(); ++Head)
	{
		for (const auto& Connection : Entries[size_t(MapPositionOfDense[Head])]->Value.AirConnections)
		{
			const int32 Target = Index.Find(Keys, Connection.Key);
			if (Target != INDEX_NONE && !Reached[size_t(Target)])
			{
				Reached[size_t(Target)] = 1;
				MapPositionOfDense.push_back(Target);
			}
		}
	}
	for (size_t Position = 0; Position < Count; ++Position)
	{
		if (!Reached[Position])
		{
			MapPositionOfDense.push_back(int32(Position));
		}
	}
	G.Cells.reserve(Count);
	G.Centers.reserve(Count);
	G.DenseOfMapPosition.resize(Count);
	for (size_t Dense = 0; Dense < Count; ++Dense)
	{
		const FKestruneOctreeTile& Cell = Keys[size_t(MapPositionOfDense[Dense])];
		G.DenseOfMapPosition[size_t(MapPositionOfDense[Dense])] = int32(Dense);
		G.Cells.push_back(Cell);
		G.Centers.push_back(Cell.GetLocation());
	}

	// Each cell's links in the order of its connection map.
	G.First.reserve(Count + 1);
	for (size_t Dense = 0; Dense < Count; ++Dense)
	{
		const auto& Pair = *Entries[size_t(MapPositionOfDense[Dense])];
		const FVector& From = G.Centers[Dense];
		for (const auto& Connection : Pair.Value.AirConnections)
		{
			const int32 Target = Index.Find(Keys, Connection.Key);
			if (Target != INDEX_NONE)
			{
				const int32 DenseTarget = G.DenseOfMapPosition[size_t(Target)];
				G.Wide.push_back(FLink{DenseTarget, StepWeight(From, G.Centers[size_t(DenseTarget)], Pair.Key.TileSize)});
			}
		}
		G.First.push_back(int32(G.Wide.size()));
	}

	// Packed when every target fits in 24 bits and there are at most 256 distinct step costs (compared
	// by their bits, so that the packed cost is the same float).
	G.bPacked = Count < (size_t(1) << (32 - PackedCostBits));
	std::vector<uint32> CostBits;
	std::vector<uint8> CostOfLink;
	CostOfLink.reserve(G.Wide.size());
	for (size_t Link = 0; G.bPacked && Link < G.Wide.size(); ++Link)
	{
		const uint32 Bits = std::bit_cast<uint32>(G.Wide[Link].Weight);
		size_t Entry = 0;
		while (Entry < CostBits.size() && CostBits[Entry] != Bits)
		{
			++Entry;
		}
		if (Entry == CostBits.size())
		{
			if (CostBits.size() > PackedCostMask)
			{
				G.bPacked = false;
				break;
			}
			CostBits.push_back(Bits);
			G.Costs.push_back(G.Wide[Link].Weight);
		}
		CostOfLink.push_back(uint8(Entry));
	}
	if (G.bPacked)
	{
		G.Packed.reserve(G.Wide.size());
		for (size_t Link = 0; Link < G.Wide.size(); ++Link)
		{
			G.Packed.push_back((uint32(G.Wide[Link].Target) << PackedCostBits) | CostOfLink[Link]);
		}
		G.Wide = std::vector<FLink>();
	}
	else
	{
		G.Costs.clear();
		G.Wide.shrink_to_fit();
	}

	for (const FFoundSeed& Seed : Found)
	{
		const float TileSize = float(Seed.GroundAirTile.TileSize);
		const FKestruneTile& GroundTile = Seed.GroundTile;
		FSeed& Out = G.Seeds.emplace_back();
		Out.Cell = G.DenseOfMapPosition[size_t(Seed.Position)];
		Out.GroundTile = GroundTile;
		Out.GroundCenter = FVector(double(float(GroundTile.X) * TileSize + TileSize * 0.5f), double(float(GroundTile.Y) * TileSize + TileSize * 0.5f),
			double(float(GroundTile.Z) * TileSize + TileSize * 0.5f));
		Out.Direction = (Out.GroundCenter - Seed.GroundAirTile.GetLocation()).GetSafeNormal(1e-8);
	}
	return Graph;
}

const TSharedRef<const FKestruneAirTileGraph>& FKestruneAirTileGraph::Empty()
{
	static const TSharedRef<const FKestruneAirTileGraph> Graph = MakeShared<FKestruneAirTileGraph>();
	return Graph;
}
