// Path following on the server's seeded voxel terrain (seed 1337, the default voxel world): 500
// creatures of the default content (the moose, its navigation component and the content's steering
// follower, under the game's AI controller) walk planned paths to random reachable tiles 4 to 15 m away,
// one after another. Each frame the navigation component's follower update of every creature (the
// movement data record, the reach tests, block sampling, the steering call and the unit movement input)
// is timed against a bare reference follower over the same tile paths at the same locations: an index
// into a point array with the same reach test, steering at its point. The two alternate which goes
// first from frame to frame; the world tick that moves the creatures, and the planning of new moves,
// lie outside both timings.
//
// Counters: component_us and reference_us per creature per frame, their ratio (the goal: within 3x),
// and how many creatures were following a path in the timed frames. As a diagnostic, both again right
// after, with their data in the caches (component_warm_us, reference_warm_us): the gap between the two
// pairs is what the component's scattered state (component, follower, plan, controller) costs in
// cache misses.
#include "Core/Math/MathUtility.h"
#include "Core/Modules/ModuleManager.h"
#include "Engine/Assets/ContentLoader.h"
#include "Engine/GameFramework/Character.h"
#include "Engine/GameFramework/URL.h"
#include "Engine/GameFramework/WorldSettings.h"
#include "Engine/World/World.h"
#include "KestruneContent/AI/BP_PathFollower.h"
#include "KestruneContent/KestruneContent.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/NavigationComponentDataAsset.h"
#include "KestruneGame/AISystem/NavigationSystem/Data/PathSegmentData.h"
#include "KestruneGame/AISystem/NavigationSystem/FunctionLibraries/KestruneNavigationFunctionLibrary.h"
#include "KestruneGame/AISystem/NavigationSystem/GX_WorldGridController.h"
#include "KestruneGame/AISystem/NavigationSystem/KestruneSkarnNavigation.h"
#include "KestruneGame/AISystem/NavigationSystem/Navigation/KestruneNavigationComponent.h"
#include "KestruneGame/AISystem/NavigationSystem/PathFollower/KestrunePathFollower.h"
#include "KestruneGame/AISystem/NavigationSystem/SkarnNavigationDebug.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/KestruneNavigationDataTypes.h"
#include "KestruneGame/AISystem/NavigationSystem/Types/TileFunctionLibrary.h"
#include "KestruneGame/Character/CharacterPrimaryDataAsset.h"
#include "KestruneGame/Character/GX_CharacterBase.h"
#include "KestruneGame/Character/GX_CharacterFunctionLibrary.h"
#include "KestruneGame/Core/KestruneGameMode.h"
#include "KestruneGame/KestruneGameModule.h"
#include "Physics/HitResult.h"
#include "TestSupport/TestWorld.h"
#include "Voxel/World/VoxelWorld.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

KESTRUNE_LINK_MODULE(KestruneGame)

namespace
{
	constexpr int32 NumCreatures = 500;
	constexpr int32 TerrainSeed = 1337;
	constexpr float FrameSeconds = 1.f / 30.f;
	constexpr float MinGoalDistance = 400.f;
	constexpr float MaxGoalDistance = 1500.f;

	using FClock = std::chrono::steady_clock;

	FVector FeetOf(const AActor* Actor)
	{
		return UGX_CharacterFunctionLibrary::GetFeetTransform(Actor).GetLocation();
	}

	// The bare follower: the tile path's points, the index of the point steered at, and the same reach
	// test as the component's follower (the agent radius with its multiplier plus the acceptance radius
	// horizontally, within a tile vertically).
	struct FReferenceFollower
	{
		ACharacter* Character = nullptr;
		std::vector<FVector> Points;
		size_t Index = 0;
		double RadiusSquared = 0.0;
		double MaxHeight = 0.0;
		// What the tile path was when the points were copied: a new stretch is copied again.
		int32 CopiedLength = -1;
		FVector CopiedLast = FVector::ZeroVector;

		FVector Update()
		{
			if (Index >= Points.size())
			{
				return FVector::ZeroVector;
			}
			const FVector Location = FeetOf(Character);
			const FVector& Target = Points[Index];
			const double DX = Target.X - Location.X;
			const double DY = Target.Y - Location.Y;
			if (DX * DX + DY * DY <= RadiusSquared && std::abs(Target.Z - Location.Z) <= MaxHeight)
			{
				++Index;
				if (Index >= Points.size())
				{
					return FVector::ZeroVector;
				}
			}
			FVector Direction = Points[Index] - Location;
			Direction.Z = 0.0;
			return Direction.GetSafeNormal();
		}
	};

	struct FCreature
	{
		AGX_CharacterBase* Character = nullptr;
		UKestruneNavigationComponent* Navigation = nullptr;
		FReferenceFollower Reference;
	};

	class FFollowingWorld
	{
	public:
		bool Build(std::string& OutError)
		{
			// The game module's classes, then the content's, as the server has them.
			if (FModuleManager::Get().LoadModule(FKestruneGameModule::GetModuleName()) == nullptr)
			{
				OutError = "the game module is not linked in";
				return false;
			}
			SkarnNavigationDebug::bGenerate = true;
			SkarnNavigationDebug::bAllowedToMove = true;
			KestruneContent::RegisterContentClasses();
			KestruneNavigationDataTypes::RegisterTypes();
			ContentLoader::InstallLoaderHooks();
			TestWorld = std::make_unique<FTestWorld>(EWorldType::Game);
			UWorld* World = TestWorld->Get();
			World->GetWorldSettings()->DefaultGameMode = AKestruneGameMode::StaticClass();
			if (!World->SetGameMode(FURL()))
			{
				OutError = "the game mode did not start";
				return false;
			}
			UKestruneSkarnNavigation* Navigation = NewObject<UKestruneSkarnNavigation>(World->GetAuthGameMode());
			Navigation->RegisterComponent();

			AVoxelWorld* Voxel = World->SpawnActorDeferred<AVoxelWorld>(AVoxelWorld::StaticClass(), FTransform::Identity);
			Voxel->Seed = TerrainSeed;
			Voxel->bCreateRuntimeOnBeginPlay = false;
			Voxel->FinishSpawning(FTransform::Identity);
			if (!Voxel->CreateRuntimeAndWait().bSucceeded)
			{
				OutError = "the voxel terrain was not built";
				return false;
			}

			FString Error;
			const UCharacterPrimaryDataAsset* Kind =
				LoadObject<UCharacterPrimaryDataAsset>(nullptr, TEXT("/Game/Characters/Moose/DA_Moose.DA_Moose"), &Error);
			UClass* Class = Kind ? Kind->Character.LoadSynchronous() : nullptr;
			if (Class == nullptr)
			{
				OutError = "the moose does not load: " + Error.ToStdString();
				return false;
			}
			// Without a game instance there is no AI subsystem to default the follower: the moose's
			// navigation data names the class the AI system's configuration names.
			UNavigationComponentDataAsset* NavigationData = LoadObject<UNavigationComponentDataAsset>(nullptr,
				TEXT("/Game/Characters/Moose/DA_Moose_Navigation.DA_Moose_Navigation"), &Error);
			if (NavigationData == nullptr)
			{
				OutError = "the moose's navigation data does not load: " + Error.ToStdString();
				return false;
			}
			NavigationData->PathFollower = UBP_PathFollower::StaticClass();
			for (int32 Index = 0; Index < NumCreatures; ++Index)
			{
				// A spiral around the origin, some 2.7 m apart.
				const double Angle = double(Index) * 2.399963;
				const double Radius = 150.0 * std::sqrt(double(Index) + 1.0);
				const double X = Radius * std::cos(Angle);
				const double Y = Radius * std::sin(Angle);
				FHitResult Hit;
				if (!World->LineTraceSingleByChannel(Hit, FVector(X, Y, 1.0e5), FVector(X, Y, -1.0e5), ECC_WorldStatic))
				{
					continue;
				}
				FActorSpawnParameters Params;
				Params.bNoFail = true;
				const FTransform Transform(Hit.ImpactPoint + FVector(0.0, 0.0, 100.0));
				AGX_CharacterBase* Character = Cast<AGX_CharacterBase>(World->SpawnActor(Class, &Transform, Params));
				if (Character == nullptr)
				{
					continue;
				}
				Character->SpawnDefaultController();
				FCreature Creature;
				Creature.Character = Character;
				Creature.Navigation = Character->FindComponentByClass<UKestruneNavigationComponent>();
				if (Creature.Navigation == nullptr || Creature.Navigation->GetPathFollower() == nullptr)
				{
					OutError = "a moose has no navigation component or no follower";
					return false;
				}
				Creature.Reference.Character = Character;
				Creatures.push_back(Creature);
			}
			Controller = Creatures.empty() ? nullptr : Creatures[0].Navigation->GetNavController();
			if (Controller == nullptr)
			{
				OutError = "no creature stands on the terrain";
				return false;
			}
			UGX_WorldGridController* Grid = Controller;
			if (!TestWorld->TickUntil([Grid]() {
					return Grid->GetNumActiveGrids() > 0 && Grid->GetNumQueuedGridsToAnalyze() == 0 && Grid->GetNumGridsInAnalysis() == 0
						&& Grid->GetNumQueuedWorldGridTasks() == 0 && !Grid->IsWorldGridTaskWorkerWorking() && Grid->GetGridTilesToGridTileParts().IsValid();
				}, 60000))
			{
				OutError = "the grid around the creatures was not analysed";
				return false;
			}
			// The navigation components are updated by the benchmark itself, not by the world tick.
			for (FCreature& Creature : Creatures)
			{
				Creature.Navigation->SetComponentTickEnabled(false);
			}
			return true;
		}

		// A new move for every creature that has none; each reference copies the tile path its creature
		// follows whenever that changes (a new move, or the next stretch of a long one).
		void PrepareFrame()
		{
			for (FCreature& Creature : Creatures)
			{
				UKestruneNavigationComponent* Navigation = Creature.Navigation;
				if (Navigation->GetStatus() != EPathFollowingStatus::Moving && Navigation->GetMoveToTask() == nullptr)
				{
					const FVector Feet = FeetOf(Creature.Character);
					const TOptional<FKestruneTile> Tile = Controller->GetPathingTileWithinRange(Feet, MinGoalDistance, MaxGoalDistance, false, false);
					if (Tile.IsSet())
					{
						Navigation->RequestMoveTo(TOptional<FVector>(UTileFunctionLibrary::GetWorldByTile(Tile.GetValue(), Controller->GetTileSize(), true)),
							nullptr, -1.f, EAIOptionFlag::Default, true, EAIOptionFlag::Default);
					}
				}
				FReferenceFollower& Reference = Creature.Reference;
				const UKestrunePathFollower* Follower = Navigation->GetPathFollower();
				if (Navigation->GetStatus() != EPathFollowingStatus::Moving)
				{
					Reference.Points.clear();
					Reference.CopiedLength = -1;
					continue;
				}
				TArray<FVector> PartLocations;
				TArray<FVector> TileLocations;
				FPathSegmentData Segment;
				Navigation->GetPathPlanAsArrays(PartLocations, TileLocations, Segment);
				const FVector Last = TileLocations.IsEmpty() ? FVector::ZeroVector : TileLocations.Last();
				if (TileLocations.Num() == Reference.CopiedLength && Last == Reference.CopiedLast)
				{
					continue;
				}
				Reference.Points.assign(TileLocations.begin(), TileLocations.end());
				Reference.Index = size_t(FMath::Max(Segment.SegmentIndex, 0));
				Reference.CopiedLength = TileLocations.Num();
				Reference.CopiedLast = Last;
				const double Radius = double(Follower->AgentRadiusMultiplier * Follower->AgentRadius) + double(Navigation->GetMoveRequest().AcceptanceRadius);
				Reference.RadiusSquared = Radius * Radius;
				Reference.MaxHeight = double(Navigation->GetTileSize());
			}
		}

		int32 NumFollowing() const
		{
			int32 Count = 0;
			for (const FCreature& Creature : Creatures)
			{
				Count += Creature.Navigation->GetStatus() == EPathFollowingStatus::Moving ? 1 : 0;
			}
			return Count;
		}

		double TimeComponents()
		{
			const FClock::time_point Start = FClock::now();
			for (FCreature& Creature : Creatures)
			{
				Creature.Navigation->UpdatePathFollowingSubComponent(FrameSeconds);
			}
			return std::chrono::duration<double>(FClock::now() - Start).count();
		}

		double TimeReferences()
		{
			const FClock::time_point Start = FClock::now();
			for (FCreature& Creature : Creatures)
			{
				Input = Input + Creature.Reference.Update();
			}
			const double Seconds = std::chrono::duration<double>(FClock::now() - Start).count();
			benchmark::DoNotOptimize(Input);
			return Seconds;
		}

		void Tick() { TestWorld->Tick(FrameSeconds); }
		int32 GetNumCreatures() const { return int32(Creatures.size()); }

	private:
		std::unique_ptr<FTestWorld> TestWorld;
		std::vector<FCreature> Creatures;
		UGX_WorldGridController* Controller = nullptr;
		FVector Input = FVector::ZeroVector;
	};

	void BM_FollowingAgainstReference(benchmark::State& State)
	{
		FFollowingWorld World;
		std::string Error;
		if (!World.Build(Error))
		{
			State.SkipWithError(Error.c_str());
			return;
		}
		// Moves planned and under way before the first timed frame.
		for (int32 Frame = 0; Frame < 30; ++Frame)
		{
			World.PrepareFrame();
			World.Tick();
		}
		double ComponentSeconds = 0.0;
		double ReferenceSeconds = 0.0;
		double ComponentWarmSeconds = 0.0;
		double ReferenceWarmSeconds = 0.0;
		double Following = 0.0;
		int64 Frames = 0;
		for (auto _ : State)
		{
			World.PrepareFrame();
			Following += double(World.NumFollowing());
			double Component = 0.0;
			double Reference = 0.0;
			if (Frames % 2 == 0)
			{
				Component = World.TimeComponents();
				Reference = World.TimeReferences();
			}
			else
			{
				Reference = World.TimeReferences();
				Component = World.TimeComponents();
			}
			ComponentSeconds += Component;
			ReferenceSeconds += Reference;
			// Diagnostic: both once more at once, with their data still in the caches (the component's
			// second update of a frame finds its state where the first left it).
			ComponentWarmSeconds += World.TimeComponents();
			ReferenceWarmSeconds += World.TimeReferences();
			State.SetIterationTime(Component);
			++Frames;
			World.Tick();
		}
		const double PerCreatureFrame = 1.0e6 / (double(Frames) * double(World.GetNumCreatures()));
		State.counters["creatures"] = double(World.GetNumCreatures());
		State.counters["following"] = Following / double(Frames);
		State.counters["component_us"] = ComponentSeconds * PerCreatureFrame;
		State.counters["reference_us"] = ReferenceSeconds * PerCreatureFrame;
		State.counters["component_vs_reference"] = ComponentSeconds / ReferenceSeconds;
		State.counters["component_warm_us"] = ComponentWarmSeconds * PerCreatureFrame;
		State.counters["reference_warm_us"] = ReferenceWarmSeconds * PerCreatureFrame;
	}
	// One iteration is one frame of all creatures; 900 frames are 30 s of game time.
	BENCHMARK(BM_FollowingAgainstReference)->UseManualTime()->Unit(benchmark::kMicrosecond)->Iterations(900);
}

BENCHMARK_MAIN();
