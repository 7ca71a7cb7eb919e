// Meshing every chunk of a region on a worker pool.
//
// Provides: a job that queues one work item per chunk on a FQueuedThreadPool and collects the meshes in
// region order, a completion event and a flag, cancellation, and a one-call blocking form. Each chunk is
// a pure function of the terrain, so the result is bit-identical for any number of pool threads.
// Leaves out: priorities between chunks (all are queued at once, in region order).
#pragma once

#include "Core/CoreTypes.h"
#include "Core/Containers/Array.h"
#include "Core/HAL/Event.h"
#include "Core/Templates/Function.h"
#include "Core/Templates/SharedPointer.h"
#include "Core/Templates/Utility.h"
#include "Voxel/Meshing/VoxelChunkMesh.h"
#include "Voxel/Meshing/VoxelChunkRegion.h"
#include "Voxel/Meshing/VoxelMesher.h"

#include <atomic>

class FQueuedThreadPool;
class FVoxelTerrain;

class FVoxelMeshingJob : public TSharedFromThis<FVoxelMeshingJob>
{
public:
	// The region and params must be valid (FVoxelChunkRegion::IsValid, FVoxelMesher::ValidateParams).
	FVoxelMeshingJob(TSharedRef<const FVoxelTerrain> InTerrain, const FVoxelChunkRegion& InRegion, const FVoxelMeshingParams& InParams);

	// Queues the chunks on Pool; call once. The job keeps itself alive until every item has run or been
	// abandoned, so the caller may drop it early. OnComplete, when set, runs once on the pool thread that
	// finishes the last chunk (or on the caller when nothing was left to queue). Any thread.
	void Start(FQueuedThreadPool& Pool, TFunction<void()> OnComplete = nullptr);

	// Meshes every chunk on the calling thread, then completes.
	void RunOnThisThread();

	// Items not started yet skip their work. Any thread.
	void Cancel() { bCancelled.store(true, std::memory_order_relaxed); }
	bool IsCancelled() const { return bCancelled.load(std::memory_order_relaxed); }

	bool IsComplete() const { return bComplete.load(std::memory_order_acquire); }

	// Blocks until complete or the time is up; true when complete. Any thread but a pool thread of the job.
	bool Wait(uint32 TimeoutMs = FEvent::WaitForever);

	// True when complete with every chunk meshed (none cancelled or abandoned by a pool being destroyed).
	bool Succeeded() const;

	// Only once complete. The meshes in region order; chunks that were skipped are empty.
	const TArray<FVoxelChunkMesh>& GetChunks() const { return Chunks; }
	TArray<FVoxelChunkMesh> TakeChunks() { return MoveTemp(Chunks); }

	const FVoxelChunkRegion& GetRegion() const { return Region; }
	const FVoxelMeshingParams& GetParams() const { return Params; }

	// Seconds from Start (or RunOnThisThread) to completion.
	double GetBuildSeconds() const { return BuildSeconds; }

	// Meshes Region on a pool of NumThreads threads made for the call (NumThreads 0 meshes on the caller)
	// and returns the meshes in region order. Any thread.
	static TArray<FVoxelChunkMesh> MeshRegion(const TSharedRef<const FVoxelTerrain>& Terrain, const FVoxelChunkRegion& Region,
		const FVoxelMeshingParams& Params, int32 NumThreads);

private:
	class FChunkWork;

	void RunChunk(int32 Index);
	void ChunkFinished(bool bMeshed);

	TSharedRef<const FVoxelTerrain> Terrain;
	FVoxelChunkRegion Region;
	FVoxelMeshingParams Params;
	TArray<FVoxelChunkMesh> Chunks;
	TFunction<void()> OnComplete;
	double StartSeconds = 0.0;
	double BuildSeconds = 0.0;
	std::atomic<int32> Remaining{0};
	std::atomic<int32> Skipped{0};
	std::atomic<bool> bCancelled{false};
	std::atomic<bool> bComplete{false};
	FEvent CompleteEvent{true};
};
