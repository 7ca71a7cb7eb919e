/*
 * Computes a tile's neighbours by adding constant offset tables to it, and holds the tile's text
 * output, direction and reduction arithmetic. The array-filling queries differ only in the table
 * they pass to one shared helper, so a table's order becomes the order of the results. The map
 * query and the side query read their tables directly, because they need a direction beside each
 * tile or a row picked by direction.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneTile.h"

#include "Core/Math/MathUtility.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridTiles.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileOffsets.h"

#include <numeric>

namespace
{
	using SkarnNavGrid::Private::TileOffset;

	// Paired with SimpleDirections by index: a reordering here must be repeated there, or the map
	// query would label tiles with the wrong direction.
	constexpr FKestruneTile SimpleOffsets[] = {
		TileOffset("F"), TileOffset("B"), TileOffset("L"), TileOffset("R"), TileOffset("U"), TileOffset("D"),
	};
	constexpr ETileDirection SimpleDirections[] = {
		ETileDirection::Forward, ETileDirection::Backward, ETileDirection::Left,
		ETileDirection::Right, ETileDirection::Up, ETileDirection::Down,
	};

	constexpr FKestruneTile AllOffsets[] = {
		TileOffset("F"), TileOffset("FR"), TileOffset("FL"), TileOffset("FLU"), TileOffset("FRU"), TileOffset("FLD"), TileOffset("FRD"),
		TileOffset("B"), TileOffset("BR"), TileOffset("BL"), TileOffset("BLU"), TileOffset("BRU"), TileOffset("BLD"), TileOffset("BRD"),
		TileOffset("L"), TileOffset("R"),
		TileOffset("U"), TileOffset("FU"), TileOffset("RU"), TileOffset("BU"), TileOffset("LU"),
		TileOffset("D"), TileOffset("FD"), TileOffset("RD"), TileOffset("BD"), TileOffset("LD"),
	};

	// AllOffsets without its eight three-letter entries, in the same relative order.
	constexpr FKestruneTile NoCornerOffsets[] = {
		TileOffset("F"), TileOffset("FR"), TileOffset("FL"), TileOffset("B"), TileOffset("BR"), TileOffset("BL"),
		TileOffset("L"), TileOffset("R"),
		TileOffset("U"), TileOffset("FU"), TileOffset("RU"), TileOffset("BU"), TileOffset("LU"),
		TileOffset("D"), TileOffset("FD"), TileOffset("RD"), TileOffset("BD"), TileOffset("LD"),
	};

	// Drops FR, FL, BR and BL as well, so a diagonal step remains only if it also goes up or down.
	constexpr FKestruneTile NoCornerNoHorizontalDiagonalOffsets[] = {
		TileOffset("F"), TileOffset("B"), TileOffset("L"), TileOffset("R"),
		TileOffset("U"), TileOffset("FU"), TileOffset("RU"), TileOffset("BU"), TileOffset("LU"),
		TileOffset("D"), TileOffset("FD"), TileOffset("RD"), TileOffset("BD"), TileOffset("LD"),
	};

	// Side lists, indexed by the face direction's value (Left, Right, Backward, Forward, Down, Up).
	constexpr FKestruneTile SideOffsets[6][9] = {
		{TileOffset("L"), TileOffset("FL"), TileOffset("BL"), TileOffset("LU"), TileOffset("LD"), TileOffset("FLU"), TileOffset("BLU"), TileOffset("FLD"), TileOffset("BLD")},
		{TileOffset("R"), TileOffset("FR"), TileOffset("BR"), TileOffset("RU"), TileOffset("RD"), TileOffset("FRU"), TileOffset("BRU"), TileOffset("FRD"), TileOffset("BRD")},
		{TileOffset("B"), TileOffset("BR"), TileOffset("BL"), TileOffset("BU"), TileOffset("BD"), TileOffset("BRU"), TileOffset("BLU"), TileOffset("BRD"), TileOffset("BLD")},
		{TileOffset("F"), TileOffset("FR"), TileOffset("FL"), TileOffset("FU"), TileOffset("FD"), TileOffset("FRU"), TileOffset("FLU"), TileOffset("FRD"), TileOffset("FLD")},
		{TileOffset("D"), TileOffset("FD"), TileOffset("FRD"), TileOffset("FLD"), TileOffset("RD"), TileOffset("BD"), TileOffset("BRD"), TileOffset("BLD"), TileOffset("LD")},
		{TileOffset("U"), TileOffset("FU"), TileOffset("FRU"), TileOffset("FLU"), TileOffset("RU"), TileOffset("BU"), TileOffset("BRU"), TileOffset("BLU"), TileOffset("LU")},
	};

	// N is deduced from the table, so the reservation follows its length when entries change. Tile
	// is read after Out is reset and must not refer to an element of Out.
	template <int32 N>
	void FillNeighbours(const FKestruneTile& Tile, const FKestruneTile (&Offsets)[N], TArray<FKestruneTile>& Out)
	{
		Out.Reset();
		Out.Reserve(N);
		for (const FKestruneTile& Offset : Offsets)
		{
			Out.Add(Tile + Offset);
		}
	}
}

// Truncation maps both 0.5 and -0.5 to 0, whereas flooring would give -1 for the second.
FKestruneTile::FKestruneTile(const FVector& Vector)
	: X(FMath::TruncToInt32(Vector.X)), Y(FMath::TruncToInt32(Vector.Y)), Z(FMath::TruncToInt32(Vector.Z))
{
}

FString FKestruneTile::ToString() const
{
	return FString::Printf(TEXT("X=%d Y=%d Z=%d"), X, Y, Z);
}

FString FKestruneTile::ToStringCompact() const
{
	return FString::Printf(TEXT("{%d, %d, %d}"), X, Y, Z);
}

void FKestruneTile::GetSimpleNeighbours(TArray<FKestruneTile>& OutNeighbours) const
{
	FillNeighbours(*this, SimpleOffsets, OutNeighbours);
}

void FKestruneTile::GetSimpleNeighbours(TMap<FKestruneTile, ETileDirection>& OutNeighbours) const
{
	OutNeighbours.Empty(6);
	for (int32 Index = 0; Index < 6; ++Index)
	{
		OutNeighbours.Add(*this + SimpleOffsets[Index], SimpleDirections[Index]);
	}
}

void FKestruneTile::GetAllNeighbours(TArray<FKestruneTile>& OutNeighbours) const
{
	FillNeighbours(*this, AllOffsets, OutNeighbours);
}

void FKestruneTile::GetAllNeighboursExcludingCorners(TArray<FKestruneTile>& OutNeighbours) const
{
	FillNeighbours(*this, NoCornerOffsets, OutNeighbours);
}

void FKestruneTile::GetAllNeighboursExcludingCornersAndHorizontalDiagonals(TArray<FKestruneTile>& OutNeighbours) const
{
	FillNeighbours(*this, NoCornerNoHorizontalDiagonalOffsets, OutNeighbours);
}

TArray<FKestruneTile> FKestruneTile::GetNeighboursFromDirection(ETileDirection Direction) const
{
	TArray<FKestruneTile> Neighbours;
	Neighbours.Reserve(9);
	// Must precede the table access: SideOffsets has rows for values 0 to 5 only, so UpLeft (6)
	// would index past its end. Right (1) picks the second row, whose nine offsets all contain R.
	if (IsFaceTileDirection(Direction))
	{
		for (const FKestruneTile& Offset : SideOffsets[static_cast<uint8>(Direction)])
		{
			Neighbours.Add(*this + Offset);
		}
	}
	return Neighbours;
}

FKestruneTile FKestruneTile::GetNeighbor(ETileDirection Direction) const
{
	return *this + SkarnNavGrid::GetDirectionOffset(Direction);
}

FVector FKestruneTile::GetDirectionTo(const FKestruneTile& Other) const
{
	// From (1, 1, 1) to (4, 5, 1) the difference is (3, 4, 0) and the result (0.6, 0.8, 0).
	return (Other - *this).ToVector().GetSafeNormal(UE_DOUBLE_SMALL_NUMBER);
}

FKestruneTile FKestruneTile::Normalize() const
{
	// In 64 bits so that the magnitude of INT32_MIN is representable.
	const int64 Divisor = std::gcd(std::gcd(FMath::Abs(int64(X)), FMath::Abs(int64(Y))), FMath::Abs(int64(Z)));
	// The divisor is 0 only for (0, 0, 0), so this also prevents a division by zero; with 1 there
	// is nothing to reduce.
	if (Divisor <= 1)
	{
		return *this;
	}
	// (4, -6, 0) has divisor 2, since a zero component leaves the gcd unchanged, and becomes (2,
	// -3, 0).
	return FKestruneTile(int32(X / Divisor), int32(Y / Divisor), int32(Z / Divisor));
}
