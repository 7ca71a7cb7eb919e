// The debug drawing of one partition: the entry that draws it through a navigation debug asset (and sets
// its debug capture switch), the memory estimate, the timer log, the border-side view and the grid-tile
// number. Game thread only.
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"

#include "Core/Logging/Log.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugDraw.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugPassViews.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Engine/GameFramework/PlayerController.h"
#include "KestruneGame/FunctionLibraries/KestrunePlayerFunctionLibrary.h"

namespace
{
	// Bytes of the memory estimate.
	constexpr int64 GridBytes = 1975;
	constexpr int64 SharedMapBytes = 80;
	constexpr int64 TimerNameEntryBytes = 13;
	constexpr int64 TimerRecordBytes = 60;
	constexpr int64 ConnectedGridEntryBytes = 16;
	constexpr int64 ConnectedGridElementBytes = 4;
	constexpr int64 PartBytes = 16;
	constexpr int64 OctreeRecordBytes = 44;
	constexpr int64 OctreeOverlapBytes = 40;
	constexpr int64 TileRecordBytes = 156;
	constexpr int64 DebugTileBytes = 12;
}

// The flag is copied from the asset before drawing starts, so code that reads bUseDebugValues
// during the pass sees the asset's current choice. Debug_GetSize reads the same flag later.
void UKestruneNavGrid::Debug_ShowDebugData(UNavDebugData& NavDebugData)
{
	bUseDebugValues = NavDebugData.GetUseDebugValues();
	// Pass is not used again by name, but as a named object it lives until ShowDebug has returned;
	// an unnamed temporary would end before the drawing.
	const NavGridDebug::FDrawPass Pass;
	NavDebugData.ShowDebug(*this, NavGenerationData);
}

// Adds up fixed byte costs per element instead of asking the containers for their allocations, so
// spare capacity is not counted. A grid with both tile maps and nothing else gives 1975 + 80 + 80
// = 2135 bytes, about 2.08 KiB.
float UKestruneNavGrid::Debug_GetSize() const
{
	int64 Bytes = GridBytes;
	Bytes += PathTiles.IsValid() ? SharedMapBytes : 0;
	Bytes += BorderTiles.IsValid() ? SharedMapBytes : 0;
	{
		// The inner block bounds the lock: GridLock covers the timer and grid tile part counts and
		// is released before the longer walks below.
		FScopeLock ScopeLock(&GridLock);
		Bytes += TimerNameEntryBytes * (RunningTimers.Num() + FinishedTimers.Num());
		Bytes += TimerRecordBytes * TimerRecords.Num();
		Bytes += PartBytes * GridTileParts.Num();
	}
	for (const auto& Pair : OutsideGridConnections)
	{
		// An entry with five connected grids costs 16 + 4 * 5 = 36 bytes.
		Bytes += ConnectedGridEntryBytes + ConnectedGridElementBytes * Pair.Value.Num();
	}
	for (const auto& Level : DebugOctreeLevels)
	{
		for (const FKestruneOctreeGrid& Cell : Level.Value)
		{
			// Each cell pays for its record and for its overlaps: three overlaps make 44 + 40 * 3
			// = 164 bytes.
			Bytes += OctreeRecordBytes + OctreeOverlapBytes * Cell.Overlaps.Num();
		}
	}
	// With the flag off, the debug records are left out of the sum even if they still hold
	// entries.
	if (bUseDebugValues)
	{
		// The grid keeps no tile-to-path-tile-data record, so that amount of the estimate is always 0.
		for (const FDebugTileDataMap* Records : {&DebugConnectivityTiles, &DebugNeighborTraceTiles, &DebugSurfaceTraceTiles,
				 &DebugStandingByOverlapTiles, &DebugStandingByTraceTiles, &DebugCombinedSurfaceTiles, &DebugSecondNeighborTraceTiles,
				 &DebugSecondSurfaceTraceTiles, &DebugSecondFilteredSurfaceTiles, &DebugSecondCombinedSurfaceTiles,
				 &DebugSecondStandingByOverlapTiles, &DebugSecondStandingByTraceTiles})
		{
			Bytes += TileRecordBytes * Records->Num();
		}
		Bytes += DebugTileBytes * (DebugOverlappingFromTiles.Num() + DebugNoImpactPointTiles.Num() + DebugOppositeNormalTiles.Num());
	}
	// The sum stays an integer up to this point and is divided as a double, so the fraction of a
	// KiB is kept until the narrowing to float.
	return float(double(Bytes) / 1024.0);
}

// The controller supplies the timer names and a switch for each; the durations come from this
// grid's own records through GetPerformance.
void UKestruneNavGrid::Debug_LogAlgorithmPerformance(const UGX_WorldGridController& Controller)
{
	TMap<FName, bool> Timers;
	Controller.GetRuntimePerformance(Timers);
	bool bLogged = false;
	for (const TPair<FName, bool>& Timer : Timers)
	{
		if (!Timer.Value)
		{
			continue;
		}
		// The condition tests whether a duration is set, not its text, so a timer for which this
		// grid has no result is skipped without a line.
		if (const TOptional<FString> Duration = GetPerformance(Timer.Key))
		{
			UE_LOG(LogTemp, Log, TEXT("%s took %s ms."), *Timer.Key.ToString(), *Duration.GetValue());
			bLogged = true;
		}
	}
	// The separator closes a block of at least one timer line, so a grid with nothing to report
	// leaves the log untouched.
	if (bLogged)
	{
		UE_LOG(LogTemp, Log, TEXT("-----"));
	}
}

void UKestruneNavGrid::Debug_ShowAlgorithmPerformance()
{
	if (const UGX_WorldGridController* Controller = WorldGridController.Get())
	{
		Debug_LogAlgorithmPerformance(*Controller);
	}
}

// The border tiles are worked out anew from Origin and the generation sizes, not read from the
// stored BorderTiles, so this view does not depend on that map being there.
void UKestruneNavGrid::Debug_ShowAllBorderTiles(ETileDirection Direction) const
{
	TSet<FKestruneTile> Tiles;
	const int32 TileSize = NavGenerationData.TileSize;
	SkarnNavGrid::GetBorderTiles(Tiles, Direction, NavGenerationData.GridSize, TileSize, Origin);
	for (const FKestruneTile& Tile : Tiles)
	{
		// The extent is just short of half a tile: 24.5 for a tile size of 50.
		NavGridDebug::DrawBox(UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true), FColor::White, float(TileSize) * 0.49f, 3.f);
	}
}

void UKestruneNavGrid::Debug_DrawGridTileNumber() const
{
	const FKestruneTile Tile = UTileFunctionLibrary::GetGridTileByWorld(Origin, NavGenerationData.GridSize, NavGenerationData.TileSize);
	const FString Text = FString::Printf(TEXT("X=%d Y=%d Z=%d"), Tile.X, Tile.Y, Tile.Z);
	UWorld* World = NavGridDebug::GetDrawWorld();
	// The label needs a world to be drawn in; without one the method ends with nothing drawn.
	if (World == nullptr)
	{
		return;
	}
	// DrawDuration is loaded at the moment of the call, so a changed duration applies from the
	// next label on.
	DrawDebugString(World, Origin, Text, UKestrunePlayerFunctionLibrary::GetLocalPlayerController(this), FColor::Yellow,
		NavGridDebug::DrawDuration.load(), true, 5.f);
}
