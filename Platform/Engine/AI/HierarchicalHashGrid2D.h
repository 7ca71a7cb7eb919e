// THierarchicalHashGrid2D: a sparse spatial index of items by their bounds in the XY plane.
//
// Level 0 has cells of CellSize; every level above has cells LevelRatio times larger. An item is filed
// in one cell: at the lowest level whose cell edge is at least the item's larger XY extent (the top
// level takes whatever is bigger), in the cell that holds the centre of its bounds. So an item reaches
// at most half a cell beyond its cell, and Query looks at the cells of each level that overlap the
// query box grown by that half cell (for the top level, by half the largest item filed there). Query
// answers candidates: every item whose cell is looked at, which includes every item whose bounds
// overlap the box; callers test the items themselves when they need an exact answer. Z is ignored.
//
// Only occupied cells are stored (hash maps per level); a query whose cell range is larger than the
// level's occupied cells walks those instead. The same id may be filed more than once; Remove takes
// out one filing. Not thread-safe: one owner, one thread.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/CoreTypes.h"
#include "Core/Math/Box.h"
#include "Core/Misc/AssertionMacros.h"

#include <algorithm>
#include <cmath>

template <int32 InLevels = 2, int32 InLevelRatio = 4, typename InItemIDType = int32>
class THierarchicalHashGrid2D
{
	static_assert(InLevels >= 1, "a hash grid has at least one level");
	static_assert(InLevelRatio >= 2, "each level's cells are larger than the level below's");

public:
	using ItemIDType = InItemIDType;
	static constexpr int32 Levels = InLevels;
	static constexpr int32 LevelRatio = InLevelRatio;

	// The cell of one filing: its level and the cell's coordinates at that level.
	struct FCellLocation
	{
		int32 X = 0;
		int32 Y = 0;
		int32 Level = 0;

		FCellLocation() = default;
		FCellLocation(int32 InX, int32 InY, int32 InLevel) : X(InX), Y(InY), Level(InLevel) {}
		bool operator==(const FCellLocation& Other) const = default;
	};

	explicit THierarchicalHashGrid2D(float InCellSize = 500.0f) { Initialize(InCellSize); }

	// Empties the grid and sets the edge of a level-0 cell (more than 0).
	void Initialize(float InCellSize)
	{
		check(InCellSize > 0.0f);
		Reset();
		double Size = InCellSize;
		for (int32 Level = 0; Level < Levels; ++Level)
		{
			CellSizes[Level] = Size;
			Size *= LevelRatio;
		}
	}

	// Empties the grid; the cell size stays.
	void Reset()
	{
		for (int32 Level = 0; Level < Levels; ++Level)
		{
			Cells[Level].Empty();
			LevelItemCounts[Level] = 0;
		}
		LargestTopLevelExtent = 0.0;
	}

	float GetCellSize(int32 Level = 0) const { return static_cast<float>(CellSizes[Level]); }
	int32 GetNumItems() const
	{
		int32 Total = 0;
		for (int32 Level = 0; Level < Levels; ++Level)
		{
			Total += LevelItemCounts[Level];
		}
		return Total;
	}
	int32 GetNumItemsAtLevel(int32 Level) const { return LevelItemCounts[Level]; }

	// The cell in which an item of these bounds is filed.
	FCellLocation CalcCellLocation(const FBox& Bounds) const
	{
		const double Extent = GetXYExtent(Bounds);
		int32 Level = 0;
		while (Level < Levels - 1 && CellSizes[Level] < Extent)
		{
			++Level;
		}
		const FVector Center = Bounds.GetCenter();
		return FCellLocation(CellCoordinate(Center.X, Level), CellCoordinate(Center.Y, Level), Level);
	}

	void Add(const ItemIDType ID, const FBox& Bounds)
	{
		const FCellLocation Location = CalcCellLocation(Bounds);
		if (Location.Level == Levels - 1)
		{
			LargestTopLevelExtent = std::max(LargestTopLevelExtent, GetXYExtent(Bounds));
		}
		Add(ID, Location);
	}

	void Add(const ItemIDType ID, const FCellLocation& Location)
	{
		check(Location.Level >= 0 && Location.Level < Levels);
		Cells[Location.Level].FindOrAdd(PackCell(Location.X, Location.Y)).Add(ID);
		++LevelItemCounts[Location.Level];
	}

	// Takes out one filing of ID at the cell of Bounds; false when there is none.
	bool Remove(const ItemIDType ID, const FBox& Bounds) { return Remove(ID, CalcCellLocation(Bounds)); }

	bool Remove(const ItemIDType ID, const FCellLocation& Location)
	{
		if (Location.Level < 0 || Location.Level >= Levels)
		{
			return false;
		}
		const uint64 Key = PackCell(Location.X, Location.Y);
		TArray<ItemIDType>* Items = Cells[Location.Level].Find(Key);
		if (!Items)
		{
			return false;
		}
		const int32 Index = Items->Find(ID);
		if (Index == INDEX_NONE)
		{
			return false;
		}
		Items->RemoveAtSwap(Index);
		if (Items->IsEmpty())
		{
			Cells[Location.Level].Remove(Key);
		}
		--LevelItemCounts[Location.Level];
		return true;
	}

	// Refiles ID from the cell of OldBounds to the cell of NewBounds (an add when it was not filed).
	void Move(const ItemIDType ID, const FBox& OldBounds, const FBox& NewBounds)
	{
		Remove(ID, OldBounds);
		Add(ID, NewBounds);
	}

	// Appends the candidates for Bounds (see the header comment); OutResults is not cleared.
	void Query(const FBox& Bounds, TArray<ItemIDType>& OutResults) const
	{
		for (int32 Level = 0; Level < Levels; ++Level)
		{
			if (LevelItemCounts[Level] == 0)
			{
				continue;
			}
			const double Reach = 0.5 * (Level == Levels - 1 ? std::max(CellSizes[Level], LargestTopLevelExtent) : CellSizes[Level]);
			const int32 MinX = CellCoordinate(Bounds.Min.X - Reach, Level);
			const int32 MaxX = CellCoordinate(Bounds.Max.X + Reach, Level);
			const int32 MinY = CellCoordinate(Bounds.Min.Y - Reach, Level);
			const int32 MaxY = CellCoordinate(Bounds.Max.Y + Reach, Level);
			const TMap<uint64, TArray<ItemIDType>>& LevelCells = Cells[Level];
			const double RangeCells = (double(MaxX) - MinX + 1.0) * (double(MaxY) - MinY + 1.0);
			if (RangeCells > double(LevelCells.Num()))
			{
				for (const auto& Pair : LevelCells)
				{
					const int32 X = UnpackX(Pair.Key);
					const int32 Y = UnpackY(Pair.Key);
					if (X >= MinX && X <= MaxX && Y >= MinY && Y <= MaxY)
					{
						OutResults.Append(Pair.Value);
					}
				}
				continue;
			}
			for (int32 Y = MinY; Y <= MaxY; ++Y)
			{
				for (int32 X = MinX; X <= MaxX; ++X)
				{
					if (const TArray<ItemIDType>* Items = LevelCells.Find(PackCell(X, Y)))
					{
						OutResults.Append(*Items);
					}
				}
			}
		}
	}

private:
	static double GetXYExtent(const FBox& Bounds)
	{
		return std::max(Bounds.Max.X - Bounds.Min.X, Bounds.Max.Y - Bounds.Min.Y);
	}

	int32 CellCoordinate(double Value, int32 Level) const
	{
		const double Cell = std::floor(Value / CellSizes[Level]);
		// Far outside any world: kept in range rather than overflowing.
		return static_cast<int32>(std::clamp(Cell, double(MIN_int32), double(MAX_int32)));
	}

	static uint64 PackCell(int32 X, int32 Y) { return (uint64(uint32(X)) << 32) | uint64(uint32(Y)); }
	static int32 UnpackX(uint64 Key) { return int32(uint32(Key >> 32)); }
	static int32 UnpackY(uint64 Key) { return int32(uint32(Key & 0xFFFFFFFFull)); }

	double CellSizes[Levels] = {};
	TMap<uint64, TArray<ItemIDType>> Cells[Levels];
	int32 LevelItemCounts[Levels] = {};
	// The largest XY extent ever filed at the top level since the last Reset (a query's reach there).
	double LargestTopLevelExtent = 0.0;
};
