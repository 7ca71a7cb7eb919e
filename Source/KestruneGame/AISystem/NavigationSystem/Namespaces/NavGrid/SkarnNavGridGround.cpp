/*
 * Resolves a world point to a ground tile by trying three sources in turn: the controller's
 * pathing tile, a descent through the air cells under the point, and a walk along the cells'
 * ground flow field. The descent hands its last air cell to the walk through OutLastAirCell, so
 * the walk resumes where the descent stopped instead of at the point itself. The partition lookup
 * falls back to nearby grids when the one at the point is not live. A grid, part or cell that
 * cannot be found ends the search with an unset result.
 */
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridGround.h"

#include "Core/Containers/Array.h"
#include "Core/Containers/Set.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneAirTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

#include <limits>

namespace
{
	// Stops a named timer on every way out of a scope.
	struct FScopedNamedTimer
	{
		explicit FScopedNamedTimer(const TCHAR* InName) : Name(InName) { UKestrunePerformanceFunctionLibrary::StartTimer(Name); }
		~FScopedNamedTimer() { UKestrunePerformanceFunctionLibrary::StopTimer(Name); }
		// A copy would stop the same named timer a second time when it is destroyed.
		FScopedNamedTimer(const FScopedNamedTimer&) = delete;
		FScopedNamedTimer& operator=(const FScopedNamedTimer&) = delete;
		FName Name;
	};

	// IsValid also rejects objects already marked for destruction, so a non-null pointer alone is
	// not enough.
	bool IsLive(const UKestruneNavGrid* Grid) { return Grid != nullptr && IsValid(Grid); }

	bool IsOnIsland(const FKestruneGridTilePart& Part, int32 IslandId) { return IslandId == -1 || Part.GetIslandId() == IslandId; }
}

// OutGridTile is written only together with a non-null result; on null it keeps the caller's
// value.
UKestruneNavGrid* SkarnNavGrid::FindNavGridAtOrNear(FKestruneTile& OutGridTile, const UGX_WorldGridController& WorldGridController, const FVector& Location)
{
	const int32 GridSize = WorldGridController.GetGridSize();
	const int32 TileSize = WorldGridController.GetTileSize();
	const FKestruneTile GridTile = UTileFunctionLibrary::GetGridTileByWorld(Location, GridSize, TileSize);
	if (UKestruneNavGrid* Grid = WorldGridController.GetNavGridByGridTile(GridTile); IsLive(Grid))
	{
		OutGridTile = GridTile;
		return Grid;
	}
	const TMap<FKestruneTile, FKestruneTile> Nearby = UGX_WorldGridController::FindNearbyGrids(Location, GridSize, TileSize);
	const FKestruneTile Below = GridTile.DownNeighbor();
	if (Nearby.Contains(Below))
	{
		if (UKestruneNavGrid* Grid = WorldGridController.GetNavGridByGridTile(Below); IsLive(Grid))
		{
			OutGridTile = Below;
			return Grid;
		}
	}
	// Candidates are tried in the map's iteration order and the first live one wins; distances are
	// not compared here.
	for (const auto& Pair : Nearby)
	{
		if (UKestruneNavGrid* Grid = WorldGridController.GetNavGridByGridTile(Pair.Key); IsLive(Grid))
		{
			OutGridTile = Pair.Key;
			return Grid;
		}
	}
	return nullptr;
}

TOptional<FKestruneTile> SkarnNavGrid::FindGroundTileDirectlyUnder(TOptional<FKestruneOctreeTile>& OutLastAirCell, const FVector& Location,
	const UGX_WorldGridController& WorldGridController, int32 IslandId)
{
	OutLastAirCell.Reset();
	const int32 GridSize = WorldGridController.GetGridSize();
	if (GridSize < 1)
	{
		return {};
	}
	FVector SearchLocation = Location;
	const UKestruneNavGrid* PreviousGrid = nullptr;
	for (int32 GridStep = 0; GridStep < GridSize; ++GridStep)
	{
		const UKestruneNavGrid* Grid = WorldGridController.GetNavGridByWorld(SearchLocation);
		// Meeting the same partition twice means the last pass did not carry the search point out
		// of it, so the descent ends.
		if (!IsLive(Grid) || Grid == PreviousGrid)
		{
			return {};
		}
		PreviousGrid = Grid;

		TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
		Grid->GetAllGridTileParts(Parts);
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			if (!Part.IsValid() || !IsOnIsland(*Part, IslandId))
			{
				continue;
			}
			// SearchLocation carries over between parts, so a later part starts at the height an
			// earlier one descended to.
			OutLastAirCell = Part->GetAirTileAtLocation(SearchLocation, GridSize);
			for (int32 Step = 0; Step < GridSize; ++Step)
			{
				// Resetting here gives the caller an unset cell instead of an invalid one if no
				// later part finds a cell.
				if (!OutLastAirCell->IsValid())
				{
					OutLastAirCell.Reset();
					break;
				}
				const FKestruneAirTileData AirData = Part->GetAirTileData(*OutLastAirCell);
				const FFlowFieldRecord& Record = AirData.GetGroundFlowField();
				if (Record.GroundTile.IsSet())
				{
					// A unit cell's recorded ground tile is the answer as it stands; a larger cell
					// needs FindGroundTile to choose the tile for this search point.
					if (OutLastAirCell->Size == 1)
					{
						return Record.GroundTile;
					}
					if (const TOptional<FKestruneTile> Ground = SkarnNavGrid::FindGroundTile(AirData, SearchLocation))
					{
						return Ground;
					}
				}
				// OutLastAirCell stays set on this exit, which lets FindClosestGroundTile continue
				// from this cell along the flow field.
				if (OutLastAirCell->Size == 1)
				{
					// A unit cell has nothing below it inside the part to search further.
					return {};
				}
				const FKestruneOctreeTile Next = SkarnNavGrid::FindClosestVerticalAirTile(AirData, SearchLocation, GridSize);
				if (!Next.IsValid())
				{
					break;
				}
				OutLastAirCell = Next;
				// Only Z changes, so the search keeps the X and Y of Location all the way down.
				SearchLocation.Z = Next.GetLocation().Z;
			}
		}
	}
	return {};
}

TOptional<FKestruneTile> SkarnNavGrid::FindClosestGroundTile(const FVector& Location, const UGX_WorldGridController& WorldGridController, int32 IslandId)
{
	if (const TOptional<FKestruneTile> Pathing = WorldGridController.GetPathingTile(Location))
	{
		return Pathing;
	}
	TOptional<FKestruneOctreeTile> LastAirCell;
	{
		// The enclosing braces stop this timer before the flow-field timer starts, so the two
		// measurements do not overlap.
		const FScopedNamedTimer Timer(TEXT("Directly Under Location"));
		if (const TOptional<FKestruneTile> Under = FindGroundTileDirectlyUnder(LastAirCell, Location, WorldGridController, IslandId))
		{
			return Under;
		}
	}

	FKestruneTile GridTile;
	UKestruneNavGrid* Grid = FindNavGridAtOrNear(GridTile, WorldGridController, Location);
	if (!IsLive(Grid))
	{
		return {};
	}
	const bool bEndedOnAirCell = LastAirCell.IsSet() && LastAirCell->IsValid();
	FVector SearchLocation = Location;
	if (bEndedOnAirCell)
	{
		SearchLocation.Z = LastAirCell->GetLocation().Z;
	}
	TSharedPtr<FKestruneGridTilePart> Part = Grid->GetGridTilePartAtLocation(SearchLocation, IslandId);
	if (!Part.IsValid() || !IsOnIsland(*Part, IslandId))
	{
		return {};
	}
	const int32 GridSize = WorldGridController.GetGridSize();
	// The resumed cell can lie outside Part, because the grid was looked up from Location while
	// the descent may have ended in a lower partition. The loop handles that when the part's data
	// comes back without a valid OctreeTile.
	FKestruneOctreeTile Current = bEndedOnAirCell ? *LastAirCell : Part->GetAirTileAtLocation(SearchLocation, GridSize);
	if (!Current.IsValid())
	{
		return {};
	}

	const FScopedNamedTimer Timer(TEXT("Traverse the flow field"));
	TSet<FKestruneOctreeTile> Visited;
	Visited.Reserve(100);
	// Each pass either returns or moves on to a cell that is checked against Visited, so a cycle
	// in the flow field ends with no result instead of looping forever.
	while (true)
	{
		if (Visited.Contains(Current))
		{
			return {};
		}
		Visited.Add(Current);

		FKestruneAirTileData AirData = Part->GetAirTileData(Current);
		if (AirData.GetGroundFlowField().GroundTile.IsSet())
		{
			const FFlowFieldRecord& Record = AirData.GetGroundFlowField();
			// Refinement uses the original Location, not the lowered search point; when it finds
			// nothing, the recorded ground tile is used.
			if (Record.NextOctreeTile.Size > 1)
			{
				if (const TOptional<FKestruneTile> Ground = SkarnNavGrid::FindGroundTile(AirData, Location))
				{
					return Ground;
				}
			}
			return Record.GroundTile;
		}
		if (!AirData.OctreeTile.IsValid())
		{
			// The cell lies outside this part: find the part (and partition) holding the search point.
			if (!Grid->GetGridTilePartAtLocation(SearchLocation, IslandId).IsValid())
			{
				return {};
			}
			Grid = FindNavGridAtOrNear(GridTile, WorldGridController, SearchLocation);
			if (!IsLive(Grid))
			{
				return {};
			}
			Part = Grid->GetGridTilePartAtLocation(SearchLocation, IslandId);
			if (!Part.IsValid())
			{
				return {};
			}
			AirData = Part->GetAirTileFromLocation(Current.GetLocation(), GridSize);
			if (!AirData.OctreeTile.IsValid())
			{
				return {};
			}
		}
		// This reference is taken after AirData may have been replaced above, so it reads the
		// record of the part now in use.
		const FFlowFieldRecord& Record = AirData.GetGroundFlowField();
		// The largest float as cost is treated as having no route to the ground.
		if (Record.Cost == std::numeric_limits<float>::max() || !Record.NextOctreeTile.IsValid())
		{
			return {};
		}
		Current = Record.NextOctreeTile;
	}
}
