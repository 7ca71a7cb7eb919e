// The read side of the world grid controller (which partition, tile, grid tile or part is closest to a
// location) and the one write path following makes into the grid: marking a tile non-navigable.
//
// Game thread only. The published part maps are read without a lock: the world grid task worker
// publishes new maps instead of changing published ones, so ControllerLock is held only while a
// snapshot pointer is copied.
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileDirection.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Physics/HitResult.h"

#include <limits>

namespace
{
	FKestruneTile TileOf(const FVector& Location, int32 TileSize)
	{
		return UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	}
}

// A partition counts as usable only once it has been generated and has at least some path tiles,
// so one that was analysed without finding walkable ground is treated like a missing one. The null
// test has to come first, as the later tests dereference the pointer.
bool UGX_WorldGridController::IsGridUsable(const UKestruneNavGrid* Grid) const
{
	return Grid != nullptr && IsValid(Grid) && Grid->HasGeneratedGrid() && Grid->HasPathTiles();
}

// Returns the partition registered for the grid tile at Location, or null. A result that is not
// null may still be waiting for generation, so callers that need path tiles also ask IsGridUsable.
UKestruneNavGrid* UGX_WorldGridController::GetNavGridByWorld(const FVector& Location) const
{
	if (Grids.IsEmpty())
	{
		return nullptr;
	}
	return FindNavGrid(GetGridTileOfLocation(Location));
}

// Takes the detour through the world centre so that the same conversion decides as for any
// location. With an edge of 1000, grid tile 3 has its centre at 3500, which converts back to 3.
UKestruneNavGrid* UGX_WorldGridController::GetNavGridByGridTile(const FKestruneTile& GridTile) const
{
	return GetNavGridByWorld(GetGridTileCenter(GridTile));
}

// The offset from the centre of the grid tile, not from its corner. With an edge of 1000, X = 1200
// lies in grid tile 1 with its centre at 1500, which gives -300. No partition has to exist there.
FVector UGX_WorldGridController::GetLocalByWorld(const FVector& Location) const
{
	return Location - GetGridTileCenter(GetGridTileOfLocation(Location));
}

bool UGX_WorldGridController::HasGeneratedGrid(const FVector& Location) const
{
	const UKestruneNavGrid* Grid = GetNavGridByWorld(Location);
	return Grid != nullptr && Grid->HasGeneratedGrid();
}

// Stricter than HasGeneratedGrid, which is also true for a generated partition without path tiles.
bool UGX_WorldGridController::IsNavGridValid(const FKestruneTile& GridTile) const
{
	return IsGridUsable(GetNavGridByGridTile(GridTile));
}

TOptional<FKestruneTile> UGX_WorldGridController::GetPathingTile(const FVector& Location) const
{
	const UKestruneNavGrid* Grid = GetNavGridByWorld(Location);
	return IsGridUsable(Grid) ? Grid->GetPathingTile(Location) : TOptional<FKestruneTile>();
}

// Works in three stages: the grid tile of Location itself, then the shared closest-tile search
// over the registered grid tiles, then a plain scan of all of them. The result is unset only if no
// registered partition is usable.
TOptional<FKestruneTile> UGX_WorldGridController::GetClosestValidGridTile(const FVector& Location) const
{
	if (Grids.IsEmpty())
	{
		return {};
	}
	const FKestruneTile G0 = GetGridTileOfLocation(Location);
	if (IsGridUsable(GetNavGridByWorld(GetGridTileCenter(G0))))
	{
		return G0;
	}
	TArray<FKestruneTile> Candidates;
	Grids.GenerateKeyArray(Candidates);
	// The lambda is true for an unusable partition, the reverse of IsGridUsable; dropping the
	// negation would turn the selection round.
	const TOptional<FKestruneTile> Found = SkarnNavGrid::GetClosestValidTile(Location, 25, NavGenerationData.TileSize, Candidates,
		[this](const FKestruneTile& GridTile) { return !IsGridUsable(FindNavGrid(GridTile)); }, NavGenerationData.GridSize, false);
	if (Found.IsSet())
	{
		return Found;
	}
	// The scan compares squared distances between grid tile indexes, not world distances. From (0,
	// 0, 0), grid tile (1, 1, 1) scores 3 and beats (2, 0, 0) with 4. On a tie the earlier
	// candidate stays, because the comparison is strict.
	float Best = std::numeric_limits<float>::max();
	TOptional<FKestruneTile> Result;
	for (const FKestruneTile& GridTile : Candidates)
	{
		if (!IsGridUsable(FindNavGrid(GridTile)))
		{
			continue;
		}
		// Widening before the subtraction keeps indexes that lie far apart from overflowing 32
		// bits.
		const double DX = double(GridTile.X) - G0.X;
		const double DY = double(GridTile.Y) - G0.Y;
		const double DZ = double(GridTile.Z) - G0.Z;
		const float Distance = float(DX * DX + DY * DY + DZ * DZ);
		if (Distance < Best)
		{
			Best = Distance;
			Result = GridTile;
		}
	}
	return Result;
}

// Expects an ordinary tile, not a grid tile. Both have the same type, so the compiler does not
// notice a mix-up; the index is scaled by TileSize alone.
TOptional<FKestruneTile> UGX_WorldGridController::GetClosestValidGridTile(const FKestruneTile& Tile) const
{
	return GetClosestValidGridTile(PathPlan::TileCenter(Tile, NavGenerationData.TileSize));
}

TOptional<FKestruneTile> UGX_WorldGridController::GetClosestValidPathingTile(const FVector& Location) const
{
	const UKestruneNavGrid* Grid = GetNavGridByWorld(Location);
	if (IsGridUsable(Grid))
	{
		// A usable partition at Location has the last word: if it finds no tile, the unset result
		// is returned and other partitions are not tried.
		return Grid->GetClosestValidTile(Location);
	}
	const TOptional<FKestruneTile> GridTile = GetClosestValidGridTile(Location);
	if (!GridTile.IsSet())
	{
		return {};
	}
	const UKestruneNavGrid* Closest = GetNavGridByGridTile(GridTile.GetValue());
	return Closest != nullptr && IsValid(Closest) ? Closest->GetClosestValidTile(Location) : TOptional<FKestruneTile>();
}

// Narrows the closest pathing tile down to an actual point on the ground: from the tile to its
// part, to the data stored for the tile, to the walkable impact point nearest to Location. A break
// anywhere in that chain, or a tile without a walkable point, gives an unset result.
TOptional<FVector> UGX_WorldGridController::GetClosestValidPathingLocation(const FVector& Location) const
{
	const TOptional<FKestruneTile> Tile = GetClosestValidPathingTile(Location);
	if (!Tile.IsSet())
	{
		return {};
	}
	const TSharedPtr<FKestruneGridTilePart> Part = TWeakPtr<FKestruneGridTilePart>(GetGridTilePartByTile(Tile.GetValue())).Pin();
	if (!Part.IsValid())
	{
		return {};
	}
	const FKestrunePathTileData* Data = Part->GetPathTileData(Tile.GetValue());
	if (Data == nullptr)
	{
		return {};
	}
	TOptional<FVector> Best;
	float BestDistance = std::numeric_limits<float>::max();
	// The two arrays are read in parallel, the surface type at an index belonging to the point at
	// the same index. The smaller count bounds the loop: with 3 points and 2 types only the first
	// two points are considered.
	const int32 Num = FMath::Min(Data->GetImpactPointLocations().Num(), Data->GetSurfaceTypes().Num());
	for (int32 Index = 0; Index < Num; ++Index)
	{
		if (Data->GetSurfaceTypes()[Index] != ETileSurfaceType::Walkable)
		{
			continue;
		}
		const float Distance = float(FVector::Dist(Data->GetImpactPointLocations()[Index], Location));
		if (Distance < BestDistance)
		{
			BestDistance = Distance;
			Best = Data->GetImpactPointLocations()[Index];
		}
	}
	return Best;
}

// Returns a shared pointer of its own, so the part outlives the local snapshot, which is released
// on return. FindGridTilePartByTile avoids that copy for callers that hold a snapshot themselves.
TSharedPtr<FKestruneGridTilePart> UGX_WorldGridController::GetGridTilePartByTile(const FKestruneTile& Tile) const
{
	const TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = GetGridTilesToGridTileParts();
	if (!Snapshot.IsValid())
	{
		return {};
	}
	const TSharedPtr<FKestruneGridTilePart>* Part = FindGridTilePartByTile(Tile, *Snapshot);
	return Part != nullptr ? *Part : TSharedPtr<FKestruneGridTilePart>();
}

// Goes to the grid tile holding the centre of Tile and then asks each of its parts in turn. The
// returned pointer refers to an element of Snapshot and is valid only as long as that map is; it
// is never a pointer to an empty entry.
const TSharedPtr<FKestruneGridTilePart>* UGX_WorldGridController::FindGridTilePartByTile(const FKestruneTile& Tile,
	const FWorldGridTaskData::FGridTilesToGridTilePartsMap& Snapshot) const
{
	const TArray<TSharedPtr<FKestruneGridTilePart>>* Parts = Snapshot.Find(GetGridTileOfLocation(PathPlan::TileCenter(Tile, NavGenerationData.TileSize)));
	if (Parts == nullptr)
	{
		return nullptr;
	}
	for (const TSharedPtr<FKestruneGridTilePart>& Part : *Parts)
	{
		if (Part.IsValid() && Part->IsPathTile(Tile))
		{
			return &Part;
		}
	}
	return nullptr;
}

// Snaps a tile to the closest tile of a part, working only from its arguments. After an optional
// drop to the ground it tries the tile's own grid tile, then the grid tiles next to it, then the
// one hit by a vertical line. The first stage with any parts decides the result.
TOptional<FGridTilePartAndTile> UGX_WorldGridController::FindClosestGridTilePartAndTile(const FKestruneTile& Tile,
	const TSharedPtr<const FWorldGridTaskData::FGridTilesToGridTilePartsMap>& Snapshot, const FNavGenerationData& Data)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::FindClosestGridTilePartAndTile");
	if (!Snapshot.IsValid())
	{
		return {};
	}
	const int32 TileSize = Data.TileSize;
	const int32 GridSize = Data.GridSize;
	// With an edge of 0 every location converts to grid tile (0, 0, 0), which could match a real
	// entry, so the request is refused here. The product is taken in 64 bits so that large sizes
	// cannot wrap to 0.
	if (int64(TileSize) * int64(GridSize) == 0)
	{
		return {};
	}
	const float HalfHeight = Data.GetHalfHeight(true);
	FKestruneTile T = Tile;
	if (Data.TraceProfiles != nullptr)
	{
		// A tile in mid-air is moved onto the surface below it.
		const FTraceProfile& Profile = Data.TraceProfiles->SurfaceTraceProfile;
		const FVector Center = PathPlan::TileCenter(T, TileSize);
		TArray<FHitResult> Hits;
		// The sweep starts at the tile centre and reaches four half heights down: 360 units for a
		// half height of 90. Without a hit T remains the tile that was passed in.
		if (SkarnTrace::DoSweepTrace(Hits, Center, Center - FVector(0.0, 0.0, 4.0 * HalfHeight), Profile,
				SkarnTrace::MakeShape(Profile.ShapeType, float(TileSize), float(TileSize))) &&
			!Hits.IsEmpty())
		{
			T = TileOf(Hits[0].ImpactPoint, TileSize);
		}
	}

	// Taken again after the sweep, because T may have moved down, possibly into another grid tile.
	const FVector Center = PathPlan::TileCenter(T, TileSize);
	const FKestruneTile G = UTileFunctionLibrary::GetGridTileByWorld(Center, GridSize, TileSize);
	// Parts in the tile's own grid tile win even if a tile across the border is nearer; neighbours
	// are considered only when there are none here.
	if (const TArray<TSharedPtr<FKestruneGridTilePart>>* Parts = Snapshot->Find(G); Parts != nullptr && !Parts->IsEmpty())
	{
		return NavGridPathPlanner::FindClosestTileInGridTilePart(T, *Parts, TileSize);
	}

	TArray<TSharedPtr<FKestruneGridTilePart>> Candidates;
	// Only the keys matter here. They reach one tile beyond T, so a tile deep inside its grid tile
	// yields just that grid tile, already ruled out above, and this stage helps only near a
	// border.
	for (const TPair<FKestruneTile, FKestruneTile>& Nearby : FindNearbyGrids(Center, GridSize, TileSize))
	{
		if (const TArray<TSharedPtr<FKestruneGridTilePart>>* Parts = Snapshot->Find(Nearby.Key))
		{
			Candidates.Append(*Parts);
		}
	}
	if (!Candidates.IsEmpty())
	{
		return NavGridPathPlanner::FindClosestTileInGridTilePart(T, Candidates, TileSize);
	}

	if (Data.TraceProfiles == nullptr)
	{
		return {};
	}
	TArray<FHitResult> Hits;
	// The line runs from 1.5 half heights above the centre to the same distance below it: 135 up
	// and 135 down for a half height of 90. The impact may lie in a different grid tile, which is
	// why the lookup is repeated with it.
	const FVector Up(0.0, 0.0, 1.5 * HalfHeight);
	if (SkarnTrace::DoLineTrace(Hits, Center + Up, Center - Up, Data.TraceProfiles->SurfaceTraceProfile) && !Hits.IsEmpty())
	{
		const FVector Impact = Hits[0].ImpactPoint;
		const FKestruneTile G2 = UTileFunctionLibrary::GetGridTileByWorld(Impact, GridSize, TileSize);
		if (const TArray<TSharedPtr<FKestruneGridTilePart>>* Parts = Snapshot->Find(G2); Parts != nullptr && !Parts->IsEmpty())
		{
			return NavGridPathPlanner::FindClosestTileInGridTilePart(TileOf(Impact, TileSize), *Parts, TileSize);
		}
	}
	return {};
}

// Maps each grid tile touched by the tile at Location or its neighbours to the nearest of those
// tiles. With TileSize 100 and GridSize 10, (950, 550, 550) is in tile (9, 5, 5) of grid tile (0,
// 0, 0); across the border, grid tile (1, 0, 0) is entered with (10, 5, 5), whose centre is closer
// than those of its diagonal neighbours.
TMap<FKestruneTile, FKestruneTile> UGX_WorldGridController::FindNearbyGrids(const FVector& Location, int32 GridSize, int32 TileSize)
{
	TMap<FKestruneTile, FKestruneTile> Result;
	if (int64(TileSize) * int64(GridSize) == 0)
	{
		return Result;
	}
	const FKestruneTile T0 = TileOf(Location, TileSize);
	Result.Add(UTileFunctionLibrary::GetGridTileByWorld(Location, GridSize, TileSize), T0);
	TArray<FKestruneTile> Neighbours;
	T0.GetAllNeighbours(Neighbours);
	for (const FKestruneTile& Neighbour : Neighbours)
	{
		const FVector NeighbourCenter = PathPlan::TileCenter(Neighbour, TileSize);
		const FKestruneTile G = UTileFunctionLibrary::GetGridTileByWorld(NeighbourCenter, GridSize, TileSize);
		FKestruneTile* Stored = Result.Find(G);
		if (Stored == nullptr)
		{
			Result.Add(G, Neighbour);
		}
		else if (float(FVector::DistSquared(Location, NeighbourCenter)) < float(FVector::DistSquared(Location, PathPlan::TileCenter(*Stored, TileSize))))
		{
			*Stored = Neighbour;
		}
	}
	return Result;
}

// Collects the tile pairs that face each other across the borders of Grid, walking its face
// neighbours that have a partition. Results are added to whatever the two sets already contain;
// they are not cleared first.
void UGX_WorldGridController::GetBorderTilesForGrid(TSet<FKestruneTile>& OutOuterTiles, TSet<FKestruneTile>& OutInnerTiles, const UKestruneNavGrid* Grid) const
{
	if (Grid == nullptr || !IsValid(Grid))
	{
		return;
	}
	TMap<FKestruneTile, ETileDirection> Neighbours;
	Grid->GetGridTile().GetSimpleNeighbours(Neighbours);
	if (OutOuterTiles.Num() < 200)
	{
		OutOuterTiles.Reserve(200);
	}
	if (OutInnerTiles.Num() < 200)
	{
		OutInnerTiles.Reserve(200);
	}
	for (const TPair<FKestruneTile, ETileDirection>& Neighbour : Neighbours)
	{
		const UKestruneNavGrid* Other = GetNavGridByWorld(GetGridTileCenter(Neighbour.Key));
		if (Other == nullptr || !IsValid(Other))
		{
			continue;
		}
		TSet<FKestruneTile> Inner;
		TSet<FKestruneTile> Outer;
		// Inner receives the border tiles on Grid's side towards this neighbour, Outer the
		// neighbour's border tiles on the side facing back.
		Grid->IdentifyBorderTiles(Inner, Neighbour.Value);
		// Face directions come in pairs (Left/Right, Backward/Forward, Down/Up): the opposite face is the
		// other one of the pair.
		Other->IdentifyBorderTiles(Outer, ETileDirection(uint8(Neighbour.Value) ^ 1u));
		for (const FKestruneTile& InnerTile : Inner)
		{
			// One inner tile can face several tiles across the border, and each match adds it
			// again; the sets absorb the duplicates. An inner tile that faces no border tile of
			// the neighbour is left out.
			for (const FKestruneTile& Across : InnerTile.GetNeighboursFromDirection(Neighbour.Value))
			{
				if (Outer.Contains(Across))
				{
					OutOuterTiles.Add(Across);
					OutInnerTiles.Add(InnerTile);
				}
			}
		}
	}
}

// Takes effect in two steps: the tile leaves the live part at once, so everyone holding that part
// sees the change, and then a new analysis of its grid tile is requested. A tile that belongs to
// no part is ignored and not remembered either.
void UGX_WorldGridController::MarkTileAsNonNavigatable(const FKestruneTile& Tile)
{
	const TSharedPtr<FKestruneGridTilePart> Part = TWeakPtr<FKestruneGridTilePart>(GetGridTilePartByTile(Tile)).Pin();
	if (!Part.IsValid())
	{
		return;
	}
	Part->RemoveTileFromSet(Tile);
	// The mark has to be stored before the analysis is requested, since RemoveMarkedTilesFromGrid
	// can take out only tiles that are already in this set.
	MarkedTilesAsNonNavigatable.Add(Tile);
	TryAnalyzeGrid_Internal(GetGridTileOfLocation(PathPlan::TileCenter(Tile, NavGenerationData.TileSize)), CharacterGridPriority);
}

// Applies the remembered marks to the parts of InGrid. The set is not emptied here, so a marked
// tile is removed again after each later analysis that runs through this method.
void UGX_WorldGridController::RemoveMarkedTilesFromGrid(UKestruneNavGrid* InGrid)
{
	// A new analysis brings back every tile it finds walkable, also those path following has reported
	// blocked; left in, a blocked character would be planned onto the same tile again and again.
	if (MarkedTilesAsNonNavigatable.IsEmpty() || InGrid == nullptr)
	{
		return;
	}
	TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
	InGrid->GetAllGridTileParts(Parts);
	for (const FKestruneTile& Tile : MarkedTilesAsNonNavigatable)
	{
		// The loop goes on after a match, because one tile can be a path tile of one part and a
		// border tile of others, and must leave all of them.
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
		{
			// A part also holds the tiles of its island just outside its partition.
			if (Part.IsValid() && (Part->IsPathTile(Tile) || Part->GetBorderTileMap().Contains(Tile)))
			{
				Part->RemoveTileFromSet(Tile);
			}
		}
	}
}
