// Sphere queries of interaction size (3 m) against a field of foliage instances (boxes of 0.5 to 3 m
// over 2 km by 2 km), through the grid query's spatial hash and through a plain scan of the same boxes.
//
//   PluginsBenchmarks --benchmark_counters_tabular=true
// Compare items_per_second (queries per second) of BM_SpatialHashSphere with BM_LinearScanSphere at the
// same instance count.

#include <benchmark/benchmark.h>

#include <vector>

#include "Core/Math/RandomStream.h"
#include "ZIDereVidad/GX_GridQuerySpatialHash.h"

namespace
{
	constexpr int32 NumQueries = 1024;
	constexpr double QueryRadius = 300.0;

	struct FField
	{
		std::vector<FBox> Boxes;
		std::vector<FVector> Queries;
	};

	FField MakeField(int32 NumInstances)
	{
		FField Field;
		FRandomStream Random(77);
		for (int32 Index = 0; Index < NumInstances; ++Index)
		{
			const FVector Center(Random.FRandRange(-100000.f, 100000.f), Random.FRandRange(-100000.f, 100000.f), Random.FRandRange(-200.f, 200.f));
			const double Half = Random.FRandRange(25.f, 150.f);
			Field.Boxes.push_back(FBox::BuildAABB(Center, FVector(Half, Half, Half)));
		}
		for (int32 Index = 0; Index < NumQueries; ++Index)
		{
			Field.Queries.emplace_back(Random.FRandRange(-100000.f, 100000.f), Random.FRandRange(-100000.f, 100000.f), 0.0);
		}
		return Field;
	}

	void BM_SpatialHashSphere(benchmark::State& State)
	{
		const FField Field = MakeField(int32(State.range(0)));
		FGX_GridQuerySpatialHash Hash;
		for (int32 Index = 0; Index < int32(Field.Boxes.size()); ++Index)
		{
			Hash.Add(Field.Boxes[size_t(Index)], FGX_GridQueryItem{nullptr, 0, Index});
		}
		TArray<FGX_GridQueryItem> Items;
		int64 Found = 0;
		for (auto _ : State)
		{
			for (const FVector& Center : Field.Queries)
			{
				Items.Reset();
				Hash.QuerySphere(Center, QueryRadius, Items);
				Found += Items.Num();
			}
		}
		benchmark::DoNotOptimize(Found);
		State.SetItemsProcessed(State.iterations() * NumQueries);
	}

	void BM_LinearScanSphere(benchmark::State& State)
	{
		const FField Field = MakeField(int32(State.range(0)));
		TArray<FGX_GridQueryItem> Items;
		int64 Found = 0;
		const double RadiusSquared = QueryRadius * QueryRadius;
		for (auto _ : State)
		{
			for (const FVector& Center : Field.Queries)
			{
				Items.Reset();
				for (int32 Index = 0; Index < int32(Field.Boxes.size()); ++Index)
				{
					const FBox& Box = Field.Boxes[size_t(Index)];
					if (FVector::DistSquared(Center.ComponentMax(Box.Min).ComponentMin(Box.Max), Center) <= RadiusSquared)
					{
						Items.Add(FGX_GridQueryItem{nullptr, 0, Index});
					}
				}
				Found += Items.Num();
			}
		}
		benchmark::DoNotOptimize(Found);
		State.SetItemsProcessed(State.iterations() * NumQueries);
	}
}

BENCHMARK(BM_SpatialHashSphere)->Arg(10000)->Arg(100000);
BENCHMARK(BM_LinearScanSphere)->Arg(10000)->Arg(100000);
BENCHMARK_MAIN();
