// The probes of the navigation test actor: which part and tile a point snaps to, a random reachable tile in
// a ring, the partitions near the actor, the octree cells holding the focus point, and the ground tile the
// focus point leads down to.
#include "KestruneGame/AISystem/NavigationSystem/Editor/KestruneEditorNavSystem.h"

#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavGenerationDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnNavGridGround.h"
#include "KestruneGame/AISystem/NavigationSystem/Pathplanner/GX_PathPlan.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"

// Snaps Location to its tile and asks the grid for the closest part and tile. A red box at
// Location means the search gave no result, an orange one that it gave a result without a part.
// With a part, drawing depends on ShowPathTiles and ShowOnlyFoundTile, so with both off a
// successful search leaves no box.
void AKestruneEditorNavSystem::ShowClosestGridTilePartAndTile(const UGX_WorldGridController& WorldGridController, const FVector& Location,
	int32 TileSize) const
{
	if (!IsValid(NavGenerationData))
	{
		return;
	}
	const float HalfTile = float(TileSize) * 0.5f;
	const FKestruneTile LocationTile = UTileFunctionLibrary::GetTileByWorld(Location, TileSize);
	// Holding the shared pointer keeps this map alive for the whole search, even if the controller
	// swaps in another one meanwhile.
	const TSharedPtr<const FWorldGridTaskData::FGridTilesToGridTilePartsMap> Snapshot = WorldGridController.GetGridTilesToGridTileParts();
	const TOptional<FGridTilePartAndTile> Result =
		UGX_WorldGridController::FindClosestGridTilePartAndTile(LocationTile, Snapshot, NavGenerationData->NavGenerationData);
	if (!Result.IsSet())
	{
		NavGridDebug::DrawBox(Location, FColor::Red, HalfTile, 3.f);
		return;
	}
	// A set result can still carry a null part, so this test has to come before GetPathTiles is
	// called through it.
	if (!Result->Key.IsValid())
	{
		NavGridDebug::DrawBox(Location, FColor::Orange, HalfTile, 3.f);
		return;
	}
	if (ShowPathTiles)
	{
		for (const auto& Pair : Result->Key->GetPathTiles())
		{
			NavGridDebug::DrawBox(PathPlan::TileCenter(Pair.Key, TileSize), FColor::Cyan, HalfTile, 2.f);
		}
	}
	if (ShowOnlyFoundTile)
	{
		NavGridDebug::DrawBox(PathPlan::TileCenter(Result->Value, TileSize), FColor::Purple, HalfTile, 5.f);
	}
}

// Picks a pathing tile between MinRange and MaxRange, then plans a path to it to check the pick:
// emerald when the plan ends on that tile, red when it does not. The two range circles are drawn
// even when no tile is found.
void AKestruneEditorNavSystem::VisualizeTileRange(float DeltaTime, int32 TileSize, UGX_WorldGridController& WorldGridController) const
{
	if (!VisualizeRange || !IsValid(NavGenerationData))
	{
		return;
	}
	const FVector ActorLocation = GetActorRootLocation();
	// HeightOffset lifts only the circles; the search and the plan both start at the actor's real
	// location.
	const FVector Center = ActorLocation + FVector(0.0, 0.0, double(HeightOffset));
	// The extra 0.02 s lets the circles outlast the gap to the next tick: at 60 ticks a second
	// they live about 0.037 s against a gap of 0.017 s, so they do not flicker.
	const float LifeTime = DeltaTime + 0.02f;
	const FVector XAxis(1.0, 0.0, 0.0);
	const FVector YAxis(0.0, 1.0, 0.0);
	DrawDebugCircle(GetWorld(), Center, MinRange, 32, FColor::Purple, false, LifeTime, 0, 10.f, XAxis, YAxis, true);
	DrawDebugCircle(GetWorld(), Center, MaxRange, 32, FColor::Magenta, false, LifeTime, 0, 10.f, XAxis, YAxis, true);

	const TOptional<FKestruneTile> Found =
		WorldGridController.GetPathingTileWithinRange(ActorLocation, MinRange, MaxRange, FindOnlyOpenArea, VisualizeSearchedGridTiles);
	if (!Found.IsSet())
	{
		return;
	}
	const FGX_PathPlan Plan = UKestruneNavigationFunctionLibrary::TryFindPath_Simple(this, ActorLocation, PathPlan::TileCenter(*Found, TileSize),
		*NavGenerationData, &WorldGridController);
	// TryFindPath_Simple allows partial paths, so a plan with tiles may still end somewhere else.
	// Both tests are needed: a non-empty tile path and a target equal to the tile that was picked.
	const FKestruneTile Target = Plan.GridTilePartPath.TargetTile;
	const bool bReachable = Plan.GetTilePath().GetPathLength() > 0 && Target == *Found;

	// DrawDuration is shared by the navigation debug drawing, so it is put back after these boxes;
	// otherwise later draws would inherit the 0.25 s.
	const float SavedDuration = NavGridDebug::DrawDuration.load();
	NavGridDebug::DrawDuration = 0.25f;
	const float HalfTile = float(TileSize) * 0.5f;
	// On failure this thick orange box shows where the plan ended, next to the red box on the tile
	// it should have reached.
	if (!bReachable)
	{
		NavGridDebug::DrawBox(PathPlan::TileCenter(Target, TileSize), FColor::Orange, HalfTile, 25.f);
	}
	NavGridDebug::DrawBox(PathPlan::TileCenter(*Found, TileSize), bReachable ? FColor::Emerald : FColor::Red, HalfTile, 14.f);
	NavGridDebug::DrawDuration = SavedDuration;
}

void AKestruneEditorNavSystem::ShowNearbyGrids(int32 TileSize, int32 GridSize) const
{
	if (!ShowFindNearbyGridsThreshold)
	{
		return;
	}
	const FVector ActorLocation = GetActorRootLocation();
	NavGridDebug::DrawSphere(ActorLocation, FColor::Silver, float(TileSize), 6.f);
	// Edge length of a partition in world units: 16 tiles of 50 units give 800, and the box below
	// takes half of that, 400, as its extent.
	const float GridWorldSize = float(GridSize) * float(TileSize);
	for (const auto& Pair : UGX_WorldGridController::FindNearbyGrids(ActorLocation, GridSize, TileSize))
	{
		NavGridDebug::DrawBox(UTileFunctionLibrary::GetWorldByGridTile(Pair.Key, GridSize, TileSize), FColor::White, GridWorldSize * 0.5f, 5.f);
		NavGridDebug::DrawBox(PathPlan::TileCenter(Pair.Value, TileSize), FColor::Green, float(TileSize) * 0.49f, 2.5f);
	}
}

void AKestruneEditorNavSystem::ShowAllOctreeSizes(int32 TileSize, int32 GridSize) const
{
	if (!GetAllOctreeTileSizesByLocation)
	{
		return;
	}
	static const FColor ByIndex[] = {FColor::Red, FColor::Orange, FColor::Yellow, FColor::Green};
	const TArray<FKestruneOctreeTile> Cells = SkarnNavGrid::GetAllOctreeTilesByLocation(FocusWorldLocation, GridSize, TileSize);
	for (int32 Index = 0; Index < Cells.Num(); ++Index)
	{
		// The index test keeps the lookup inside the four-entry table; a fifth cell and any later
		// one are drawn cyan.
		const FColor Color = Index < 4 ? ByIndex[Index] : FColor::Cyan;
		// The factor turns the cell's edge length into a half extent slightly under one half, so a
		// 200 unit cell gets 99 instead of 100 and its edges stay apart from those of adjoining
		// cells.
		NavGridDebug::DrawBox(Cells[Index].GetLocation(), Color, float(Cells[Index].GetOctreeSize()) * 0.495f, 2.5f);
	}
}

void AKestruneEditorNavSystem::ShowClosestGroundTile(int32 TileSize, const UGX_WorldGridController& WorldGridController) const
{
	if (!FindClosestGroundDirection)
	{
		return;
	}
	// The timer is stopped under the same name at the end, whether or not ground was found; a
	// return added in between would leave it running.
	UKestrunePerformanceFunctionLibrary::StartTimer(TEXT("ShowClosestGroundTile"));
	const TOptional<FKestruneTile> Ground = SkarnNavGrid::FindClosestGroundTile(FocusWorldLocation, WorldGridController, -1);
	if (Ground.IsSet())
	{
		NavGridDebug::DrawBox(PathPlan::TileCenter(*Ground, TileSize), FColor::White, float(TileSize) * 0.5f, 3.f);
	}
	UKestrunePerformanceFunctionLibrary::StopTimer(TEXT("ShowClosestGroundTile"));
}
