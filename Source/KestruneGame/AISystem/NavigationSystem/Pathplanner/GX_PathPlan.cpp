/*
 * Stores a path on two levels, an ordered list of tiles with a world location for each and an
 * ordered list of grid tile parts, and answers lookups on both. Insertion is at the front, so a
 * path is built from its goal back to its start. TileOrder and TilesToVectorMap must agree: each
 * ordered tile needs a location, which LocationOf asserts. Lookups that find nothing return an
 * unset optional, an empty pointer, INDEX_NONE or PathPlan::InvalidLocation.
 */
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/NavGridPathPlanner.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <limits>

const TCHAR* LexToString(EPathPlanRequestResult Result)
{
	switch (Result)
	{
	case EPathPlanRequestResult::Success_PathFound: return TEXT("Success_PathFound");
	case EPathPlanRequestResult::Success_AlreadyAtGoal: return TEXT("Success_AlreadyAtGoal");
	case EPathPlanRequestResult::Failed_InvalidGridTilePart: return TEXT("Failed_InvalidGridTilePart");
	case EPathPlanRequestResult::Failed_Invalid: return TEXT("Failed_Invalid");
	case EPathPlanRequestResult::Failed_NoValidPath: return TEXT("Failed_NoValidPath");
	case EPathPlanRequestResult::Failed_NoPathTiles: return TEXT("Failed_NoPathTiles");
	case EPathPlanRequestResult::Failed_StuckOnTileWithoutConnections: return TEXT("Failed_StuckOnTileWithoutConnections");
	}
	// Outside the switch rather than under a default label, so that a compiler can still warn
	// about an enumerator without a case.
	return TEXT("Unknown");
}

// ---- FGX_TilePath ------------------------------------------------------------------------------------

const FVector& FGX_TilePath::LocationOf(const FKestruneTile& Tile) const
{
	// Only for tiles taken from TileOrder, since a missing entry stops at the check.
	// GetLocationByTile is the lookup for a tile that may not be on the path.
	const FVector* Location = TilesToVectorMap.Find(Tile);
	check(Location != nullptr);
	return *Location;
}

TOptional<FKestruneTile> FGX_TilePath::GetFirstTile() const
{
	return TileOrder.IsEmpty() ? TOptional<FKestruneTile>() : TOptional<FKestruneTile>(TileOrder[0]);
}

TOptional<FKestruneTile> FGX_TilePath::GetLastTile() const
{
	return TileOrder.IsEmpty() ? TOptional<FKestruneTile>() : TOptional<FKestruneTile>(TileOrder.Last());
}

TOptional<FKestruneTile> FGX_TilePath::GetSegment(int32 Index) const
{
	return TileOrder.IsValidIndex(Index) ? TOptional<FKestruneTile>(TileOrder[Index]) : TOptional<FKestruneTile>();
}

TOptional<FKestruneTile> FGX_TilePath::GetNextTile(const FKestruneTile& Tile) const
{
	const int32 Index = TileOrder.Find(Tile);
	if (Index == INDEX_NONE)
	{
		return {};
	}
	// A path of one tile names that tile as its own successor. On a longer path A, B, C the
	// successor of B is C, and C has none because its index plus one is out of range.
	if (TileOrder.Num() == 1)
	{
		return TileOrder[0];
	}
	return GetSegment(Index + 1);
}

FVector FGX_TilePath::GetFirstLocation() const
{
	return TileOrder.IsEmpty() ? PathPlan::InvalidLocation : LocationOf(TileOrder[0]);
}

FVector FGX_TilePath::GetLastLocation() const
{
	return TileOrder.IsEmpty() ? PathPlan::InvalidLocation : LocationOf(TileOrder.Last());
}

FVector FGX_TilePath::GetLocationByIndex(int32 Index) const
{
	return TileOrder.IsValidIndex(Index) ? LocationOf(TileOrder[Index]) : PathPlan::InvalidLocation;
}

FVector FGX_TilePath::GetLocationByTile(const FKestruneTile& Tile) const
{
	const FVector* Location = TilesToVectorMap.Find(Tile);
	return Location ? *Location : PathPlan::InvalidLocation;
}

TOptional<FKestruneTile> FGX_TilePath::GetClosestValidTileByColumn(const FKestruneTile& Tile, int32 Range) const
{
	if (IsTileValid(Tile))
	{
		return Tile;
	}
	// Range is exclusive and the lower tile wins a tie: from Z 5 the order is 4, 6, 3, 7, and a
	// Range of 15 looks at most 14 tiles up or down.
	for (int32 Distance = 1; Distance < Range; ++Distance)
	{
		for (const int32 Sign : {-1, 1})
		{
			const FKestruneTile Candidate(Tile.X, Tile.Y, Tile.Z + Sign * Distance);
			if (IsTileValid(Candidate))
			{
				return Candidate;
			}
		}
	}
	return {};
}

TOptional<FKestruneTile> FGX_TilePath::GetClosestValidTile(const FKestruneTile& Tile, int32 Range) const
{
	if (TileOrder.IsEmpty())
	{
		return {};
	}
	if (IsTileValid(Tile))
	{
		return Tile;
	}
	// A hashed copy of the path, so that the predicate does not scan TileOrder for each candidate.
	const TSet<FKestruneTile> OnPath(TileOrder);
	const TOptional<FKestruneTile> Found = SkarnNavGrid::GetClosestValidTile(PathPlan::TileCenter(Tile, TileSize), Range, TileSize, TileOrder,
		[&OnPath](const FKestruneTile& Candidate) { return !OnPath.Contains(Candidate); }, 1, true);
	if (Found.IsSet())
	{
		return Found;
	}
	// The fallback ignores Range and takes the nearest tile of the whole path, so a path that is
	// not empty yields a result.
	int64 Best = std::numeric_limits<int64>::max();
	TOptional<FKestruneTile> Result;
	for (const FKestruneTile& Candidate : TileOrder)
	{
		// Widened before subtracting: a difference of 50,000 tiles squares to 2,500,000,000, which
		// does not fit in 32 bits.
		const int64 DX = int64(Candidate.X) - Tile.X;
		const int64 DY = int64(Candidate.Y) - Tile.Y;
		const int64 DZ = int64(Candidate.Z) - Tile.Z;
		const int64 Distance = DX * DX + DY * DY + DZ * DZ;
		// Strictly less, so among equally near tiles the one earliest on the path is kept.
		if (Distance < Best)
		{
			Best = Distance;
			Result = Candidate;
		}
	}
	return Result;
}

TOptional<FKestruneTile> FGX_TilePath::GetTileClosestToVector(const FVector& Location, int32 Range) const
{
	// The conversion from a world location to a tile needs a positive tile size.
	ensure(TileSize > 0);
	return GetClosestValidTile(UTileFunctionLibrary::GetTileByWorld(Location, TileSize), Range);
}

FVector FGX_TilePath::GetClosestLocationByColumn(const FKestruneTile& Tile) const
{
	const TOptional<FKestruneTile> Found = GetClosestValidTileByColumn(Tile, 15);
	return Found.IsSet() ? GetLocationByTile(Found.GetValue()) : PathPlan::InvalidLocation;
}

FVector FGX_TilePath::GetClosestLocationByTile(const FKestruneTile& Tile) const
{
	const TOptional<FKestruneTile> Found = GetClosestValidTile(Tile, 15);
	return Found.IsSet() ? GetLocationByTile(Found.GetValue()) : PathPlan::InvalidLocation;
}

void FGX_TilePath::CheckInsertedLocation(const FVector& Location)
{
	// Reports a location less than 5 units from the origin on all three axes, a likely sign of an
	// unset vector. (4, 4, 4) is reported and (4, 4, 5) is not. The insertion goes ahead in both
	// cases.
	ensureMsgf(!(FMath::Abs(Location.X) < 5.0 && FMath::Abs(Location.Y) < 5.0 && FMath::Abs(Location.Z) < 5.0),
		TEXT("%s When inserting a location to the path, its zero which is highly unlikely"), TEXT("FGX_TilePath::Insert"));
}

void FGX_TilePath::Insert(const FKestruneTile& Tile, const FVector& Location)
{
	CheckInsertedLocation(Location);
	// The map holds one location per tile: inserting a tile again replaces its location for both
	// of its places in TileOrder.
	TilesToVectorMap.Add(Tile, Location);
	TileOrder.Insert(Tile, 0);
}

void FGX_TilePath::InsertAll(const TArray<FKestruneTile>& Tiles, const TArray<FVector>& Locations)
{
	// The arrays are parallel: the location at an index belongs to the tile at the same index.
	check(Tiles.Num() == Locations.Num());
	TilesToVectorMap.Reserve(TilesToVectorMap.Num() + Tiles.Num());
	for (int32 Index = 0; Index < Tiles.Num(); ++Index)
	{
		CheckInsertedLocation(Locations[Index]);
		TilesToVectorMap.Add(Tiles[Index], Locations[Index]);
	}
	TArray<FKestruneTile> Order;
	Order.Reserve(Tiles.Num() + TileOrder.Num());
	// Gives the same order as calling Insert for each tile in turn, but builds the list once
	// instead of shifting it for every tile. Tiles C, B, A put before an existing D give A, B, C,
	// D.
	for (int32 Index = Tiles.Num() - 1; Index >= 0; --Index)
	{
		Order.Add(Tiles[Index]);
	}
	Order.Append(TileOrder);
	TileOrder = MoveTemp(Order);
}

void FGX_TilePath::SetPath(const FGX_TilePathResult& Result)
{
	TileOrder = Result.TilePath.TileOrder;
	TargetTile = Result.TargetTile;
	TilesToVectorMap.Empty();
	// Only locations of tiles in the order are copied, so entries the result's map holds for other
	// tiles are left behind.
	for (const FKestruneTile& Tile : TileOrder)
	{
		TilesToVectorMap.Add(Tile, Result.TilePath.LocationOf(Tile));
	}
}

// ---- FGX_GridTilePartPath ----------------------------------------------------------------------------

TWeakPtr<FKestruneGridTilePart> FGX_GridTilePartPath::GetGridTilePartByIndex(int32 Index) const
{
	return GridTileParts.IsValidIndex(Index) ? TWeakPtr<FKestruneGridTilePart>(GridTileParts[Index]) : TWeakPtr<FKestruneGridTilePart>();
}

int32 FGX_GridTilePartPath::GetGridTilePartIndex(const TWeakPtr<FKestruneGridTilePart>& Part) const
{
	const TSharedPtr<FKestruneGridTilePart> Pinned = Part.Pin();
	if (!Pinned.IsValid())
	{
		return INDEX_NONE;
	}
	// Parts are matched by identity, so another part object with equal contents is not found.
	return GridTileParts.IndexOfByPredicate([&Pinned](const TSharedPtr<FKestruneGridTilePart>& Entry) { return Entry.Get() == Pinned.Get(); });
}

TWeakPtr<FKestruneGridTilePart> FGX_GridTilePartPath::GetNextGridTilePart(const TWeakPtr<FKestruneGridTilePart>& Part) const
{
	const int32 Index = GetGridTilePartIndex(Part);
	if (Index == INDEX_NONE)
	{
		return {};
	}
	// Same rule as for tiles: a single part is its own successor, and the last of several has
	// none.
	if (GridTileParts.Num() == 1)
	{
		return GridTileParts[0];
	}
	return GetGridTilePartByIndex(Index + 1);
}

TOptional<TWeakPtr<FKestruneGridTilePart>> FGX_GridTilePartPath::GetLastGridTilePart() const
{
	// An unset optional means that the path is empty, as distinct from a last entry whose pointer
	// is null.
	if (GridTileParts.IsEmpty())
	{
		return {};
	}
	return TWeakPtr<FKestruneGridTilePart>(GridTileParts.Last());
}

void FGX_GridTilePartPath::Insert(const TWeakPtr<FKestruneGridTilePart>& Part)
{
	TSharedPtr<FKestruneGridTilePart> Pinned = Part.Pin();
	// A part that no longer exists is skipped without a report, so the path can end up shorter
	// than the number of calls.
	if (Pinned.IsValid())
	{
		GridTileParts.Insert(MoveTemp(Pinned), 0);
	}
}

// ---- FGX_PathPlan ------------------------------------------------------------------------------------

FGX_PathPlan::FGX_PathPlan(const FGX_PathPlan& Other)
	: TSharedFromThis<FGX_PathPlan>(), GridTilePartPath(Other.GridTilePartPath), TilePath(Other.TilePath), ClosedSet(Other.ClosedSet),
	  IsDirty(Other.IsDirty), GridTilePartTiles(Other.GridTilePartTiles)
{
}

FGX_PathPlan& FGX_PathPlan::operator=(const FGX_PathPlan& Other)
{
	// The shared-from-this base is left out on purpose, because its self-reference belongs to each
	// object. The members are listed by hand, so a new one has to be added here and in the copy
	// constructor.
	if (this != &Other)
	{
		GridTilePartPath = Other.GridTilePartPath;
		TilePath = Other.TilePath;
		ClosedSet = Other.ClosedSet;
		IsDirty = Other.IsDirty;
		GridTilePartTiles = Other.GridTilePartTiles;
	}
	return *this;
}

TArray<FVector> FGX_PathPlan::GetTilePathLocations() const
{
	TArray<FVector> Locations;
	Locations.Reserve(TilePath.GetPathLength());
	for (int32 Index = 0; Index < TilePath.GetPathLength(); ++Index)
	{
		// One location per tile in path order, so an index here is also a tile path index.
		Locations.Add(TilePath.GetLocationByIndex(Index));
	}
	return Locations;
}

TArray<FVector> FGX_PathPlan::GetGridTilePartPathLocations(int32 TileSize) const
{
	TArray<FVector> Locations;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartPath.GridTileParts)
	{
		// Null parts are left out, so an index in the result need not match the one in
		// GridTileParts.
		if (Part.IsValid())
		{
			Locations.Add(PathPlan::TileCenter(Part->GetCenterTile(), TileSize));
		}
	}
	return Locations;
}

void FGX_PathPlan::ResetPath()
{
	GridTilePartPath = FGX_GridTilePartPath();
	TilePath = FGX_TilePath();
	// The mark makes the follower's Update wait instead of walking the emptied path. ClosedSet and
	// GridTilePartTiles keep their contents.
	IsDirty = true;
}
