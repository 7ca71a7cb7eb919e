// The navigation grid's hot small pieces against what they wrap: world-to-tile conversion against plain
// floor division of doubles, a partition's worth of tile-map work with the tile hash against std::unordered_map,
// and the trace wrappers against the world's own queries on the same scene.
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/SkarnTrace.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestrunePathTileData.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"

#include "Core/Containers/Map.h"
#include "Core/Math/RandomStream.h"
#include "Engine/World/World.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <unordered_map>
#include <vector>

namespace
{
	// The fixed seed makes each call return the same sequence for the same Count, so the
	// conversion and its reference time identical input. X and Y span -50000 to 50000 and Z -5000
	// to 5000, so negative coordinates, where flooring and truncation differ, are covered too.
	std::vector<FVector> RandomLocations(int32 Count)
	{
		FRandomStream Stream(1234);
		std::vector<FVector> Locations;
		Locations.reserve(Count);
		for (int32 Index = 0; Index < Count; ++Index)
		{
			Locations.emplace_back(Stream.FRandRange(-50000.f, 50000.f), Stream.FRandRange(-50000.f, 50000.f), Stream.FRandRange(-5000.f, 5000.f));
		}
		return Locations;
	}

	void BM_WorldToTile(benchmark::State& State)
	{
		// Built before the loop, so generating the 4096 locations is not timed.
		const std::vector<FVector> Locations = RandomLocations(4096);
		for (auto _ : State)
		{
			for (const FVector& Location : Locations)
			{
				// 16 tiles of 100 units make a partition 1600 units wide, the divisor the
				// reference below writes out by hand. Changing either argument means changing that
				// divisor as well.
				benchmark::DoNotOptimize(UTileFunctionLibrary::GetGridTileByWorld(Location, 16, 100));
			}
		}
		State.SetItemsProcessed(State.iterations() * int64(Locations.size()));
	}
	BENCHMARK(BM_WorldToTile);

	// Reference: floor of the quotient in doubles, without the rounding rule.
	void BM_WorldToTile_Reference(benchmark::State& State)
	{
		const std::vector<FVector> Locations = RandomLocations(4096);
		for (auto _ : State)
		{
			for (const FVector& Location : Locations)
			{
				// The floor matters below zero: X = -50 gives -0.03125 and so partition -1, where
				// a plain cast to int32 would give 0 and merge the partitions on both sides of the
				// origin.
				benchmark::DoNotOptimize(FKestruneTile(int32(std::floor(Location.X / 1600.0)), int32(std::floor(Location.Y / 1600.0)),
					int32(std::floor(Location.Z / 1600.0))));
			}
		}
		State.SetItemsProcessed(State.iterations() * int64(Locations.size()));
	}
	BENCHMARK(BM_WorldToTile_Reference);

	// One partition of 16^3 tiles: fill a map of path tiles, then look every tile and its six faces up.
	void BM_PartitionTileMap(benchmark::State& State)
	{
		for (auto _ : State)
		{
			// The map is built and destroyed inside the timed loop, so allocation, filling and
			// teardown count along with the lookups.
			TMap<FKestruneTile, FKestrunePathTileData> Tiles;
			// 4096 is 16 * 16 * 16, the exact number of tiles added, so the map need not grow
			// while it is filled.
			Tiles.Reserve(4096);
			for (int32 X = 0; X < 16; ++X)
				for (int32 Y = 0; Y < 16; ++Y)
					for (int32 Z = 0; Z < 16; ++Z)
						Tiles.Add(FKestruneTile(X, Y, Z), FKestrunePathTileData(FKestruneTile(X, Y, Z), 100));
			int32 Found = 0;
			TArray<FKestruneTile> Neighbours;
			for (const auto& Pair : Tiles)
			{
				Pair.Key.GetSimpleNeighbours(Neighbours);
				for (const FKestruneTile& Neighbour : Neighbours)
				{
					// Tiles on the partition's faces have neighbours outside 0 to 15, so misses
					// are timed as well as hits. With six neighbours per tile, 4096 * 6 - 6 * 256
					// gives 23040 hits.
					Found += Tiles.Contains(Neighbour) ? 1 : 0;
				}
			}
			benchmark::DoNotOptimize(Found);
		}
		// An item is one tile, covering its insertion and all its neighbour lookups, not a single
		// lookup.
		State.SetItemsProcessed(State.iterations() * 4096);
	}
	BENCHMARK(BM_PartitionTileMap);

	// Lets std::unordered_map use the tile's own GetTypeHash, so the reference differs in the
	// container and not in the hash function.
	struct FTileHasher
	{
		size_t operator()(const FKestruneTile& Tile) const { return GetTypeHash(Tile); }
	};

	void BM_PartitionTileMap_Reference(benchmark::State& State)
	{
		for (auto _ : State)
		{
			std::unordered_map<FKestruneTile, FKestrunePathTileData, FTileHasher> Tiles;
			Tiles.reserve(4096);
			for (int32 X = 0; X < 16; ++X)
				for (int32 Y = 0; Y < 16; ++Y)
					for (int32 Z = 0; Z < 16; ++Z)
						Tiles.emplace(FKestruneTile(X, Y, Z), FKestrunePathTileData(FKestruneTile(X, Y, Z), 100));
			int32 Found = 0;
			TArray<FKestruneTile> Neighbours;
			for (const auto& Pair : Tiles)
			{
				Pair.first.GetSimpleNeighbours(Neighbours);
				for (const FKestruneTile& Neighbour : Neighbours)
				{
					Found += Tiles.count(Neighbour) != 0 ? 1 : 0;
				}
			}
			benchmark::DoNotOptimize(Found);
		}
		State.SetItemsProcessed(State.iterations() * 4096);
	}
	BENCHMARK(BM_PartitionTileMap_Reference);

	// A floor with a field of boxes, traced from above at random points.
	struct FTraceScene
	{
		FTestWorld World;
		// Holds on to World, so it must stay declared after it: members are built in declaration
		// order.
		FTestSceneBuilder Scene{World};
		std::vector<FVector> Points;
		FTraceProfile Profile;

		FTraceScene()
		{
			Scene.Floor(FVector(0.0, 0.0, 0.0), FVector2D(2000.0, 2000.0)).BoxField(FVector(0.0, 0.0, 0.0), FVector2D(1800.0, 1800.0), 200, 7);
			FRandomStream Stream(99);
			for (int32 Index = 0; Index < 1024; ++Index)
			{
				Points.emplace_back(Stream.FRandRange(-1800.f, 1800.f), Stream.FRandRange(-1800.f, 1800.f), 0.0);
			}
			Profile.CollisionProfile = FName(TEXT("Nav_SmallCharacter"));
			Profile.TraceType = ETraceType::Multi;
			NavGridDebug::DebugWorld = World.Get();
		}
		// The destructor body runs before the members are destroyed, so the global is cleared
		// while World still exists.
		~FTraceScene() { NavGridDebug::DebugWorld.Reset(); }
	};

	void BM_DoSweepTrace(benchmark::State& State)
	{
		FTraceScene Trace;
		const FTraceShapeArgs Sphere = SkarnTrace::MakeSphere(25.f);
		TArray<FHitResult> Hits;
		for (auto _ : State)
		{
			for (const FVector& Point : Trace.Points)
			{
				// Reset empties the array but keeps its memory, so later sweeps can reuse the
				// allocation.
				Hits.Reset();
				// Points lie at Z = 0, so each sweep runs from 300 down to -50 and passes through
				// the floor's height.
				SkarnTrace::DoSweepTrace(Hits, Point + FVector(0.0, 0.0, 300.0), Point - FVector(0.0, 0.0, 50.0), Trace.Profile, Sphere);
			}
			benchmark::DoNotOptimize(Hits.Num());
		}
		State.SetItemsProcessed(State.iterations() * int64(Trace.Points.size()));
	}
	BENCHMARK(BM_DoSweepTrace);

	// Reference: the world's own multi sweep with the same shape and parameters.
	void BM_DoSweepTrace_Reference(benchmark::State& State)
	{
		FTraceScene Trace;
		const FCollisionShape Sphere = FCollisionShape::MakeSphere(25.f);
		// Made once from the same profile, outside the timed loop, so the reference does not pay
		// for building parameters per sweep.
		const FCollisionQueryParams Params = SkarnTrace::MakeQueryParams(Trace.Profile);
		TArray<FHitResult> Hits;
		for (auto _ : State)
		{
			for (const FVector& Point : Trace.Points)
			{
				Trace.World->SweepMultiByProfile(Hits, Point + FVector(0.0, 0.0, 300.0), Point - FVector(0.0, 0.0, 50.0), FQuat::Identity,
					Trace.Profile.CollisionProfile, Sphere, Params);
			}
			benchmark::DoNotOptimize(Hits.Num());
		}
		State.SetItemsProcessed(State.iterations() * int64(Trace.Points.size()));
	}
	BENCHMARK(BM_DoSweepTrace_Reference);
}

// Defines main, so this file has to be built as its own program, apart from the other benchmark
// files that end with the same macro.
BENCHMARK_MAIN();
