// The path requests of the world grid controller: resolve start and goal to grid tile parts and tiles,
// check that they share an island, and hand the searches to the path planner. They change nothing in
// the controller and write only into the plan they are handed.
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"

#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

// Finds the coarse path, from part to part, and stores it in the plan. Failed_Invalid means that
// the plan is gone. Every other failure, be it a missing goal, separate islands or an empty path,
// comes back as Failed_InvalidGridTilePart.
EPathPlanRequestResult UGX_WorldGridController::TryFindGridTilePath(
	const TWeakPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& Request, const FVector& StartLocation) const
{
	const TSharedPtr<FGX_PathPlan> Pinned = Plan.Pin();
	if (!Pinned.IsValid())
	{
		return EPathPlanRequestResult::Failed_Invalid;
	}
	TOptional<FGridTilePartAndTile> Goal;
	// The plan's own members are handed over as outputs. If the request fails before the search
	// starts, they keep their earlier contents; once the search has run, the path is replaced even
	// when it is empty.
	if (!TryFindGridTilePartPath_Internal(Pinned->GridTilePartPath, Pinned->GridTilePartTiles, Goal, Request, StartLocation))
	{
		return EPathPlanRequestResult::Failed_InvalidGridTilePart;
	}
	// The distance runs to the centre of the tile the goal was resolved to, not to the requested
	// location. Goal may be dereferenced because a true result guarantees that it is set. The
	// comparison is strict: at radius 50, a distance of exactly 50 is still Success_PathFound. In
	// both success cases the plan holds the path.
	const double Distance = FVector::Dist(StartLocation, PathPlan::TileCenter(Goal->Value, NavGenerationData.TileSize));
	return Distance < double(Request.AcceptanceRadius) ? EPathPlanRequestResult::Success_AlreadyAtGoal : EPathPlanRequestResult::Success_PathFound;
}

bool UGX_WorldGridController::TryFindGridTilePartPath_Internal(FGX_GridTilePartPath& OutPath,
	TMap<TSharedPtr<FKestruneGridTilePart>, FKestruneTile>& PartTiles, TOptional<FGridTilePartAndTile>& OutGoal,
	const FKestruneMoveRequest& Request, const FVector& StartLocation) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::TryFindGridTilePartPath_Internal");
	if (!Request.GoalLocation.IsSet())
	{
		return false;
	}
	// One snapshot serves the start, the goal and the search, so all three work on the same set of
	// parts even if a new map is published meanwhile.
	const TSharedPtr<const FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = GetGridTilesToGridTileParts();
	if (!Snapshot.IsValid())
	{
		return false;
	}
	const int32 TileSize = NavGenerationData.TileSize;
	const FVector GoalLocation = Request.GoalLocation.GetValue();
	const FKestruneTile StartTile = UTileFunctionLibrary::GetTileByWorld(StartLocation, TileSize);
	const FKestruneTile GoalTile = UTileFunctionLibrary::GetTileByWorld(GoalLocation, TileSize);
	// Both ends are snapped to the closest tile of a part, so a start in mid-air or a goal
	// slightly off the walkable tiles can still be used. The search below gets the original
	// locations as well as these pairs.
	const TOptional<FGridTilePartAndTile> StartPair = FindClosestGridTilePartAndTile(StartTile, Snapshot, NavGenerationData);
	const TOptional<FGridTilePartAndTile> GoalPair = FindClosestGridTilePartAndTile(GoalTile, Snapshot, NavGenerationData);
	if (!StartPair.IsSet() || !GoalPair.IsSet())
	{
		return false;
	}

	const TSharedPtr<FWorldGridTaskData::FGridTilePartToIslandIdMap> Islands = GetGridTilePartToIslandId();
	if (!Islands.IsValid())
	{
		return false;
	}
	const int32* StartIsland = Islands->Find(TWeakPtr<FKestruneGridTilePart>(StartPair->Key));
	const int32* GoalIsland = Islands->Find(TWeakPtr<FKestruneGridTilePart>(GoalPair->Key));
	// The island maps are fetched by separate calls after the part snapshot, so the entries are
	// checked rather than assumed. The ensure reports a missing one and execution continues into
	// the return, which refuses the request.
	if (!ensureMsgf(StartIsland != nullptr && GoalIsland != nullptr, TEXT("%s IslandId did not exist for either start or goal"),
			TEXT("UGX_WorldGridController::TryFindGridTilePartPath_Internal")))
	{
		return false;
	}
	// Parts on different islands have no ground connection: no search.
	if (*StartIsland != *GoalIsland)
	{
		return false;
	}
	const TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> Members = GetIslandIdToGridTileParts();
	if (!Members.IsValid())
	{
		return false;
	}
	const TSet<TWeakPtr<FKestruneGridTilePart>>* IslandParts = Members->Find(*StartIsland);
	if (IslandParts == nullptr)
	{
		return false;
	}
	// The search is confined to the parts of the shared island. Pinning them gives it strong
	// references, so none can disappear while it runs, and parts that have already expired are
	// dropped here.
	TSet<TSharedPtr<FKestruneGridTilePart>> Candidates;
	Candidates.Reserve(IslandParts->Num());
	for (const TWeakPtr<FKestruneGridTilePart>& Weak : *IslandParts)
	{
		if (TSharedPtr<FKestruneGridTilePart> Part = Weak.Pin())
		{
			Candidates.Add(MoveTemp(Part));
		}
	}

	// The search fills a fresh local path, so steps left in the plan by an earlier request cannot
	// mix with the new ones. PartTiles, by contrast, is handed to the search directly.
	FGX_GridTilePartPath Found;
	NavGridPathPlanner::FindGridPath(Found, PartTiles, StartLocation, GoalLocation, Candidates, Snapshot, NavGenerationData.GridSize, TileSize,
		Request.GridTilePartPathfindingGreediness, StartPair, GoalPair);
	OutPath = Found;
	OutGoal = GoalPair;
	// OutGoal is already set at this point even if the path is empty, so callers must go by the
	// return value.
	return OutPath.GetPathLength() > 0;
}

// Starts the fine search, tile by tile, from the character's position. The start is resolved anew
// against the current snapshot, and the search is requested with bReset true, whereas
// TryFindNextTilePath passes false.
EPathPlanRequestResult UGX_WorldGridController::TryFindTilePath(
	const TWeakPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& Request, const FVector& StartLocation) const
{
	const TSharedPtr<FGX_PathPlan> Pinned = Plan.Pin();
	if (!Pinned.IsValid())
	{
		return EPathPlanRequestResult::Failed_Invalid;
	}
	const FKestruneTile StartTile = UTileFunctionLibrary::GetTileByWorld(StartLocation, NavGenerationData.TileSize);
	const TSharedPtr<const FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = GetGridTilesToGridTileParts();
	// A null snapshot needs no test of its own: the lookup returns an unset value for it, which
	// ends in the ensure below.
	const TOptional<FGridTilePartAndTile> StartTuple = FindClosestGridTilePartAndTile(StartTile, Snapshot, NavGenerationData);
	if (!ensureMsgf(StartTuple.IsSet(), TEXT("%s When finding a path, we couldn't find a grid tile part that should exist"),
			TEXT("UGX_WorldGridController::TryFindTilePath")))
	{
		return EPathPlanRequestResult::Failed_InvalidGridTilePart;
	}
	return TryFindTilePath_Internal(Pinned, StartTuple->Key, StartTuple->Value, Request, true);
}

// Continues the tile path in a part the caller already knows. NextPart and StartTile are used as
// given, without the snapping and the map lookup of TryFindTilePath, so they have to belong
// together.
EPathPlanRequestResult UGX_WorldGridController::TryFindNextTilePath(const TWeakPtr<FGX_PathPlan>& Plan, const FKestruneMoveRequest& Request,
	const TSharedPtr<FKestruneGridTilePart>& NextPart, const FKestruneTile& StartTile) const
{
	const TSharedPtr<FGX_PathPlan> Pinned = Plan.Pin();
	if (!Pinned.IsValid())
	{
		return EPathPlanRequestResult::Failed_Invalid;
	}
	return TryFindTilePath_Internal(Pinned, NextPart, StartTile, Request, false);
}

EPathPlanRequestResult UGX_WorldGridController::TryFindTilePath_Internal(const TSharedPtr<FGX_PathPlan>& Plan,
	const TSharedPtr<FKestruneGridTilePart>& Part, const FKestruneTile& StartTile, const FKestruneMoveRequest& Request, bool bReset) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::TryFindTilePath_Internal");
	// Covers a NextPart that is null; the planner is called only with a valid part.
	if (!Part.IsValid())
	{
		return EPathPlanRequestResult::Failed_InvalidGridTilePart;
	}
	return NavGridPathPlanner::RequestTilePath(Plan, Request, StartTile, Part, NavGenerationData.GridSize, NavGenerationData.TileSize, bReset);
}
