/*
 * Derives the geometry of an octree cell from its three integers: centre, corner tiles, touched
 * grid tiles, containment and hash. GetLocation is the base of it all, since the other functions
 * start from the centre it returns. GetAdjacentTiles builds on GetCornerLocations and maps shifted
 * corners to the coarser grid. Nothing is cached, so each call computes its result anew.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"

#include "Core/Math/MathUtility.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

FVector FKestruneOctreeTile::GetLocation() const
{
	// The cell edge is passed as the tile size because Tile counts in whole cells. With TileSize
	// 100, Size 4 and Tile.X 1, the cell spans 400 to 800 and its centre is at 600.
	return UTileFunctionLibrary::GetWorldByTile(Tile, GetOctreeSize(), true);
}

FKestruneTile FKestruneOctreeTile::GetCenterTile() const
{
	// For an even Size the centre lies on a border between unit tiles (600 in a cell from 400 to
	// 800), so the rounding in GetTileByWorld decides which one is returned.
	return UTileFunctionLibrary::GetTileByWorld(GetLocation(), TileSize);
}

TArray<FVector> FKestruneOctreeTile::GetCornerLocations() const
{
	TArray<FVector> Corners;
	const FVector Center = GetLocation();
	if (Size == 1)
	{
		Corners.Add(Center);
		return Corners;
	}
	// Distance from the cell's centre to the centre of a corner tile: half the cell edge less half
	// a tile. TileSize 100 and Size 4 give 200 - 50 = 150, so a cell centred at 600 has corner
	// tiles at 450 and 750.
	const double D = double(GetOctreeSize()) / 2.0 - double(TileSize) / 2.0;
	static constexpr int32 Signs[2] = {-1, 1};
	for (const int32 SX : Signs)
	{
		for (const int32 SY : Signs)
		{
			for (const int32 SZ : Signs)
			{
				const FVector Point = Center + FVector(SX * D, SY * D, SZ * D);
				// Going to the tile index and back replaces the computed point with the tile's own
				// centre, which lets the duplicate test below compare exactly.
				const FVector Snapped =
					UTileFunctionLibrary::GetWorldByTile(UTileFunctionLibrary::GetTileByWorld(Point, TileSize), TileSize, true);
				bool bKnown = false;
				for (const FVector& Existing : Corners)
				{
					bKnown |= Existing == Snapped;
				}
				if (!bKnown)
				{
					Corners.Add(Snapped);
				}
			}
		}
	}
	return Corners;
}

TArray<FKestruneTile> FKestruneOctreeTile::GetAdjacentTiles(int32 GridSize) const
{
	// The 26 directions: faces, xy, xz and yz diagonals, then the corners.
	static const FKestruneTile Offsets[26] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1},
		{1, 1, 0}, {1, -1, 0}, {-1, 1, 0}, {-1, -1, 0}, {1, 0, 1}, {1, 0, -1}, {-1, 0, 1}, {-1, 0, -1},
		{0, 1, 1}, {0, 1, -1}, {0, -1, 1}, {0, -1, -1}, {1, 1, 1}, {1, 1, -1}, {1, -1, 1}, {1, -1, -1},
		{-1, 1, 1}, {-1, 1, -1}, {-1, -1, 1}, {-1, -1, -1}};
	TArray<FKestruneTile> Result;
	const FKestruneTile Own = UTileFunctionLibrary::GetGridTileByWorld(GetLocation(), GridSize, TileSize);
	const double Step = double(TileSize);
	for (const FVector& Corner : GetCornerLocations())
	{
		// The conversion works axis by axis: the grid coordinate of each axis one tile back, in place and
		// one tile on, combined for the 26 directions (the same points as moving the whole corner).
		FKestruneTile Along[3];
		for (int32 Shift = -1; Shift <= 1; ++Shift)
		{
			// All three axes are shifted together, so one conversion per shift serves X, Y and Z.
			// Along[0], Along[1] and Along[2] hold the results for -1, 0 and +1.
			const FVector Point = Corner + FVector(double(Shift) * Step, double(Shift) * Step, double(Shift) * Step);
			Along[Shift + 1] = UTileFunctionLibrary::GetGridTileByWorld(Point, GridSize, TileSize);
		}
		for (const FKestruneTile& Offset : Offsets)
		{
			// Adding 1 turns an offset into an index of Along: (1, -1, 0) takes X from Along[2], Y
			// from Along[0] and Z from Along[1].
			const FKestruneTile Grid(Along[Offset.X + 1].X, Along[Offset.Y + 1].Y, Along[Offset.Z + 1].Z);
			// A cell whose shifted corners all stay in its own grid tile therefore yields an empty
			// array.
			if (Grid != Own)
			{
				Result.AddUnique(Grid);
			}
		}
	}
	return Result;
}

bool FKestruneOctreeTile::IsLocationInside(const FVector& Location) const
{
	const double HalfEdge = static_cast<double>(static_cast<float>(GetOctreeSize()) * 0.5f);
	const FVector Center = GetLocation();
	// Because the bounds are inclusive, a point on a face shared by two cells is inside both.
	return FMath::Abs(Location.X - Center.X) <= HalfEdge && FMath::Abs(Location.Y - Center.Y) <= HalfEdge
		&& FMath::Abs(Location.Z - Center.Z) <= HalfEdge;
}

uint32 GetTypeHash(const FKestruneOctreeTile& OctreeTile)
{
	// Equal cells have equal centres, so this key keeps the hash consistent with operator==.
	const FKestruneTile CenterKey(OctreeTile.GetLocation());
	return HashCombine(HashCombine(HashCombine(0u, GetTypeHash(CenterKey)), static_cast<uint32>(OctreeTile.Size)),
		GetTypeHash(OctreeTile.Tile));
}
