/*
 * Rebuilds the links, islands and air flow fields of one grid partition on a pool thread after its
 * tile parts were replaced. Initialize snapshots what belongs to the game thread, then
 * DoThreadedWork runs the queued tasks one after another, each building on members and shared maps
 * the earlier ones filled. Old parts leave the island maps before new ones are collected, links
 * are made in both directions, islands are derived from those links, and copies of the maps are
 * published. Clearing bIsWorking hands the worker back, after which NotifyMerge and MarkDone
 * finish the run. A stop request takes effect between tasks.
 */
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskWorker.h"

#include "Core/Profiling/CpuProfiler.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/GridTaskThread/WorldGridTaskData.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/Performance/KestrunePerformanceFunctionLibrary.h"
#include "Core/Math/MathUtility.h"
#include "Core/Misc/AssertionMacros.h"

#include <algorithm>
#include <bit>
#include <limits>
#include <vector>

std::atomic<int32> FWorldGridTaskWorker::NumWorkers{0};
std::atomic<int32> FWorldGridTaskWorker::NumWorkingWorkers{0};

FCriticalSection& FWorldGridTaskWorker::GetWorkerCountLock()
{
	// Allocated once and never deleted, so a worker destroyed during static teardown can still
	// take the lock.
	static FCriticalSection* const WorkerCountLock = new FCriticalSection(4000);
	return *WorkerCountLock;
}

void FWorldGridTaskWorker::AddToCounter(std::atomic<int32>& Counter, int32 Delta)
{
	// The lock turns the load, the clamp and the store into one step, which is why relaxed
	// ordering is enough on the counter. With a count of 0 after a reset, a dying worker's -1
	// leaves it at 0.
	FScopeLock ScopeLock(&GetWorkerCountLock());
	const int32 Current = Counter.load(std::memory_order_relaxed);
	// A reset while workers live (the pool was destroyed) must not drive the count below zero.
	Counter.store(Current + Delta < 0 ? 0 : Current + Delta, std::memory_order_relaxed);
}

void FWorldGridTaskWorker::SetNumWorkers(int32 Count)
{
	FScopeLock ScopeLock(&GetWorkerCountLock());
	NumWorkers.store(Count, std::memory_order_relaxed);
}

void FWorldGridTaskWorker::SetNumWorkingWorkers(int32 Count)
{
	FScopeLock ScopeLock(&GetWorkerCountLock());
	NumWorkingWorkers.store(Count, std::memory_order_relaxed);
}

void FWorldGridTaskWorker::ResetCounters()
{
	// Both counters are cleared under one hold of the lock, so no AddToCounter can land between
	// the two stores.
	FScopeLock ScopeLock(&GetWorkerCountLock());
	NumWorkers.store(0, std::memory_order_relaxed);
	NumWorkingWorkers.store(0, std::memory_order_relaxed);
}

FWorldGridTaskWorker::FWorldGridTaskWorker()
{
	AddToCounter(NumWorkers, 1);
}

FWorldGridTaskWorker::~FWorldGridTaskWorker()
{
	AddToCounter(NumWorkers, -1);
}

// Must run before the worker is handed to the pool. Without task data it returns with all members
// and flags as they were; with a null grid or a dead controller it clears both flags, so
// DoThreadedWork then queues no task.
void FWorldGridTaskWorker::Initialize(UGX_WorldGridController* InController, const TSharedPtr<FWorldGridTaskData>& InTaskData, UKestruneNavGrid* InGrid)
{
	if (!InTaskData.IsValid())
	{
		return;
	}
	TaskData = InTaskData;
	WorldGridController = InController;
	NavGrid.Reset(InGrid);
	const bool bValid = InGrid != nullptr && WorldGridController.IsValid();
	if (bValid)
	{
		// The controller's partition map and settings are the game thread's: the pool thread works on
		// what they were when the worker was queued.
		InitialNeighborNavGrids = GetNeighbors(InGrid);
		GridSize = WorldGridController.Get()->GetNavGenerationData().GridSize;
		ReplacedGridTileParts = InGrid->TakeReplacedGridTileParts();
	}
	// The release store pairs with the acquire load in DoThreadedWork: a pool thread that sees
	// true also sees the neighbours, grid size and task data written above. It therefore has to
	// stay below them.
	bIsValid.store(bValid, std::memory_order_release);
	// Raised when the work is set up, not when the thread starts, so the time spent waiting in the
	// pool already counts as working.
	bIsWorking.store(bValid, std::memory_order_release);
}

// Only asks for a stop. The run loop tests bIsValid between tasks, so a running task is completed
// first, and the caller still has to wait for bIsWorking to turn false. Because old parts are
// removed under the same lock, this call blocks until a removal in progress has ended.
void FWorldGridTaskWorker::Stop()
{
	FScopeLock ScopeLock(&WorkerLock);
	bIsValid.store(false, std::memory_order_release);
}

// Call only after bIsWorking has turned false, since the tasks read NavGrid, which is released
// here.
void FWorldGridTaskWorker::MarkDone()
{
	bIsDone = true;
	NavGrid.Reset();
	// The partition's new parts are linked and published: the parts they replaced, which planning could
	// use until now, let go of their neighbours (the neighbours dropped them in task 1), so that no
	// pair of them keeps the other alive.
	for (const TWeakPtr<FKestruneGridTilePart>& Replaced : ReplacedGridTileParts)
	{
		// The list holds weak pointers: a replaced part that has already died needs no unlinking
		// and is passed over.
		if (const TSharedPtr<FKestruneGridTilePart> Part = Replaced.Pin())
		{
			Part->ClearConnections();
		}
	}
	ReplacedGridTileParts.Reset();
}

void FWorldGridTaskWorker::DoThreadedWork()
{
	{
		// The inner block closes this profiling scope before bIsWorking is cleared below, so the
		// flag stays the last thing the thread touches.
		TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::DoThreadedWork");
		AddToCounter(NumWorkingWorkers, 1);
		if (bIsValid.load(std::memory_order_acquire))
		{
			// The bound includes NoTask, so the end marker is queued too and stops the loop below.
			// A worker stopped before it started queues nothing and goes straight to the end.
			for (int32 Task = TaskGetNeighbors; Task <= NoTask; ++Task)
			{
				TaskQueue.push_back(Task);
			}
		}
		CurrentTask = NoTask;
		if (!TaskQueue.empty())
		{
			CurrentTask = TaskQueue.front();
			TaskQueue.pop_front();
		}
		while (bIsValid.load(std::memory_order_acquire) && CurrentTask != NoTask)
		{
			ExecuteCurrentTask();
		}
		AddToCounter(NumWorkingWorkers, -1);
	}
	// Last write of this thread.
	bIsWorking.store(false, std::memory_order_release);
}

// Runs the current task, then moves the next one from the queue into CurrentTask. The order comes
// from the queue, not from the cases below.
void FWorldGridTaskWorker::ExecuteCurrentTask()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::ExecuteCurrentTask");
	switch (CurrentTask)
	{
	case TaskGetNeighbors:
		GetNeighbors();
		break;
	case TaskResetNeighborConnections:
		ResetNeighborConnections();
		break;
	case TaskRemoveOldGridTileParts:
	{
		// The one task that holds WorkerLock, so Stop cannot return while a part is out of one
		// island map but still in the other.
		FScopeLock ScopeLock(&WorkerLock);
		RemoveOldGridTileParts();
		break;
	}
	case TaskCollectGridTileParts:
		CollectGridTileParts();
		break;
	case TaskEstablishConnections:
		EstablishConnections();
		break;
	case TaskUpdateNeighboringConnections:
		UpdateNeighboringGridTileConnections();
		break;
	case TaskFloodFillConnections:
		FloodFillConnections();
		break;
	case TaskMakeShareablePointers:
		MakeShareablePointers();
		break;
	default:
		break;
	}

	// Cleared first, so that an empty queue ends the run loop instead of repeating the task just
	// done.
	CurrentTask = NoTask;
	if (!TaskQueue.empty())
	{
		CurrentTask = TaskQueue.front();
		TaskQueue.pop_front();
	}
}

// Looks partitions up through the controller, so Initialize calls it on the game thread. The task
// of the same name without a parameter only filters this result.
TArray<TWeakObjectPtr<UKestruneNavGrid>> FWorldGridTaskWorker::GetNeighbors(const UKestruneNavGrid* Grid) const
{
	TArray<TWeakObjectPtr<UKestruneNavGrid>> Neighbors;
	Neighbors.Reserve(27);
	const UGX_WorldGridController* Controller = WorldGridController.Get();
	if (Controller == nullptr || !IsValid(Grid))
	{
		return Neighbors;
	}
	TArray<FKestruneTile> AroundTiles;
	Grid->GetGridTile().GetAllNeighbours(AroundTiles);
	for (const FKestruneTile& Around : AroundTiles)
	{
		UKestruneNavGrid* Neighbor = Controller->FindNavGrid(Around);
		// Leaving out the grid itself keeps the partition from later resetting and linking against
		// its own parts.
		if (Neighbor != nullptr && Neighbor != Grid)
		{
			Neighbors.Add(Neighbor);
		}
	}
	return Neighbors;
}

// Drops partitions destroyed since the worker was queued. If the controller or the grid is gone
// the list stays empty, and the tasks that walk the neighbours then do nothing.
void FWorldGridTaskWorker::GetNeighbors()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::GetNeighbors");
	NeighborNavGrids.Reset();
	NeighborNavGrids.Reserve(27);
	if (!WorldGridController.IsValid() || NavGrid.Get() == nullptr || !IsValid(NavGrid.Get()))
	{
		return;
	}
	for (const TWeakObjectPtr<UKestruneNavGrid>& Neighbor : InitialNeighborNavGrids)
	{
		if (Neighbor.IsValid())
		{
			NeighborNavGrids.Add(Neighbor);
		}
	}
}

// Has to come before the connecting tasks: run after them, it would drop the links just made to
// the new parts.
void FWorldGridTaskWorker::ResetNeighborConnections()
{
	const UKestruneNavGrid* Grid = NavGrid.Get();
	for (const TWeakObjectPtr<UKestruneNavGrid>& Neighbor : NeighborNavGrids)
	{
		if (UKestruneNavGrid* NeighborGrid = Neighbor.Get())
		{
			NeighborGrid->ResetConnectionsToGridTile(Grid, GridTilePartsToMerge);
		}
	}
}

// Finds the old parts through the partition's entry in GridTilesToGridTileParts, so it must run
// before CollectGridTileParts replaces that entry. Afterwards the old parts could no longer be
// found and would stay in their islands.
void FWorldGridTaskWorker::RemoveOldGridTileParts()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::RemoveOldGridTileParts");
	const UKestruneNavGrid* Grid = NavGrid.Get();
	if (Grid == nullptr || !TaskData.IsValid())
	{
		return;
	}
	const TArray<TSharedPtr<FKestruneGridTilePart>>* OldParts = TaskData->GridTilesToGridTileParts.Find(Grid->GetGridTile());
	if (OldParts == nullptr)
	{
		return;
	}
	for (const TSharedPtr<FKestruneGridTilePart>& OldPart : *OldParts)
	{
		if (!ensureMsgf(OldPart != nullptr, TEXT("OldPart != nullptr")))
		{
			continue;
		}
		const TWeakPtr<FKestruneGridTilePart> Key(OldPart);
		const int32* IslandId = TaskData->GridTilePartToIslandId.Find(Key);
		if (IslandId == nullptr)
		{
			continue;
		}
		// Copied out first, because IslandId points into the map entry that the next line removes.
		const int32 OldIslandId = *IslandId;
		TaskData->GridTilePartToIslandId.Remove(Key);
		if (TSet<TWeakPtr<FKestruneGridTilePart>>* IslandParts = TaskData->IslandIdToGridTileParts.Find(OldIslandId))
		{
			IslandParts->Remove(Key);
		}
	}
}

// Resolves the weak neighbours anew at each call, so a partition destroyed during the run is
// skipped. The returned shared pointers keep the parts alive while the caller links them.
TArray<TArray<TSharedPtr<FKestruneGridTilePart>>> FWorldGridTaskWorker::GetLiveNeighborParts() const
{
	TArray<TArray<TSharedPtr<FKestruneGridTilePart>>> NeighborParts;
	for (const TWeakObjectPtr<UKestruneNavGrid>& Neighbor : NeighborNavGrids)
	{
		if (const UKestruneNavGrid* NeighborGrid = Neighbor.Get())
		{
			NeighborGrid->GetAllGridTileParts(NeighborParts.AddDefaulted_GetRef());
		}
	}
	return NeighborParts;
}

// Makes the outgoing half of the links, from the new parts to the neighbours' parts. Needs
// GridTileParts, which CollectGridTileParts fills.
void FWorldGridTaskWorker::EstablishConnections()
{
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTileParts)
	{
		EstablishConnectionsForGridTilePart(Part);
	}
}

void FWorldGridTaskWorker::EstablishConnectionsForGridTilePart(const TSharedPtr<FKestruneGridTilePart>& Part)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::EstablishConnectionsForGridTilePart");
	for (const TArray<TSharedPtr<FKestruneGridTilePart>>& NeighborParts : GetLiveNeighborParts())
	{
		TryConnect(GridTilePartsToMerge, NeighborParts, Part);
		TryConnectAir(GridTilePartsToMerge, NeighborParts, Part);
	}
}

// Makes the incoming half, from each neighbour part to the new parts. TryConnect and TryConnectAir
// write only to the part passed last, so without this task links would run one way.
void FWorldGridTaskWorker::UpdateNeighboringGridTileConnections()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::UpdateNeighboringGridTileConnections");
	for (const TArray<TSharedPtr<FKestruneGridTilePart>>& NeighborParts : GetLiveNeighborParts())
	{
		for (const TSharedPtr<FKestruneGridTilePart>& NeighborPart : NeighborParts)
		{
			TryConnect(GridTilePartsToMerge, GridTileParts, NeighborPart);
			TryConnectAir(GridTilePartsToMerge, GridTileParts, NeighborPart);
		}
	}
}

// Takes the part's outer border tiles on the side of the candidate's partition and asks whether
// the candidate has a path on any of them. On success OutTiles gets the whole border, not just the
// matching tiles; TryConnect narrows it down. On failure OutTiles is left alone.
bool FWorldGridTaskWorker::ShouldConnectGround(TArray<FKestruneTile>& OutTiles, const TSharedPtr<FKestruneGridTilePart>& Part,
	const TSharedPtr<FKestruneGridTilePart>& Candidate)
{
	if (!Part.IsValid() || !Candidate.IsValid())
	{
		return false;
	}
	TArray<FKestruneTile> BorderTiles = Part->GetOuterBorderTilesToGridTile(Candidate->GetGridTile());
	if (!Candidate->IsAnyPathTile(BorderTiles))
	{
		return false;
	}
	OutTiles = std::move(BorderTiles);
	return true;
}

// Adds one-way ground links from Part to the candidates, one for each shared border tile. Dirty
// parts are skipped on both sides.
void FWorldGridTaskWorker::TryConnect(TArray<TSharedPtr<FKestruneGridTilePart>>& MergeList, const TArray<TSharedPtr<FKestruneGridTilePart>>& Candidates,
	const TSharedPtr<FKestruneGridTilePart>& Part)
{
	if (!Part.IsValid() || Part->IsDirty())
	{
		return;
	}
	for (const TSharedPtr<FKestruneGridTilePart>& Candidate : Candidates)
	{
		if (!Candidate.IsValid() || Candidate->IsDirty())
		{
			continue;
		}
		TArray<FKestruneTile> BorderTiles;
		if (!ShouldConnectGround(BorderTiles, Part, Candidate))
		{
			continue;
		}
		// The candidate's lock is taken and released before the part's: never two part locks at once.
		for (const FKestruneTile& Tile : Candidate->FilterPathTiles(BorderTiles))
		{
			Part->AddGridTilePartConnection(Candidate, Tile);
			// AddUnique, since a part is reached again for each tile and each candidate but needs
			// merging only once.
			MergeList.AddUnique(Part);
		}
	}
}

// Collects the air border of each side facing the other's partition. TryConnectAir walks the own
// tiles and looks for partners among the other ones.
bool FWorldGridTaskWorker::ShouldConnectAir(TArray<FKestruneOctreeTile>& OutOwnTiles, TArray<FKestruneOctreeTile>& OutOtherTiles,
	const TSharedPtr<FKestruneGridTilePart>& Part, const TSharedPtr<FKestruneGridTilePart>& Candidate)
{
	if (!Part.IsValid() || !Candidate.IsValid())
	{
		return false;
	}
	OutOtherTiles = Candidate->GetAirBorderTilesToGridTile(Part->GetGridTile());
	OutOwnTiles = Part->GetAirBorderTilesToGridTile(Candidate->GetGridTile());
	return !OutOwnTiles.IsEmpty();
}

// Treats both tiles as cubes around their centres and compares the distance on each axis with the
// sum of the half sizes. Sizes 4 and 2 give a reach of 3: centres 3 apart touch, 3.5 apart do not.
// Equality counts, so sharing just an edge or a corner is enough.
bool FWorldGridTaskWorker::AreAirTilesTouching(const FKestruneOctreeTile& A, const FKestruneOctreeTile& B)
{
	const FVector CenterA = A.GetLocation();
	const FVector CenterB = B.GetLocation();
	const double Reach = double((float(A.GetOctreeSize()) + float(B.GetOctreeSize())) * 0.5f);
	return FMath::Abs(CenterA.X - CenterB.X) <= Reach && FMath::Abs(CenterA.Y - CenterB.Y) <= Reach && FMath::Abs(CenterA.Z - CenterB.Z) <= Reach;
}

// The air counterpart of TryConnect, again writing only to Part. Besides the link it stores, for
// each own border tile, which tiles across the border it touches; each own tile is tested against
// all the other side's tiles.
void FWorldGridTaskWorker::TryConnectAir(TArray<TSharedPtr<FKestruneGridTilePart>>& MergeList, const TArray<TSharedPtr<FKestruneGridTilePart>>& Candidates,
	const TSharedPtr<FKestruneGridTilePart>& Part)
{
	if (!Part.IsValid() || Part->IsDirty())
	{
		return;
	}
	for (const TSharedPtr<FKestruneGridTilePart>& Candidate : Candidates)
	{
		if (!Candidate.IsValid() || Candidate->IsDirty())
		{
			continue;
		}
		TArray<FKestruneOctreeTile> OwnTiles;
		TArray<FKestruneOctreeTile> OtherTiles;
		if (!ShouldConnectAir(OwnTiles, OtherTiles, Part, Candidate))
		{
			continue;
		}
		for (const FKestruneOctreeTile& OwnTile : OwnTiles)
		{
			const TArray<FKestruneOctreeTile> Touching =
				OtherTiles.FilterByPredicate([&OwnTile](const FKestruneOctreeTile& Other) { return AreAirTilesTouching(OwnTile, Other); });
			Part->AddAirGridTilePartConnection(Candidate, OwnTile);
			Part->AddValidAirBorderTileConnections(OwnTile, Touching);
			MergeList.AddUnique(Part);
		}
	}
}

void FWorldGridTaskWorker::FloodFillConnections()
{
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTileParts)
	{
		// Parts are handled one at a time against the live maps, so a later part sees the island
		// an earlier one was just given, and a part that touches two islands joins them.
		FloodFillConnections(TaskData, Part);
	}
	UKestrunePerformanceFunctionLibrary::StartTimer(TEXT("ComputeFlowFieldForIsland"));
	TSet<TSharedPtr<FKestruneGridTilePart>> Parts;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTileParts)
	{
		Parts.Add(Part);
	}
	// Only this partition's new parts get flow fields; those of the neighbours stay as they are.
	ComputeFlowFieldForIsland(Parts, GridSize);
	UKestrunePerformanceFunctionLibrary::StopTimer(TEXT("ComputeFlowFieldForIsland"));
}

void FWorldGridTaskWorker::FloodFillConnections(const TSharedPtr<FWorldGridTaskData>& InTaskData, const TWeakPtr<FKestruneGridTilePart>& StartGridTilePart)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::FloodFillConnections");
	if (!InTaskData.IsValid())
	{
		return;
	}
	const TSharedPtr<FKestruneGridTilePart> Part = StartGridTilePart.Pin();
	if (!ensureMsgf(Part.IsValid(), TEXT("StartGridTilePart is invalid, which should be impossible")))
	{
		return;
	}
	TArray<int32> IslandIds;
	// The result decides the case: no linked island starts a new one, one island simply takes the
	// part in, and several are merged into one.
	FindConnectedIslands(IslandIds, Part, InTaskData->GridTilePartToIslandId);
	if (IslandIds.IsEmpty())
	{
		CreateNewIsland(*InTaskData, Part);
	}
	else
	{
		MergeIslands(*InTaskData, IslandIds, Part);
	}
}

// Reads the worker-side links, which hold what this run has just connected before NotifyMerge
// passes it on. A linked part with no island id contributes nothing.
void FWorldGridTaskWorker::FindConnectedIslands(TArray<int32>& OutIslandIds, const TSharedPtr<FKestruneGridTilePart>& Part,
	const TMap<TWeakPtr<FKestruneGridTilePart>, int32>& GridTilePartToIslandId)
{
	const FKestruneGridTilePart::FPartConnectionMap Connections = Part->GetWorkerGridTilePartConnections();
	OutIslandIds.Reserve(Connections.Num());
	for (const auto& Pair : Connections)
	{
		if (!ensureMsgf(Pair.Key.IsValid(), TEXT("%s Neighbor GridTilePart is invalid during flood fill"), TEXT("SkarnWorldGridTaskWorker::FindConnectedIslands")))
		{
			continue;
		}
		if (const int32* IslandId = GridTilePartToIslandId.Find(TWeakPtr<FKestruneGridTilePart>(Pair.Key)))
		{
			// Ids must come out distinct: MergeIslands removes each absorbed island's entry and
			// would miss it when the same id came up again.
			OutIslandIds.AddUnique(*IslandId);
		}
	}
}

// Takes a released id before a fresh one. With NextIslandId at 7 and 5 on the free list, the new
// island is 5 and NextIslandId stays 7.
void FWorldGridTaskWorker::CreateNewIsland(FWorldGridTaskData& InTaskData, const TSharedPtr<FKestruneGridTilePart>& Part)
{
	int32 IslandId;
	if (!InTaskData.FreeIslandIds.IsEmpty())
	{
		IslandId = InTaskData.FreeIslandIds.Pop();
	}
	else
	{
		IslandId = InTaskData.NextIslandId++;
	}
	const TWeakPtr<FKestruneGridTilePart> Key(Part);
	InTaskData.GridTilePartToIslandId.Add(Key, IslandId);
	InTaskData.IslandIdToGridTileParts.FindOrAdd(IslandId).Add(Key);
	if (Part.IsValid())
	{
		Part->SetIslandId(IslandId);
	}
}

// Joins the listed islands under the lowest id and adds Part to it. For ids 5, 2 and 7 the target
// is 2, and 5 and 7 are freed in that order, so the next new island gets 7. With a single id
// nothing is absorbed and only Part is added.
void FWorldGridTaskWorker::MergeIslands(FWorldGridTaskData& InTaskData, const TArray<int32>& IslandIds, const TSharedPtr<FKestruneGridTilePart>& Part)
{
	if (IslandIds.IsEmpty())
	{
		return;
	}
	int32 Target = IslandIds[0];
	for (const int32 IslandId : IslandIds)
	{
		Target = FMath::Min(Target, IslandId);
	}
	TArray<TSet<TWeakPtr<FKestruneGridTilePart>>> Absorbed;
	for (const int32 IslandId : IslandIds)
	{
		if (IslandId == Target)
		{
			continue;
		}
		TSet<TWeakPtr<FKestruneGridTilePart>>* Parts = InTaskData.IslandIdToGridTileParts.Find(IslandId);
		if (!ensureMsgf(Parts != nullptr, TEXT("%s island %d has no parts entry"), TEXT("SkarnWorldGridTaskWorker::MergeIslands"), IslandId))
		{
			continue;
		}
		// The set is copied before its entry is removed, as Parts points into that entry.
		Absorbed.Add(*Parts);
		InTaskData.IslandIdToGridTileParts.Remove(IslandId);
		InTaskData.FreeIslandIds.AddUnique(IslandId);
	}
	// This reference is taken only after the removals, and nothing below adds to or removes from
	// the outer map, so it stays valid while the parts are moved.
	TSet<TWeakPtr<FKestruneGridTilePart>>& TargetParts = InTaskData.IslandIdToGridTileParts.FindOrAdd(Target);
	for (const TSet<TWeakPtr<FKestruneGridTilePart>>& Parts : Absorbed)
	{
		for (const TWeakPtr<FKestruneGridTilePart>& Moved : Parts)
		{
			// Add overwrites the old id under the same key. Expired parts are moved as well, so
			// that both maps keep agreeing; only the id stored on the part itself needs a live
			// object.
			InTaskData.GridTilePartToIslandId.Add(Moved, Target);
			if (const TSharedPtr<FKestruneGridTilePart> Pinned = Moved.Pin())
			{
				Pinned->SetIslandId(Target);
			}
			TargetParts.Add(Moved);
		}
	}
	const TWeakPtr<FKestruneGridTilePart> Key(Part);
	TargetParts.Add(Key);
	InTaskData.GridTilePartToIslandId.Add(Key, Target);
	if (Part.IsValid())
	{
		Part->SetIslandId(Target);
	}
}

void FWorldGridTaskWorker::ComputeFlowFieldForIsland(const TSet<TSharedPtr<FKestruneGridTilePart>>& Parts, int32 InGridSize)
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::ComputeFlowFieldForIsland");
	// The propagation runs on the part's air-cell graph (dense indices, links with their step costs
	// in connection order), with the costs, the last improving cell and the visited marks in flat
	// arrays; the records are written once at the end. The steps are those of a first-in first-out
	// pass over the maps: the same cells are queued in the same order, the same costs compared, and
	// each record is the one the last improvement of its cell writes.
	constexpr int32 Untouched = -1;
	constexpr int32 FirstSeed = -2; // a seed's entry is FirstSeed - its index among the seeds
	// Declared outside the loop so that their memory is reused from part to part; the contents are
	// set afresh for each one.
	std::vector<float> Costs;
	std::vector<int32> Writers;
	std::vector<int32> Queue;
	std::vector<uint8> Visited;
	for (const TSharedPtr<FKestruneGridTilePart>& Part : Parts)
	{
		if (!Part.IsValid())
		{
			continue;
		}
		const TSharedRef<const FKestruneAirTileGraph> GraphRef = Part->GetAirTileGraph();
		const FKestruneAirTileGraph& Graph = *GraphRef;
		if (!Graph.HasGround())
		{
			// No ground under any ground-air cell: every air cell points to its vertical neighbour and
			// nothing is passed on.
			std::deque<FKestruneOctreeTile> NoQueue;
			TSet<FKestruneOctreeTile> NoVisited;
			SeedFlowField(NoQueue, NoVisited, Part, InGridSize);
			continue;
		}
		const int32 Num = Graph.Num();
		if (Num == 0)
		{
			continue;
		}
		// Starts from the costs the part already has, which must be one per cell in dense index
		// order. A cell whose stored cost is not beaten keeps its writer untouched and so its old
		// record.
		Costs = Part->GetAirTileFlowFieldCosts();
		if (Costs.empty())
		{
			Costs.assign(size_t(Num), std::numeric_limits<float>::max());
		}
		Writers.assign(size_t(Num), Untouched);
		Visited.assign(size_t(Num), 0);
		// One slot per cell is enough as long as no two seeds share a cell, because the relaxation
		// queues a cell only when it has not been seen.
		Queue.resize(size_t(Num));
		int32 Tail = 0;
		const std::vector<FKestruneAirTileGraph::FSeed>& Seeds = Graph.GetSeeds();
		for (size_t Seed = 0; Seed < Seeds.size(); ++Seed)
		{
			const int32 Cell = Seeds[Seed].Cell;
			Costs[size_t(Cell)] = 0.0f;
			// Seed 0 is stored as -2 and seed 3 as -5; reading back, -2 - (-5) gives 3 again. Real
			// cell indices are never negative, so the three kinds of entry cannot be confused.
			Writers[size_t(Cell)] = FirstSeed - int32(Seed);
			Visited[size_t(Cell)] = 1;
			Queue[size_t(Tail++)] = Cell;
		}
		// Raw pointers into the vectors, valid because none of them is resized until the next
		// part.
		float* const Cost = Costs.data();
		int32* const Writer = Writers.data();
		uint8* const Seen = Visited.data();
		int32* const Items = Queue.data();
		const int32* const First = Graph.FirstLinks();
		// The relaxation, the same for both link layouts: Decode gives a link's target and step cost.
		const auto Relax = [&](const auto* Links, auto&& Decode) {
			for (int32 Head = 0; Head < Tail; ++Head)
			{
				const int32 Current = Items[Head];
				const float CurrentCost = Cost[Current];
				// First has one entry more than there are cells: with First[4] = 10 and First[5] =
				// 13, cell 4 owns links 10 to 12. Equal entries mean a cell without links.
				for (int32 Link = First[Current], End = First[Current + 1]; Link != End; ++Link)
				{
					int32 Next;
					float Weight;
					Decode(Links[Link], Next, Weight);
					const float NewCost = Weight + CurrentCost;
					// Strictly less, so on a tie the earlier writer stays and the link order
					// decides the direction.
					if (NewCost < Cost[Next])
					{
						Cost[Next] = NewCost;
						Writer[Next] = Current;
						// A cell is queued once. If it improves from 5 to 3 while waiting, it
						// passes on 3, since its cost is read at its turn; if it improves after
						// its turn, its cost and writer change but it is not queued again.
						if (!Seen[Next])
						{
							Seen[Next] = 1;
							Items[Tail++] = Next;
						}
					}
				}
			}
		};
		if (Graph.IsPacked())
		{
			const float* const Table = Graph.CostTable();
			Relax(Graph.PackedLinks(), [Table](uint32 Link, int32& Next, float& Weight) {
				// The target sits in the high bits and the cost table index in the low ones. With
				// 4 cost bits, 0x53 would mean target 5 and table entry 3.
				Next = int32(Link >> FKestruneAirTileGraph::PackedCostBits);
				Weight = Table[Link & FKestruneAirTileGraph::PackedCostMask];
			});
		}
		else
		{
			Relax(Graph.WideLinks(), [](const FKestruneAirTileGraph::FLink& Link, int32& Next, float& Weight) {
				Next = Link.Target;
				Weight = Link.Weight;
			});
		}
		// Records point along few distinct steps: their unit directions are kept by step (the same
		// normalisation of the same difference, so the same bits).
		struct FDirectionEntry
		{
			FVector Delta;
			FVector Direction;
			bool bSet = false;
		};
		FDirectionEntry Directions[64];
		// A small cache with one slot per hash value: a collision just recomputes and overwrites.
		// The returned reference is good only until the next call, so callers must copy the
		// direction at once.
		const auto DirectionOf = [&Directions](const FVector& Delta) -> const FVector& {
			const uint64 Hash = (std::bit_cast<uint64>(Delta.X) * 0x9E3779B97F4A7C15ull) ^ (std::bit_cast<uint64>(Delta.Y) * 0xC2B2AE3D27D4EB4Full)
				^ (std::bit_cast<uint64>(Delta.Z) * 0x165667B19E3779F9ull);
			FDirectionEntry& Entry = Directions[(Hash ^ (Hash >> 32)) & 63];
			// The full step is compared, since different steps can share a slot. Comparing bits
			// instead of values also tells 0.0 from -0.0.
			if (!Entry.bSet || std::bit_cast<uint64>(Entry.Delta.X) != std::bit_cast<uint64>(Delta.X)
				|| std::bit_cast<uint64>(Entry.Delta.Y) != std::bit_cast<uint64>(Delta.Y) || std::bit_cast<uint64>(Entry.Delta.Z) != std::bit_cast<uint64>(Delta.Z))
			{
				Entry.Delta = Delta;
				Entry.Direction = Delta.GetSafeNormal(1e-8);
				Entry.bSet = true;
			}
			return Entry.Direction;
		};
		Part->WriteAirTileFlowFields([&](int32 Position, FFlowFieldRecord& Record) {
			// Records are visited in map order while costs and writers use dense indices, so each
			// position has to be translated first.
			const int32 Cell = Graph.DenseIndexOfMapPosition(Position);
			const int32 From = Writer[Cell];
			if (From == Untouched)
			{
				return;
			}
			if (From <= FirstSeed)
			{
				const FKestruneAirTileGraph::FSeed& Seed = Seeds[size_t(FirstSeed - From)];
				Record.Direction = Seed.Direction;
				Record.Location = Seed.GroundCenter;
				Record.GroundTile = Seed.GroundTile;
				// A seed names itself as the next tile, which ends the chain of steps; from there
				// Location and GroundTile lead to the ground.
				Record.NextOctreeTile = Graph.GetCell(Cell);
				Record.Cost = 0.0f;
				return;
			}
			const FVector& FromCenter = Graph.GetCenter(From);
			// Points from the cell to the one that improved it, against the direction of
			// propagation, so following the records leads back towards a seed.
			Record.Direction = DirectionOf(FromCenter - Graph.GetCenter(Cell));
			Record.Location = FromCenter;
			// The record may still carry a ground tile from when this cell was a seed.
			Record.GroundTile.Reset();
			Record.NextOctreeTile = Graph.GetCell(From);
			Record.Cost = Cost[Cell];
		});
	}
}

// Works in two modes. If at least one ground-air tile has ground below it, those tiles get
// zero-cost records and go into Queue and Visited for a propagation. Otherwise all air tiles get a
// one-step record and both containers stay as they came in.
void FWorldGridTaskWorker::SeedFlowField(std::deque<FKestruneOctreeTile>& Queue, TSet<FKestruneOctreeTile>& Visited,
	const TSharedPtr<FKestruneGridTilePart>& Part, int32 InGridSize)
{
	bool bSeeded = false;
	for (const auto& Pair : Part->GetGroundAirTiles())
	{
		const FKestruneOctreeTile& GroundAirTile = Pair.Key;
		const TOptional<FKestruneTile> Ground = Part->FindGroundTileBelowAirTile(GroundAirTile);
		if (!Ground.IsSet())
		{
			continue;
		}
		Queue.push_back(GroundAirTile);
		bSeeded = true;
		const float TileSize = float(GroundAirTile.TileSize);
		const FKestruneTile& GroundTile = Ground.GetValue();
		// Tile index times size plus half a size gives the centre: with size 100, index 2 lies at
		// 250 and index -1 at -50.
		const FVector GroundCenter(double(float(GroundTile.X) * TileSize + TileSize * 0.5f), double(float(GroundTile.Y) * TileSize + TileSize * 0.5f),
			double(float(GroundTile.Z) * TileSize + TileSize * 0.5f));
		FFlowFieldRecord Record;
		Record.Direction = (GroundCenter - GroundAirTile.GetLocation()).GetSafeNormal(1e-8);
		Record.Location = GroundCenter;
		Record.GroundTile = GroundTile;
		Record.NextOctreeTile = GroundAirTile;
		Record.Cost = 0.0f;
		Part->SetAirTileFlowField(GroundAirTile, Record);
		Visited.Add(GroundAirTile);
	}
	if (bSeeded)
	{
		return;
	}
	for (const auto& Pair : Part->GetAirTiles())
	{
		const FKestruneOctreeTile& AirTile = Pair.Key;
		const FVector Center = AirTile.GetLocation();
		const FKestruneOctreeTile Vertical = SkarnNavGrid::FindClosestVerticalAirTile(Pair.Value, Center, InGridSize);
		const FVector VerticalCenter = Vertical.GetLocation();
		FFlowFieldRecord Record;
		Record.Direction = (Center - VerticalCenter).GetSafeNormal(1e-8);
		Record.Location = VerticalCenter;
		Record.NextOctreeTile = Vertical;
		// A flat cost, not a distance: nothing is summed up in this mode, and GroundTile is left
		// unset.
		Record.Cost = 1.0f;
		Part->SetAirTileFlowField(AirTile, Record);
	}
}

void FWorldGridTaskWorker::CollectGridTileParts()
{
	UKestruneNavGrid* Grid = NavGrid.Get();
	if (Grid == nullptr || !TaskData.IsValid())
	{
		return;
	}
	Grid->GetAllGridTileParts(GridTileParts);
	// Replaces the partition's previous list, and with it this map's hold on the old parts. The
	// last published copy still holds them until the next publication.
	TaskData->GridTilesToGridTileParts.Add(Grid->GetGridTile(), GridTileParts);
}

// Publishes whole copies, so a reader that keeps an older pointer never sees a map change under
// it. The maps are copied but the parts in them are shared. It has to come after the flood fill,
// or the islands would be published half updated; a run stopped earlier leaves the previous copies
// in place.
void FWorldGridTaskWorker::MakeShareablePointers()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::MakeShareablePointers");
	if (!TaskData.IsValid())
	{
		return;
	}
	TaskData->SharedGridTilePartToIslandId = MakeShared<FWorldGridTaskData::FGridTilePartToIslandIdMap>(TaskData->GridTilePartToIslandId);
	TaskData->SharedIslandIdToGridTileParts = MakeShared<FWorldGridTaskData::FIslandIdToGridTilePartsMap>(TaskData->IslandIdToGridTileParts);
	TaskData->SharedGridTilesToGridTileParts = MakeShared<FWorldGridTaskData::FGridTilesToGridTilePartsMap>(TaskData->GridTilesToGridTileParts);
}

// Passes the links built on the worker side of the listed parts over to their main-thread side.
// Meant for after the run, as the tasks still add to the list and to those links.
void FWorldGridTaskWorker::NotifyMerge()
{
	TRACE_CPUPROFILER_EVENT_SCOPE_STR("SkarnWorldGridTaskWorker::NotifyMerge");
	for (const TSharedPtr<FKestruneGridTilePart>& Part : GridTilePartsToMerge)
	{
		if (Part.IsValid())
		{
			Part->MergeWorkerThreadIntoMainThread();
		}
	}
}
