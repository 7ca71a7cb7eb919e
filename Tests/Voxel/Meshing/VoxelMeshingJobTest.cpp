/*
 * Checks that spreading a region's meshing over threads leaves the result unchanged, and that a
 * job completes whatever becomes of its work items. The job tests start a job on a pool they own,
 * wait for it with a limit, so that a hang becomes a failure, and then read its outcome. The last
 * test covers the region's index and bounds arithmetic, on which chunk order and lattice
 * coordinates rest.
 */
#include "Voxel/Meshing/VoxelMeshingJob.h"

#include "Core/Async/ThreadPool.h"
#include "Voxel/Terrain/VoxelTerrain.h"

#include <gtest/gtest.h>

#include <atomic>

namespace
{
	TSharedRef<const FVoxelTerrain> HillyTerrain(uint64 Seed)
	{
		FVoxelTerrainSettings Settings;
		Settings.Height.Amplitude = 900.0;
		Settings.Height.FeatureSize = 3000.0;
		FVoxelStampLayer Cave;
		Cave.Operation = EVoxelStampOperation::Remove;
		Cave.Center = FVector(700.0, 300.0, -200.0);
		Cave.Extent = FVector(450.0, 0.0, 0.0);
		Settings.Stamps.Add(Cave);
		return MakeShared<FVoxelTerrain>(Seed, Settings);
	}

	// Both corners are inclusive: 4 x 4 x 2 = 32 chunks.
	const FVoxelChunkRegion TestRegion(FIntVector(-2, -2, -1), FIntVector(1, 1, 0));

	int32 TotalTriangles(const TArray<FVoxelChunkMesh>& Chunks)
	{
		int32 Total = 0;
		for (const FVoxelChunkMesh& Chunk : Chunks)
		{
			Total += Chunk.NumTriangles();
		}
		return Total;
	}

	TEST(VoxelMeshingJob, AnyThreadCountGivesBitIdenticalMeshes)
	{
		for (EVoxelMeshingMode Mode : {EVoxelMeshingMode::Smooth, EVoxelMeshingMode::Blocky})
		{
			FVoxelMeshingParams Params;
			Params.ChunkSize = 16;
			Params.Mode = Mode;
			const TSharedRef<const FVoxelTerrain> Terrain = HillyTerrain(0x5EED5EED5EEDull);
			const TArray<FVoxelChunkMesh> Inline = FVoxelMeshingJob::MeshRegion(Terrain, TestRegion, Params, 0);
			const TArray<FVoxelChunkMesh> One = FVoxelMeshingJob::MeshRegion(Terrain, TestRegion, Params, 1);
			const TArray<FVoxelChunkMesh> Many = FVoxelMeshingJob::MeshRegion(Terrain, TestRegion, Params, 8);
			ASSERT_EQ(One.Num(), TestRegion.NumChunks());
			// Guards the hash comparisons below, which empty meshes would pass as well.
			EXPECT_GT(TotalTriangles(One), 1000);
			EXPECT_EQ(HashVoxelChunkMeshes(One), HashVoxelChunkMeshes(Many));
			EXPECT_EQ(HashVoxelChunkMeshes(One), HashVoxelChunkMeshes(Inline));
			// Result slots follow region order, not the order in which workers finish.
			for (int32 Index = 0; Index < One.Num(); ++Index)
			{
				EXPECT_EQ(One[Index].ChunkCoord, TestRegion.GetChunk(Index));
				EXPECT_EQ(Many[Index].ChunkCoord, TestRegion.GetChunk(Index));
			}

			// And the hash really sees the content: another seed gives other meshes.
			const TArray<FVoxelChunkMesh> Other = FVoxelMeshingJob::MeshRegion(HillyTerrain(0x5EED5EED5EEEull), TestRegion, Params, 8);
			EXPECT_NE(HashVoxelChunkMeshes(One), HashVoxelChunkMeshes(Other));
		}
	}

	TEST(VoxelMeshingJob, CompletesOnceWithCallback)
	{
		FQueuedThreadPool* Pool = FQueuedThreadPool::Allocate();
		ASSERT_TRUE(Pool->Create(4, 256 * 1024, TPri_Normal, TEXT("VoxelTest")));
		std::atomic<int32> Calls{0};
		TSharedRef<FVoxelMeshingJob> Job = MakeShared<FVoxelMeshingJob>(HillyTerrain(3), TestRegion, FVoxelMeshingParams());
		Job->Start(*Pool, [&Calls] { Calls.fetch_add(1); });
		ASSERT_TRUE(Job->Wait(60000));
		EXPECT_TRUE(Job->IsComplete());
		EXPECT_TRUE(Job->Succeeded());
		// Destroying the pool before Calls is read means its workers are gone, so a late second
		// callback would be counted too.
		Pool->Destroy();
		delete Pool;
		EXPECT_EQ(Calls.load(), 1);
		EXPECT_GT(TotalTriangles(Job->GetChunks()), 0);
	}

	TEST(VoxelMeshingJob, CancelledOrAbandonedChunksStillComplete)
	{
		// Cancelled before any thread ran: every chunk is skipped, the job still completes, and says so.
		{
			FQueuedThreadPool* Pool = FQueuedThreadPool::Allocate();
			ASSERT_TRUE(Pool->Create(2, 256 * 1024, TPri_Normal, TEXT("VoxelTest")));
			TSharedRef<FVoxelMeshingJob> Job = MakeShared<FVoxelMeshingJob>(HillyTerrain(3), TestRegion, FVoxelMeshingParams());
			// Cancelling before Start keeps the outcome independent of how fast the workers are.
			Job->Cancel();
			Job->Start(*Pool);
			ASSERT_TRUE(Job->Wait(60000));
			EXPECT_FALSE(Job->Succeeded());
			EXPECT_EQ(TotalTriangles(Job->GetChunks()), 0);
			Pool->Destroy();
			delete Pool;
		}
		// Queued on a pool that is already gone: abandoned items complete the job too.
		{
			FQueuedThreadPool* Pool = FQueuedThreadPool::Allocate();
			ASSERT_TRUE(Pool->Create(1, 256 * 1024, TPri_Normal, TEXT("VoxelTest")));
			Pool->Destroy();
			TSharedRef<FVoxelMeshingJob> Job = MakeShared<FVoxelMeshingJob>(HillyTerrain(3), TestRegion, FVoxelMeshingParams());
			// The pool object must outlive this call even though its threads are gone, so delete
			// comes last.
			Job->Start(*Pool);
			ASSERT_TRUE(Job->Wait(60000));
			EXPECT_FALSE(Job->Succeeded());
			delete Pool;
		}
	}

	TEST(VoxelChunkRegion, CountsAndOrdersItsChunks)
	{
		const FVoxelChunkRegion Region(FIntVector(-1, 2, 0), FIntVector(1, 3, 1));
		ASSERT_TRUE(Region.IsValid());
		ASSERT_EQ(Region.NumChunks(), 3 * 2 * 2);
		EXPECT_EQ(Region.GetChunk(0), FIntVector(-1, 2, 0));
		EXPECT_EQ(Region.GetChunk(1), FIntVector(0, 2, 0));
		// X runs fastest, then Y, then Z: with 3 chunks along X, index 3 starts the next Y row,
		// and 11 = 2 + 3 * (1 + 2 * 1) is the far corner.
		EXPECT_EQ(Region.GetChunk(3), FIntVector(-1, 3, 0));
		EXPECT_EQ(Region.GetChunk(11), FIntVector(1, 3, 1));

		EXPECT_FALSE(FVoxelChunkRegion(FIntVector(0, 0, 0), FIntVector(-1, 0, 0)).IsValid());
		EXPECT_EQ(FVoxelChunkRegion(FIntVector(0, 0, 0), FIntVector(-1, 0, 0)).NumChunks(), 0);
		// Far too many chunks (and a span that overflows int32) is refused instead of wrapping around.
		EXPECT_FALSE(FVoxelChunkRegion(FIntVector(MIN_int32, 0, 0), FIntVector(MAX_int32, 0, 0)).IsValid());
		// 1024 * 1024 * 2 = 2097152 chunks would fit an int32, so this refusal comes from a lower
		// limit on the count.
		EXPECT_FALSE(FVoxelChunkRegion(FIntVector(0, 0, 0), FIntVector(1023, 1023, 1)).IsValid());

		// Chunk coordinates whose lattice points would not fit an int32 are refused for meshing.
		EXPECT_TRUE(Region.FitsLattice(FVoxelMesher::MaxChunkSize));
		// MAX_int32 / 32 is 67108863. At chunk size 32 the chunk starts at 2147483616 and its far
		// side, 2147483648, is one past MAX_int32; at size 16 everything stays near half the
		// range.
		const FVoxelChunkRegion FarOut(FIntVector(0, 0, MAX_int32 / 32), FIntVector(0, 0, MAX_int32 / 32));
		EXPECT_TRUE(FarOut.IsValid());
		EXPECT_FALSE(FarOut.FitsLattice(32));
		EXPECT_TRUE(FarOut.FitsLattice(16));
		// This chunk starts exactly at MIN_int32, so its own points fit; the refusal shows that
		// room below the first point is required too.
		EXPECT_FALSE(FVoxelChunkRegion(FIntVector(MIN_int32 / 8, 0, 0), FIntVector(MIN_int32 / 8, 0, 0)).FitsLattice(8));
	}
}
