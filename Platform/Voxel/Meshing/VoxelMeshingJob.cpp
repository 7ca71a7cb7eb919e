/*
 * Runs a meshing job as one self-deleting work item per chunk, each writing only its own slot of
 * the chunk array. An item ends by being meshed, skipped after a cancel or abandoned by the pool,
 * and on each of these paths it reports once to ChunkFinished. That countdown lets the last item
 * to report complete the job, on whichever thread it runs. The counter must therefore be set
 * before an item can report.
 */
#include "Voxel/Meshing/VoxelMeshingJob.h"

#include "Core/Async/ThreadPool.h"
#include "Core/HAL/PlatformTime.h"
#include "Voxel/Terrain/VoxelTerrain.h"

// One chunk of a job. Holds the job alive until it has run or been abandoned, then deletes itself.
class FVoxelMeshingJob::FChunkWork final : public IQueuedWork
{
public:
	FChunkWork(TSharedRef<FVoxelMeshingJob> InJob, int32 InIndex) : Job(MoveTemp(InJob)), Index(InIndex) {}

	void DoThreadedWork() override
	{
		Job->RunChunk(Index);
		delete this;
	}

	void Abandon() override
	{
		Job->ChunkFinished(false);
		delete this;
	}

	const TCHAR* GetDebugName() const override { return TEXT("VoxelChunkMeshing"); }

private:
	TSharedRef<FVoxelMeshingJob> Job;
	int32 Index;
};

FVoxelMeshingJob::FVoxelMeshingJob(TSharedRef<const FVoxelTerrain> InTerrain, const FVoxelChunkRegion& InRegion,
	const FVoxelMeshingParams& InParams)
	: Terrain(MoveTemp(InTerrain))
	, Region(InRegion)
	, Params(InParams)
{
	// Sized once, before work is queued, so threads can fill separate elements without the array
	// moving under them.
	Chunks.SetNum(Region.NumChunks());
	for (int32 Index = 0; Index < Chunks.Num(); ++Index)
	{
		Chunks[Index].ChunkCoord = Region.GetChunk(Index);
	}
}

void FVoxelMeshingJob::Start(FQueuedThreadPool& Pool, TFunction<void()> InOnComplete)
{
	OnComplete = MoveTemp(InOnComplete);
	StartSeconds = FPlatformTime::Seconds();
	const int32 Count = Chunks.Num();
	if (Count == 0)
	{
		// An empty region has no item to count down, so a count of 1 and one direct call send it
		// through the normal completion path, event and callback included.
		Remaining.store(1);
		ChunkFinished(true);
		return;
	}
	// Stored before the first item is queued, as a worker may finish its chunk while this loop is
	// still adding others.
	Remaining.store(Count);
	TSharedRef<FVoxelMeshingJob> Self = AsShared();
	for (int32 Index = 0; Index < Count; ++Index)
	{
		Pool.AddQueuedWork(new FChunkWork(Self, Index), EQueuedWorkPriority::Normal);
	}
}

void FVoxelMeshingJob::RunOnThisThread()
{
	StartSeconds = FPlatformTime::Seconds();
	const int32 Count = Chunks.Num();
	Remaining.store(Count > 0 ? Count : 1);
	if (Count == 0)
	{
		ChunkFinished(true);
	}
	for (int32 Index = 0; Index < Count; ++Index)
	{
		RunChunk(Index);
	}
}

void FVoxelMeshingJob::RunChunk(int32 Index)
{
	// Tested once per chunk: a chunk already inside MeshChunk runs to its end and counts as
	// meshed.
	if (IsCancelled())
	{
		ChunkFinished(false);
		return;
	}
	FVoxelMesher::MeshChunk(*Terrain, Chunks[Index].ChunkCoord, Params, Chunks[Index]);
	ChunkFinished(true);
}

void FVoxelMeshingJob::ChunkFinished(bool bMeshed)
{
	if (!bMeshed)
	{
		Skipped.fetch_add(1, std::memory_order_relaxed);
	}
	// The last item to finish publishes every chunk: the acq_rel decrement orders the other items'
	// writes before the completion that readers acquire.
	if (Remaining.fetch_sub(1, std::memory_order_acq_rel) != 1)
	{
		return;
	}
	// One thread gets here: with three chunks the decrements return 3, 2 and 1, and the one that
	// sees 1 goes on. The time is written before the release store of bComplete, so a reader that
	// sees the flag also sees the time.
	BuildSeconds = FPlatformTime::Seconds() - StartSeconds;
	TFunction<void()> Callback = MoveTemp(OnComplete);
	bComplete.store(true, std::memory_order_release);
	CompleteEvent.Trigger();
	if (Callback)
	{
		Callback();
	}
}

bool FVoxelMeshingJob::Wait(uint32 TimeoutMs)
{
	return IsComplete() || CompleteEvent.Wait(TimeoutMs);
}

bool FVoxelMeshingJob::Succeeded() const
{
	return IsComplete() && Skipped.load(std::memory_order_relaxed) == 0;
}

TArray<FVoxelChunkMesh> FVoxelMeshingJob::MeshRegion(const TSharedRef<const FVoxelTerrain>& Terrain, const FVoxelChunkRegion& Region,
	const FVoxelMeshingParams& Params, int32 NumThreads)
{
	TSharedRef<FVoxelMeshingJob> Job = MakeShared<FVoxelMeshingJob>(Terrain, Region, Params);
	if (NumThreads <= 0)
	{
		Job->RunOnThisThread();
		return Job->TakeChunks();
	}
	FQueuedThreadPool* Pool = FQueuedThreadPool::Allocate();
	if (!Pool->Create(uint32(NumThreads), 256 * 1024, TPri_Normal, TEXT("VoxelMeshing")))
	{
		delete Pool;
		Job->RunOnThisThread();
		return Job->TakeChunks();
	}
	Job->Start(*Pool);
	Job->Wait();
	// Destroyed after the wait, when no chunk is left in the queue to be abandoned.
	Pool->Destroy();
	delete Pool;
	return Job->TakeChunks();
}
