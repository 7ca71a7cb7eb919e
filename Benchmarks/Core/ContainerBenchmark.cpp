// TMap/TSet against std::unordered_map/std::unordered_set on tile-like keys (three int32 hashed with
// the HashCombine chain that tiles use), in the same run: adding into an empty container, finding present keys and finding
// absent keys. The std containers use the same hash function, so the comparison is of the tables.
#include "Core/Containers/Map.h"
#include "Core/Containers/Set.h"

#include <benchmark/benchmark.h>

#include <random>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace
{
	struct FTileKey
	{
		int32 X = 0;
		int32 Y = 0;
		int32 Z = 0;
		// Compares all three coordinates; the hash tables need it to tell apart keys whose hashes
		// collide.
		bool operator==(const FTileKey&) const = default;
	};

	FORCEINLINE uint32 GetTypeHash(const FTileKey& Key)
	{
		// The global scope must be named, because this overload hides the int32 ones inside the
		// namespace.
		return HashCombine(HashCombine(HashCombine(0, ::GetTypeHash(Key.X)), ::GetTypeHash(Key.Y)), ::GetTypeHash(Key.Z));
	}

	// Passes the same 32-bit hash on to the std containers, which take a hasher type instead of
	// looking up GetTypeHash.
	struct FTileKeyHasher
	{
		SIZE_T operator()(const FTileKey& Key) const { return GetTypeHash(Key); }
	};

	// Tiles of a navigation grid around the origin, in a shuffled visiting order (as a flood fill or
	// a path search would touch them), plus tiles just outside it for misses.
	struct FKeys
	{
		std::vector<FTileKey> Present;
		std::vector<FTileKey> Absent;
	};

	// Builds the keys for a size on first request and then returns the cached set, so the
	// benchmarks of one size share the same keys in the same order. The reference stays valid when
	// other sizes are added, since unordered_map does not move its elements on a rehash.
	const FKeys& KeysFor(int64 Count)
	{
		static std::unordered_map<int64, FKeys> Cache;
		FKeys& Keys = Cache[Count];
		if (Keys.Present.empty())
		{
			int32 Side = 1;
			// Finds the smallest square side whose four layers hold Count tiles: 1000 gives 16 (15
			// x 15 x 4 is only 900), 10000 gives 50 and 100000 gives 159. The cast keeps the
			// product in 64 bits.
			while (static_cast<int64>(Side) * Side * 4 < Count)
			{
				++Side;
			}
			// Each loop level tests the size too, so filling stops at exactly Count keys. For
			// 1000, three layers of 256 are full and the last gets 232.
			for (int32 Z = 0; Z < 4 && static_cast<int64>(Keys.Present.size()) < Count; ++Z)
			{
				// Runs over exactly Side values for odd and even sides: 16 gives -8 to 7, 159
				// gives -79 to 79.
				for (int32 Y = -Side / 2; Y < Side - Side / 2 && static_cast<int64>(Keys.Present.size()) < Count; ++Y)
				{
					for (int32 X = -Side / 2; X < Side - Side / 2 && static_cast<int64>(Keys.Present.size()) < Count; ++X)
					{
						Keys.Present.push_back({X, Y, Z});
						// Z of 100 to 103 never meets the present layers 0 to 3, so these keys are
						// sure misses with otherwise similar coordinates.
						Keys.Absent.push_back({X, Y, Z + 100});
					}
				}
			}
			// The fixed seed repeats the order on every run. The second shuffle continues the same
			// generator, so the two lists are permuted differently.
			std::mt19937 Random(7);
			std::shuffle(Keys.Present.begin(), Keys.Present.end(), Random);
			std::shuffle(Keys.Absent.begin(), Keys.Absent.end(), Random);
		}
		return Keys;
	}

	void BM_TMap_Add(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		for (auto _ : State)
		{
			// Made inside the timed loop, so growth from empty and destruction are both measured.
			TMap<FTileKey, int32> Map;
			int32 Value = 0;
			for (const FTileKey& Key : Keys.Present)
			{
				Map.Add(Key, ++Value);
			}
			benchmark::DoNotOptimize(Map);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	void BM_StdMap_Add(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		for (auto _ : State)
		{
			std::unordered_map<FTileKey, int32, FTileKeyHasher> Map;
			int32 Value = 0;
			for (const FTileKey& Key : Keys.Present)
			{
				// Overwrites the value of an existing key, as TMap::Add does; the keys here are
				// distinct, so each call inserts.
				Map.insert_or_assign(Key, ++Value);
			}
			benchmark::DoNotOptimize(Map);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	template <bool bHit>
	void BM_TMap_Find(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		// Filled before the timed loop, so only lookups are measured.
		TMap<FTileKey, int32> Map;
		int32 Value = 0;
		for (const FTileKey& Key : Keys.Present)
		{
			Map.Add(Key, ++Value);
		}
		// Hits are probed in the order in which they were inserted. Both lists have the same
		// length, so the item count holds for either.
		const std::vector<FTileKey>& Probes = bHit ? Keys.Present : Keys.Absent;
		for (auto _ : State)
		{
			// Using the found value makes a hit read the stored element. With 1000 keys the hits
			// sum to 500500 and the misses to 0.
			int64 Sum = 0;
			for (const FTileKey& Key : Probes)
			{
				if (const int32* Found = Map.Find(Key))
				{
					Sum += *Found;
				}
			}
			benchmark::DoNotOptimize(Sum);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	template <bool bHit>
	void BM_StdMap_Find(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		std::unordered_map<FTileKey, int32, FTileKeyHasher> Map;
		int32 Value = 0;
		for (const FTileKey& Key : Keys.Present)
		{
			Map.insert_or_assign(Key, ++Value);
		}
		const std::vector<FTileKey>& Probes = bHit ? Keys.Present : Keys.Absent;
		for (auto _ : State)
		{
			int64 Sum = 0;
			for (const FTileKey& Key : Probes)
			{
				const auto Found = Map.find(Key);
				if (Found != Map.end())
				{
					Sum += Found->second;
				}
			}
			benchmark::DoNotOptimize(Sum);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	void BM_TSet_Add(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		for (auto _ : State)
		{
			TSet<FTileKey> Set;
			for (const FTileKey& Key : Keys.Present)
			{
				Set.Add(Key);
			}
			benchmark::DoNotOptimize(Set);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	void BM_StdSet_Add(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		for (auto _ : State)
		{
			std::unordered_set<FTileKey, FTileKeyHasher> Set;
			for (const FTileKey& Key : Keys.Present)
			{
				Set.insert(Key);
			}
			benchmark::DoNotOptimize(Set);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	// Probes present keys only, so Found ends equal to the number of keys; absent keys are
	// measured on the maps alone.
	void BM_TSet_Find(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		TSet<FTileKey> Set;
		for (const FTileKey& Key : Keys.Present)
		{
			Set.Add(Key);
		}
		for (auto _ : State)
		{
			int64 Found = 0;
			for (const FTileKey& Key : Keys.Present)
			{
				Found += Set.Contains(Key) ? 1 : 0;
			}
			benchmark::DoNotOptimize(Found);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}

	void BM_StdSet_Find(benchmark::State& State)
	{
		const FKeys& Keys = KeysFor(State.range(0));
		std::unordered_set<FTileKey, FTileKeyHasher> Set;
		for (const FTileKey& Key : Keys.Present)
		{
			Set.insert(Key);
		}
		for (auto _ : State)
		{
			int64 Found = 0;
			for (const FTileKey& Key : Keys.Present)
			{
				// Yields 0 or 1, as a set holds a key at most once.
				Found += Set.count(Key);
			}
			benchmark::DoNotOptimize(Found);
		}
		State.SetItemsProcessed(State.iterations() * State.range(0));
	}
}

// Expands to chained calls giving sizes 1000, 10000 and 100000, so it only works after an arrow on
// a registered benchmark.
#define KESTRUNE_CONTAINER_SIZES RangeMultiplier(10)->Range(1000, 100000)

BENCHMARK(BM_TMap_Add)->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_StdMap_Add)->KESTRUNE_CONTAINER_SIZES;
// The given name replaces the template spelling in the report, so hits and misses can be picked by
// a filter on it.
BENCHMARK(BM_TMap_Find<true>)->Name("BM_TMap_FindHit")->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_StdMap_Find<true>)->Name("BM_StdMap_FindHit")->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_TMap_Find<false>)->Name("BM_TMap_FindMiss")->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_StdMap_Find<false>)->Name("BM_StdMap_FindMiss")->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_TSet_Add)->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_StdSet_Add)->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_TSet_Find)->KESTRUNE_CONTAINER_SIZES;
BENCHMARK(BM_StdSet_Find)->KESTRUNE_CONTAINER_SIZES;

BENCHMARK_MAIN();
