// Navigation debug drawing against its raw references, both sides alternating pass by pass in one
// benchmark so that the machine's noise falls on both:
// - one drawing pass of the focus partition of the seeded voxel terrain through a debug asset with every
//   view on (the world grid controller's entry: every partition, then the controller's views), against
//   appending the same primitives straight into the world's recorder (counters: primitives per pass,
//   primitives per second of each side, "ratio" = view time / raw time; the goal is at most 2);
// - the runtime overlay for 50 characters standing on 5 grid tile parts with every switch on, against
//   the raw box calls of the same tiles ("ratio" as above), and with every switch off (it must return
//   at once).
// The partitions are analysed and linked by the real worker pools before timing starts.
#include "Core/Containers/Set.h"
#include "Engine/Collision/ShapeComponent.h"
#include "Engine/Debug/DrawDebugHelpers.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/World/World.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavDebugData.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneNavGrid.h"
#include "KestruneGame/AISystem/NavigationSystem/Namespaces/NavGrid/NavGridDebugWorld.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneGridTilePart.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "Navigation/Linking/LinkingTestSupport.h"
#include "Object/Reflection/Property.h"
#include "Physics/Debug/DebugDrawRecorder.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace
{
	using FClock = std::chrono::steady_clock;

	double Seconds(FClock::duration Duration) { return std::chrono::duration<double>(Duration).count(); }

	// Every show flag of the asset on: the tile views' six, the simple views', and the plain switches.
	void ShowEverything(UNavDebugData& Asset)
	{
		for (const FProperty* Property : UNavDebugData::StaticClass()->GetProperties())
		{
			if (FNavDebugData_TileData* View = Property->ContainerPtrToValuePtr<FNavDebugData_TileData>(&Asset))
			{
				View->ShowTiles = View->ShowImpactPoints = View->ShowImpactPointArrows = true;
				View->ShowNormals = View->ShowNormalArrows = View->ShowTraces = true;
			}
			else if (FNavDebugDataSimple_Values* Simple = Property->ContainerPtrToValuePtr<FNavDebugDataSimple_Values>(&Asset))
			{
				Simple->Show = true;
			}
		}
		Asset.ShowGridTiles = true;
		Asset.ShowConnections = true;
		Asset.ShowGridConnections = true;
		Asset.ShowTileBorderDirection = true;
		Asset.IncludeNeighborGrid = true;
		Asset.ShowMainGridNeighborTiles = true;
	}

	// Replays the recorded entries as the raw side: the same primitives, appended straight.
	void AppendRaw(FDebugDrawRecorder& Recorder, const TArray<FDebugDrawEntry>& Entries)
	{
		for (const FDebugDrawEntry& Entry : Entries)
		{
			Recorder.Add(Entry);
		}
	}

	// The seeded voxel terrain, the partitions around the focus analysed with their debug records and
	// linked, and the asset that draws them.
	struct FTerrainScene
	{
		std::unique_ptr<FLinkingScene> Scene = std::make_unique<FLinkingScene>(16);
		UNavDebugData* Asset = nullptr;
		UKestruneNavGrid* Focus = nullptr;
		bool bReady = false;

		FTerrainScene()
		{
			if (SpawnSeededVoxelTerrain(Scene->World(), 20261227, FVector2D(-400.0, -400.0), FVector2D(2800.0, 2000.0), 250.0, 200.0, 1500.0) == nullptr)
			{
				return;
			}
			const FVector FocusLocation(800.0, 800.0, 300.0);
			const TArray<FVector> Around = {FocusLocation, FVector(2400.0, 800.0, 300.0), FVector(800.0, 2400.0, 300.0), FVector(-800.0, 800.0, 300.0)};
			if (!Scene->Generate(Around))
			{
				return;
			}
			Focus = Scene->Partition(FocusLocation);
			Asset = NewObject<UNavDebugData>();
			Asset->AddToRoot();
			// Analysed again with the per-pass records kept.
			Focus->Debug_ShowDebugData(*Asset);
			if (!Scene->Regenerate(FocusLocation))
			{
				return;
			}
			ShowEverything(*Asset);
			Asset->FocusGridTile = Focus->GetGridTile();
			Asset->WorldGridController = Scene->Controller();
			Asset->DrawDuration = 0.5f;
			// A walkable tile of the focus as the focused tile, so that the replays of the standing test run.
			if (const TSharedPtr<UKestruneNavGrid::FPathTileMap> PathTiles = Focus->GetPathTiles().Pin(); PathTiles.IsValid() && !PathTiles->IsEmpty())
			{
				const int32 TileSize = Scene->Controller()->GetTileSize();
				for (const auto& Pair : *PathTiles)
				{
					if (Focus->DebugStandingByOverlapTiles.Contains(Pair.Key))
					{
						Asset->ShowOnlySpecificTile = true;
						Asset->FocusTile = Pair.Key;
						Asset->FocusLocation = UTileFunctionLibrary::GetWorldByTile(Pair.Key, TileSize, true);
						break;
					}
				}
			}
			NavGridDebug::DebugWorld = Scene->World();
			bReady = true;
		}
		~FTerrainScene()
		{
			if (Asset != nullptr)
			{
				Asset->RemoveFromRoot();
			}
			NavGridDebug::DebugWorld.Reset();
		}
	};

	void BM_FocusPassWithEveryViewVsRaw(benchmark::State& State)
	{
		FTerrainScene Terrain;
		if (!Terrain.bReady)
		{
			State.SkipWithError("the terrain could not be analysed");
			return;
		}
		FDebugDrawRecorder& Recorder = Terrain.Scene->World()->GetDebugDrawRecorder();
		UGX_WorldGridController* Controller = Terrain.Scene->Controller();
		Recorder.Clear();
		Controller->Debug_ShowDebugData(*Terrain.Asset);
		const TArray<FDebugDrawEntry> Drawn = Recorder.GetEntries();
		Recorder.Clear();
		double ViewSeconds = 0.0, RawSeconds = 0.0;
		for (auto _ : State)
		{
			const FClock::time_point A = FClock::now();
			Controller->Debug_ShowDebugData(*Terrain.Asset);
			benchmark::DoNotOptimize(Recorder.Num());
			Recorder.Clear();
			const FClock::time_point B = FClock::now();
			AppendRaw(Recorder, Drawn);
			benchmark::DoNotOptimize(Recorder.Num());
			Recorder.Clear();
			const FClock::time_point C = FClock::now();
			ViewSeconds += Seconds(B - A);
			RawSeconds += Seconds(C - B);
		}
		const double Passes = double(State.iterations());
		State.counters["primitives_per_pass"] = double(Drawn.Num());
		State.counters["pass_ms"] = ViewSeconds / Passes * 1000.0;
		State.counters["view_primitives_per_s"] = double(Drawn.Num()) * Passes / ViewSeconds;
		State.counters["raw_primitives_per_s"] = double(Drawn.Num()) * Passes / RawSeconds;
		State.counters["ratio"] = ViewSeconds / RawSeconds;
	}
	BENCHMARK(BM_FocusPassWithEveryViewVsRaw)->Unit(benchmark::kMillisecond)->MinTime(2.0);

	// Five partitions in a row along X with one floor through them: five grid tile parts, ten plain
	// characters standing on each, all registered with the controller.
	struct FOverlayScene
	{
		std::unique_ptr<FLinkingScene> Scene = std::make_unique<FLinkingScene>(8);
		TArray<ACharacter*> Characters;
		TArray<TSharedPtr<FKestruneGridTilePart>> Parts;
		bool bReady = false;

		FOverlayScene()
		{
			constexpr int32 NumParts = 5;
			constexpr double Partition = 800.0;
			Scene->Scene().Floor(FVector(Partition * NumParts / 2.0, 400.0, 10.0), FVector2D(Partition * NumParts / 2.0 + 50.0, 300.0));
			TArray<FVector> Centers;
			for (int32 Index = 0; Index < NumParts; ++Index)
			{
				Centers.Add(FVector(Partition * Index + 400.0, 400.0, 400.0));
			}
			if (!Scene->Generate(Centers))
			{
				return;
			}
			UGX_WorldGridController* Controller = Scene->Controller();
			const int32 TileSize = Controller->GetTileSize();
			TSet<FKestruneGridTilePart*> Seen;
			for (int32 Index = 0; Index < 50; ++Index)
			{
				const FVector Feet(Partition * (Index % NumParts) + 150.0 + 50.0 * (Index / NumParts), 250.0 + 20.0 * (Index / NumParts), 10.0);
				ACharacter* Character = Scene->World()->SpawnActor<ACharacter>(nullptr, Feet + FVector(0.0, 0.0, 88.0), FRotator(0.0, 0.0, 0.0));
				if (Character == nullptr)
				{
					return;
				}
				Character->GetCapsuleComponent()->SetCapsuleSize(30.f, 88.f);
				Controller->RegisterCharacter(Character);
				Characters.Add(Character);
				const TSharedPtr<FKestruneGridTilePart> Part = Controller->GetGridTilePartByTile(UTileFunctionLibrary::GetTileByWorld(Feet, TileSize));
				if (!Part.IsValid())
				{
					return;
				}
				if (!Seen.Contains(Part.Get()))
				{
					Seen.Add(Part.Get());
					Parts.Add(Part);
				}
			}
			NavGridDebug::DebugWorld = Scene->World();
			NavGridDebug::DrawDuration = 0.f;
			bReady = Parts.Num() == NumParts;
		}
		~FOverlayScene()
		{
			SkarnNavigationDebug::bShowGroundTile = SkarnNavigationDebug::bShowGridTileParts = SkarnNavigationDebug::bShowGoalGridTileParts = false;
			NavGridDebug::DebugWorld.Reset();
		}
	};

	FColor DirectionColor(int32 Directions)
	{
		return Directions <= 2 ? FColor::Red : Directions <= 4 ? FColor::Orange : Directions <= 6 ? FColor::Yellow : FColor::Green;
	}

	void BM_RuntimeOverlayEverySwitchOnVsRawBoxes(benchmark::State& State)
	{
		FOverlayScene Overlay;
		if (!Overlay.bReady)
		{
			State.SkipWithError("the five parts could not be made");
			return;
		}
		SkarnNavigationDebug::bShowGroundTile = SkarnNavigationDebug::bShowGridTileParts = SkarnNavigationDebug::bShowGoalGridTileParts = true;
		UWorld* World = Overlay.Scene->World();
		FDebugDrawRecorder& Recorder = World->GetDebugDrawRecorder();
		UGX_WorldGridController* Controller = Overlay.Scene->Controller();
		const int32 TileSize = Controller->GetTileSize();
		// The raw side's boxes, worked out once: each character's feet tile, then each part's path tiles.
		TArray<FVector> GroundCenters;
		for (const ACharacter* Character : Overlay.Characters)
		{
			const FKestruneTile Tile = UTileFunctionLibrary::GetTileByWorld(Character->GetActorLocation() - FVector(0.0, 0.0, 88.0), TileSize);
			GroundCenters.Add(UTileFunctionLibrary::GetWorldByTile(Tile, TileSize, true));
		}
		TArray<TPair<FVector, FColor>> PartTiles;
		for (const TSharedPtr<FKestruneGridTilePart>& Part : Overlay.Parts)
		{
			for (const auto& Pair : Part->GetPathTiles())
			{
				PartTiles.Emplace(UTileFunctionLibrary::GetWorldByTile(Pair.Key, TileSize, true), DirectionColor(Pair.Value.NumberOfDirections));
			}
		}
		Recorder.Clear();
		Controller->Debug_DrawDebugRuntime();
		const int32 Primitives = Recorder.Num();
		Recorder.Clear();
		const FVector GroundExtent(TileSize * 0.45, TileSize * 0.45, TileSize * 0.45);
		const FVector PartExtent(TileSize * 0.4925, TileSize * 0.4925, TileSize * 0.4925);
		double OverlaySeconds = 0.0, RawSeconds = 0.0;
		for (auto _ : State)
		{
			const FClock::time_point A = FClock::now();
			Controller->Debug_DrawDebugRuntime();
			benchmark::DoNotOptimize(Recorder.Num());
			Recorder.Clear();
			const FClock::time_point B = FClock::now();
			for (const FVector& Center : GroundCenters)
			{
				DrawDebugBox(World, Center, GroundExtent, FColor::Blue, false, 0.f, 0, 2.f);
			}
			for (const TPair<FVector, FColor>& Tile : PartTiles)
			{
				DrawDebugBox(World, Tile.Key, PartExtent, Tile.Value, false, 0.f, 0, 1.f);
			}
			benchmark::DoNotOptimize(Recorder.Num());
			Recorder.Clear();
			const FClock::time_point C = FClock::now();
			OverlaySeconds += Seconds(B - A);
			RawSeconds += Seconds(C - B);
		}
		const double Ticks = double(State.iterations());
		State.counters["primitives_per_tick"] = double(Primitives);
		State.counters["raw_primitives"] = double(GroundCenters.Num() + PartTiles.Num());
		State.counters["overlay_us"] = OverlaySeconds / Ticks * 1e6;
		State.counters["raw_us"] = RawSeconds / Ticks * 1e6;
		State.counters["ratio"] = OverlaySeconds / RawSeconds;
	}
	BENCHMARK(BM_RuntimeOverlayEverySwitchOnVsRawBoxes)->Unit(benchmark::kMicrosecond);

	void BM_RuntimeOverlayEverySwitchOff(benchmark::State& State)
	{
		FOverlayScene Overlay;
		if (!Overlay.bReady)
		{
			State.SkipWithError("the five parts could not be made");
			return;
		}
		UGX_WorldGridController* Controller = Overlay.Scene->Controller();
		FDebugDrawRecorder& Recorder = Overlay.Scene->World()->GetDebugDrawRecorder();
		Recorder.Clear();
		for (auto _ : State)
		{
			Controller->Debug_DrawDebugRuntime();
			benchmark::ClobberMemory();
		}
		State.counters["primitives"] = double(Recorder.Num());
	}
	BENCHMARK(BM_RuntimeOverlayEverySwitchOff)->Unit(benchmark::kNanosecond);
}

BENCHMARK_MAIN();
