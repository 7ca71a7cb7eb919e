/*
 * Carries one grid partition from a generation request to usable navigation data and answers tile
 * and part lookups from the result. GenerateGrid queues an analysis with the navigation subsystem;
 * SurfaceAnalyzeWorkerIsFinished later takes over the tile maps and part list, and
 * OnGenerateGridComplete fires the completion delegate. A request that cannot be queued fires the
 * same delegate, so listeners tell the two apart through WasLastGenerationAnalysed. Replaced parts
 * wait in their own weak list until a world grid task or the teardown takes them. GridLock guards
 * the part list and the timer maps, because pool threads reach both. Initialize must run first, as
 * it fixes the grid tile and the settings that the lookups use.
 */
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"

#include "Core/HAL/PlatformTime.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Core/Templates/Utility.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/NavGridSurfaceAnalyzerWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/SurfaceAnalyze/Passes/SkarnNavGridOctree.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include <utility>

namespace
{
	// Keys shared by StartTimer and StopTimer: both calls must use the same name, or the stop
	// finds no record to add its duration to.
	const FName CopyAllValuesTimer(TEXT("CopyAllValues"));
	const FName TotalTimeTimer(TEXT("Total Time"));
}

UKestruneNavGrid::UKestruneNavGrid() = default;
UKestruneNavGrid::~UKestruneNavGrid()
{
	// A partition freed without Deinitialize (its outer collected first) still breaks its parts' links:
	// linked parts hold each other and would otherwise never be freed.
	ResetGridTileParts();
}

void UKestruneNavGrid::Initialize(UGX_WorldGridController* InController, const FIntVector& InOrigin,
	const FNavGenerationData& InNavGenerationData, const FString& InNavForCharacter)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::Initialize");
	WorldGridController = InController;
	{
		FScopeLock ScopeLock(&GridLock);
		TimerRecords.Empty();
		TimerRecords.Reserve(5);
	}
	Origin = FVector(double(InOrigin.X), double(InOrigin.Y), double(InOrigin.Z));
	NavGenerationData = InNavGenerationData;
	NavForCharacter = InNavForCharacter;
	// Derived from the origin with the sizes just stored, so the settings must be assigned first.
	// GenerateGrid may replace those settings later but does not recompute this tile.
	GridTile = UTileFunctionLibrary::GetGridTileByWorld(Origin, NavGenerationData.GridSize, NavGenerationData.TileSize);
}

void UKestruneNavGrid::GenerateGrid(const FNavGenerationData& InNavGenerationData)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::GenerateGrid");
	NavGenerationData = InNavGenerationData;
	NavGenerationData.ApplyCollisionProfile();

	// A request made while another is running starts no second analysis. It is answered at once,
	// with bLastGenerationAnalysed still false, and the delegate fires again when the running
	// analysis is handed back. The new settings have already been stored by then.
	if (bIsGenerating)
	{
		OnGenerateGridCompleted.ExecuteIfBound(this);
		return;
	}

	bool bQueued = false;
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::GenerateGrid - Scoped");
		bIsGenerating = true;
		bLastGenerationAnalysed = false;
		// The timer that completion stops spans the whole request.
		StartTimer(TotalTimeTimer);
		UWorld* World = GetWorld();
		UKestruneSkarnNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UKestruneSkarnNavigationSubsystem>() : nullptr;
		// A missing world or subsystem leaves bQueued false and ends in the same failure path as a
		// refused task.
		if (IsValid(Subsystem))
		{
			bQueued = Subsystem->QueueSurfaceAnalyzerTask(this, NavGenerationData);
		}
	}

	if (!bQueued)
	{
		// Nothing will analyse this request: it ends now, without results, and the partition may be
		// asked again later (it does not stay "generating" for good).
		bIsGenerating = false;
		// Stopped before the delegate fires, so a listener can already read the total time.
		// bHasGeneratedGrid is left alone: results of an earlier analysis stay in place and still
		// count.
		StopTimer(TotalTimeTimer);
		OnGenerateGridCompleted.ExecuteIfBound(this);
	}
}

void UKestruneNavGrid::SurfaceAnalyzeWorkerIsFinished(const TSharedPtr<FNavGridSurfaceAnalyzerWorker>& InSurfaceAnalyzerWorker)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::OnThreadWorkerFinished - GameThread");
	if (!ensureMsgf(InSurfaceAnalyzerWorker != nullptr, TEXT("%s SurfaceAnalyzeWorker was nullptr when trying to get its data."),
			TEXT("UKestruneNavGrid::SurfaceAnalyzeWorkerIsFinished")))
	{
		return;
	}

	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::OnThreadWorkerFinished - GameThread - Copy Shipping Data");
		// Only the timing depends on this check; the results are taken over either way.
		if (IsValid(this))
		{
			StartTimer(CopyAllValuesTimer);
		}
		PathTiles = InSurfaceAnalyzerWorker->GetSharedPathTiles();
		BorderTiles = InSurfaceAnalyzerWorker->GetSharedBorderTiles();
		AirTiles = InSurfaceAnalyzerWorker->GetSharedAirTiles();
		{
			// Marking the old parts and swapping the list happen under one lock, so a pool thread
			// in GetAllGridTileParts copies either the complete old list or the complete new one.
			FScopeLock ScopeLock(&GridLock);
			// The parts of the previous analysis leave with the replacement: they are marked dirty, so no
			// link is made to them any more, and their other holders see them dirty. Until the new parts
			// are linked the published maps still name the old ones, so they keep their connections for
			// planning; the next world grid task of this partition takes them and drops those connections
			// once it has linked the new parts (see TakeReplacedGridTileParts).
			for (const TSharedPtr<FKestruneGridTilePart>& OldPart : GridTileParts)
			{
				if (OldPart.IsValid())
				{
					OldPart->SetDirty();
					ReplacedGridTileParts.Add(OldPart);
				}
			}
			GridTileParts = InSurfaceAnalyzerWorker->MoveSharedGridTileParts();
		}
		OutsideGridConnections = InSurfaceAnalyzerWorker->MoveOutsideGridConnections();
		NavigatableOctreeTiles = InSurfaceAnalyzerWorker->MoveAirOctreeTiles();
		if (IsValid(this))
		{
			StopTimer(CopyAllValuesTimer);
		}
	}

	if (bUseDebugValues)
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::OnThreadWorkerFinished - GameThread - Copy Debug Data");
		// The pass data is moved out of the worker rather than copied. Levels keyed -1 to 3, for
		// example, are five entries and give a deepest depth of 5 - 2 = 3.
		FSurfaceAnalysisPassData Pass = InSurfaceAnalyzerWorker->MovePassData();
		// The levels are keyed from -1 upward: the deepest level's key is the count minus 2.
		DebugDeepestOctreeDepth = Pass.OctreeLevels.Num() - 2;
		// Must follow the depth calculation, because the move empties the map whose count it
		// reads.
		DebugOctreeLevels = MoveTemp(Pass.OctreeLevels);
		DebugConnectivityTiles = MoveTemp(Pass.BlockedTileTraces);
		DebugNeighborTraceTiles = MoveTemp(Pass.NeighborTraces);
		DebugSurfaceTraceTiles = MoveTemp(Pass.SurfaceTraces);
		DebugOverlappingFromTiles = MoveTemp(Pass.OverlappingTiles);
		DebugNoImpactPointTiles = MoveTemp(Pass.NoSurfaceTiles);
		DebugOppositeNormalTiles = MoveTemp(Pass.OppositeNormalTiles);
		DebugStandingByOverlapTiles = MoveTemp(Pass.StandingByOverlap);
		DebugStandingByTraceTiles = MoveTemp(Pass.StandingSurfaces);
		DebugCombinedSurfaceTiles = MoveTemp(Pass.CombinedSurfaces);
		DebugSecondNeighborTraceTiles = MoveTemp(Pass.OverlappingNeighborTraces);
		DebugSecondSurfaceTraceTiles = MoveTemp(Pass.NeighborGridSurfaceTraces);
		DebugSecondFilteredSurfaceTiles = MoveTemp(Pass.ValidNeighborGridSurfaceTraces);
		DebugSecondCombinedSurfaceTiles = MoveTemp(Pass.NeighborGridCombinedSurfaces);
		DebugSecondStandingByOverlapTiles = MoveTemp(Pass.NeighborGridStandingByOverlap);
		DebugSecondStandingByTraceTiles = MoveTemp(Pass.NeighborGridStandingSurfaces);
	}

	// Set before completion runs, since the delegate's listener may ask WasLastGenerationAnalysed
	// from inside the call.
	bLastGenerationAnalysed = true;
	OnGenerateGridComplete();
}

// Updates the flags and the total time before calling out, so the listener sees a partition that
// is no longer generating and may request a new generation directly.
void UKestruneNavGrid::OnGenerateGridComplete()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::OnGenerateGridComplete");
	bIsGenerating = false;
	bHasGeneratedGrid = true;
	StopTimer(TotalTimeTimer);
	OnGenerateGridCompleted.ExecuteIfBound(this);
}

void UKestruneNavGrid::Deinitialize()
{
	// Unbinding comes first, so a completion that arrives after teardown reaches no listener.
	OnGenerateGridCompleted.Unbind();
	ResetGridTileParts();
}

// Clears the links of both the current and the replaced parts. The destructor runs it again after
// Deinitialize; both lists are empty by then, so the second pass does nothing.
void UKestruneNavGrid::ResetGridTileParts()
{
	FScopeLock ScopeLock(&GridLock);
	// Connected parts hold each other: the links go with the partition.
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTileParts)
	{
		if (Part.IsValid())
		{
			Part->ClearConnections();
		}
	}
	GridTileParts.Empty();
	for (const TWeakPtr<FKestruneGridTilePart>& Replaced : TakeReplacedGridTileParts())
	{
		// The list holds replaced parts weakly, so one that nobody else kept is already gone and
		// is skipped.
		if (const TSharedPtr<FKestruneGridTilePart> Part = Replaced.Pin())
		{
			Part->ClearConnections();
		}
	}
}

// Moving the member out leaves it empty, so each replaced part is handed out once. The caller
// becomes responsible for dropping its connections, because the partition no longer knows about
// it. No lock is taken here.
TArray<TWeakPtr<FKestruneGridTilePart>> UKestruneNavGrid::TakeReplacedGridTileParts()
{
	return MoveTemp(ReplacedGridTileParts);
}

// Works on a copy of the part list, so GridLock is not held while connections are edited. Parts
// are matched by grid tile and not by identity, which also catches links to parts of OtherGrid
// that a merge has already replaced.
void UKestruneNavGrid::ResetConnectionsToGridTile(const UKestruneNavGrid* OtherGrid, TArray<TSharedPtr<FKestruneGridTilePart>>& OutChangedParts) const
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::ResetConnectionsToGridTile INCLUSIVE SCOPE");
	if (OtherGrid == nullptr || !IsValid(OtherGrid))
	{
		return;
	}
	TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
	GetAllGridTileParts(Parts);
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnNavGrid::ResetConnectionsToGridTile EXCLUSIVE SCOPE");
	const FKestruneTile OtherGridTile = OtherGrid->GetGridTile();
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
	{
		if (!Part.IsValid())
		{
			continue;
		}
		// Collected first and removed afterwards, because removing an entry would change the map
		// being iterated. A part linked both on the ground and in the air is listed twice, so its
		// removal is called twice.
		TArray<TSharedPtr<FKestruneGridTilePart>> ToRemove;
		for (const auto& Pair : Part->GetWorkerGridTilePartConnections())
		{
			if (Pair.Key.IsValid() && Pair.Key->GetGridTile() == OtherGridTile)
			{
				ToRemove.Add(Pair.Key);
			}
		}
		for (const auto& Pair : Part->GetWorkerAirGridTilePartConnections())
		{
			if (Pair.Key.IsValid() && Pair.Key->GetGridTile() == OtherGridTile)
			{
				ToRemove.Add(Pair.Key);
			}
		}
		for (const TSharedPtr<FKestruneGridTilePart>& Other : ToRemove)
		{
			Part->RemoveGridTilePartConnection(Other);
		}
		// Added even when no link was dropped. Entries already in the array are kept.
		OutChangedParts.Add(Part);
	}
}

void UKestruneNavGrid::GetAllGridTileParts(TArray<TSharedPtr<FKestruneGridTilePart>>& OutGridTileParts) const
{
	FScopeLock ScopeLock(&GridLock);
	// Replaces the caller's array. The copied shared pointers keep the parts alive even if a merge
	// swaps the list right afterwards.
	OutGridTileParts = GridTileParts;
}

FKestruneTile UKestruneNavGrid::GetGridTile() const
{
	return GridTile;
}

bool UKestruneNavGrid::HasPathTiles() const
{
	const TSharedPtr<FPathTileMap> Pinned = GetPathTiles().Pin();
	return Pinned.IsValid() && !Pinned->IsEmpty();
}

bool UKestruneNavGrid::IsTileValid(const FKestruneTile& Tile) const
{
	if (!HasPathTiles())
	{
		return false;
	}
	// Pinned again because HasPathTiles released its own pin; this one keeps the map alive for the
	// lookup.
	const TSharedPtr<FPathTileMap> Pinned = GetPathTiles().Pin();
	if (!Pinned.IsValid())
	{
		return false;
	}
	const FKestrunePathTileData* Data = Pinned->Find(Tile);
	// Being in the map is not enough: a tile without connections leads nowhere and counts as
	// invalid.
	return Data != nullptr && !Data->Connections.IsEmpty();
}

// Tests only the tile that contains the location and returns nothing if that one is invalid;
// neighbouring tiles are not searched.
TOptional<FKestruneTile> UKestruneNavGrid::GetPathingTile(const FVector& Location) const
{
	const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, NavGenerationData.TileSize);
	if (IsTileValid(Tile))
	{
		return Tile;
	}
	return {};
}

TSharedPtr<FKestruneGridTilePart> UKestruneNavGrid::GetGridTilePartAtLocation(const FVector& Location, int32 IslandId) const
{
	const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(Location, NavGenerationData.TileSize);
	FScopeLock ScopeLock(&GridLock);
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTileParts)
	{
		// With IslandId -1 the second test is skipped and every live part is considered; with 3,
		// only parts whose island id is 3 go on to the location test.
		if (!Part.IsValid() || (IslandId != -1 && Part->GetIslandId() != IslandId))
		{
			continue;
		}
		// The air cell holding the location, found as the tiles find it (lower faces inside, upper faces
		// outside), so that a point on a face two parts' cells share belongs to one of them only; the
		// same search as GetAirTileFromLocation without copying the cell's data.
		if (Part->IsPathTile(Tile) || Part->GetAirTileAtLocation(Location, NavGenerationData.GridSize).IsValid())
		{
			return Part;
		}
	}
	return {};
}

void UKestruneNavGrid::FilterBorderTiles(TSet<FKestruneTile>& OutTiles, const TSet<FKestruneTile>& InTiles, ETileDirection Direction) const
{
	SkarnNavGrid::GetBorderTilesInSet(OutTiles, Direction, GetGridTile(), InTiles, NavGenerationData.TileSize, NavGenerationData.GridSize);
}

void UKestruneNavGrid::IdentifyBorderTiles(TSet<FKestruneTile>& OutTiles, ETileDirection Direction) const
{
	// Before the first analysis there is no border map, and OutTiles is left as the caller passed
	// it.
	if (!BorderTiles.IsValid())
	{
		return;
	}
	TSet<FKestruneTile> Keys;
	for (const auto& Pair : *BorderTiles)
	{
		Keys.Add(Pair.Key);
	}
	FilterBorderTiles(OutTiles, Keys, Direction);
}

void UKestruneNavGrid::GetNonNavigatableTiles(TSet<FKestruneTile>& OutTiles) const
{
	// Without a controller there are no marked tiles.
	OutTiles.Empty();
	if (const UGX_WorldGridController* Controller = WorldGridController.Get())
	{
		OutTiles = Controller->GetMarkedTilesAsNonNavigatable();
	}
}

UGX_WorldGridController* UKestruneNavGrid::GetWorldGridController() const
{
	return WorldGridController.Get();
}

void UKestruneNavGrid::TryStartTimer(FName TimerName, UKestruneNavGrid* Grid)
{
	if (IsValid(Grid))
	{
		Grid->StartTimer(TimerName);
	}
}

void UKestruneNavGrid::TryStopTimer(FName TimerName, UKestruneNavGrid* Grid)
{
	if (IsValid(Grid))
	{
		Grid->StopTimer(TimerName);
	}
}

// Starting a timer that is already running overwrites its start time, so only the span since the
// latest start is measured.
void UKestruneNavGrid::StartTimer(FName TimerName)
{
	FScopeLock ScopeLock(&GridLock);
	if (UGX_WorldGridController* Controller = WorldGridController.Get())
	{
		Controller->AddPerformanceTimer(TimerName);
	}
	FKestrunePerformanceTimerRecord& Record = TimerRecords.FindOrAdd(TimerName);
	RunningTimers.FindOrAdd(TimerName) = true;
	// Hides the previous duration from GetPerformance until this run has stopped.
	FinishedTimers.FindOrAdd(TimerName) = false;
	// Read last, so waiting for the locks and the map lookups are not part of the measured time.
	Record.StartTime = FPlatformTime::Seconds();
}

void UKestruneNavGrid::StopTimer(FName TimerName)
{
	FScopeLock ScopeLock(&GridLock);
	const UGX_WorldGridController* Controller = WorldGridController.Get();
	// A live controller must know the timer for its duration to be recorded. Without a controller
	// the duration is recorded regardless.
	if (Controller != nullptr && !Controller->HasPerformanceTimer(TimerName))
	{
		return;
	}
	RunningTimers.FindOrAdd(TimerName) = false;
	if (FKestrunePerformanceTimerRecord* Record = TimerRecords.Find(TimerName))
	{
		// Seconds become milliseconds: a start at 12.50 and a stop at 12.75 add 250.
		Record->AddDuration((FPlatformTime::Seconds() - Record->StartTime) * 1000.0);
		FinishedTimers.FindOrAdd(TimerName) = true;
	}
}

TOptional<FString> UKestruneNavGrid::GetPerformance(FName TimerName)
{
	FScopeLock ScopeLock(&GridLock);
	const FKestrunePerformanceTimerRecord* Record = TimerRecords.Find(TimerName);
	const bool* bRunning = RunningTimers.Find(TimerName);
	bool* bFinished = FinishedTimers.Find(TimerName);
	// Returns nothing while the timer runs, before its first stop, or once the duration has been
	// read. A duration of exactly 0.0 also counts as no result.
	if (Record == nullptr || Record->Durations.IsEmpty() || Record->Durations.Last() == 0.0 || (bRunning != nullptr && *bRunning)
		|| bFinished == nullptr || !*bFinished)
	{
		return {};
	}
	*bFinished = false;
	// The finished flag was cleared just above, so a second call returns nothing until the timer
	// has run again. A duration of 12.5 reads "12.50".
	return FString::SanitizeFloat(Record->Durations.Last(), 2);
}
