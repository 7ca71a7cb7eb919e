/*
 * Moves a follower's position through a two-level plan, with an outer index over grid tile parts
 * and an inner index over the tile path. Initialize sets both to -1 and then steps each once.
 * Entering a grid tile part rewinds the inner index, so SetNextSegment has to follow before a tile
 * of the new stretch is current.
 */
#include "KestruneGame/AISystem/NavigationSystem/Data/PathSegmentData.h"

#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"

bool FPathSegmentData::Initialize(const TSharedPtr<FGX_PathPlan>& Plan)
{
	if (!Plan.IsValid())
	{
		return false;
	}
	SegmentIndex = -1;
	GridTilePartSegmentIndex = -1;
	PreviousSegmentTile.Reset();
	EndTile = Plan->GridTilePartPath.TargetTile;
	return SetNextGridTilePartSegment(Plan) && SetNextSegment(Plan);
}

bool FPathSegmentData::SetNextGridTilePartSegment(const TSharedPtr<FGX_PathPlan>& Plan)
{
	if (!Plan.IsValid())
	{
		return false;
	}
	const int32 LastIndex = Plan->GridTilePartPath.GetPathLength() - 1;
	// With three parts LastIndex is 2, so a call at index 2 is refused and changes nothing. A path
	// length of 0 gives -1, which refuses even the first call.
	if (GridTilePartSegmentIndex >= LastIndex)
	{
		return false;
	}
	++GridTilePartSegmentIndex;
	SegmentIndex = -1;
	SegmentGridTilePart = Plan->GridTilePartPath.GridTileParts[GridTilePartSegmentIndex];
	// Both indices have already moved when this fails, so a false return does not mean the
	// position is unchanged.
	if (!SegmentGridTilePart.IsValid())
	{
		return false;
	}
	GridTilePartEndTile = Plan->TilePath.GetLastTile();
	if (GridTilePartEndTile.IsSet())
	{
		Target_GridTilePartLocation = Plan->TilePath.GetLocationByTile(GridTilePartEndTile.GetValue());
	}
	// The whole path ends with this tile path once it leads to the plan's target tile (a bounded tile
	// search usually stops short of it; the follower then plans the next stretch).
	if (GridTilePartEndTile.IsSet() && GridTilePartEndTile.GetValue() == Plan->GridTilePartPath.TargetTile)
	{
		Target_EndLocation = Plan->TilePath.GetLastLocation();
		EndTile = Plan->TilePath.GetLastTile();
	}
	return true;
}

bool FPathSegmentData::SetNextSegment(const TSharedPtr<FGX_PathPlan>& Plan)
{
	if (!Plan.IsValid() || SegmentIndex >= Plan->TilePath.GetPathLength() - 1)
	{
		return false;
	}
	++SegmentIndex;
	const TOptional<FKestruneTile> Tile = Plan->TilePath.GetSegment(SegmentIndex);
	if (!Tile.IsSet())
	{
		return false;
	}
	PreviousSegmentTile = SegmentTile;
	SegmentTile = Tile;
	Target_NextSegmentLocation = Plan->TilePath.GetLocationByTile(Tile.GetValue());
	return true;
}

bool FPathSegmentData::HasNextGridTilePartSegment(const TSharedPtr<FGX_PathPlan>& Plan) const
{
	return Plan.IsValid() && GridTilePartSegmentIndex < Plan->GridTilePartPath.GetPathLength() - 1;
}

bool FPathSegmentData::HasNextSegment(const TSharedPtr<FGX_PathPlan>& Plan) const
{
	return Plan.IsValid() && SegmentIndex < Plan->TilePath.GetPathLength() - 1;
}
