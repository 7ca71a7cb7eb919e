/*
 * Drives a world's partitions from creation to published maps, with Tick as the starting point.
 * Tick follows the registered characters and creates missing partitions around them; creation
 * queues an analysis by priority, and AnalyzeNextGrid starts one whenever a slot is free. A
 * finished analysis moves its partition to the world grid task queue, and the finished task swaps
 * in new part and island maps, then starts the next analysis and task. Initialize has to run
 * first, since it sets the analysis limit and the task data. Work that cannot start yet stays
 * queued and Tick tries again.
 */
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"

#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"
#include "Core/Profiling/CpuProfiler.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/KestruneNavigationDeveloperSettings.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Subsystems/KestruneSkarnNavigationSubsystem.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"

#include <algorithm>

namespace
{
	// N: read once per process, at the first Initialize of any controller.
	int32 GMaxGridsInAnalysis = -1;

	// The translation of the character's feet transform: its location moved down to the bottom of its
	// capsule.
	FVector GetFeetLocation(const ACharacter* Character)
	{
		if (!IsValid(Character))
		{
			return FVector::ZeroVector;
		}
		FVector Location = Character->GetActorLocation();
		if (const UCapsuleComponent* Capsule = Character->GetCapsuleComponent())
		{
			// With an actor Z of 90 and a scaled half height of 88, the feet are at Z 2.
			Location.Z -= double(Capsule->GetScaledCapsuleHalfHeight());
		}
		return Location;
	}
}

UGX_WorldGridController::UGX_WorldGridController() = default;
UGX_WorldGridController::~UGX_WorldGridController() = default;

int32 UGX_WorldGridController::GetMaxGridsInAnalysis()
{
	// Until the first Initialize the stored value is -1, which becomes 0 here, so AnalyzeNextGrid
	// starts nothing.
	return FMath::Max(GMaxGridsInAnalysis, 0);
}

void UGX_WorldGridController::Initialize(const FNavGenerationData& InNavGenerationData)
{
	NavGenerationData = InNavGenerationData;
	if (!Grids.IsEmpty())
	{
		Grids.Empty();
	}
	// Room is reserved up front so that adding partitions during play seldom has to regrow the
	// map.
	Grids.Reserve(50000);
	TaskData = MakeShared<FWorldGridTaskData>();
	// The limit belongs to the process, not to one controller: a pool count changed in the
	// settings after the first Initialize has no effect here.
	if (GMaxGridsInAnalysis < 0)
	{
		GMaxGridsInAnalysis = FMath::Max(UKestruneNavigationDeveloperSettings::Get()->SurfaceAnalyzeWorkerStartPoolCount, 0);
	}
	GridsInAnalysis.Reserve(GMaxGridsInAnalysis);
}

FKestruneTile UGX_WorldGridController::GetGridTileOfLocation(const FVector& Location) const
{
	// The product is formed in 64 bits so that large settings cannot wrap round to 0. When either
	// setting is 0, every location falls into grid tile (0, 0, 0).
	if (int64(NavGenerationData.GridSize) * int64(NavGenerationData.TileSize) == 0)
	{
		return FKestruneTile(0, 0, 0);
	}
	return UTileFunctionLibrary::GetGridTileByWorld(Location, NavGenerationData.GridSize, NavGenerationData.TileSize);
}

FVector UGX_WorldGridController::GetGridTileCenter(const FKestruneTile& GridTile) const
{
	// With GridSize 32 and TileSize 50 the extent is 1600 and the half 800, so grid tile 2 has its
	// centre at 4000 and grid tile -1 at -800.
	const float Extent = float(NavGenerationData.GridSize) * float(NavGenerationData.TileSize);
	const float Half = Extent * 0.5f;
	return FVector(double(float(GridTile.X) * Extent + Half), double(float(GridTile.Y) * Extent + Half),
		double(float(GridTile.Z) * Extent + Half));
}

void UGX_WorldGridController::RegisterCharacter(ACharacter* Character)
{
	if (!IsValid(Character))
	{
		return;
	}
	// Only the tile is recorded here; no partition is created. The next Tick finds the tile
	// unchanged but absent from Grids and creates it then. Registering a character twice just
	// overwrites its tile.
	RegisteredCharacters.Add(Character, GetGridTileOfLocation(GetFeetLocation(Character)));
}

void UGX_WorldGridController::UnregisterCharacter(const ACharacter* Character)
{
	// The cast only matches the map's key type; the character itself is not touched. Partitions
	// created for it stay.
	RegisteredCharacters.Remove(const_cast<ACharacter*>(Character));
}

void UGX_WorldGridController::GetRegisteredCharacters(TSet<ACharacter*>& OutCharacters) const
{
	OutCharacters.Empty();
	for (const auto& Pair : RegisteredCharacters)
	{
		OutCharacters.Add(Pair.Key);
	}
}

bool UGX_WorldGridController::IsCharacterRegistered(const ACharacter* Character) const
{
	return RegisteredCharacters.Contains(const_cast<ACharacter*>(Character));
}

void UGX_WorldGridController::Tick(float DeltaTime)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::Tick");
	// This picks up tasks that could not start earlier, for example because the navigation
	// subsystem was switched off when the partition was queued.
	if (!HasWorldGridTaskWorkerWorking)
	{
		FireNextWorldGridTask();
	}

	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::Tick - Update Character Locations");
		// Partitions created below may not add characters, so the map cannot change during the walk;
		// walk a copy anyway, since a partition's completion runs controller code.
		const TArray<ACharacter*> Characters = [this]()
		{
			TArray<ACharacter*> Keys;
			for (const auto& Pair : RegisteredCharacters)
			{
				Keys.Add(Pair.Key);
			}
			return Keys;
		}();
		const FIntVector Coverage = NavGenerationData.CharacterGridCoverage;
		for (ACharacter* Character : Characters)
		{
			// Looked up again for each copied key, because the character may have been
			// unregistered since the copy was made.
			FKestruneTile* LastGridTile = RegisteredCharacters.Find(Character);
			if (LastGridTile == nullptr || !IsValid(Character))
			{
				continue;
			}
			const FKestruneTile GridTile = GetGridTileOfLocation(GetFeetLocation(Character));
			// Skipped only when the character is still in its recorded tile and that tile has a
			// partition. The second condition catches a character that has just registered.
			if (!(GridTile == *LastGridTile && Grids.Contains(GridTile)))
			{
				GetOrCreateNavGridByTile(GridTile, CharacterGridPriority);
				if (FKestruneTile* Stored = RegisteredCharacters.Find(Character))
				{
					*Stored = GridTile;
				}
			}

			for (int32 DX = -Coverage.X; DX <= Coverage.X; ++DX)
			{
				// Lower numbers are analysed first, so the floor of 2 keeps the surrounding
				// partitions behind the one a character stands in, which uses
				// CharacterGridPriority (0).
				const int32 Priority = FMath::Max(2, FMath::Min(FMath::Abs(DX + 2), Coverage.X + 2));
				for (int32 DY = -Coverage.Y; DY <= Coverage.Y; ++DY)
				{
					for (int32 DZ = -Coverage.Z; DZ <= Coverage.Z; ++DZ)
					{
						const FKestruneTile Around(GridTile.X + DX, GridTile.Y + DY, GridTile.Z + DZ);
						// Existing partitions are left out because GetOrCreateNavGridByTile would
						// otherwise rewrite the recorded priority of those still queued, on every
						// tick.
						if (!Grids.Contains(Around))
						{
							GetOrCreateNavGridByTile(Around, Priority);
						}
					}
				}
			}
		}
	}

	// Partitions that waited for the navigation subsystem (missing, switched off, or its pool not
	// there yet) start as soon as it can take them.
	while (AnalyzeNextGrid())
	{
	}
}

UKestruneNavGrid* UGX_WorldGridController::GetOrCreateNavGridByTile(const FKestruneTile& GridTile, int32 Priority)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::GetOrCreateNavGridByTile");
	// The centre lies half an extent from the tile's borders, which leaves room for rounding when
	// the location is turned back into a tile.
	return GetOrCreateNavGridByWorld(GetGridTileCenter(GridTile), Priority);
}

UKestruneNavGrid* UGX_WorldGridController::GetOrCreateNavGridByWorld(const FVector& Location, int32 Priority)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::GetOrCreateNavGridByWorld");
	const FKestruneTile GridIndex = GetGridTileOfLocation(Location);
	UKestruneNavGrid** Existing = Grids.Find(GridIndex);
	// An entry whose partition is being destroyed counts as missing; the new partition replaces it
	// under the same key.
	if (Existing == nullptr || !IsValid(*Existing))
	{
		CreateGridPartition(Location, Priority);
	}

	if (int32* Recorded = QueuedTilesPriority.Find(GridIndex))
	{
		// The latest request wins, except that a recorded 0 is kept: recorded 2 with request 5
		// becomes 5, while recorded 0 with request 5 stays 0. Only the record changes, so the tile
		// keeps its place in the queue.
		if (!(*Recorded == Priority || (*Recorded == 0 && Priority != 0)))
		{
			*Recorded = Priority;
		}
	}

	if (!ensureMsgf(Grids.Contains(GridIndex), TEXT("UKestruneWorldGridController::GetGridByWorldPosition couldn't create Grid by WorldPosition")))
	{
		return nullptr;
	}
	return Grids.FindRef(GridIndex);
}

UKestruneNavGrid* UGX_WorldGridController::CreateGridPartition(const FIntVector& Location, int32 Priority)
{
	return CreateGridPartition(FVector(double(Location.X), double(Location.Y), double(Location.Z)), Priority);
}

UKestruneNavGrid* UGX_WorldGridController::CreateGridPartition(const FVector& Location, int32 Priority)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::CreateGridPartition");
	const FKestruneTile GridTile = GetGridTileOfLocation(Location);
	const FVector Center = GetGridTileCenter(GridTile);
	// The origin handed to the partition is the tile's centre, cut toward zero: an extent of 25
	// puts the centre of tile 0 at 12.5, which is passed as 12.
	const FIntVector Origin(int32(float(Center.X)), int32(float(Center.Y)), int32(float(Center.Z)));

	// A new partition is named after the kind of character registered last; a character without a
	// tag (or none registered) leaves the name empty.
	FString NavName;
	if (RegisteredCharacters.Num() > 0)
	{
		const ACharacter* LastCharacter = nullptr;
		for (const auto& Pair : RegisteredCharacters)
		{
			LastCharacter = Pair.Key;
		}
		const FGameplayTag CharacterTag = UGX_CharacterFunctionLibrary::GetCharacterTag(LastCharacter);
		if (CharacterTag.IsValid())
		{
			NavName = CharacterTag.ToString();
		}
	}

	UKestruneNavGrid* Grid = NewObject<UKestruneNavGrid>(this);
	if (Grid == nullptr)
	{
		return nullptr;
	}
	Grid->Initialize(this, Origin, NavGenerationData, NavName);
	// The partition is known before its analysis is requested, so that the request can start it.
	Grids.Add(GridTile, Grid);
	// The analysis can start inside this call, and the request can even end there, so the
	// partition may already be generating when it is returned.
	TryAnalyzeGrid_Internal(GridTile, Priority);
	return Grid;
}

void UGX_WorldGridController::AnalyzeGrid(const FKestruneTile& GridTile, int32 Priority)
{
	// A tile without a partition is queued as well; AnalyzeNextGrid passes over it until the
	// partition exists.
	TryAnalyzeGrid_Internal(GridTile, Priority);
}

UKestruneNavGrid* UGX_WorldGridController::FindNavGrid(const FKestruneTile& GridTile) const
{
	UKestruneNavGrid* Grid = Grids.FindRef(GridTile);
	return IsValid(Grid) ? Grid : nullptr;
}

// Binary search for the first bucket whose priority is not below the given one, which is also
// where a new bucket has to go. With buckets 0, 2 and 5, priority 2 gives index 1, 3 gives 2, and
// 9 gives 3, one past the end. Callers therefore check both the index and the key.
int32 UGX_WorldGridController::FindPriorityBucket(int32 Priority) const
{
	int32 Low = 0;
	int32 High = QueuedTilesByPriority.Num();
	while (Low < High)
	{
		const int32 Mid = (Low + High) / 2;
		if (QueuedTilesByPriority[Mid].Key < Priority)
		{
			Low = Mid + 1;
		}
		else
		{
			High = Mid;
		}
	}
	return Low;
}

void UGX_WorldGridController::QueueTile(const FKestruneTile& GridTile, int32 Priority)
{
	// The old place is found through QueuedTilesBucket, since the recorded priority may name
	// another bucket. Removing the tile first keeps it in one bucket only, and puts a repeated
	// request at the end of its bucket.
	if (const int32* Queued = QueuedTilesBucket.Find(GridTile))
	{
		const int32 Bucket = FindPriorityBucket(*Queued);
		if (QueuedTilesByPriority.IsValidIndex(Bucket) && QueuedTilesByPriority[Bucket].Key == *Queued)
		{
			QueuedTilesByPriority[Bucket].Value.Remove(GridTile);
		}
	}
	const int32 Bucket = FindPriorityBucket(Priority);
	if (!QueuedTilesByPriority.IsValidIndex(Bucket) || QueuedTilesByPriority[Bucket].Key != Priority)
	{
		// Inserting at the search result keeps the buckets sorted, which FindPriorityBucket
		// depends on.
		QueuedTilesByPriority.Insert(TPair<int32, TArray<FKestruneTile>>(Priority, TArray<FKestruneTile>()), Bucket);
	}
	QueuedTilesByPriority[Bucket].Value.AddUnique(GridTile);
	QueuedTilesPriority.Add(GridTile, Priority);
	QueuedTilesBucket.Add(GridTile, Priority);
}

void UGX_WorldGridController::TryAnalyzeGrid_Internal(const FKestruneTile& GridTile, int32 Priority)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::TryAnalyzeGrid_Internal");
	// A request for a tile whose analysis is running is dropped, not kept for a second pass.
	for (const TWeakObjectPtr<UKestruneNavGrid>& InAnalysis : GridsInAnalysis)
	{
		const UKestruneNavGrid* Grid = InAnalysis.Get();
		if (Grid != nullptr && Grid->GetGridTile() == GridTile)
		{
			return;
		}
	}
	QueueTile(GridTile, Priority);
	AnalyzeNextGrid();
}

// Tick repeats this call until it returns false. A partition that ended without an analysis is
// back in the queue, so returning true for it would make that loop pick it again without end.
bool UGX_WorldGridController::AnalyzeNextGrid()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::AnalyzeNextGrid");
	// Partitions destroyed while in analysis (a reset) never report back: their slots are free.
	GridsInAnalysis.RemoveAll([](const TWeakObjectPtr<UKestruneNavGrid>& Grid) { return !Grid.IsValid(); });
	if (GridsInAnalysis.Num() >= GetMaxGridsInAnalysis())
	{
		return false;
	}

	// Nothing is taken off the queue while no analysis could be queued for it.
	UWorld* World = GetWorld();
	const UKestruneSkarnNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UKestruneSkarnNavigationSubsystem>() : nullptr;
	if (!IsValid(Subsystem) || !Subsystem->CanQueueSurfaceAnalyzerTask())
	{
		return false;
	}

	UKestruneNavGrid* Chosen = nullptr;
	int32 ChosenPriority = 0;
	for (TPair<int32, TArray<FKestruneTile>>& Bucket : QueuedTilesByPriority)
	{
		for (const FKestruneTile& GridTile : Bucket.Value)
		{
			// A partition still generating is taken once its running analysis has ended.
			UKestruneNavGrid* Grid = FindNavGrid(GridTile);
			if (Grid != nullptr && !Grid->IsGenerating())
			{
				Chosen = Grid;
				ChosenPriority = Bucket.Key;
				break;
			}
		}
		if (Chosen != nullptr)
		{
			// Removing from the bucket is possible here because the walk over its tiles has ended,
			// and the break leaves the outer loop as well.
			Bucket.Value.Remove(Chosen->GetGridTile());
			break;
		}
	}
	if (Chosen == nullptr)
	{
		return false;
	}

	const FKestruneTile ChosenTile = Chosen->GetGridTile();
	// All bookkeeping and the binding come before GenerateGrid, because completion can run inside
	// that call. It frees the slot, takes the starting priority and may queue the tile again;
	// removing the queue entries afterwards would lose that new request.
	QueuedTilesPriority.Remove(ChosenTile);
	QueuedTilesBucket.Remove(ChosenTile);
	GridsInAnalysis.Add(Chosen);
	AnalysisPriorities.Add(ChosenTile, ChosenPriority);
	Chosen->OnGenerateGridCompleted.BindUObject(this, &UGX_WorldGridController::OnGridGenerationCompleted);
	Chosen->GenerateGrid(NavGenerationData);
	// False when the request ended at once without an analysis (the partition is queued again).
	return IsValid(Chosen) && Chosen->IsGenerating();
}

void UGX_WorldGridController::OnGridGenerationCompleted(UKestruneNavGrid* InGrid)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::OnGridGenerationCompleted");
	GridsInAnalysis.Remove(TWeakObjectPtr<UKestruneNavGrid>(InGrid));
	if (!ensureMsgf(IsValid(InGrid), TEXT("%s Finished grid is not valid (this should be impossible)"),
			TEXT("UGX_WorldGridController::OnGridGenerationCompleted")))
	{
		AnalyzeNextGrid();
		return;
	}
	InGrid->OnGenerateGridCompleted.Unbind();

	const FKestruneTile GridTile = InGrid->GetGridTile();
	// Used when no starting priority is recorded, for example after ClearGrids has emptied the
	// map.
	int32 Priority = CharacterGridPriority;
	AnalysisPriorities.RemoveAndCopyValue(GridTile, Priority);

	if (!InGrid->WasLastGenerationAnalysed())
	{
		// Nothing analysed it: it is neither linked nor done, and waits in the queue until the
		// navigation subsystem can take it (the tick retries).
		QueueTile(GridTile, Priority);
		// AnalyzeNextGrid is not called on this path: it could pick the tile just queued and come
		// straight back here, nesting deeper each time.
		return;
	}

	// Marked tiles have to leave the new parts before the world grid task is queued, so that the
	// task works on parts without them.
	RemoveMarkedTilesFromGrid(InGrid);
	QueueWorldGridTaskWorker(InGrid);
	AnalyzeNextGrid();
}

void UGX_WorldGridController::QueueWorldGridTaskWorker(UKestruneNavGrid* InGrid)
{
	WorldGridTaskQueue.push_back(InGrid);
	// While a task is running the partition just waits; WorldGridTaskWorkerIsFinished fires the
	// next one.
	if (!HasWorldGridTaskWorkerWorking)
	{
		FireNextWorldGridTask();
	}
}

void UGX_WorldGridController::FireNextWorldGridTask()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::FireNextWorldGridTask");
	if (WorldGridTaskQueue.empty())
	{
		return;
	}
	if (!ensureMsgf(HasWorldGridTaskWorkerWorking == false, TEXT("%s Trying to fire away a task when a task is already running is illegal."),
			TEXT("UGX_WorldGridController::FireNextWorldGridTask")))
	{
		return;
	}
	UWorld* World = GetWorld();
	UKestruneSkarnNavigationSubsystem* Subsystem = World ? World->GetSubsystem<UKestruneSkarnNavigationSubsystem>() : nullptr;
	// Checked before the queue is popped, so that a partition keeps its place while the subsystem
	// cannot take it.
	if (!IsValid(Subsystem) || !Subsystem->IsSkarnNavEnabled())
	{
		return;
	}
	TWeakObjectPtr<UKestruneNavGrid> Next = WorldGridTaskQueue.front();
	WorldGridTaskQueue.pop_front();
	UKestruneNavGrid* Grid = Next.Get();
	// An entry whose partition has been destroyed is dropped. The one behind it is taken on a
	// later call, at the latest from Tick.
	if (Grid == nullptr)
	{
		return;
	}
	// Stays true until WorldGridTaskWorkerIsFinished clears it, which is what limits the
	// controller to one task at a time.
	HasWorldGridTaskWorkerWorking = Subsystem->QueueWorldGridTask(this, Grid, TaskData);
	ensureMsgf(HasWorldGridTaskWorkerWorking == true,
		TEXT("%s When queueing a WorldGridTask, SkarnNavigationSubsystem returned a null worker which should be impossible"),
		TEXT("UGX_WorldGridController::FireNextWorldGridTask"));
}

void UGX_WorldGridController::WorldGridTaskWorkerIsFinished(const TSharedPtr<FWorldGridTaskWorker>& Worker)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::WorldGridTaskWorkerIsFinished");
	{
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridController::WorldGridTaskWorkerIsFinished - Copy Ptrs");
		check(TaskData.IsValid());
		FScopeLock ScopeLock(&ControllerLock);
		// Only pointers are replaced, so a reader holding an earlier snapshot keeps that map
		// alive.
		GridTilePartToIslandId = TaskData->SharedGridTilePartToIslandId;
		IslandIdToGridTileParts = TaskData->SharedIslandIdToGridTileParts;
		GridTilesToGridTileParts = TaskData->SharedGridTilesToGridTileParts;
	}
	if (Worker.IsValid())
	{
		Worker->NotifyMerge();
	}
	// Has to be cleared before FireNextWorldGridTask below, which refuses to start a task while it
	// is set.
	HasWorldGridTaskWorkerWorking = false;
	++NumFinishedWorldGridTasks;
	AnalyzeNextGrid();
	FireNextWorldGridTask();
}

// Registrations go too, so characters must register again before Tick creates partitions for them.
// GridsInAnalysis and WorldGridTaskQueue are not emptied here: they hold weak pointers, and
// AnalyzeNextGrid and FireNextWorldGridTask discard the dead ones. Tiles marked as non-navigatable
// are kept.
void UGX_WorldGridController::ClearGrids()
{
	for (const auto& Pair : Grids)
	{
		if (IsValid(Pair.Value))
		{
			Pair.Value->Deinitialize();
			check(!Pair.Value->IsRooted());
			Pair.Value->MarkAsGarbage();
		}
	}
	Grids.Empty();
	RegisteredCharacters.Empty();
	QueuedTilesByPriority.Empty();
	QueuedTilesPriority.Empty();
	QueuedTilesBucket.Empty();
	AnalysisPriorities.Empty();
}

void UGX_WorldGridController::Reset()
{
	ClearGrids();
	// Later tasks start from new data. The three published maps stay as they are until a task
	// finishes.
	TaskData = MakeShared<FWorldGridTaskData>();
}

void UGX_WorldGridController::Deinitialize()
{
	ClearGrids();
}

void UGX_WorldGridController::SetNewNavGenerationData(const FNavGenerationData& InNavGenerationData)
{
	// Partitions are keyed by tiles of the old extent, so they must go before the settings change:
	// grid tile 1 has its centre at 2400 with an extent of 1600, but at 1200 with 800.
	Reset();
	NavGenerationData = InNavGenerationData;
}

int32 UGX_WorldGridController::GetNumGeneratedGrids() const
{
	int32 Count = 0;
	for (const auto& Pair : Grids)
	{
		Count += IsValid(Pair.Value) && Pair.Value->HasGeneratedGrid() ? 1 : 0;
	}
	return Count;
}

TOptional<int32> UGX_WorldGridController::GetQueuedPriority(const FKestruneTile& GridTile) const
{
	if (const int32* Recorded = QueuedTilesPriority.Find(GridTile))
	{
		return *Recorded;
	}
	return {};
}

TArray<FKestruneTile> UGX_WorldGridController::GetQueuedGridTilesInOrder() const
{
	TArray<FKestruneTile> Result;
	for (const auto& Bucket : QueuedTilesByPriority)
	{
		// The order follows the buckets, not the recorded priorities: a tile queued with 5 and
		// requested again with 2 reports 2 from GetQueuedPriority but is still listed among the
		// 5s.
		Result.Append(Bucket.Value);
	}
	return Result;
}

TSharedPtr<FWorldGridTaskData::FGridTilePartToIslandIdMap> UGX_WorldGridController::GetGridTilePartToIslandId() const
{
	// The pointer is copied under the lock and can be null until a world grid task has finished.
	FScopeLock ScopeLock(&ControllerLock);
	return GridTilePartToIslandId;
}

TSharedPtr<FWorldGridTaskData::FIslandIdToGridTilePartsMap> UGX_WorldGridController::GetIslandIdToGridTileParts() const
{
	FScopeLock ScopeLock(&ControllerLock);
	return IslandIdToGridTileParts;
}

TSharedPtr<FWorldGridTaskData::FGridTilesToGridTilePartsMap> UGX_WorldGridController::GetGridTilesToGridTileParts() const
{
	FScopeLock ScopeLock(&ControllerLock);
	return GridTilesToGridTileParts;
}

void UGX_WorldGridController::AddPerformanceTimer(const FName& TimerName)
{
	FScopeLock ScopeLock(&ControllerLock);
	// HasPerformanceTimer takes ControllerLock again on the same thread, so this relies on the
	// lock being recursive. A timer that already exists keeps its value.
	if (!HasPerformanceTimer(TimerName))
	{
		RuntimePerformance.Add(TimerName, false);
	}
}

bool UGX_WorldGridController::HasPerformanceTimer(const FName& TimerName) const
{
	FScopeLock ScopeLock(&ControllerLock);
	return RuntimePerformance.Contains(TimerName);
}

void UGX_WorldGridController::SetRuntimePerformance(const FName& TimerName, bool bValue)
{
	FScopeLock ScopeLock(&ControllerLock);
	// Adds the timer when it is unknown and overwrites its flag otherwise, so AddPerformanceTimer
	// need not come first.
	RuntimePerformance.Add(TimerName, bValue);
	check(RuntimePerformance[TimerName] == bValue);
}

void UGX_WorldGridController::GetRuntimePerformance(TMap<FName, bool>& OutRuntimePerformance) const
{
	FScopeLock ScopeLock(&ControllerLock);
	// The whole map is copied under the lock, so the caller can walk the result while pool threads
	// go on changing flags.
	OutRuntimePerformance = RuntimePerformance;
}
