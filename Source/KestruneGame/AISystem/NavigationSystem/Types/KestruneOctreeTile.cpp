#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneOctreeTile.h"

#include "Core/Math/MathUtility.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

FVector FKestruneOctreeTile::GetLocation() const
{
	return UTileFunctionLibrary::GetWorldByTile(Tile, GetOctreeSize(), true);
}

FKestruneTile FKestruneOctreeTile::GetCenterTile() const
{
	return UTileFunctionLibrary::GetTileByWorld(GetLocation(), TileSize);
}

bool FKestruneOctreeTile::IsLocationInside(const FVector& Location) const
{
	const double HalfEdge = static_cast<double>(static_cast<float>(GetOctreeSize()) * 0.5f);
	const FVector Center = GetLocation();
	return FMath::Abs(Location.X - Center.X) <= HalfEdge && FMath::Abs(Location.Y - Center.Y) <= HalfEdge
		&& FMath::Abs(Location.Z - Center.Z) <= HalfEdge;
}

uint32 GetTypeHash(const FKestruneOctreeTile& OctreeTile)
{
	const FKestruneTile CenterKey(OctreeTile.GetLocation());
	return HashCombine(HashCombine(HashCombine(0u, GetTypeHash(CenterKey)), static_cast<uint32>(OctreeTile.Size)),
		GetTypeHash(OctreeTile.Tile));
}
