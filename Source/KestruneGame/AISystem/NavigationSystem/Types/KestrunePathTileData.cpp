/*
 * Maintains a path tile's surface points, connections and cost. SetLocation supplies the index
 * that SetSurfaceType expects, and ClearImpactPoints makes earlier indices invalid. No other
 * method here refreshes the cost, so DetermineTileCost has to run again after a change that
 * affects it.
 */
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"

#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavCostConfig.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridCosts.h"

int32 FKestrunePathTileData::SetLocation(const FVector& Location, const FVector& Normal)
{
	const int32 ImpactPointLocationsIndex = ImpactPointLocations.Add(Location);
	const int32 ImpactPointNormalsIndex = ImpactPointNormals.Add(Normal);
	const int32 SurfaceTypeIndex = SurfaceTypes.Add(ETileSurfaceType::Unknown);
	// The three arrays must grow and shrink together, since one index addresses all of them.
	check(ImpactPointLocationsIndex == ImpactPointNormalsIndex);
	check(SurfaceTypeIndex == ImpactPointNormalsIndex);
	return ImpactPointLocationsIndex;
}

void FKestrunePathTileData::SetSurfaceType(ETileSurfaceType SurfaceType, int32 Index)
{
	check(SurfaceTypes.IsValidIndex(Index));
	SurfaceTypes[Index] = SurfaceType;
}

void FKestrunePathTileData::ClearImpactPoints()
{
	ImpactPointLocations.Reset();
	ImpactPointNormals.Reset();
	SurfaceTypes.Reset();
}

void FKestrunePathTileData::AddConnection(const FKestruneTile& ToTile, const FKestrunePathConnection& Connection)
{
	// Duplicates are not filtered: adding the same connection twice stores it twice.
	Connections.FindOrAdd(ToTile).Add(Connection);
}

void FKestrunePathTileData::RemoveConnection(const FKestruneTile& ToTile)
{
	// Only this direction goes; a connection back from ToTile belongs to that tile's record.
	Connections.Remove(ToTile);
}

void FKestrunePathTileData::DetermineTileCost(const FNavCostConfig& CostConfig)
{
	CostToEnter = SkarnNavGrid::ComputeTileCost(*this, CostConfig);
	NeighborCost = CostToEnter;
}
