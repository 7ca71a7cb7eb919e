/*
 * Maps boxes to ranges of integer cells and stores a copy of the entry in each cell of the range,
 * or once in the oversized list. Remove and Move derive the same range again from the old box, so
 * they depend on receiving the box that was filed. Both public queries share one template that
 * gathers candidates by cell, applies an exact test and suppresses the duplicates that the copies
 * would cause.
 */
#include "ZIDereVidad/GX_GridQuerySpatialHash.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"

// A size that is zero, negative or NaN falls back to the default. CellSize is declared before
// InvCellSize, so it is already set when the inverse is computed.
FGX_GridQuerySpatialHash::FGX_GridQuerySpatialHash(double InCellSize)
	: CellSize(InCellSize > 0.0 ? InCellSize : DefaultCellSize)
	, InvCellSize(1.0 / CellSize)
{
}

int64 FGX_GridQuerySpatialHash::FCellRange::Count() const
{
	// Both ends are inclusive, hence the + 1. Cells 0 to 3 on each axis give 4 * 4 * 4 = 64, which
	// is still filed by cell; stretching X to 4 gives 80, which is oversized. Widening before
	// subtracting avoids int32 overflow.
	return (int64(Max.X) - int64(Min.X) + 1) * (int64(Max.Y) - int64(Min.Y) + 1) * (int64(Max.Z) - int64(Min.Z) + 1);
}

FIntVector FGX_GridQuerySpatialHash::CellOf(const FVector& Location) const
{
	// Flooring keeps cells equally wide across zero: with a size of 1000, X = 999 falls in cell 0
	// and X = -1 in cell -1, where truncation would put both in cell 0.
	return FIntVector(FMath::FloorToInt32(Location.X * InvCellSize), FMath::FloorToInt32(Location.Y * InvCellSize),
		FMath::FloorToInt32(Location.Z * InvCellSize));
}

FGX_GridQuerySpatialHash::FCellRange FGX_GridQuerySpatialHash::RangeOf(const FBox& Box) const
{
	return FCellRange{CellOf(Box.Min), CellOf(Box.Max)};
}

void FGX_GridQuerySpatialHash::Add(const FBox& Box, const FGX_GridQueryItem& Item)
{
	check(Box.IsValid);
	const FEntry Entry{Box, Item};
	// Counts instances, not the copies in the cells.
	++NumEntries;
	const FCellRange Range = RangeOf(Box);
	if (IsOversized(Range))
	{
		Oversized.Add(Entry);
		return;
	}
	for (int32 X = Range.Min.X; X <= Range.Max.X; ++X)
	{
		for (int32 Y = Range.Min.Y; Y <= Range.Max.Y; ++Y)
		{
			for (int32 Z = Range.Min.Z; Z <= Range.Max.Z; ++Z)
			{
				Cells.FindOrAdd(FIntVector(X, Y, Z)).Add(Entry);
			}
		}
	}
}

bool FGX_GridQuerySpatialHash::RemoveFrom(TArray<FEntry>& Entries, int32 ManagerId, int32 InstanceIndex)
{
	for (int32 Index = 0; Index < Entries.Num(); ++Index)
	{
		const FGX_GridQueryItem& Item = Entries[Index].Item;
		if (Item.ManagerId == ManagerId && Item.InstanceIndex == InstanceIndex)
		{
			// The last entry fills the gap, so order within a cell is not kept. Stopping at the
			// first match relies on the pair of ids being unique.
			Entries.RemoveAtSwap(Index, 1, EAllowShrinking::No);
			return true;
		}
	}
	return false;
}

bool FGX_GridQuerySpatialHash::Remove(const FBox& Box, int32 ManagerId, int32 InstanceIndex)
{
	if (!Box.IsValid)
	{
		return false;
	}
	bool bRemoved = false;
	const FCellRange Range = RangeOf(Box);
	if (IsOversized(Range))
	{
		bRemoved = RemoveFrom(Oversized, ManagerId, InstanceIndex);
	}
	else
	{
		for (int32 X = Range.Min.X; X <= Range.Max.X; ++X)
		{
			for (int32 Y = Range.Min.Y; Y <= Range.Max.Y; ++Y)
			{
				for (int32 Z = Range.Min.Z; Z <= Range.Max.Z; ++Z)
				{
					const FIntVector Cell(X, Y, Z);
					if (TArray<FEntry>* Entries = Cells.Find(Cell))
					{
						// The call stands on the right of |=, so it runs for every cell even after
						// one has succeeded.
						bRemoved |= RemoveFrom(*Entries, ManagerId, InstanceIndex);
						// Cells that empty out are dropped, so that wandering pawns leave no trail of them.
						if (Entries->IsEmpty())
						{
							// Entries points into the map and must not be used after this.
							Cells.Remove(Cell);
						}
					}
				}
			}
		}
	}
	if (bRemoved)
	{
		--NumEntries;
	}
	return bRemoved;
}

bool FGX_GridQuerySpatialHash::Move(const FBox& OldBox, const FBox& NewBox, int32 ManagerId, int32 InstanceIndex)
{
	check(NewBox.IsValid);
	const FCellRange OldRange = RangeOf(OldBox);
	const FCellRange NewRange = RangeOf(NewBox);
	// With cells of 1000, a box going from X 100..200 to 150..250 stays in cell 0 and needs no
	// refiling. Oversized entries live in the other list, so they take the general path below.
	if (OldBox.IsValid && OldRange.Min == NewRange.Min && OldRange.Max == NewRange.Max && !IsOversized(NewRange))
	{
		// Same cells: rewrite the box where it is filed (the common case for a pawn walking).
		bool bFound = false;
		for (int32 X = NewRange.Min.X; X <= NewRange.Max.X; ++X)
		{
			for (int32 Y = NewRange.Min.Y; Y <= NewRange.Max.Y; ++Y)
			{
				for (int32 Z = NewRange.Min.Z; Z <= NewRange.Max.Z; ++Z)
				{
					if (TArray<FEntry>* Entries = Cells.Find(FIntVector(X, Y, Z)))
					{
						for (FEntry& Entry : *Entries)
						{
							if (Entry.Item.ManagerId == ManagerId && Entry.Item.InstanceIndex == InstanceIndex)
							{
								// Each cell has its own copy of the box, so all of them must be
								// rewritten.
								Entry.Box = NewBox;
								bFound = true;
								break;
							}
						}
					}
				}
			}
		}
		return bFound;
	}

	// The caller passes only ids, so the full item, with its class, is copied out before Remove
	// destroys the entry.
	FGX_GridQueryItem Item;
	bool bFound = false;
	const auto FindItem = [&](const TArray<FEntry>& Entries)
	{
		for (const FEntry& Entry : Entries)
		{
			if (Entry.Item.ManagerId == ManagerId && Entry.Item.InstanceIndex == InstanceIndex)
			{
				Item = Entry.Item;
				return true;
			}
		}
		return false;
	};
	if (IsOversized(OldRange))
	{
		bFound = FindItem(Oversized);
	}
	else if (const TArray<FEntry>* Entries = Cells.Find(OldRange.Min))
	{
		// A filed entry is in every cell of its range, so looking in the lowest one is enough.
		bFound = FindItem(*Entries);
	}
	if (!bFound || !Remove(OldBox, ManagerId, InstanceIndex))
	{
		return false;
	}
	Add(NewBox, Item);
	return true;
}

template <typename FTest>
void FGX_GridQuerySpatialHash::Query(const FBox& Bounds, const FTest& Test, TArray<FGX_GridQueryItem>& OutItems) const
{
	if (!Bounds.IsValid || NumEntries == 0)
	{
		return;
	}
	const FCellRange Range = RangeOf(Bounds);
	// An entry filed in several cells is reported from the cell that holds the lowest corner of its
	// overlap with the query, which both cell ranges contain.
	const auto VisitCell = [&](const FIntVector& Cell, const TArray<FEntry>& Entries)
	{
		for (const FEntry& Entry : Entries)
		{
			if (!Bounds.Intersect(Entry.Box) || !Test(Entry.Box))
			{
				continue;
			}
			// Take an entry spanning X 500..1500 and a query spanning 800..2500, with cells of
			// 1000. The entry is met in cells 0 and 1, but the larger minimum is 800, in cell 0,
			// so only that visit reports it.
			if (CellOf(Entry.Box.Min.ComponentMax(Bounds.Min)) == Cell)
			{
				OutItems.Add(Entry.Item);
			}
		}
	};
	// For example, a range of 100 cells over a map with 30 filled ones is answered by checking
	// those 30 keys.
	if (Range.Count() > int64(Cells.Num()))
	{
		// A query larger than the filled part of the world walks the filled cells instead.
		for (const auto& Pair : Cells)
		{
			const FIntVector& Cell = Pair.Key;
			if (Cell.X >= Range.Min.X && Cell.X <= Range.Max.X && Cell.Y >= Range.Min.Y && Cell.Y <= Range.Max.Y &&
				Cell.Z >= Range.Min.Z && Cell.Z <= Range.Max.Z)
			{
				VisitCell(Cell, Pair.Value);
			}
		}
	}
	else
	{
		for (int32 X = Range.Min.X; X <= Range.Max.X; ++X)
		{
			for (int32 Y = Range.Min.Y; Y <= Range.Max.Y; ++Y)
			{
				for (int32 Z = Range.Min.Z; Z <= Range.Max.Z; ++Z)
				{
					const FIntVector Cell(X, Y, Z);
					if (const TArray<FEntry>* Entries = Cells.Find(Cell))
					{
						VisitCell(Cell, *Entries);
					}
				}
			}
		}
	}
	// Each oversized entry is stored once, so no duplicate test is needed.
	for (const FEntry& Entry : Oversized)
	{
		if (Bounds.Intersect(Entry.Box) && Test(Entry.Box))
		{
			OutItems.Add(Entry.Item);
		}
	}
}

void FGX_GridQuerySpatialHash::QueryBox(const FBox& Box, TArray<FGX_GridQueryItem>& OutItems) const
{
	Query(Box, [](const FBox&) { return true; }, OutItems);
}

void FGX_GridQuerySpatialHash::QuerySphere(const FVector& Center, double Radius, TArray<FGX_GridQueryItem>& OutItems) const
{
	// Written as a negation so that a NaN radius is rejected too.
	if (!(Radius >= 0.0) || Center.ContainsNaN())
	{
		return;
	}
	const double RadiusSquared = Radius * Radius;
	const FBox Bounds = FBox::BuildAABB(Center, FVector(Radius, Radius, Radius));
	Query(Bounds, [&](const FBox& Box)
		{
			// Clamping the centre to the box gives its nearest point. On one axis, centre 0 and
			// box 300..500 give 300, so a radius of 300 just touches; a centre inside the box
			// gives distance 0.
			const FVector Closest = Center.ComponentMax(Box.Min).ComponentMin(Box.Max);
			return FVector::DistSquared(Closest, Center) <= RadiusSquared;
		}, OutItems);
}
