// FGX_GridQuerySpatialHash: world boxes of instances filed in a uniform grid of cubic cells, so that a
// box or sphere query visits only the cells it overlaps. An instance lives in every cell its box
// overlaps; a query reports it once, from the first cell where the query and the instance overlap.
// Boxes that would span more than MaxCellsPerEntry cells are kept in a separate list that every
// query walks (few things are that large).
//
// Not thread-safe by itself: changes from one thread; queries (const) from any number of threads while
// nothing changes.
#pragma once

#include "Core/Containers/Array.h"
#include "Core/Containers/Map.h"
#include "Core/Math/Box.h"
#include "Core/Math/IntVector.h"
#include "GX_GridQueryTypes.h"

class FGX_GridQuerySpatialHash
{
public:
	struct FEntry
	{
		FBox Box;
		FGX_GridQueryItem Item;
	};

	static constexpr double DefaultCellSize = 1000.0;
	static constexpr int64 MaxCellsPerEntry = 64;

	explicit FGX_GridQuerySpatialHash(double InCellSize = DefaultCellSize);

	double GetCellSize() const { return CellSize; }
	int32 Num() const { return NumEntries; }
	// The cells that hold at least one entry.
	int32 GetNumFilledCells() const { return Cells.Num(); }

	// Files Item under Box (a valid box); the caller keeps (ManagerId, InstanceIndex) unique.
	void Add(const FBox& Box, const FGX_GridQueryItem& Item);
	// Removes the entry of (ManagerId, InstanceIndex) filed under Box, the box it was added with; false
	// when there is none.
	bool Remove(const FBox& Box, int32 ManagerId, int32 InstanceIndex);
	// Moves the entry from OldBox to NewBox (in place when both cover the same cells).
	bool Move(const FBox& OldBox, const FBox& NewBox, int32 ManagerId, int32 InstanceIndex);

	// Appends every entry whose box intersects Box (touching counts), in cell order.
	void QueryBox(const FBox& Box, TArray<FGX_GridQueryItem>& OutItems) const;
	// Appends every entry whose box lies within Radius of Center (touching counts).
	void QuerySphere(const FVector& Center, double Radius, TArray<FGX_GridQueryItem>& OutItems) const;

private:
	struct FCellRange
	{
		FIntVector Min;
		FIntVector Max;
		int64 Count() const;
	};

	FIntVector CellOf(const FVector& Location) const;
	FCellRange RangeOf(const FBox& Box) const;
	bool IsOversized(const FCellRange& Range) const { return Range.Count() > MaxCellsPerEntry; }
	static bool RemoveFrom(TArray<FEntry>& Entries, int32 ManagerId, int32 InstanceIndex);
	template <typename FTest>
	void Query(const FBox& Bounds, const FTest& Test, TArray<FGX_GridQueryItem>& OutItems) const;

	double CellSize;
	double InvCellSize;
	TMap<FIntVector, TArray<FEntry>> Cells;
	TArray<FEntry> Oversized;
	int32 NumEntries = 0;
};
