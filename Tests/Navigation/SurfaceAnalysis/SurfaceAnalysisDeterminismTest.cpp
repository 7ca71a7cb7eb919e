// A partition's analysis gives the same tiles, points, connections, costs, islands and parts whatever
// the number of analyser threads and whatever order the partitions are queued and finish in.
#include "Core/Async/ThreadPool.h"
#include "Core/HAL/PlatformProcess.h"
#include "Navigation/SurfaceAnalysis/SurfaceAnalysisTestSupport.h"

#include <gtest/gtest.h>

#include <memory>
#include <thread>

namespace
{
	// Analyses every partition of Locations on a pool of NumThreads threads, queued in the given order;
	// returns the digests in the order of Locations.
	TArray<uint64> AnalyzeOnPool(FSurfaceAnalysisScene& Scene, const TArray<FVector>& Locations, uint32 NumThreads, bool bReverse)
	{
		std::unique_ptr<FQueuedThreadPool> Pool(FQueuedThreadPool::Allocate());
		EXPECT_TRUE(Pool->Create(NumThreads, 256 * 1024, TPri_Normal, TEXT("SurfaceAnalysisTestPool")));
		TArray<TSharedPtr<FInspectableAnalyzerWorker>> Workers;
		for (const FVector& Location : Locations)
		{
			TSharedPtr<FInspectableAnalyzerWorker> Worker = MakeShared<FInspectableAnalyzerWorker>();
			Worker->Analyze(Scene.MakeGrid(Location), Scene.Data());
			Workers.Add(Worker);
		}
		for (int32 I = 0; I < Workers.Num(); ++I)
		{
			Pool->AddQueuedWork(Workers[bReverse ? Workers.Num() - 1 - I : I].Get());
		}
		for (const TSharedPtr<FInspectableAnalyzerWorker>& Worker : Workers)
		{
			while (Worker->IsWorking())
			{
				FPlatformProcess::Sleep(0.001f);
			}
		}
		Pool->Destroy();
		TArray<uint64> Hashes;
		for (const TSharedPtr<FInspectableAnalyzerWorker>& Worker : Workers)
		{
			Hashes.Add(HashAnalysis(*Worker));
		}
		return Hashes;
	}
}

TEST(SurfaceAnalysisDeterminism, SameResultsWithOneAndManyThreadsInAnyOrder)
{
	FSurfaceAnalysisScene Scene(8);
	Scene.Scene()
		.VoxelHill(FVector(800.0, 800.0, 200.0), 700.0, 450.0, EVoxelMeshingMode::Smooth)
		.Stairs(FVector(100.0, 1300.0, 200.0), 6, 30.0, 60.0, 200.0)
		.Wall(FVector(1200.0, 300.0, 200.0), 300.0, 300.0);
	// Eight partitions of 800 units around the hill, ground and air alike.
	TArray<FVector> Locations;
	for (const double X : {400.0, 1200.0})
	{
		for (const double Y : {400.0, 1200.0})
		{
			for (const double Z : {400.0, 1200.0})
			{
				Locations.Add(FVector(X, Y, Z));
			}
		}
	}
	const uint32 ManyThreads = FMath::Max(4u, std::thread::hardware_concurrency());
	const TArray<uint64> Single = AnalyzeOnPool(Scene, Locations, 1, false);
	const TArray<uint64> Many = AnalyzeOnPool(Scene, Locations, ManyThreads, false);
	const TArray<uint64> ManyReversed = AnalyzeOnPool(Scene, Locations, ManyThreads, true);
	ASSERT_EQ(Single.Num(), Locations.Num());
	for (int32 I = 0; I < Locations.Num(); ++I)
	{
		EXPECT_EQ(Single[I], Many[I]) << "partition " << I;
		EXPECT_EQ(Single[I], ManyReversed[I]) << "partition " << I;
	}
	// The digests tell partitions apart, so equal digests mean equal results and not an empty digest.
	EXPECT_NE(Single[0], Single[1]);
	// The pool result equals the analysis on the test's own thread.
	EXPECT_EQ(Single[0], HashAnalysis(*Scene.Analyze(Locations[0])));
}
