// The partition's closest valid tile to a location: the grid tile part helper over its path tiles,
// then, failing that, the plain nearest tile by tile coordinates.
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"

#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <limits>

// A location already on a valid tile is answered without copying the path tile keys. The result is
// unset when there are no path tiles, so callers must test it before use.
TOptional<FKestruneTile> UKestruneNavGrid::GetClosestValidTile(const FVector& Location) const
{
	if (!HasPathTiles())
	{
		return {};
	}
	const int32 TileSize = NavGenerationData.TileSize;
	const FKestruneTile Start = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	if (IsTileValid(Start))
	{
		return Start;
	}
	TArray<FKestruneTile> Candidates;
	// Pinning keeps the map alive while its keys are copied. If the map has gone, Candidates stays
	// empty and the fallback loop has nothing to pick.
	if (const TSharedPtr<FPathTileMap> Pinned = GetPathTiles().Pin())
	{
		Pinned->GenerateKeyArray(Candidates);
	}
	const TOptional<FKestruneTile> Found = SkarnNavGrid::GetClosestValidTile(Location, 2 * NavGenerationData.GridSize, TileSize, Candidates,
		[this](const FKestruneTile& Tile) { return !IsTileValid(Tile); }, 1, false);
	if (Found.IsSet())
	{
		return Found;
	}
	float Best = std::numeric_limits<float>::max();
	TOptional<FKestruneTile> Result;
	for (const FKestruneTile& Candidate : Candidates)
	{
		// Widening to double before subtracting keeps far-apart coordinates from overflowing
		// int32. An offset of (1, 2, 2) scores 1 + 4 + 4 = 9; the root is left out because only
		// the order matters.
		const double DX = double(Candidate.X) - Start.X;
		const double DY = double(Candidate.Y) - Start.Y;
		const double DZ = double(Candidate.Z) - Start.Z;
		const float Distance = float(DX * DX + DY * DY + DZ * DZ);
		if (Distance < Best)
		{
			Best = Distance;
			Result = Candidate;
		}
	}
	return Result;
}

TOptional<FKestruneTile> UKestruneNavGrid::GetClosestValidTile(const FKestruneTile& Tile) const
{
	return GetClosestValidTile(UTileFunctionLibrary::GetWorldByTile(Tile, NavGenerationData.TileSize, true));
}
