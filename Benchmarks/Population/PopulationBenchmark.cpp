// The character population's costs.
//
// BM_RecordsWithinBounds/<records>: GetCharactersWithinBounds through the manager's two-level hash grid
// against a linear scan of the same records with the same test (centre strictly inside the box in X and
// Y), alternating query by query in one run. Records lie at seeded random points, 5 per zone of 10000
// (the terrain's seeded heights as Z), so the area grows with the count (1k: 141000 units square, 100k:
// 1414000); each query is the cull box of one player (+-20000 around a random point of the area). Both
// sides must find the same records (the run aborts otherwise). Counters: grid_us and linear_us per
// query (thread CPU time), ratio (linear / grid), found (records per query).
//
// BM_PopulationUpdate: one UpdatePopulation of a manager with 10k records and 8 players standing on a
// voxel terrain of the seeded heights (the ground queries are the voxel layer query of the world's
// surface layer, as the population settings name it), in milliseconds of
// thread CPU time per update. The spawn requests go to the world's spawning subsystem (never ticked, so
// no character spawns and nothing is culled after the first update); new records keep being made where
// the tries pass.
//
//   PopulationBenchmarks --benchmark_counters_tabular=true

#include "Core/Logging/Log.h"
#include "Core/Math/RandomStream.h"
#include "Engine/Components/SceneComponent.h"
#include "Engine/GameFramework/Pawn.h"
#include "Engine/GameFramework/PlayerState.h"
#include "Engine/World/World.h"
#include "GameplayTags/Tags/GameplayTagsManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationManager.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSettings.h"
#include "KestruneGame/Character/Population/GX_CharacterPopulationSubsystem.h"
#include "KestruneGame/Character/Population/GX_CharacterSpawnConfig.h"
#include "KestruneGame/Character/Population/KestrunePopulationTypes.h"
#include "KestruneGame/Character/Spawning/GX_CharacterSpawningSubsystem.h"
#include "KestruneGame/System/KestruneLogChannels.h"
#include "Object/UObject/Package.h"
#include "Object/UObject/UObjectGlobals.h"
#include "TestSupport/TestSceneBuilder.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/Query/VoxelLayer.h"
#include "Voxel/Query/VoxelLayerStack.h"
#include "Voxel/Terrain/VoxelTerrain.h"
#include "Voxel/World/VoxelWorld.h"

#include <benchmark/benchmark.h>

#include <time.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
	constexpr int32 Seed = 1234;
	constexpr double RecordsPerZone = 5.0;
	constexpr float CellSize = 10000.f;

	double ThreadSeconds()
	{
		timespec Time;
		clock_gettime(CLOCK_THREAD_CPUTIME_ID, &Time);
		return double(Time.tv_sec) + double(Time.tv_nsec) * 1e-9;
	}

	class APopulationBenchPawn : public APawn
	{
		KCLASS(APopulationBenchPawn, APawn)

	public:
		APopulationBenchPawn() { RootComponent = CreateDefaultSubobject<USceneComponent>(TEXT("Root")); }
	};

	void RegisterOnce()
	{
		static const bool bRegistered = []
		{
			KestrunePopulationTypes::RegisterTypes();
			UGX_CharacterSpawningSubsystem::StaticClass();
			APopulationBenchPawn::StaticClass();
			UGameplayTagsManager::Get().AddNativeGameplayTag(FName(TEXT("Character.Animal.Moose")));
			// Requests of a kind without content fail; their notices are not what is measured.
			LogGXCharacterPopulationSubsystem.SetVerbosity(ELogVerbosity::Error);
			return true;
		}();
		(void)bRegistered;
	}

	UGX_CharacterSpawnConfig* MakeConfig()
	{
		UGX_CharacterSpawnConfig* Config = NewObject<UGX_CharacterSpawnConfig>(GetTransientPackage());
		Config->CharacterTag = FGameplayTag::RequestGameplayTag(FName(TEXT("Character.Animal.Moose")));
		Config->CellSize = CellSize;
		return Config;
	}

	// Count records at seeded points of the square of HalfSize around the origin, filed in the grid.
	void AddRecords(UGX_CharacterPopulationManager& Manager, int32 Count, double HalfSize, FRandomStream& Random, const FVoxelTerrain& Terrain)
	{
		for (int32 Index = 0; Index < Count; ++Index)
		{
			const double X = Random.FRandRange(-HalfSize, HalfSize);
			const double Y = Random.FRandRange(-HalfSize, HalfSize);
			Manager.UpdatePosition(Manager.CreateCharacterRecord(FVector(X, Y, Terrain.GetBaseHeight(X, Y))), true);
		}
	}

	const FVoxelTerrain& SeededTerrain()
	{
		static const FVoxelTerrain Terrain(Seed, FVoxelTerrainSettings());
		return Terrain;
	}

	void LinearScan(const UGX_CharacterPopulationManager& Manager, const FBox& Bounds, TArray<const FGX_CharacterRecord*>& Out)
	{
		for (const auto& Pair : Manager.GetAllCharacterRecords())
		{
			const FVector Center = Pair.Value.LastKnownBounds.GetCenter();
			if (Center.X > Bounds.Min.X && Center.X < Bounds.Max.X && Center.Y > Bounds.Min.Y && Center.Y < Bounds.Max.Y)
			{
				Out.Add(&Pair.Value);
			}
		}
	}

	void BM_RecordsWithinBounds(benchmark::State& State)
	{
		RegisterOnce();
		const int32 Count = int32(State.range(0));
		const double HalfSize = 0.5 * std::sqrt(Count / RecordsPerZone) * CellSize;
		UGX_CharacterPopulationManager* Manager = NewObject<UGX_CharacterPopulationManager>(GetTransientPackage());
		Manager->InitializeFromConfig(MakeConfig());
		FRandomStream Random(Seed);
		AddRecords(*Manager, Count, HalfSize, Random, SeededTerrain());

		const double CullDistance = Manager->GetCharacterSpawnConfig()->CullDistance;
		double GridSeconds = 0.0;
		double LinearSeconds = 0.0;
		int64 Queries = 0;
		int64 Found = 0;
		TArray<const FGX_CharacterRecord*> GridOut;
		TArray<const FGX_CharacterRecord*> LinearOut;
		for (auto _ : State)
		{
			const FVector Center(Random.FRandRange(-HalfSize, HalfSize), Random.FRandRange(-HalfSize, HalfSize), 0.0);
			const FBox Box = FBox::BuildAABB(Center, FVector(CullDistance));
			GridOut.Reset();
			LinearOut.Reset();
			const double GridStart = ThreadSeconds();
			Manager->GetCharactersWithinBounds(Box, GridOut);
			const double LinearStart = ThreadSeconds();
			LinearScan(*Manager, Box, LinearOut);
			const double LinearEnd = ThreadSeconds();
			GridSeconds += LinearStart - GridStart;
			LinearSeconds += LinearEnd - LinearStart;
			if (GridOut.Num() != LinearOut.Num())
			{
				std::fprintf(stderr, "PopulationBenchmarks: the grid found %d records, the scan %d\n", GridOut.Num(), LinearOut.Num());
				std::abort();
			}
			benchmark::DoNotOptimize(GridOut.GetData());
			benchmark::DoNotOptimize(LinearOut.GetData());
			Found += GridOut.Num();
			++Queries;
		}
		State.counters["grid_us"] = 1e6 * GridSeconds / double(Queries);
		State.counters["linear_us"] = 1e6 * LinearSeconds / double(Queries);
		State.counters["ratio"] = GridSeconds > 0.0 ? LinearSeconds / GridSeconds : 0.0;
		State.counters["found"] = double(Found) / double(Queries);
		Manager->MarkAsGarbage();
	}
	BENCHMARK(BM_RecordsWithinBounds)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

	void BM_PopulationUpdate(benchmark::State& State)
	{
		RegisterOnce();
		FTestWorld World;
		// Voxels of 200 units: chunks of 3200, 7 x 7 of them around the origin (22400 units square).
		FTestSceneBuilder Scene(World);
		Scene.VoxelTerrain(Seed, FVoxelChunkRegion(FIntVector(-4, -4, 0), FIntVector(2, 2, 0)), 600.0, 400.0, EVoxelMeshingMode::Smooth, 200.0);
		// The layer the population settings name: the surface layer of the world's stack.
		UVoxelLayer* Surface = NewObject<UVoxelLayer>(GetTransientPackage());
		UVoxelLayerStack* Stack = NewObject<UVoxelLayerStack>(GetTransientPackage());
		Stack->Layers = {Surface};
		Scene.Last().VoxelWorld->LayerStack = Stack;
		UGX_CharacterPopulationSettings* Settings = GetMutableDefault<UGX_CharacterPopulationSettings>();
		Settings->Stack = TSoftObjectPtr<UObject>(Stack);
		Settings->Layer = TSoftObjectPtr<UObject>(Surface);
		if (!Settings->GetVoxelLayer().IsValid())
		{
			State.SkipWithError("the population settings do not name the voxel layer");
			return;
		}
		UGX_CharacterPopulationSubsystem* Population = World->GetSubsystem<UGX_CharacterPopulationSubsystem>();
		if (Population == nullptr)
		{
			State.SkipWithError("the world has no population subsystem");
			return;
		}
		UGX_CharacterPopulationManager* Manager = NewObject<UGX_CharacterPopulationManager>(Population);
		Manager->InitializeFromConfig(MakeConfig());
		FRandomStream Random(Seed);
		const double HalfSize = 0.5 * std::sqrt(10000 / RecordsPerZone) * CellSize;
		AddRecords(*Manager, 10000, HalfSize, Random, SeededTerrain());
		TArray<APlayerState*> Players;
		for (int32 Index = 0; Index < 8; ++Index)
		{
			APlayerState* Player = World->SpawnActor<APlayerState>();
			const FVector Location(Random.FRandRange(-10000.0, 10000.0), Random.FRandRange(-10000.0, 10000.0), 600.0);
			Player->SetPawnPrivate(World->SpawnActor<APopulationBenchPawn>(APopulationBenchPawn::StaticClass(), FTransform(Location)));
			Players.Add(Player);
		}
		double Seconds = 0.0;
		int64 Updates = 0;
		const int32 RecordsBefore = Manager->GetAllCharacterRecords().Num();
		for (auto _ : State)
		{
			const double Start = ThreadSeconds();
			Manager->UpdatePopulation(Players);
			Seconds += ThreadSeconds() - Start;
			++Updates;
		}
		State.counters["update_ms"] = 1e3 * Seconds / double(Updates);
		State.counters["active"] = double(Manager->GetActiveCharacters().Num());
		State.counters["new_records"] = double(Manager->GetAllCharacterRecords().Num() - RecordsBefore);
	}
	BENCHMARK(BM_PopulationUpdate)->Unit(benchmark::kMillisecond)->Iterations(200);
}

BENCHMARK_MAIN();
